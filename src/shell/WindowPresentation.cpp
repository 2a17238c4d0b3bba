/*
 * Decides which of the panel, editor, settings and history windows show, and keeps the state's
 * presentation flags in step. Editor, settings and history are made on first use by callbacks.
 * Settings and history replace each other and dismiss the editor, while the panel stays visible.
 * The editor's delayed steps carry a revision number, so that an outdated one can be told apart.
 * `willInteract` is to run before a toggle, which reads and clears the flag it sets. Opening a
 * file and exporting one pass through the file panels to the state.
 */
#include "shell/WindowPresentation.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "session/signin/BrowserAuthentication.h"
#include "session/state/History.h"
#include "shell/WindowPlacement.h"
#include "text/documents/DocumentFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPropertyAnimation>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace lorvane {

namespace {

Q_LOGGING_CATEGORY(lcPresentation, "app.lorvane.desktop.window-presentation")

const QString kSaveFailed = QStringLiteral("Your draft could not be saved securely.");

// Any format other than `pdf` gets the DOCX type.
QMimeType exportType(ExportFormat format)
{
    return QMimeDatabase().mimeTypeForName(format == ExportFormat::pdf
                                               ? QStringLiteral("application/pdf")
                                               : QStringLiteral("application/"
                                                                "vnd.openxmlformats-officedocument.wordprocessingml."
                                                                "document"));
}

} // namespace

QString DialogFilePanels::documentFilter()
{
    QStringList patterns;
    for (const QString& extension : DocumentFile::extensions())
        patterns << QStringLiteral("*.") + extension;
    return patterns.join(QLatin1Char(' '));
}

QString DialogFilePanels::startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// `exec` runs a nested event loop until the user answers, so timers and other events are still
// handled while the dialog is open.
std::optional<QUrl> DialogFilePanels::openDocument(const QList<QMimeType>&)
{
    // The import's own list of endings says what `types` says, and says it exactly.
    QFileDialog dialog(nullptr, QString(), startFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(documentFilter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

std::optional<QUrl> DialogFilePanels::saveDocument(const QMimeType& type, const QString& name)
{
    QFileDialog dialog(nullptr, QString(), startFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // With a type filter, Qt takes the filter's text and name endings from the MIME database.
    dialog.setMimeTypeFilters({type.name()});
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

WindowPresentation::WindowPresentation(AppState& state, WindowPlacement& placement, QObject* parent)
    : QObject(parent), m_state(state), m_placement(placement)
{}

void WindowPresentation::setPanel(QWidget* panel)
{
    m_panel = panel;
    m_placement.setPanel(panel);
}

bool WindowPresentation::motionReduced() const
{
    // A callback, when set, decides alone; the preference is read only without one.
    return m_motionReduced ? m_motionReduced() : Preferences::disableAnimations();
}

bool WindowPresentation::applicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool WindowPresentation::isKey(const QWidget* window)
{
    // A null or hidden window counts as not key, so callers may pass one that has not been made
    // yet.
    return window && window->isVisible() && window->isActiveWindow();
}

void WindowPresentation::activate(QWidget* window)
{
    // Takes the keyboard focus, unlike `orderPanelFront`, and needs a window that is not null;
    // callers test for that first.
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
    if (m_closeNotices)
        m_closeNotices();
}

QWidget* WindowPresentation::fallbackAnchor() const
{
    // Existence is tested, not visibility: once the editor has been made it is preferred over the
    // panel.
    return m_editor ? m_editor.data() : m_panel.data();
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

void WindowPresentation::show()
{
    m_hiddenToTray = false;
    if (m_state.expanded())
        closeNotices();
    // When the callback returns true, onboarding takes the place of the panel and nothing below
    // runs.
    if (m_onboarding && m_onboarding())
        return;
    // A panel that has been placed is not placed again.
    if (!m_placement.hasPlacedPanel()) {
        m_placement.placePanel();
        Q_EMIT panelPlaced();
    }
    orderPanelFront();
    // Asked again after the attempt above: while the panel has no place, the editor is left as it
    // is.
    if (m_panel && m_placement.hasPlacedPanel()) {
        if (m_state.expanded())
            presentEditor(false);
        else
            dismissEditor(false);
    }
}

void WindowPresentation::hideToTray()
{
    // Set before any window goes, because `windowClosed` would otherwise bring the panel back to
    // the front.
    m_hiddenToTray = true;
    closeNotices();
    // The editor is hidden directly below, not through `dismissEditor`, while a reveal or fade-out
    // timer may still be waiting with an earlier revision.
    m_presentation.supersede();
    hideHistory();
    orderOut(m_settings);
    m_state.setSettingsPresented(false);
    // `expanded` stays, so that showing the panel again brings the editor back.
    orderOut(m_editor);
    m_state.setEditorRevealed(false);
    m_state.setEditorFrontmost(false);
    orderOut(m_panel);
    // Replaces the anchor that `hideHistory` set above, which is the editor once there is one.
    setAnchor(m_panel);
    // The windows are hidden by now, so a failed save leaves a message in the state and does not
    // undo the hiding.
    try {
        m_state.persist();
    } catch (...) {
        m_state.setError(kSaveFailed);
    }
    qCInfo(lcPresentation, "Hidden to menu bar; background work and documents retained");
}

void WindowPresentation::willInteract()
{
    // Covered means that the application is inactive or that a window the state calls presented is
    // not the active one. With settings presented but the panel active this is true: settings come
    // forward here, and the toggle that follows keeps them open instead of closing them.
    const bool covered = !applicationActive() || (m_state.expanded() && !isKey(m_editor)) ||
                         (m_state.settingsPresented() && !isKey(m_settings)) ||
                         (m_state.historyPresented() && !isKey(m_history));
    m_toolbarClickWasCovered = covered;
    if (covered)
        bringOpenWindowForward();
}

void WindowPresentation::bringOpenWindowForward()
{
    // A flag whose window is missing falls through to the next case. The editor needs no such
    // test, since `presentEditor` can make it.
    if (m_state.settingsPresented() && m_settings)
        activate(m_settings);
    else if (m_state.historyPresented() && m_history)
        activate(m_history);
    else if (m_state.expanded())
        presentEditor(false);
}

void WindowPresentation::toggleTool(ToolMode mode)
{
    const bool bringForward = m_toolbarClickWasCovered || !m_state.editorFrontmost();
    m_toolbarClickWasCovered = false;
    // A click on the current tool collapses the editor only if the editor was in front and the
    // click was not covered; otherwise it brings the editor forward. A click on the other tool
    // goes to `choose` either way.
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
    // Without a factory there is still no editor after this, and the method ends at the null test
    // below.
    if (!m_editor && m_makeEditor) {
        m_editor = m_makeEditor();
        m_placement.setEditor(m_editor);
    }
    const bool wasVisible = m_editor && m_editor->isVisible();
    const bool signedIn = m_state.account().has_value();
    // The second argument is true when the sign-in state known to the placement differs from the
    // present one, so a sign-in or sign-out counts in the decision even while the editor is
    // visible.
    const auto step =
        m_presentation.present(wasVisible, m_placement.editorAccountAvailable() != signedIn, animated, motionReduced());
    if (!m_editor)
        return;
    if (step.place)
        m_placement.positionEditor();
    m_editor->setWindowTitle(editorTitle());
    setAnchor(m_editor);
    closeNotices();
    activate(m_editor);
    m_state.setEditorFrontmost(true);
    if (step.revealNow) {
        m_state.setEditorRevealed(true);
        return;
    }
    // Hidden for one turn, so that the card's reveal animates from its hidden look.
    m_state.setEditorRevealed(false);
    // The revision taken now goes back together with the `expanded` flag of that later moment, so
    // that a reveal overtaken by another show or hide can be refused. With `this` as context, the
    // timer does nothing once this object is gone.
    QTimer::singleShot(0, this, [this, revision = step.revision] {
        if (m_presentation.revealDue(revision, m_state.expanded()))
            m_state.setEditorRevealed(true);
    });
}

void WindowPresentation::dismissEditor(bool animated)
{
    const auto step = m_presentation.dismiss(animated, motionReduced());
    // Both flags fall at once, even while the window stays for its fade, so `toggleTool` does not
    // take a fading editor for one in front.
    m_state.setEditorRevealed(false);
    m_state.setEditorFrontmost(false);
    if (step.orderOutNow) {
        orderOut(m_editor);
        return;
    }
    // The window stays while the card fades out.
    QTimer::singleShot(EditorPresentation::kOrderOutDelayMs, this, [this, revision = step.revision] {
        // An editor opened again during the delay must not be hidden by this older request.
        if (m_presentation.orderOutDue(revision, m_state.expanded()))
            orderOut(m_editor);
    });
}

void WindowPresentation::toggleSettingsWindow()
{
    // A covered click never counts as key, although `willInteract` may have activated the window
    // moments ago. Without that test, the click meant to bring settings forward would close them.
    const bool wasKey = !m_toolbarClickWasCovered && applicationActive() && isKey(m_settings);
    m_toolbarClickWasCovered = false;
    if (m_state.settingsPresented() && m_settings && m_settings->isVisible() && wasKey) {
        orderOut(m_settings);
        m_state.setSettingsPresented(false);
        setAnchor(fallbackAnchor());
        return;
    }
    showSettings();
}

void WindowPresentation::showSettings()
{
    // Made once and kept; later calls only place and show it again.
    if (!m_settings && m_makeSettings) {
        m_settings = m_makeSettings();
        m_placement.setSettingsWindow(m_settings);
        m_placement.rememberAttachedWindow(m_settings);
    }
    closeNotices();
    hideHistory();
    m_hiddenToTray = false;
    // Cleared here but not in `hideToTray`: a later `show` then brings back the panel without the
    // editor.
    m_state.setExpanded(false);
    dismissEditor(true);
    m_state.setSettingsPresented(true);
    // Raised before the settings window is activated, so that settings end up above the panel.
    orderPanelFront();
    if (!m_settings)
        return;
    m_placement.positionAttachedWindow(m_settings);
    setAnchor(m_settings);
    // Must be read before `activate`, which shows the window; read afterwards, it would be true
    // and the fade would not start.
    const bool wasVisible = m_settings->isVisible();
    activate(m_settings);
    if (!wasVisible)
        fadeIn(m_settings);
}

void WindowPresentation::hideSettings()
{
    orderOut(m_settings);
    m_state.setSettingsPresented(false);
    setAnchor(fallbackAnchor());
}

void WindowPresentation::toggleHistoryWindow()
{
    // The same test as for settings: only an uncovered click on the active history window closes
    // it.
    const bool wasKey = !m_toolbarClickWasCovered && applicationActive() && isKey(m_history);
    m_toolbarClickWasCovered = false;
    if (m_state.historyPresented() && m_history && m_history->isVisible() && wasKey) {
        hideHistory();
        return;
    }
    showHistory();
}

void WindowPresentation::showHistory()
{
    // Runs before the window is made or shown, so that history opens on what `retained` keeps at
    // the current UTC time.
    m_state.setHistory(HistoryArchive::retained(m_state.history(), QDateTime::currentDateTimeUtc()));
    if (!m_history && m_makeHistory) {
        m_history = m_makeHistory();
        m_placement.setHistoryWindow(m_history);
        m_placement.rememberAttachedWindow(m_history);
    }
    closeNotices();
    m_hiddenToTray = false;
    // Settings give way here just as history does in `showSettings`, so the two are not presented
    // together.
    orderOut(m_settings);
    m_state.setSettingsPresented(false);
    m_state.setExpanded(false);
    dismissEditor(true);
    m_state.setHistoryPresented(true);
    orderPanelFront();
    if (!m_history)
        return;
    m_placement.positionAttachedWindow(m_history);
    setAnchor(m_history);
    const bool wasVisible = m_history->isVisible();
    activate(m_history);
    if (!wasVisible)
        fadeIn(m_history);
}

void WindowPresentation::hideHistory()
{
    // Callers also come here while history is closed or was never made; hiding then has no effect,
    // but the anchor still moves to the fallback.
    orderOut(m_history);
    m_state.setHistoryPresented(false);
    setAnchor(fallbackAnchor());
}

void WindowPresentation::windowClosed(QWidget* window)
{
    if (!window)
        return;
    // Only the flag needs clearing, as the window is closing already. Windows other than history
    // and settings are ignored, and the anchor stays.
    if (window == m_history)
        m_state.setHistoryPresented(false);
    else if (window == m_settings)
        m_state.setSettingsPresented(false);
    else
        return;
    setAnchor(fallbackAnchor());
    // A window that closes while everything is hidden to the tray must not bring the panel back.
    if (!m_hiddenToTray) {
        orderPanelFront();
        if (m_state.showTaskTip)
            m_state.showTaskTip();
    }
}

void WindowPresentation::willShowEditor()
{
    closeNotices();
    orderOut(m_settings);
    m_state.setSettingsPresented(false);
    hideHistory();
    setAnchor(fallbackAnchor());
}

void WindowPresentation::captureVisibility(bool visible)
{
    if (visible) {
        show();
        return;
    }
    // The flags stay as they are, so that showing again brings back the panel and the editor.
    hideHistory();
    // Hidden directly rather than through `hideToTray`, so nothing is saved and `m_hiddenToTray`
    // stays as it was. `hideHistory` above does clear its flag, so history does not return with
    // the next `show`.
    orderOut(m_panel);
    orderOut(m_editor);
    orderOut(m_settings);
    closeNotices();
}

void WindowPresentation::fadeIn(QWidget* window)
{
    if (!window)
        return;
    // Without a compositor a window's opacity does nothing; it appears at once, as with reduced motion.
    if (motionReduced() || (m_fadeAvailable && !m_fadeAvailable())) {
        // Set outright, so that no lower opacity from an earlier fade remains.
        window->setWindowOpacity(1);
        return;
    }
    window->setWindowOpacity(0);
    // The window is both target and parent, so the animation cannot outlive it; after a full run
    // it deletes itself.
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(kFadeInMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void WindowPresentation::openFile()
{
    // Tested before the dialog opens, so that the user is not asked for a file while signed out or
    // while a job is pending.
    if (!m_state.account() || m_state.pending() || !m_filePanels)
        return;
    if (const auto url = m_filePanels->openDocument(DocumentFile::contentTypes()))
        m_state.importFile(*url);
}

void WindowPresentation::exportFile(ExportFormat format)
{
    if (!m_filePanels)
        return;
    const QString name = format == ExportFormat::pdf ? QStringLiteral("Lorvane.pdf") : QStringLiteral("Lorvane.docx");
    // A cancelled dialog returns nothing and leaves the state untouched. Unlike `openFile`, this
    // path tests neither the account nor a pending job.
    if (const auto url = m_filePanels->saveDocument(exportType(format), name))
        m_state.exportDocument(format, *url);
}

} // namespace lorvane
