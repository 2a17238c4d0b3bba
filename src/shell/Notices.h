#pragma once

#include "core/ToolMode.h"

#include <QObject>

namespace lorvane {

class AppState;
class WindowPresentation;
struct FinishedWork;

/// What the user is told about a job: the tip over the toolbar while it runs, the notice after it ended (a
/// popover from the tray item while the panel is hidden, the tip while the panel shows), and the
/// confirmation between a stop button and the job's cancellation. Keeps whether a finished job waits to be
/// looked at.
class Notices : public QObject
{
    Q_OBJECT

public:
    /// The delay before the running-job tip shows after the state asks for it.
    static constexpr int kTaskTipDelayMs = 250;

    Notices(AppState& state, WindowPresentation& presentation, QObject* parent = nullptr);
    ~Notices() override;

    /// A finished job waits to be looked at.
    bool completionUnread() const { return m_completionUnread; }
    /// The stop confirmation is open.
    bool confirmingStop() const { return m_confirmingStop; }

    /// Announces a job that ended.
    void taskFinished(const FinishedWork& work);
    /// Shows the tip for the running job when nothing else shows it.
    void showRunningTip();
    /// Asks before a stop button cancels the running job.
    void confirmStop();
    /// Closes the popover and the tip.
    void dismiss();
    /// A tool's job became what runs: an earlier completion no longer waits.
    void jobStarted();
    /// The user went to the work: nothing waits any more.
    void markRead();

Q_SIGNALS:
    /// `completionUnread` changed, or a job ended.
    void completionUnreadChanged();
    /// A notice's "Show window": the work it is about should come back.
    void openRequested();

private:
    void setCompletionUnread(bool unread);

    AppState& m_state;
    WindowPresentation& m_presentation;
    bool m_completionUnread = false;
    bool m_confirmingStop = false;
};

} // namespace lorvane
