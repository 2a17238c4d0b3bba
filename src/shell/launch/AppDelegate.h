#pragma once

#include "session/state/AppState.h"
#include "shell/windows/FilePanels.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/hotkey/HotKeyFlow.h"
#include "shell/notices/Notices.h"
#include "shell/onboarding/OnboardingState.h"
#include "shell/notices/StatusItem.h"
#include "shell/placement/WindowPlacement.h"
#include "shell/windows/WindowPresentation.h"
#include "core/jobs/ProcessingActivity.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QTimer;
class QWidget;
class QWindow;

namespace lorvane {

/// Puts the application together and owns everything the shell shows: the one application state, the
/// floating panel, the windows registered with the presentation, the tray item and the hot key. `main`
/// creates it and calls `applicationDidFinishLaunching` once the application object exists.
///
/// Showing, hiding and placing the windows is `WindowPresentation`'s and `WindowPlacement`'s; the tray item
/// and its menus (`StatusItem`), the notices (`Notices`) and the hot key (`HotKeyFlow`) are classes of their
/// own, which the delegate wires to the state and to each other.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    /// The pause between two update checks; the first runs at launch.
    static constexpr std::chrono::seconds kUpdateInterval{21600};

    /// Creates the state with session restore and persistence on, unless one is given (tests give one).
    explicit AppDelegate(std::unique_ptr<AppState> state = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppState& state() const { return *m_state; }
    FloatingPanel* panel() const { return m_panel.get(); }
    WindowPresentation& presentation() const { return *m_presentation; }
    WindowPlacement& placement() const { return *m_placement; }
    StatusItem& statusItem() const { return *m_statusItem; }
    Notices& notices() const { return *m_notices; }
    HotKeyFlow& hotKey() const { return *m_hotKey; }
    OnboardingState& onboarding() const { return *m_onboarding; }
    bool started() const { return m_started; }
    /// The launch's steps after the toolbar's first frame have run: the tray item, the editor, the session.
    bool launchFinished() const { return m_launchFramed; }

    /// The launch sequence. Only its first call does anything.
    void applicationDidFinishLaunching();
    /// The user asked for the application again (a second launch, the tray's show command): opens the
    /// finished work when its completion is unread, else shows the panel and brings an open window forward.
    void applicationShouldHandleReopen();
    /// The same request made from the keyboard (the hot key while this application is in front, the tray
    /// menu worked by keys): as `applicationShouldHandleReopen`, except that when no open window waits
    /// behind another, or the person is already in it, the panel takes the keyboard.
    void showFromKeyboard();
    /// Releases the global hot key. Saves nothing: quitting has saved already.
    void applicationWillTerminate();
    /// The Quit command, and SIGTERM and SIGINT: saves the workspace, then ends the application whether the
    /// save worked or not (a failed save leaves its message in the state first).
    void quit();
    /// The Settings command.
    void settings();

    /// Shows the panel (placing it the first time), or onboarding while it is not complete.
    void show();
    /// Shows the onboarding window in the panel's place.
    void showOnboarding();

    /// Ends the application; `QCoreApplication::quit` unless replaced (tests replace it).
    std::function<void()> terminate;
    /// Looks for an update and ends at once when `stop` is requested; the state's own lookup unless replaced
    /// (tests replace it).
    std::function<QCoro::Task<void>(std::stop_token stop)> checkForUpdate;
    /// The pause between the end of one update check and the start of the next; tests shorten it.
    std::chrono::milliseconds updateInterval = kUpdateInterval;

Q_SIGNALS:
    /// What runs now changed (recognition, one of the tools, or nothing); the first value comes at launch.
    void activityChanged(std::optional<ProcessingActivity> activity);

private:
    /// What a reopen shows first: the unread finished work, else the panel. False when that is all it does (the
    /// finished work opened, or onboarding stands in the panel's place and came forward).
    bool showForReopen();
    // Launch steps.
    void createPanel();
    /// The launch's steps after the toolbar's first frame.
    void finishLaunching();
    /// Every window besides the panel, registered with the presentation here and nowhere else.
    void registerWindows();
    /// Every hook through which the state reaches the shell, installed here and nowhere else.
    void installStateHooks();
    void followAppearance();
    void applyAppearance();
    void applyLanguage();
    /// The panel and every registered window made so far.
    QList<QWidget*> shellWindows() const;
    void observeNotifications();
    void subscribeToActivity();
    void deliverActivity(std::optional<ProcessingActivity> activity);
    /// One update check, then the pause before the next.
    static QCoro::Task<void> runUpdateCheck(QPointer<AppDelegate> delegate, std::stop_token stop);
    void connectApplication();

    std::unique_ptr<QWidget> makeEditorWindow();
    std::unique_ptr<QWidget> makeHistoryWindow();
    std::unique_ptr<QWidget> makeOnboardingWindow();
    /// The user finished onboarding: its window goes and the panel takes its place.
    void completeOnboarding();

    void updateStatusItem();
    /// Reopens the work a notice is about: the running job's tool or the finished work, with the panel.
    void openTaskWindow();

    /// The state was made here: its session is restored once the launch's first frame has shown. Declared
    /// before the state, which is made from the same argument.
    bool m_restoreAtLaunch = false;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<WindowPlacement> m_placement;
    DialogFilePanels m_filePanels;
    // Top-level windows have no parent to own them; the delegate does, for the life of the process. The
    // presentation owns the windows registered with it, and goes before the panel they stand beside.
    std::unique_ptr<FloatingPanel> m_panel;
    std::unique_ptr<WindowPresentation> m_presentation;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<Notices> m_notices;
    std::unique_ptr<HotKeyFlow> m_hotKey;
    std::unique_ptr<OnboardingState> m_onboarding;
    bool m_started = false;
    /// The toolbar's first frame has shown (or was given up waiting for): the launch's later steps ran.
    bool m_launchFramed = false;
    std::optional<std::optional<ProcessingActivity>> m_lastActivity;
    /// Starts the next update check. A child of the delegate: the pause ends with it, and no task is left
    /// waiting through it.
    QTimer* m_nextUpdate = nullptr;
    /// Requested as the delegate goes: ends the update check that runs then, before anything else goes.
    std::stop_source m_updates;
};

} // namespace lorvane
