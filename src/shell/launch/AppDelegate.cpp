#include "shell/launch/AppDelegate.h"
#include "views/AttachedWindowContent.h"
#include "shell/placement/PanelPlacement.h"

#include "shell/windows/EditorWindow.h"
#include "shell/launch/FirstFrame.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/onboarding/OnboardingView.h"
#include "shell/placement/PanelPlacement.h"
#include "shell/launch/PlatformTexts.h"
#include "shell/windows/WindowShape.h"

#include "core/Localization.h"
#include "core/Notifier.h"
#include "core/Preferences.h"
#include "platform/Appearance.h"
#include "platform/Platform.h"
#include "session/state/AppState.h"
#include "session/state/FinishedWork.h"
#include "session/signin/BrowserAuthentication.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsRules.h"
#include "settings/window/SettingsWindow.h"
#include "text/editor/DocumentTextView.h"
#include "views/brand/palette/Brand.h"
#include "views/editor/EditorColumn.h"
#include "views/history/HistoryView.h"
#include "views/panel/PanelColumn.h"
#include "views/panel/PanelStrip.h"
#include "views/toolbar/MainToolbar.h"
#include "views/toolbar/PanelDragArea.h"
#include "views/toolbar/ToolbarMetrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

Q_LOGGING_CATEGORY(lcLaunch, "app.lorvane.desktop.launch")

namespace lorvane {

namespace {

/// The history window's content size when it first opens, before a size is remembered.
constexpr QSize kHistoryContentSize(880, 650);

} // namespace

AppDelegate::AppDelegate(std::unique_ptr<AppState> state, QObject* parent)
    : QObject(parent), m_restoreAtLaunch(!state),
      m_state(state ? std::move(state) : std::make_unique<AppState>(false, true))
{
    m_placement = std::make_unique<WindowPlacement>(*m_state);
    m_presentation = std::make_unique<WindowPresentation>(*m_state, *m_placement);
    m_presentation->setFilePanels(&m_filePanels);
    // A window made later follows the appearance from the start; the preferences and the language it reads
    // as it is built.
    connect(m_presentation.get(), &WindowPresentation::windowMade, this, &AppDelegate::applyAppearance);
    m_statusItem = std::make_unique<StatusItem>(*m_state);
    m_notices = std::make_unique<Notices>(*m_state, *m_presentation);
    m_hotKey = std::make_unique<HotKeyFlow>(*m_state);
    m_onboarding = std::make_unique<OnboardingState>();
    registerWindows();
    // The concerns reach each other only through the delegate.
    connect(m_statusItem.get(), &StatusItem::showRequested, this, &AppDelegate::applicationShouldHandleReopen);
    connect(m_statusItem.get(), &StatusItem::showFromKeyboardRequested, this, &AppDelegate::showFromKeyboard);
    connect(m_statusItem.get(), &StatusItem::settingsRequested, this, [this] {
        if (m_state->openSettings)
            m_state->openSettings();
    });
    connect(m_statusItem.get(), &StatusItem::quitRequested, this, &AppDelegate::quit);
    connect(m_notices.get(), &Notices::completionUnreadChanged, this, &AppDelegate::updateStatusItem);
    connect(m_notices.get(), &Notices::openRequested, this, &AppDelegate::openTaskWindow);
    m_notices->setTrayIconFrame([this] { return m_statusItem->iconFrame(); });
    // Every window carries the settings and quit commands, so their shortcuts work wherever the keyboard is.
    connect(m_presentation.get(), &WindowPresentation::windowMade, m_statusItem.get(), &StatusItem::addWindowActions);
    connect(m_hotKey.get(), &HotKeyFlow::reopenRequested, this, &AppDelegate::showFromKeyboard);
    connect(m_hotKey.get(), &HotKeyFlow::showRequested, this, &AppDelegate::show);
    // Through `show`, which asks the onboarding first: where only the shortcut's own needs are missing and the
    // person went on without it, the panel shows what the shortcut lacks instead.
    connect(m_hotKey.get(), &HotKeyFlow::onboardingRequested, this, &AppDelegate::show);
    connect(m_hotKey.get(), &HotKeyFlow::readingSelection, m_statusItem.get(), &StatusItem::setReadingSelection);
    // `show` asks here first, with both permissions read afresh.
    m_presentation->setOnboarding([weak = QPointer(this)] {
        if (!weak)
            return false;
        weak->m_onboarding->probe();
        if (!weak->m_onboarding->needsSetup())
            return false;
        weak->showOnboarding();
        return true;
    });
    terminate = [] { QCoreApplication::quit(); };
    checkForUpdate = [this](std::stop_token stop) { return m_state->checkForUpdate(false, std::move(stop)); };
    m_nextUpdate = new QTimer(this);
    m_nextUpdate->setSingleShot(true);
    // A precise timer runs on the monotonic clock; a coarse one may drift by a twentieth of the pause.
    m_nextUpdate->setTimerType(Qt::PreciseTimer);
    connect(m_nextUpdate, &QTimer::timeout, this, [this] { runUpdateCheck(this, m_updates.get_token()); });
}

AppDelegate::~AppDelegate()
{
    // A check that waits ends here, while everything it might touch is still whole: once the delegate is
    // gone the event loop may never turn again (the program destroys it after the loop has ended).
    m_updates.request_stop();
    DocumentTextView::fileDrop = nullptr;
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_started)
        return;
    m_started = true;
    connectApplication();
    // A regular application with windows in the task bar: nothing to switch on this desktop.
    followAppearance();
    createPanel();
    m_state->authentication().anchor = m_panel.get();
    installStateHooks();
    m_hotKey->setup();
    observeNotifications();
    subscribeToActivity();
    // A shortcut that could not be grabbed is told in the editor, which opens for it: on the toolbar alone
    // the message would wait unseen until a tool was chosen, and choosing one clears it.
    if (m_hotKey->registrationFailed())
        m_state->setExpanded(true);
    // The toolbar's first frame comes before the rest of the launch: the tray item, the editor (building it is
    // the largest share of the launch's own work), the stored session, and last the update check, which sets
    // up a secure connection, once the editor has shown too.
    m_presentation->show(WindowPresentation::EditorTiming::later);
    afterFirstFrame(m_panel->isVisible() ? m_panel.get() : nullptr, this, [this] { finishLaunching(); });
}

void AppDelegate::finishLaunching()
{
    m_launchFramed = true;
    applyAppearance();
    m_statusItem->create();
    m_statusItem->addWindowActions(m_panel.get());
    for (QWidget* window : m_presentation->windows())
        m_statusItem->addWindowActions(window);
    m_presentation->presentDueEditor();
    if (std::exchange(m_restoreAtLaunch, false))
        m_state->beginSession();
    QWidget* editor = m_presentation->editorWindow();
    afterFirstFrame(editor && editor->isVisible() ? editor : nullptr, this,
                    [this] { runUpdateCheck(this, m_updates.get_token()); });
}

void AppDelegate::createPanel()
{
    m_panel = std::make_unique<FloatingPanel>();
    m_panel->dragZone = [](qreal x, qreal y) { return ToolbarMetrics::isDragPoint(x, y); };
    // Each step of the panel's own drag keeps the corner and the attached windows in step; its end also brings
    // a toolbar left partly off the screens back within reach.
    m_panel->dragMoved = [delegate = QPointer(this)] {
        if (delegate)
            delegate->m_placement->panelDragged();
    };
    m_panel->didFinishDrag = [delegate = QPointer(this)] {
        if (delegate)
            delegate->m_placement->panelDragEnded();
    };
    m_panel->willInteract = [delegate = QPointer(this)] {
        if (delegate)
            delegate->m_presentation->willInteract();
    };
    // The main panel view in its toolbar form; it never resizes the panel.
    auto* view = new PanelStrip(*m_state);
    view->setObjectName(QStringLiteral("panelView"));
    auto* toolbar = new MainToolbar(*m_state);
    view->setToolbar(toolbar);
    auto* dragTop = new PanelDragArea;
    auto* dragBottom = new PanelDragArea;
    view->setDragAreas(dragTop, dragBottom);
    const auto dragFinished = [delegate = QPointer(this)] {
        if (delegate)
            delegate->m_placement->panelDragEnded();
    };
    connect(toolbar, &MainToolbar::dragFinished, this, dragFinished);
    connect(dragTop, &PanelDragArea::dragFinished, this, dragFinished);
    connect(dragBottom, &PanelDragArea::dragFinished, this, dragFinished);
    m_panel->setContentView(view);
    m_notices->followToolbar(toolbar);
    // Cut to its rounded surface while no compositor draws its margin.
    new WindowShape(m_panel.get(), view->surface(), view->surfaceRadius());
    applyAppearance();
    m_placement->setPanel(m_panel.get());
    m_presentation->setPanel(m_panel.get());
}

void AppDelegate::registerWindows()
{
    const QPointer<AppDelegate> weak(this);
    m_presentation->registerWindow({
        .name = QStringLiteral("editor"),
        .kind = WindowKind::editor,
        .make = [weak] { return weak ? weak->makeEditorWindow() : nullptr; },
        .title = [weak] { return weak ? weak->m_presentation->editorTitle() : QString(); },
    });
    m_presentation->registerWindow({
        .name = QStringLiteral("history"),
        .kind = WindowKind::attached,
        .make = [weak] { return weak ? weak->makeHistoryWindow() : nullptr; },
        .presented = &AppState::historyPresented,
        .setPresented = &AppState::setHistoryPresented,
        .placement = {.minimumWidth = PanelPlacement::kHistoryMinimumWidth,
                      .storedSize = &Preferences::historyPreferredSize,
                      .storeSize = &Preferences::setHistoryPreferredSize},
        .title = [] { return lorvane::tr(QStringLiteral("History")) + QStringLiteral(" — Lorvane"); },
        // The archive drops what aged out before the window lists it.
        .willShow =
            [weak] {
                if (weak)
                    weak->m_state->setHistory(
                        HistoryArchive::retained(weak->m_state->history(), QDateTime::currentDateTimeUtc()));
            },
    });
    m_presentation->registerWindow({
        .name = QStringLiteral("onboarding"),
        .kind = WindowKind::standalone,
        .make = [weak] { return weak ? weak->makeOnboardingWindow() : nullptr; },
        // The product's name, the same in every language.
        .title = [] { return QStringLiteral("Lorvane"); },
    });
    m_presentation->registerWindow({
        .name = QStringLiteral("settings"),
        .kind = WindowKind::attached,
        .make = [weak]() -> std::unique_ptr<QWidget> {
            if (!weak)
                return nullptr;
            SettingsModel::Readings readings;
            readings.chooseSamples = [weak](QWidget* from) {
                return weak ? weak->m_presentation->openSamples(from) : QList<QUrl>();
            };
            // Closed by hand, it is hidden, not destroyed: its values outlive closing and reopening.
            return std::make_unique<SettingsWindow>(*weak->m_state, new SettingsModel(std::move(readings)));
        },
        .presented = &AppState::settingsPresented,
        .setPresented = &AppState::setSettingsPresented,
        .placement = {.minimumWidth = PanelPlacement::kSettingsMinimumWidth,
                      .storedSize = [] { return Preferences::settingsPreferredSize(); },
                      .storeSize = [](const QSizeF& size) { Preferences::setSettingsPreferredSize(size); }},
        .title = [] { return SettingsRules::windowTitle(); },
    });
}

std::unique_ptr<QWidget> AppDelegate::makeHistoryWindow()
{
    auto window = std::make_unique<EditorWindow>();
    // Escape closes it as its title bar's button does, so that both take the presentation's one close path.
    window->collapse = [window = window.get()] { window->close(); };
    auto* view = new HistoryView(*m_state);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AttachedWindowContent(view, HistoryView::kMinimumHeight, window.get()));
    window->resize(kHistoryContentSize);
    return window;
}

std::unique_ptr<QWidget> AppDelegate::makeOnboardingWindow()
{
    auto window = std::make_unique<OnboardingView>(*m_onboarding);
    // Closed by hand, it is only hidden: the next `showOnboarding` brings the same window back.
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setObjectName(QStringLiteral("onboardingWindow"));
    connect(window.get(), &OnboardingView::completed, this, &AppDelegate::completeOnboarding);
    return window;
}

void AppDelegate::showOnboarding()
{
    m_presentation->showAlone(QStringLiteral("onboarding"));
}

void AppDelegate::completeOnboarding()
{
    m_presentation->releaseWindow(QStringLiteral("onboarding"));
    show();
}

std::unique_ptr<QWidget> AppDelegate::makeEditorWindow()
{
    auto window = std::make_unique<EditorWindow>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("editorWindow"));
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->collapse = [delegate = QPointer(this)] {
        if (delegate)
            delegate->m_state->collapse();
    };
    auto* view = new PanelColumn(*m_state, window.get());
    view->setObjectName(QStringLiteral("editorView"));
    EditorColumn::install(*view, *m_state);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    new WindowShape(window.get(), view->surface(), view->surfaceRadius());
    return window;
}

void AppDelegate::installStateHooks()
{
    AppState& state = *m_state;
    const QPointer<AppDelegate> weak(this);
    state.resize = [weak] {
        if (!weak || !weak->m_panel || !weak->m_placement->hasPlacedPanel())
            return;
        if (weak->m_state->expanded())
            weak->m_presentation->presentEditor(true);
        else
            weak->m_presentation->dismissEditor(true);
    };
    state.openSettings = [weak] {
        if (weak)
            weak->m_presentation->showWindow(QStringLiteral("settings"));
    };
    state.settingsClick = [weak] {
        if (weak)
            weak->m_presentation->toggleWindow(QStringLiteral("settings"));
    };
    state.historyClick = [weak] {
        if (weak)
            weak->m_presentation->toggleWindow(QStringLiteral("history"));
    };
    state.toolClick = [weak](ToolMode mode) {
        if (weak)
            weak->m_presentation->toggleTool(mode);
    };
    state.hidePanel = [weak] {
        if (weak)
            weak->m_presentation->hideToTray();
    };
    state.requestStop = [weak] {
        if (weak)
            weak->m_notices->confirmStop();
    };
    state.replaceSelection = [weak](SelectionSource source, RichDocument document) -> QCoro::Task<void> {
        if (weak)
            co_await weak->m_hotKey->replaceSelection(std::move(source), std::move(document));
    };
    state.openFile = [weak] {
        if (weak)
            weak->m_presentation->openFile();
    };
    state.exportFile = [weak](ExportFormat format) {
        if (weak)
            weak->m_presentation->exportFile(format);
    };
    DocumentTextView::fileDrop = [weak](const QList<QUrl>& urls) {
        if (urls.isEmpty() || !weak || !weak->m_state->isFree())
            return false;
        // The drop is taken before the file is read; a file that cannot be read is reported by the import.
        weak->m_state->importFile(urls.first());
        return true;
    };
    state.showTaskTip = [weak] {
        if (!weak)
            return;
        QTimer::singleShot(Notices::kTaskTipDelayMs, weak->m_notices.get(), [weak] {
            if (weak)
                weak->m_notices->showRunningTip();
        });
    };
    state.willShowEditor = [weak] {
        if (weak)
            weak->m_presentation->willShowEditor();
    };
    state.didFinish = [weak](const FinishedWork& work) {
        if (weak)
            weak->m_notices->taskFinished(work);
    };
    state.captureVisibility = [weak](bool visible) {
        if (weak)
            weak->m_presentation->captureVisibility(visible);
    };
}

QCoro::Task<void> AppDelegate::runUpdateCheck(QPointer<AppDelegate> delegate, std::stop_token stop)
{
    try {
        QCoro::Task<void> check = delegate->checkForUpdate(stop);
        co_await check;
    } catch (const std::exception& error) {
        qCWarning(lcLaunch) << "the update check failed:" << error.what();
    } catch (...) {
        qCWarning(lcLaunch) << "the update check failed";
    }
    // A stop comes from the delegate's destructor, and the check ends inside it: nothing more is scheduled.
    if (!delegate || stop.stop_requested())
        co_return;
    delegate->m_nextUpdate->start(delegate->updateInterval);
}

void AppDelegate::followAppearance()
{
    const std::shared_ptr<Appearance> appearance = Platform::object(&Platform::appearance);
    m_presentation->setMotionReduced([appearance] { return appearance->reduceMotion(); });
    // Without a compositor a fade would paint black: windows then simply appear.
    m_presentation->setFadeAvailable([appearance] { return !appearance->reduceTransparency(); });
    connect(appearance.get(), &Appearance::changed, this, &AppDelegate::applyAppearance);
    applyAppearance();
}

void AppDelegate::applyAppearance()
{
    const std::shared_ptr<Appearance> appearance = Platform::current().appearance;
    if (!appearance)
        return;
    const ColorScheme scheme = appearance->dark() ? ColorScheme::dark : ColorScheme::light;
    const bool changed = scheme != Brand::applicationScheme();
    Brand::setApplicationScheme(scheme);
    // Nothing moves before the toolbar's first frame, and asking the desktop whether motion is reduced loads
    // its settings backend: the question waits until then.
    const bool reduceMotion = m_launchFramed && appearance->reduceMotion();
    for (QWidget* window : shellWindows()) {
        for (PanelView* view : window->findChildren<PanelView*>()) {
            view->setReduceMotion(reduceMotion);
            view->setReduceTransparency(appearance->reduceTransparency());
        }
        for (WindowShape* shape : window->findChildren<WindowShape*>(Qt::FindDirectChildrenOnly))
            shape->setShaped(appearance->reduceTransparency());
    }
    // Every branded control picks its colours when it paints.
    if (changed) {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->update();
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
    }
}

QList<QWidget*> AppDelegate::shellWindows() const
{
    QList<QWidget*> windows;
    if (m_panel)
        windows.append(m_panel.get());
    windows.append(m_presentation->windows());
    return windows;
}

void AppDelegate::applyLanguage()
{
    PlatformTexts::apply(L10n::language());
    m_presentation->retitle();
    m_statusItem->localize();
    updateStatusItem();
    // Views that set their texts once take them again in the new language.
    QEvent change(QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::sendEvent(window, &change);
}

void AppDelegate::observeNotifications()
{
    Notifier& notifier = Notifier::instance();
    connect(&notifier, &Notifier::shortcutChanged, m_hotKey.get(), &HotKeyFlow::setup);
    PlatformTexts::apply(L10n::language());
    connect(&notifier, &Notifier::languageChanged, this, &AppDelegate::applyLanguage);
    const auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { m_placement->screenChanged(); });
        connect(screen, &QScreen::geometryChanged, this, [this] { m_placement->screenChanged(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
            watchScreen(screen);
            m_placement->screenChanged();
        });
        connect(application, &QGuiApplication::screenRemoved, this, [this] {
            // The removed screen is still listed while this runs.
            QTimer::singleShot(0, this, [this] { m_placement->screenChanged(); });
        });
        connect(application, &QGuiApplication::primaryScreenChanged, this, [this] { m_placement->screenChanged(); });
    }
}

void AppDelegate::subscribeToActivity()
{
    const auto changed = [this] {
        const std::optional<ProcessingActivity> activity = m_state->activity();
        if (m_lastActivity && *m_lastActivity == activity)
            return;
        m_lastActivity = activity;
        // Delivered from the event loop, as the state's other observers see the change first.
        QTimer::singleShot(0, this, [this, activity] { deliverActivity(activity); });
    };
    connect(m_state.get(), &AppState::busyChanged, this, changed);
    connect(m_state.get(), &AppState::pendingChanged, this, changed);
    connect(m_state.get(), &AppState::recognizingChanged, this, changed);
    // Signed out, a job kept for the next sign-in shows nothing at work; signed in again, it runs as any job.
    connect(m_state.get(), &AppState::accountChanged, this, changed);
    connect(m_state.get(), &AppState::accountChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { updateStatusItem(); }); });
    changed();
}

void AppDelegate::deliverActivity(std::optional<ProcessingActivity> activity)
{
    updateStatusItem();
    Q_EMIT activityChanged(activity);
    if (activity == ProcessingActivity::ravizezu || activity == ProcessingActivity::zezurezez) {
        m_notices->jobStarted();
        if (!m_state->editorFrontmost() && m_panel && m_panel->isVisible())
            m_notices->showRunningTip();
    }
}

void AppDelegate::connectApplication()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // Windows come and go with the panel; closing the last of them must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A collapsed editor is no longer in front, though its window stays on screen while its card fades out and
    // may still hold the keyboard, or a question it asked may: the result it held no longer shows.
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const QWidget* editor = m_presentation->editorWindow();
        if (state == Qt::ApplicationActive)
            m_state->setEditorFrontmost(m_state->expanded() && editor && editor->isActiveWindow());
        else
            m_state->setEditorFrontmost(false);
    });
    connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        const QWidget* editor = m_presentation->editorWindow();
        // A question the editor asks (the stop confirmation) keeps the person in the editor.
        if (window)
            m_state->setEditorFrontmost(
                m_state->expanded() && editor && editor->isVisible() && editor->windowHandle() &&
                (editor->windowHandle() == window || window->transientParent() == editor->windowHandle()));
    });
    connect(application, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

bool AppDelegate::showForReopen()
{
    if (m_notices->completionUnread()) {
        openTaskWindow();
        return false;
    }
    show();
    // While onboarding stands in the panel's place, it is what comes forward: the editor's card would be
    // drawn over it without the toolbar.
    const QWidget* onboarding = m_presentation->window(QStringLiteral("onboarding"));
    return !onboarding || !onboarding->isVisible();
}

void AppDelegate::applicationShouldHandleReopen()
{
    if (showForReopen())
        m_presentation->bringOpenWindowForward();
}

void AppDelegate::showFromKeyboard()
{
    if (!showForReopen())
        return;
    if (m_presentation->openWindowBehind()) {
        m_presentation->bringOpenWindowForward();
    } else if (m_panel) {
        m_presentation->rememberFrontApplication();
        m_panel->takeKeyboard();
    }
}

void AppDelegate::applicationWillTerminate()
{
    m_hotKey->release();
}

void AppDelegate::quit()
{
    m_state->workspace().save();
    m_state->workspace().waitForSaves();
    if (terminate)
        terminate();
}

void AppDelegate::settings()
{
    m_presentation->showWindow(QStringLiteral("settings"));
}

void AppDelegate::updateStatusItem()
{
    m_statusItem->update(m_notices->completionUnread());
}

void AppDelegate::openTaskWindow()
{
    if (m_presentation->deferToFileDialog())
        return;
    m_notices->dismiss();
    m_presentation->hideWindow(QStringLiteral("settings"));
    m_notices->markRead();
    // The running job's tool, else the finished work with its result; the panel comes back with it.
    if (const auto& pending = m_state->pending())
        m_state->choose(pending->mode);
    else
        m_state->openFinishedWork();
    show();
    updateStatusItem();
    qCInfo(lcNotices, "Task window reopened from notification or tray");
}

void AppDelegate::show()
{
    // Onboarding takes the panel's place while it is needed, through the presentation's onboarding check.
    m_presentation->show();
}

} // namespace lorvane
