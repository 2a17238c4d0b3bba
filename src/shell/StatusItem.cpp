/*
 * Works out the tray item's text and picture from the state's running work and the unread flag.
 * `update` gathers the inputs, passes them through `look`, which reads no state of its own, and
 * stores the result for `currentLook`.
 */
#include "shell/StatusItem.h"

#include "session/state/AppState.h"
#include "session/state/FinishedWork.h"

namespace lorvane {

StatusItem::Look StatusItem::look(std::optional<ProcessingActivity> activity, bool pending, bool completionUnread,
                                  const std::optional<QString>& finishedTitle)
{
    // Running work outranks a finished title. An unread completion without a title gets the
    // default text, yet still the unread picture.
    Look look;
    if (activity == ProcessingActivity::ravizezu)
        look.text = QStringLiteral("Checking your text…");
    else if (activity == ProcessingActivity::zezurezez)
        look.text = QStringLiteral("Humanizing your text…");
    else if (activity == ProcessingActivity::recognition)
        look.text = QStringLiteral("Recognizing text…");
    else if (completionUnread && finishedTitle)
        look.text = *finishedTitle;
    else
        look.text = QStringLiteral("Show Lorvane");
    // Pending outranks unread: with no activity, a pending job and an unread title, the text is
    // that title while the picture is `working`.
    look.image = pending ? Image::working : completionUnread ? Image::unread : Image::idle;
    return look;
}

StatusItem::StatusItem(AppState& state, QObject* parent) : QObject(parent), m_state(state) {}

StatusItem::~StatusItem() = default;

void StatusItem::create()
{
    if (m_created)
        return;
    m_created = true;
}

void StatusItem::update(bool completionUnread)
{
    const auto& pending = m_state.pending();
    const std::optional<ProcessingActivity> activity = currentProcessingActivity(
        m_state.busy(), pending ? std::optional(pending->mode) : std::nullopt, m_state.recognizing());
    const auto& finished = m_state.finished();
    m_look = look(activity, pending.has_value(), completionUnread,
                  finished ? std::optional(finished->title()) : std::nullopt);
}

void StatusItem::localize() {}

} // namespace lorvane
