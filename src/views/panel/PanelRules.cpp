/*
 * Stateless decisions for the panel's frame, computed from plain values. The column asks for its
 * screen and its reveal effect here, then applies both to its widgets.
 */
#include "views/panel/PanelRules.h"

#include <algorithm>

namespace lorvane::PanelRules {

namespace {

constexpr qreal kHiddenBlur = 4;
constexpr qreal kHiddenOffset = 6;

} // namespace

Screen screenFor(bool signedIn, bool captureWaiting)
{
    if (!signedIn)
        return Screen::signIn;
    return captureWaiting ? Screen::captureReview : Screen::editor;
}

std::optional<ColorScheme> preferredScheme(const QString& theme)
{
    if (theme == QLatin1String("system"))
        return std::nullopt;
    // An unknown or empty theme falls through to light.
    return theme == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
}

RevealEffect reveal(bool hidden, bool reduceMotion)
{
    if (!hidden)
        return {1, 0, 0};
    if (reduceMotion)
        return {0, 0, 0};
    return {0, kHiddenBlur, kHiddenOffset};
}

RevealEffect revealAt(qreal progress, bool reduceMotion)
{
    const qreal p = std::clamp<qreal>(progress, 0, 1);
    const RevealEffect hidden = reveal(true, reduceMotion);
    // At progress 0.25 the opacity is 0.25, the blur 3 and the offset 4.5. At 1 the result equals
    // reveal(false, ...) exactly, which PanelColumn compares against to drop its cover.
    return {p, hidden.blurRadius * (1 - p), hidden.offset * (1 - p)};
}

std::optional<QUrl> droppedFile(bool signedIn, bool jobPending, const QList<QUrl>& urls)
{
    if (!signedIn || jobPending)
        return std::nullopt;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            return url;
    return std::nullopt;
}

} // namespace lorvane::PanelRules
