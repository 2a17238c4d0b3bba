#pragma once

#include "session/state/AppState.h"
#include "shell/EditorWindow.h"
#include "shell/FloatingPanel.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowPresentation.h"
#include "shell/WindowShape.h"
#include "views/panel/PanelView.h"
#include "text/documents/DocumentFile.h"
#include "core/ProcessingActivity.h"
#include "core/ToolMode.h"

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

struct FinishedWork;

struct RichDocument;
struct SelectionSource;

/// Puts the application together and owns everything the shell shows: the one application state, the
/// floating panel and, as they come, the other windows, the tray item and the hot key. `main` creates it and
/// calls `applicationDidFinishLaunching` once the application object exists.
///
/// Showing, hiding and placing the windows is `WindowPresentation`'s and `WindowPlacement`'s; the delegate's
/// own operations live in further files by concern: tray and menus (AppDelegate+Menus.cpp), notices
/// (AppDelegate+Notices.cpp) and the hot key (AppDelegate+HotKey.cpp).
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    /// The pause between two update checks; the first runs at launch.
    static constexpr std::chrono::seconds kUpdateInterval{21600};
    /// The delay before the running-job tip shows.
    static constexpr int kTaskTipDelayMs = 250;

    /// Creates the state with session restore and persistence on, unless one is given (tests give one).
    explicit AppDelegate(std::unique_ptr<AppState> state = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppState& state() const { return *m_state; }
    FloatingPanel* panel() const { return m_panel.get(); }
    WindowPresentation& presentation() const { return *m_presentation; }
    WindowPlacement& placement() const { return *m_placement; }
    bool started() const { return m_started; }

    /// The launch sequence. Only its first call does anything.
    void applicationDidFinishLaunching();
    /// The user asked for the application again (a second launch, the tray's show command): opens the
    /// finished work when its completion is unread, else shows the panel and brings an open window forward.
    void applicationShouldHandleReopen();
    /// Releases the global hot key. Saves nothing: quitting has saved already.
    void applicationWillTerminate();
    /// The Quit command, and SIGTERM and SIGINT: saves the workspace, then ends the application whether the
    /// save worked or not (a failed save leaves its message in the state first).
    void quit();
    /// The Settings command.
    void settings();

    /// Shows the panel (placing it the first time), or onboarding while it is not complete.
    void show();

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
    // Launch steps.
    void createPanel();
    /// Every hook through which the state reaches the shell, installed here and nowhere else.
    void installStateHooks();
    void followAppearance();
    void applyAppearance();
    void observeNotifications();
    void subscribeToActivity();
    void deliverActivity(std::optional<ProcessingActivity> activity);
    /// One update check, then the pause before the next.
    static QCoro::Task<void> runUpdateCheck(QPointer<AppDelegate> delegate, std::stop_token stop);
    void connectApplication();

    QWidget* makeEditorWindow();

    // Tray item and menus (AppDelegate+Menus.cpp).
    void createMenus();
    void updateStatusItem();
    void localizeMenus();

    // Notices (AppDelegate+Notices.cpp).
    void confirmStop();
    void showRunningTip();
    void announceFinished(const FinishedWork& work);
    /// Closes the completion popover and the toolbar tip.
    void dismissNotices();
    /// Reopens the work a notice is about: the running job's tool or the finished work, with the panel.
    void openTaskWindow();

    // Hot key and selected text (AppDelegate+HotKey.cpp).
    void setupHotkey();
    void releaseHotkey();
    QCoro::Task<void> replaceSelection(SelectionSource source, RichDocument document);

    std::unique_ptr<AppState> m_state;
    std::unique_ptr<WindowPlacement> m_placement;
    std::unique_ptr<WindowPresentation> m_presentation;
    DialogFilePanels m_filePanels;
    // Top-level windows have no parent to own them; the delegate does, for the life of the process.
    std::unique_ptr<FloatingPanel> m_panel;
    std::unique_ptr<EditorWindow> m_editorWindow;
    std::unique_ptr<QWidget> m_settingsWindow;
    std::unique_ptr<EditorWindow> m_historyWindow;
    std::unique_ptr<QWidget> m_onboardingWindow;
    bool m_completionUnread = false;
    bool m_confirmingStop = false;
    bool m_started = false;
    QPointer<PanelView> m_panelView;
    QPointer<PanelView> m_editorView;
    // Cut the panel and the editor to their rounded surfaces while no compositor draws their margins.
    QPointer<WindowShape> m_panelShape;
    QPointer<WindowShape> m_editorShape;
    std::optional<std::optional<ProcessingActivity>> m_lastActivity;
    /// Starts the next update check. A child of the delegate: the pause ends with it, and no task is left
    /// waiting through it.
    QTimer* m_nextUpdate = nullptr;
    /// Requested as the delegate goes: ends the update check that runs then, before anything else goes.
    std::stop_source m_updates;
};

} // namespace lorvane
