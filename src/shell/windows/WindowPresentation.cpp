#include "shell/windows/WindowPresentation.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "platform/OtherApplications.h"
#include "platform/Platform.h"
#include "session/state/AppState.h"
#include "session/signin/BrowserAuthentication.h"
#include "shell/windows/FilePanels.h"
#include "shell/placement/WindowPlacement.h"
#include "text/documents/DocumentFile.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace lorvane {

namespace {

Q_LOGGING_CATEGORY(lcPresentation, "app.lorvane.desktop.window-presentation")

QMimeType exportType(ExportFormat format)
{
    return QMimeDatabase().mimeTypeForName(format == ExportFormat::pdf
                                               ? QStringLiteral("application/pdf")
                                               : QStringLiteral("application/"
                                                                "vnd.openxmlformats-officedocument.wordprocessingml."
                                                                "document"));
}

} // namespace

struct WindowPresentation::Registered
{
    ShellWindow registration;
    std::unique_ptr<QWidget> window;
    /// The flag of a window the state keeps none for.
    bool presented = false;
};

WindowPresentation::WindowPresentation(AppState& state, WindowPlacement& placement, QObject* parent)
    : QObject(parent), m_state(state), m_placement(placement)
{}

WindowPresentation::~WindowPresentation()
{
    // The windows go after the members their events are checked against: they must not be watched as they go.
    for (const auto& entry : m_windows)
        if (entry->window)
            entry->window->removeEventFilter(this);
}

void WindowPresentation::setPanel(QWidget* panel)
{
    m_panel = panel;
    m_placement.setPanel(panel);
}

void WindowPresentation::registerWindow(ShellWindow window)
{
    Q_ASSERT(!find(window.name));
    auto entry = std::make_unique<Registered>();
    entry->registration = std::move(window);
    m_windows.push_back(std::move(entry));
}

WindowPresentation::Registered* WindowPresentation::find(const QString& name) const
{
    for (const auto& entry : m_windows)
        if (entry->registration.name == name)
            return entry.get();
    return nullptr;
}

WindowPresentation::Registered* WindowPresentation::find(const QWidget* window) const
{
    if (!window)
        return nullptr;
    for (const auto& entry : m_windows)
        if (entry->window.get() == window)
            return entry.get();
    return nullptr;
}

WindowPresentation::Registered* WindowPresentation::editorEntry() const
{
    for (const auto& entry : m_windows)
        if (entry->registration.kind == WindowKind::editor)
            return entry.get();
    return nullptr;
}

QWidget* WindowPresentation::make(Registered& entry)
{
    if (entry.window || !entry.registration.make)
        return entry.window.get();
    entry.window = entry.registration.make();
    QWidget* window = entry.window.get();
    if (!window)
        return nullptr;
    if (window->objectName().isEmpty())
        window->setObjectName(entry.registration.name);
    if (entry.registration.title)
        window->setWindowTitle(entry.registration.title());
    // However the window is closed, its close comes through here.
    window->installEventFilter(this);
    switch (entry.registration.kind) {
    case WindowKind::editor:
        m_placement.setEditor(window);
        break;
    case WindowKind::attached: {
        m_placement.attach(window, entry.registration.placement, [this, &entry] { return presented(entry); });
        // Ctrl+W closes it as desktop programs close their windows, through the same close as its title bar.
        auto* close = new QAction(window);
        close->setObjectName(QStringLiteral("closeWindowAction"));
        close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
        close->setShortcutContext(Qt::WindowShortcut);
        connect(close, &QAction::triggered, window, &QWidget::close);
        window->addAction(close);
        break;
    }
    case WindowKind::notice:
    case WindowKind::standalone:
        break;
    }
    Q_EMIT windowMade(window);
    return window;
}

QWidget* WindowPresentation::window(const QString& name) const
{
    const Registered* entry = find(name);
    return entry ? entry->window.get() : nullptr;
}

QWidget* WindowPresentation::makeWindow(const QString& name)
{
    Registered* entry = find(name);
    return entry ? make(*entry) : nullptr;
}

QList<QWidget*> WindowPresentation::windows() const
{
    QList<QWidget*> made;
    for (const auto& entry : m_windows)
        if (entry->window)
            made.append(entry->window.get());
    return made;
}

QWidget* WindowPresentation::editorWindow() const
{
    const Registered* entry = editorEntry();
    return entry ? entry->window.get() : nullptr;
}

bool WindowPresentation::presented(const QString& name) const
{
    const Registered* entry = find(name);
    return entry && presented(*entry);
}

bool WindowPresentation::anyVisible(WindowKind kind) const
{
    for (const auto& entry : m_windows)
        if (entry->registration.kind == kind && entry->window && entry->window->isVisible())
            return true;
    return false;
}

bool WindowPresentation::presented(const Registered& entry) const
{
    if (entry.registration.kind == WindowKind::editor)
        return m_state.expanded();
    if (entry.registration.presented)
        return (m_state.*entry.registration.presented)();
    return entry.presented;
}

void WindowPresentation::setPresented(Registered& entry, bool presented)
{
    if (entry.registration.setPresented)
        (m_state.*entry.registration.setPresented)(presented);
    else
        entry.presented = presented;
}

void WindowPresentation::dismiss(Registered& entry)
{
    orderOut(entry.window.get());
    setPresented(entry, false);
}

void WindowPresentation::dismissAttached()
{
    for (const auto& entry : m_windows)
        if (entry->registration.kind == WindowKind::attached)
            dismiss(*entry);
}

bool WindowPresentation::motionReduced() const
{
    return m_motionReduced ? m_motionReduced() : Preferences::disableAnimations();
}

bool WindowPresentation::applicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool WindowPresentation::isKey(const QWidget* window)
{
    return window && window->isVisible() && window->isActiveWindow();
}

void WindowPresentation::activate(QWidget* window)
{
    rememberFrontApplication();
    m_keyboardOrder.removeAll(window);
    m_keyboardOrder.append(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowPresentation::orderOut(QWidget* window)
{
    if (window)
        window->hide();
}

void WindowPresentation::orderPanelFront()
{
    // The panel comes to the front without taking the focus from the application the user works in.
    if (!m_panel)
        return;
    // A panel the window manager iconified comes back too.
    m_panel->setWindowState(m_panel->windowState() & ~Qt::WindowMinimized);
    m_panel->show();
    m_panel->raise();
}

void WindowPresentation::closeNotices()
{
    for (const auto& entry : m_windows)
        if (entry->registration.kind == WindowKind::notice)
            dismiss(*entry);
}

QWidget* WindowPresentation::fallbackAnchor() const
{
    QWidget* editor = editorWindow();
    return editor ? editor : m_panel.data();
}

QWidget* WindowPresentation::dialogOwner() const
{
    // The window the user works in; the panel never takes the keyboard, so it is the editor for its buttons.
    QWidget* active = QApplication::activeWindow();
    return active && active != m_panel ? active : fallbackAnchor();
}

void WindowPresentation::setAnchor(QWidget* window)
{
    m_state.authentication().anchor = window;
}

QString WindowPresentation::editorTitle() const
{
    return QStringLiteral("Lorvane — ") + (m_state.mode() == ToolMode::ravizezu
                                               ? lorvane::tr(QStringLiteral("AI Ravizezu"))
                                               : lorvane::tr(QStringLiteral("Zezurezez")));
}

void WindowPresentation::retitle()
{
    for (const auto& entry : m_windows)
        if (entry->window && entry->registration.title)
            entry->window->setWindowTitle(entry->registration.title());
}

void WindowPresentation::show(EditorTiming timing)
{
    if (deferToFileDialog())
        return;
    m_hiddenToTray = false;
    if (m_state.expanded())
        closeNotices();
    if (m_onboarding && m_onboarding())
        return;
    if (!m_placement.hasPlacedPanel()) {
        m_placement.placePanel();
        Q_EMIT panelPlaced();
    }
    orderPanelFront();
    m_editorDue.reset();
    if (m_panel && m_placement.hasPlacedPanel()) {
        if (!m_state.expanded())
            dismissEditor(false);
        else if (timing == EditorTiming::withPanel)
            presentEditor(false);
        else
            m_editorDue = m_presentation.revision();
    }
}

void WindowPresentation::presentDueEditor()
{
    const std::optional<int> due = std::exchange(m_editorDue, std::nullopt);
    if (due && *due == m_presentation.revision() && !m_hiddenToTray && m_state.expanded() && m_panel &&
        m_panel->isVisible())
        presentEditor(false);
}

void WindowPresentation::hideToTray()
{
    if (deferToFileDialog())
        return;
    m_hiddenToTray = true;
    closeNotices();
    m_presentation.supersede();
    dismissAttached();
    // `expanded` stays, so that showing the panel again brings the editor back.
    orderOut(editorWindow());
    m_state.setEditorRevealed(false);
    m_state.setEditorFrontmost(false);
    orderOut(m_panel);
    setAnchor(m_panel);
    m_state.workspace().save();
    qCInfo(lcPresentation, "Hidden to tray; background work and documents retained");
}

void WindowPresentation::willInteract()
{
    bool covered = !applicationActive() || (m_state.expanded() && !isKey(editorWindow()));
    for (const auto& entry : m_windows)
        if (entry->registration.kind == WindowKind::attached && presented(*entry) && !isKey(entry->window.get()))
            covered = true;
    m_toolbarClickWasCovered = covered;
    if (covered)
        bringOpenWindowForward();
}

void WindowPresentation::bringOpenWindowForward()
{
    if (deferToFileDialog())
        return;
    for (const auto& entry : m_windows) {
        if (entry->registration.kind == WindowKind::attached && presented(*entry) && entry->window) {
            activate(entry->window.get());
            return;
        }
    }
    if (m_state.expanded())
        presentEditor(false);
}

bool WindowPresentation::openWindowBehind() const
{
    for (const auto& entry : m_windows) {
        if (entry->registration.kind == WindowKind::attached && presented(*entry) && entry->window)
            return !isKey(entry->window.get());
    }
    return m_state.expanded() && !isKey(editorWindow());
}

void WindowPresentation::toggleTool(ToolMode mode)
{
    if (deferToFileDialog())
        return;
    const bool bringForward = m_toolbarClickWasCovered || !m_state.editorFrontmost();
    m_toolbarClickWasCovered = false;
    if (m_state.expanded() && m_state.mode() == mode) {
        if (bringForward)
            presentEditor(true);
        else
            m_state.collapse();
        return;
    }
    m_state.choose(mode);
}

void WindowPresentation::presentEditor(bool animated)
{
    Registered* entry = editorEntry();
    QWidget* editor = entry ? make(*entry) : nullptr;
    const bool wasVisible = editor && editor->isVisible();
    const bool signedIn = m_state.account().has_value();
    const auto step =
        m_presentation.present(wasVisible, m_placement.editorAccountAvailable() != signedIn, animated, motionReduced());
    if (!editor)
        return;
    if (step.place)
        m_placement.positionEditor();
    // One companion at a time: whatever brought the editor up (a forced sign-out showing its sign-in card, a
    // dropped file), the history and settings windows go rather than stand under or over it.
    dismissAttached();
    editor->setWindowTitle(entry->registration.title ? entry->registration.title() : editorTitle());
    setAnchor(editor);
    closeNotices();
    activate(editor);
    m_state.setEditorFrontmost(true);
    if (step.revealNow) {
        m_state.setEditorRevealed(true);
        return;
    }
    // Hidden for one turn, so that the card's reveal animates from its hidden look.
    m_state.setEditorRevealed(false);
    QTimer::singleShot(0, this, [this, revision = step.revision] {
        if (m_presentation.revealDue(revision, m_state.expanded()))
            m_state.setEditorRevealed(true);
    });
}

void WindowPresentation::dismissEditor(bool animated)
{
    const auto step = m_presentation.dismiss(animated, motionReduced());
    m_state.setEditorRevealed(false);
    m_state.setEditorFrontmost(false);
    if (step.orderOutNow) {
        orderOut(editorWindow());
        return;
    }
    // The window stays while the card fades out.
    QTimer::singleShot(EditorPresentation::kOrderOutDelayMs, this, [this, revision = step.revision] {
        if (m_presentation.orderOutDue(revision, m_state.expanded()))
            orderOut(editorWindow());
    });
}

void WindowPresentation::toggleWindow(const QString& name)
{
    if (deferToFileDialog())
        return;
    Registered* entry = find(name);
    if (!entry || entry->registration.kind != WindowKind::attached)
        return;
    QWidget* window = entry->window.get();
    const bool wasKey = !m_toolbarClickWasCovered && applicationActive() && isKey(window);
    m_toolbarClickWasCovered = false;
    if (presented(*entry) && window && window->isVisible() && wasKey) {
        hideWindow(name);
        return;
    }
    showWindow(name);
}

void WindowPresentation::showWindow(const QString& name)
{
    if (deferToFileDialog())
        return;
    Registered* entry = find(name);
    if (!entry || entry->registration.kind != WindowKind::attached)
        return;
    if (entry->registration.willShow)
        entry->registration.willShow();
    QWidget* window = make(*entry);
    closeNotices();
    m_hiddenToTray = false;
    for (const auto& other : m_windows)
        if (other.get() != entry && other->registration.kind == WindowKind::attached)
            dismiss(*other);
    m_state.setExpanded(false);
    dismissEditor(true);
    setPresented(*entry, true);
    orderPanelFront();
    if (!window)
        return;
    m_placement.positionAttachedWindow(window);
    setAnchor(window);
    const bool wasVisible = window->isVisible();
    activate(window);
    if (!wasVisible)
        fadeIn(window);
}

void WindowPresentation::hideWindow(const QString& name)
{
    Registered* entry = find(name);
    if (!entry)
        return;
    dismiss(*entry);
    setAnchor(fallbackAnchor());
}

void WindowPresentation::showAlone(const QString& name)
{
    if (deferToFileDialog())
        return;
    Registered* entry = find(name);
    if (!entry || entry->registration.kind != WindowKind::standalone)
        return;
    if (entry->registration.willShow)
        entry->registration.willShow();
    const bool made = entry->window != nullptr;
    QWidget* window = make(*entry);
    closeNotices();
    orderOut(m_panel);
    orderOut(editorWindow());
    dismissAttached();
    if (!window)
        return;
    if (!made)
        m_placement.centre(window);
    setAnchor(window);
    activate(window);
}

void WindowPresentation::releaseWindow(const QString& name)
{
    Registered* entry = find(name);
    if (!entry || !entry->window)
        return;
    if (m_state.authentication().anchor == entry->window.get())
        setAnchor(fallbackAnchor());
    entry->window->hide();
    // Often asked from one of the window's own buttons, which is still on the stack.
    entry->window.release()->deleteLater();
}

bool WindowPresentation::takesKeyboard(WindowKind kind)
{
    return kind != WindowKind::notice;
}

void WindowPresentation::rememberFrontApplication()
{
    const std::shared_ptr<OtherApplications> applications = Platform::current().otherApplications;
    if (!applications)
        return;
    const std::optional<RunningApplication> front = applications->frontmostApplication();
    if (front && front->processIdentifier != QCoreApplication::applicationPid())
        m_previousApplication = front->processIdentifier;
}

void WindowPresentation::keyboardWindowActivated(QWidget* window)
{
    m_keyboardWindow = window;
    m_keyboardOrder.removeAll(window);
    m_keyboardOrder.append(window);
}

void WindowPresentation::returnKeyboard()
{
    // A window that took the keyboard meanwhile keeps it: one of ours, a dialog, a menu, a capture's overlay.
    QWidget* active = QApplication::activeWindow();
    if ((active && active->isVisible()) || QApplication::activePopupWidget() || QApplication::activeModalWidget() ||
        m_fileDialogOpen)
        return;
    // So does another application: the person went there, or the window manager handed the keyboard on.
    const std::shared_ptr<OtherApplications> applications = Platform::current().otherApplications;
    const std::optional<RunningApplication> front = applications ? applications->frontmostApplication() : std::nullopt;
    if (front && front->processIdentifier != QCoreApplication::applicationPid())
        return;
    for (auto window = m_keyboardOrder.crbegin(); window != m_keyboardOrder.crend(); ++window) {
        if (*window && (*window)->isVisible()) {
            (*window)->raise();
            (*window)->activateWindow();
            return;
        }
    }
    // The window manager does not hand the keyboard on by itself: it stays with the window that went, and
    // typing goes nowhere. The application the person came from gets it back.
    if (applications && m_previousApplication && applications->runningApplication(qint32(*m_previousApplication)))
        applications->activate(qint32(*m_previousApplication));
}

bool WindowPresentation::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::WindowActivate) {
        if (const Registered* entry = find(window); entry && takesKeyboard(entry->registration.kind))
            keyboardWindowActivated(window);
    } else if (event->type() == QEvent::Hide && m_keyboardWindow == window) {
        // The window that had the keyboard last goes (Qt has already deactivated it). Once its hiding has run
        // its course and whatever the person asked for next has shown, the keyboard goes on unless it is
        // somewhere already.
        m_keyboardWindow = nullptr;
        QTimer::singleShot(0, this, &WindowPresentation::returnKeyboard);
    }
    if (event->type() == QEvent::Close) {
        // A window whose own handler accepts the close hides at once, before the close returns; one that
        // refuses it stays, and its close changes nothing.
        m_closing = window;
        QTimer::singleShot(0, this, [this] { m_closing = nullptr; });
    } else if (event->type() == QEvent::Hide && m_closing == window) {
        m_closing = nullptr;
        windowClosed(window);
    }
    return QObject::eventFilter(watched, event);
}

void WindowPresentation::windowClosed(QWidget* window)
{
    Registered* entry = find(window);
    if (!entry)
        return;
    if (entry->registration.kind == WindowKind::editor) {
        // As Escape does: the editor collapses into the panel.
        if (m_state.expanded())
            m_state.collapse();
        return;
    }
    if (entry->registration.kind != WindowKind::attached) {
        setPresented(*entry, false);
        return;
    }
    setPresented(*entry, false);
    setAnchor(fallbackAnchor());
    if (!m_hiddenToTray) {
        orderPanelFront();
        if (m_state.showTaskTip)
            m_state.showTaskTip();
    }
}

void WindowPresentation::willShowEditor()
{
    closeNotices();
    dismissAttached();
    setAnchor(fallbackAnchor());
}

void WindowPresentation::captureVisibility(bool visible)
{
    if (visible) {
        show();
        return;
    }
    // The picker's overlay takes the keyboard now: it must not go back to another application underneath.
    m_keyboardWindow = nullptr;
    // `expanded` stays, so that showing again brings back the panel and the editor. An attached window does
    // not come back, and its flag goes with it: a flag left set would light its toolbar button and make the
    // next toolbar click bring the window forward instead of doing what was clicked.
    dismissAttached();
    orderOut(m_panel);
    orderOut(editorWindow());
    closeNotices();
}

void WindowPresentation::fadeIn(QWidget* window)
{
    if (!window)
        return;
    // Without a compositor a window's opacity does nothing; it appears at once, as with reduced motion.
    if (motionReduced() || (m_fadeAvailable && !m_fadeAvailable())) {
        window->setWindowOpacity(1);
        return;
    }
    window->setWindowOpacity(0);
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(kFadeInMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool WindowPresentation::deferToFileDialog()
{
    if (!m_fileDialogOpen)
        return false;
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
    }
    return true;
}

void WindowPresentation::openFile()
{
    if (!m_state.account() || m_state.pending() || !m_filePanels || m_fileDialogOpen)
        return;
    // The document replaces the text of the tool the command was given in, whatever happens meanwhile.
    const ToolMode mode = m_state.mode();
    std::optional<QUrl> url;
    {
        const QScopedValueRollback open(m_fileDialogOpen, true);
        url = m_filePanels->openDocument(DocumentFile::contentTypes(), dialogOwner());
    }
    if (!url)
        return;
    if (m_state.mode() != mode)
        m_state.choose(mode);
    if (m_state.mode() == mode)
        m_state.importFile(*url);
}

void WindowPresentation::exportFile(ExportFormat format)
{
    if (!m_filePanels || m_fileDialogOpen)
        return;
    // What is saved is what the person saw when they gave the command, not what the editor shows once the
    // dialog returns.
    const RichDocument document = m_state.displayedDocument();
    const QString name = format == ExportFormat::pdf ? QStringLiteral("Lorvane.pdf") : QStringLiteral("Lorvane.docx");
    std::optional<QUrl> url;
    {
        const QScopedValueRollback open(m_fileDialogOpen, true);
        url = m_filePanels->saveDocument(exportType(format), name, dialogOwner());
    }
    if (url)
        m_state.exportDocument(format, *url, document);
}

QList<QUrl> WindowPresentation::openSamples(QWidget* from)
{
    if (!m_filePanels || m_fileDialogOpen)
        return {};
    const QScopedValueRollback open(m_fileDialogOpen, true);
    return m_filePanels->openSamples(from);
}

} // namespace lorvane
