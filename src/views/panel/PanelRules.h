#pragma once

#include "views/brand/palette/Brand.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace lorvane {

/// The rules of the main panel's frame that need no pixels: which screen the editor column shows, the
/// scheme a theme asks for, the reveal effect of the editor card and which dropped file is taken.
namespace PanelRules {

/// The screens of the editor column, first match wins.
enum class Screen {
    signIn,
    captureReview,
    editor,
};

/// Signed out always shows the sign-in view, even with a captured image waiting.
Screen screenFor(bool signedIn, bool captureWaiting);

/// The scheme the "theme" preference asks for: none for "system" (the desktop's), dark for "dark", light
/// for anything else.
std::optional<ColorScheme> preferredScheme(const QString& theme);

/// How the editor card looks while it is hidden or shown: the card fades, and unless motion is reduced it
/// is blurred and sits a little lower while hidden.
struct RevealEffect
{
    qreal opacity = 1;
    qreal blurRadius = 0;
    /// Points downwards.
    qreal offset = 0;

    bool operator==(const RevealEffect&) const = default;
};
RevealEffect reveal(bool hidden, bool reduceMotion);
/// The effect part way through the change from hidden (`progress` 0) to shown (1).
RevealEffect revealAt(qreal progress, bool reduceMotion);

/// The length of the card's reveal and of the editor's other animations.
inline constexpr int kAnimationMs = 220;

/// The file a drop on the panel imports: the first local file among the dropped URLs; none while signed
/// out, while a job is pending, or when no file was dropped.
std::optional<QUrl> droppedFile(bool signedIn, bool jobPending, const QList<QUrl>& urls);

} // namespace PanelRules

} // namespace lorvane
