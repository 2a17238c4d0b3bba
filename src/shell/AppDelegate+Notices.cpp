// What the user is told about a job: the running-job tip, the finished notice and the stop confirmation.
#include "shell/AppDelegate.h"

#include "session/state/FinishedWork.h"

#include <QLoggingCategory>

namespace lorvane {

namespace {

Q_LOGGING_CATEGORY(lcNotices, "app.lorvane.desktop.window-presentation")

} // namespace

void AppDelegate::announceFinished(const FinishedWork& work)
{
    // A result that arrives in the editor in front of the user, in its own tool, is read as it arrives. Left
    // unread, the next reopen would put the submitted text back over whatever the user wrote since.
    const bool shownAsItArrives =
        m_panel && m_panel->isVisible() && m_state->editorFrontmost() && m_state->mode() == work.mode;
    m_completionUnread = !shownAsItArrives;
    updateStatusItem();
}

void AppDelegate::confirmStop() {}
void AppDelegate::showRunningTip() {}
void AppDelegate::dismissNotices() {}

void AppDelegate::openTaskWindow()
{
    dismissNotices();
    m_presentation->hideSettings();
    m_completionUnread = false;
    // The running job's tool, else the finished work with its result; the panel comes back with it.
    if (const auto& pending = m_state->pending())
        m_state->choose(pending->mode);
    else
        m_state->openFinishedWork();
    show();
    updateStatusItem();
    qCInfo(lcNotices, "Task window reopened from notification or menu bar");
}

} // namespace lorvane
