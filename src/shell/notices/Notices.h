#pragma once

#include "core/jobs/ToolMode.h"
#include "views/brand/controls/BrandAlert.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace lorvane {

/// The notices' log: the tray, the completion popover and the task window they reopen.
Q_DECLARE_LOGGING_CATEGORY(lcNotices)

class AppState;
class WindowPresentation;
struct FinishedWork;

/// What the user is told about a job: the tip over the toolbar while it runs, the notice after it ended (a
/// popover from the tray item while the panel is hidden, the tip while the panel shows), and the
/// confirmation between a stop button and the job's cancellation. Keeps whether a finished job waits to be
/// looked at. The tip and the popover register with the presentation, which closes them whenever a window
/// comes forward.
class Notices : public QObject
{
    Q_OBJECT

public:
    /// The delay before the running-job tip shows after the state asks for it.
    static constexpr int kTaskTipDelayMs = 250;
    /// The names the tip and the popover register under.
    static const QString kTip;
    static const QString kPopover;

    Notices(AppState& state, WindowPresentation& presentation, QObject* parent = nullptr);

    /// The stop confirmation, not yet shown: "Keep working" (the default, also Escape) and "Stop process".
    static BrandAlert* makeConfirmation(QWidget* parent);
    ~Notices() override;

    /// The tray icon's frame on screen; none without a tray host or when the host tells nothing.
    void setTrayIconFrame(std::function<std::optional<QRectF>()> frame) { m_trayIconFrame = std::move(frame); }

    /// A finished job waits to be looked at.
    bool completionUnread() const { return m_completionUnread; }
    /// The stop confirmation is open.
    bool confirmingStop() const { return m_confirmingStop; }
    /// The open stop confirmation; none when it is closed.
    BrandAlert* confirmation() const { return m_confirmation; }

    /// Announces a job that ended.
    void taskFinished(const FinishedWork& work);
    /// Shows the tip for the running job when nothing else shows it.
    void showRunningTip();
    /// The tip over the button of `mode`'s tool.
    void showToolbarTip(ToolMode mode);
    /// The popover from the tray item.
    void showPopover();
    /// Asks before a stop button cancels the running job.
    void confirmStop();
    /// Closes the popover and the tip.
    void dismiss();
    /// A tool's job became what runs: an earlier completion no longer waits.
    void jobStarted();
    /// The user went to the work: nothing waits any more.
    void markRead();
    /// The panel moved or its toolbar changed width: a tip on screen goes with it.
    void toolbarMoved();
    /// Follows `toolbar` and the window it is in: the tip goes with them as they move or change width.
    void followToolbar(QWidget* toolbar);

Q_SIGNALS:
    /// `completionUnread` changed, or a job ended.
    void completionUnreadChanged();
    /// A notice's "Show window": the work it is about should come back.
    void openRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCompletionUnread(bool unread);
    void registerWindows();
    void placeTip(QWidget* tip, ToolMode mode);
    void stopAnswered(bool stop, const QString& key);
    static QCoro::Task<void> cancel(QPointer<AppState> state);

    AppState& m_state;
    WindowPresentation& m_presentation;
    std::function<std::optional<QRectF>()> m_trayIconFrame;
    bool m_completionUnread = false;
    bool m_confirmingStop = false;
    /// A job's end was told while the stop confirmation was open, and waits to be announced once it closes.
    bool m_finishedWhileConfirming = false;
    QPointer<BrandAlert> m_confirmation;
    QPointer<QWidget> m_toolbar;
    /// The tool whose button the tip stands over.
    ToolMode m_tipMode = ToolMode::ravizezu;
};

} // namespace lorvane
