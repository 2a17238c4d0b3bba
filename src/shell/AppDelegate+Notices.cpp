// What the user is told about a job: the running-job tip, the finished notice and the stop confirmation.
#include "shell/AppDelegate.h"

#include "session/state/FinishedWork.h"

namespace lorvane {

void AppDelegate::announceFinished(const FinishedWork&)
{
    m_completionUnread = true;
    updateStatusItem();
}

void AppDelegate::confirmStop() {}
void AppDelegate::showRunningTip() {}
void AppDelegate::openTaskWindow() {}

} // namespace lorvane
