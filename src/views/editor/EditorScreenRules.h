#pragma once

#include "core/jobs/ToolMode.h"

#include <QString>

#include <optional>

namespace lorvane {

class AppState;

/// What the editor screen shows, worked out from one reading of the state: which of its elements are
/// present, which controls are enabled and how the editor card looks. The screen keeps nothing of its own;
/// it reads the state again on every change and lays itself out from this.
namespace EditorScreenRules {

/// The words below which a check's estimate is less reliable, and the hint says so.
inline constexpr qint64 kReliableWords = 50;
/// The editor behind the step list of a running rewrite.
inline constexpr qreal kRunningBlur = 3;
inline constexpr qreal kRunningOpacity = 0.16;
/// How far a card comes from as it appears, in points downwards.
inline constexpr qreal kCardOffset = 8;

/// The values of the state the screen depends on, with the result reduced to what the screen reads of it.
struct Snapshot
{
    ToolMode mode = ToolMode::ravizezu;
    /// The tool of the pending job; nothing while no job is pending.
    std::optional<ToolMode> pending;
    bool busy = false;
    bool hasRewrite = false;
    bool showOriginal = true;
    bool capturePreview = false;
    qint64 wordCount = 0;
    /// The result's status; nothing without a result.
    std::optional<QString> resultStatus;
    bool resultAnalysis = false;
    /// The result's best draft exists and carries an assessment.
    bool draftAnalysis = false;
    std::optional<double> generationSeconds;
    bool error = false;
    /// The desktop asks for less motion.
    bool reduceMotion = false;
    /// The "disableAnimations" preference.
    bool disableAnimations = false;

    static Snapshot of(const AppState& state, bool reduceMotion, bool disableAnimations);
};

/// What stands under the editor card about the draft on screen.
enum class DraftAssessment {
    none,
    /// The compact assessment card of the best draft.
    summary,
    /// "This draft has not been assessed."
    notAssessed,
};

struct Layout
{
    /// The English title of the tool.
    QString title;
    bool languageEnabled = true;
    bool showSwitch = false;
    bool switchEnabled = true;
    bool showPreview = false;
    bool showHint = false;
    /// A rewrite job of the Zezurezez is running: its step list covers the editor card.
    bool zezurezezRunning = false;
    qreal editorBlur = 0;
    qreal editorOpacity = 1;
    /// The editor takes mouse input; not while any job is pending.
    bool editorTakesInput = true;
    bool showProgressCard = false;
    bool showAssessment = false;
    DraftAssessment draftAssessment = DraftAssessment::none;
    /// The generation time as shown after its label ("12.3 s"); nothing hides the line.
    std::optional<QString> generationTime;
    bool showError = false;
    /// Cards appear with a plain fade, no offset, and the editor card changes without animation.
    bool reducedMotion = false;
    /// The offset a card appears from: `kCardOffset`, or 0 with reduced motion.
    qreal cardOffset = kCardOffset;

    bool operator==(const Layout&) const = default;
};

Layout layout(const Snapshot& snapshot);

/// Seconds with one digit after a full stop whatever the interface language, and " s".
QString generationTime(double seconds);

} // namespace EditorScreenRules

} // namespace lorvane
