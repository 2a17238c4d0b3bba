/*
 * Numbers the editor's show and hide steps from one shared counter, so a delayed step finds out by
 * comparing numbers whether a newer one has overtaken it.
 */
#include "shell/windows/EditorPresentation.h"

namespace lorvane {

EditorPresentation::Presenting EditorPresentation::present(bool wasVisible, bool signedInChanged, bool animated,
                                                           bool motionReduced)
{
    ++m_revision;
    // A visible editor is revealed at once even when animated, so a sign-in change alone gives
    // place and revealNow both true.
    return {m_revision, !wasVisible || signedInChanged, wasVisible || !animated || motionReduced};
}

EditorPresentation::Dismissing EditorPresentation::dismiss(bool animated, bool motionReduced)
{
    ++m_revision;
    return {m_revision, !animated || motionReduced};
}

void EditorPresentation::supersede()
{
    ++m_revision;
}

bool EditorPresentation::revealDue(int revision, bool expanded) const
{
    return revision == m_revision && expanded;
}

bool EditorPresentation::orderOutDue(int revision, bool expanded) const
{
    // From a new object, present, dismiss, present yield 1, 2, 3: the order-out holding 2 no
    // longer matches.
    return revision == m_revision && !expanded;
}

} // namespace lorvane
