#include "shell/Notices.h"

#include "session/state/AppState.h"
#include "session/state/FinishedWork.h"
#include "shell/WindowPresentation.h"

#include <QWidget>

namespace lorvane {

Notices::Notices(AppState& state, WindowPresentation& presentation, QObject* parent)
    : QObject(parent), m_state(state), m_presentation(presentation)
{}

Notices::~Notices() = default;

void Notices::setCompletionUnread(bool unread)
{
    if (m_completionUnread == unread)
        return;
    m_completionUnread = unread;
    Q_EMIT completionUnreadChanged();
}

void Notices::taskFinished(const FinishedWork& work)
{
    // A result that arrives in the editor in front of the user, in its own tool, is read as it arrives. Left
    // unread, the next reopen would put the submitted text back over whatever the user wrote since.
    const QWidget* panel = m_presentation.panel();
    const bool shownAsItArrives =
        panel && panel->isVisible() && m_state.editorFrontmost() && m_state.mode() == work.mode;
    m_completionUnread = !shownAsItArrives;
    // Every completion is told, read or not: the tray item's text names the finished work.
    Q_EMIT completionUnreadChanged();
}

void Notices::showRunningTip() {}

void Notices::confirmStop() {}

void Notices::dismiss()
{
    m_presentation.closeNotices();
}

void Notices::jobStarted()
{
    setCompletionUnread(false);
}

void Notices::markRead()
{
    setCompletionUnread(false);
}

} // namespace lorvane
