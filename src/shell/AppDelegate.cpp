/*
 * Runs the shell from launch to quit on top of an AppState it owns. Launch creates the panel,
 * hangs forwarding callbacks on the state and on DocumentTextView, starts the repeating update
 * check and the observers, and shows the panel last. After that, control comes in through those
 * callbacks and through Qt's screen, focus and state signals. Callbacks stored in the panel and
 * the state hold the delegate through a QPointer and test it before use. Quitting saves the
 * workspace first, then calls the replaceable terminate function.
 */
#include "shell/AppDelegate.h"

#include "shell/EditorWindow.h"
#include "shell/FloatingPanel.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "views/brand/Brand.h"
#include "session/AppState.h"
#include "session/BrowserAuthentication.h"
#include "text/DocumentTextView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWindow>

Q_LOGGING_CATEGORY(lcLaunch, "app.lorvane.desktop.launch")

namespace lorvane {

namespace {

/// The message a failed save of the workspace shows.
const char kSaveFailed[] = "Your draft could not be saved securely.";

} // namespace

// A null state is replaced by one made here, so m_state is set from construction on.
AppDelegate::AppDelegate(std::unique_ptr<AppState> state, QObject* parent)
    : QObject(parent), m_state(state ? std::move(state) : std::make_unique<AppState>(true, true))
{
    terminate = [] { QCoreApplication::quit(); };
    checkForUpdate = [this] { return m_state->checkForUpdate(false); };
}

AppDelegate::~AppDelegate()
{
    // Stopping the token ends the wait in runUpdateLoop, whose coroutine is not owned by the
    // delegate. The fileDrop hook is static and would otherwise stay installed after the delegate
    // is gone.
    m_updates.request_stop();
    DocumentTextView::fileDrop = nullptr;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // A second call would connect every signal twice and start a second update loop.
    if (m_started)
        return;
    m_started = true;
    connectApplication();
    // A regular application with windows in the task bar: nothing to switch on this desktop.
    followAppearance();
    createPanel();
    // Needs the panel from createPanel; the anchor is the raw pointer, and the delegate keeps the
    // ownership.
    m_state->authentication().anchor = m_panel.get();
    installStateHooks();
    createMenus();
    setupHotkey();
    // The task is not awaited: it runs to its first suspension, and launch goes on while the loop
    // lives by itself.
    runUpdateLoop(this, m_updates.get_token());
    observeNotifications();
    subscribeToActivity();
    show();
}

void AppDelegate::createPanel()
{
    m_panel = std::make_unique<FloatingPanel>();
    m_panel->didFinishDrag = [delegate = QPointer(this)] {
        if (!delegate)
            return;
        delegate->savePanelPosition();
        delegate->positionAttachedWindows();
    };
    m_panel->willInteract = [delegate = QPointer(this)] {
        if (delegate)
            delegate->toolbarWillInteract();
    };
    // The main panel view comes with the toolbar; until then the panel hosts an empty view of its size.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("panelView"));
    m_panel->setContentView(view);
}

void AppDelegate::installStateHooks()
{
    AppState& state = *m_state;
    const QPointer<AppDelegate> weak(this);
    state.resize = [weak] {
        // Until placePanelFirstTime has run there is no placed panel for the editor to open
        // beside, so earlier requests are dropped.
        if (!weak || !weak->m_panel || !weak->m_hasPlacedPanel)
            return;
        if (weak->m_state->expanded())
            weak->presentEditor(true);
        else
            weak->dismissEditor(true);
    };
    state.openSettings = [weak] {
        if (weak)
            weak->showSettings();
    };
    state.settingsClick = [weak] {
        if (weak)
            weak->toggleSettingsWindow();
    };
    state.historyClick = [weak] {
        if (weak)
            weak->toggleHistoryWindow();
    };
    state.toolClick = [weak](ToolMode mode) {
        if (weak)
            weak->toggleTool(mode);
    };
    state.hidePanel = [weak] {
        if (weak)
            weak->hideToTray();
    };
    state.requestStop = [weak] {
        if (weak)
            weak->confirmStop();
    };
    // Both arguments are taken by value, so they stay alive while the coroutine is suspended.
    state.replaceSelection = [weak](SelectionSource source, RichDocument document) -> QCoro::Task<void> {
        if (weak)
            co_await weak->replaceSelection(std::move(source), std::move(document));
    };
    state.openFile = [weak] {
        if (weak)
            weak->openFile();
    };
    state.exportFile = [weak](ExportFormat format) {
        if (weak)
            weak->exportFile(format);
    };
    DocumentTextView::fileDrop = [weak](const QList<QUrl>& urls) {
        // False means the drop was not taken. Of several files only the first is imported: three
        // dropped URLs give one importFile call.
        if (urls.isEmpty() || !weak)
            return false;
        return weak->m_state->importFile(urls.first());
    };
    state.showTaskTip = [weak] {
        if (!weak)
            return;
        QTimer::singleShot(kTaskTipDelayMs, weak.data(), [weak] {
            if (weak)
                weak->showRunningTip();
        });
    };
    state.willShowEditor = [weak] {
        if (weak)
            weak->willShowEditor();
    };
    state.didFinish = [weak](const FinishedWork& work) {
        if (weak)
            weak->announceFinished(work);
    };
    state.captureVisibility = [weak](bool visible) {
        if (weak)
            weak->setCaptureVisibility(visible);
    };
}

// The pointer and the token come by value, because the coroutine may resume after the delegate has
// been destroyed; no member may be touched before the pointer is tested again.
QCoro::Task<void> AppDelegate::runUpdateLoop(QPointer<AppDelegate> delegate, std::stop_token stop)
{
    while (delegate && !stop.stop_requested()) {
        co_await delegate->checkForUpdate();
        if (!delegate || stop.stop_requested())
            co_return;
        // The wait ends early only when the delegate goes; either way the loop tests that first.
        co_await AppState::sleep(delegate->updateInterval, stop);
    }
}

void AppDelegate::followAppearance()
{
    // Any stored theme other than "dark" gives the light scheme.
    Brand::setApplicationScheme(Preferences::theme() == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light);
}

void AppDelegate::observeNotifications()
{
    // The available area can change without the screen's size, as when a task bar moves, so both
    // signals are followed.
    const auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &AppDelegate::screenChanged);
        connect(screen, &QScreen::geometryChanged, this, &AppDelegate::screenChanged);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
            watchScreen(screen);
            screenChanged();
        });
        connect(application, &QGuiApplication::screenRemoved, this, [this] {
            // The removed screen is still listed while this runs.
            QTimer::singleShot(0, this, &AppDelegate::screenChanged);
        });
        // Panel coordinates are converted with the primary screen's height, so a new primary
        // screen means placing the panel again.
        connect(application, &QGuiApplication::primaryScreenChanged, this, &AppDelegate::screenChanged);
    }
}

void AppDelegate::subscribeToActivity()
{
    const auto current = [this] {
        const auto& pending = m_state->pending();
        return currentProcessingActivity(m_state->busy(), pending ? std::optional(pending->mode) : std::nullopt,
                                         m_state->recognizing());
    };
    const auto changed = [this, current] {
        const std::optional<ProcessingActivity> activity = current();
        // One step of a job can raise several of the three signals. If two in a row both yield
        // ravizezu, the first is stored and delivered and the second returns here.
        if (m_lastActivity && *m_lastActivity == activity)
            return;
        m_lastActivity = activity;
        // Delivered from the event loop, as the state's other observers see the change first.
        QTimer::singleShot(0, this, [this, activity] { deliverActivity(activity); });
    };
    connect(m_state.get(), &AppState::busyChanged, this, changed);
    connect(m_state.get(), &AppState::pendingChanged, this, changed);
    connect(m_state.get(), &AppState::recognizingChanged, this, changed);
    // Reports the activity at launch, for which no signal is raised.
    changed();
}

void AppDelegate::deliverActivity(std::optional<ProcessingActivity> activity)
{
    updateStatusItem();
    Q_EMIT activityChanged(activity);
    // An empty activity equals neither value, so going idle leaves the unread mark alone. A newly
    // running job clears it, and reopening then no longer goes through openTaskWindow.
    if (activity == ProcessingActivity::ravizezu || activity == ProcessingActivity::zezurezez) {
        m_completionUnread = false;
        if (!m_state->editorFrontmost() && m_panel && m_panel->isVisible())
            showRunningTip();
    }
}

void AppDelegate::connectApplication()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // Windows come and go with the panel; closing the last of them must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_state->setEditorFrontmost(m_editorWindow && m_editorWindow->isActiveWindow());
        else
            m_state->setEditorFrontmost(false);
    });
    connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // A null window means focus is on none of this program's windows; the application state
        // handler above covers leaving the program.
        if (window)
            m_state->setEditorFrontmost(m_editorWindow && m_editorWindow->windowHandle() == window);
    });
    // quit reaches this by way of terminate, whose default makes Qt emit aboutToQuit, and the hot
    // key is released then.
    connect(application, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

void AppDelegate::applicationShouldHandleReopen()
{
    // openTaskWindow clears the mark and shows the panel itself, so the next reopen takes the
    // ordinary path below.
    if (m_completionUnread) {
        openTaskWindow();
        return;
    }
    show();
    bringOpenWindowForward();
}

void AppDelegate::applicationWillTerminate()
{
    releaseHotkey();
}

void AppDelegate::quit()
{
    // A failed save is reported through the state and does not stop the program from ending; the
    // second handler takes exceptions not derived from std::exception.
    try {
        m_state->persist();
    } catch (const std::exception& error) {
        qCWarning(lcLaunch) << "the workspace could not be saved on quit:" << error.what();
        m_state->setError(QString::fromLatin1(kSaveFailed));
    } catch (...) {
        m_state->setError(QString::fromLatin1(kSaveFailed));
    }
    if (terminate)
        terminate();
}

void AppDelegate::settings()
{
    showSettings();
}

} // namespace lorvane
