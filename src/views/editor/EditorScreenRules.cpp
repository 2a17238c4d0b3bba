/*
 * Copies what the screen needs out of the live state into a plain Snapshot, then turns that
 * snapshot into a Layout. The second step reads nothing but its argument, so equal snapshots give
 * equal layouts. A pending job overrides much of what an earlier result would show.
 */
#include "views/editor/EditorScreenRules.h"

#include "session/state/AppState.h"

namespace lorvane::EditorScreenRules {

Snapshot Snapshot::of(const AppState& state, bool reduceMotion, bool disableAnimations)
{
    Snapshot snapshot;
    snapshot.mode = state.mode();
    if (state.pending())
        snapshot.pending = state.pending()->mode;
    snapshot.busy = state.busy();
    snapshot.hasRewrite = state.hasRewrite();
    snapshot.showOriginal = state.showOriginal();
    snapshot.capturePreview = state.capturePreview().has_value();
    snapshot.wordCount = state.wordCount();
    if (const auto& result = state.result()) {
        snapshot.resultStatus = result->status;
        snapshot.resultAnalysis = result->analysis.has_value();
        // Without a best draft the flag stays false, the same as for a draft that has no analysis.
        const std::optional<Draft> best = result->bestDraft();
        snapshot.draftAnalysis = best && best->analysis;
        if (result->metadata && result->metadata->timing)
            snapshot.generationSeconds = result->metadata->timing->generation_seconds;
    }
    snapshot.error = state.error().has_value();
    snapshot.reduceMotion = reduceMotion;
    snapshot.disableAnimations = disableAnimations;
    return snapshot;
}

Layout layout(const Snapshot& s)
{
    Layout l;
    const bool pending = s.pending.has_value();
    l.title = s.mode == ToolMode::ravizezu ? QStringLiteral("AI Ravizezu") : QStringLiteral("Zezurezez");
    l.languageEnabled = !pending;
    l.showSwitch = s.hasRewrite;
    l.switchEnabled = !pending;
    l.showPreview = s.capturePreview;
    // With a limit of 50, 1 to 49 words show the hint; an empty text shows none.
    l.showHint = s.mode == ToolMode::ravizezu && s.wordCount >= 1 && s.wordCount < kReliableWords;

    l.zezurezezRunning = pending && *s.pending == ToolMode::zezurezez && s.busy;
    l.reducedMotion = s.reduceMotion || s.disableAnimations;
    // Only the desktop's setting takes the blur away; the preference alone keeps it.
    l.editorBlur = l.zezurezezRunning && !s.reduceMotion ? kRunningBlur : 0;
    // The dimming ignores both motion settings, so the step list stays readable over the editor
    // even when the blur is gone.
    l.editorOpacity = l.zezurezezRunning ? kRunningOpacity : 1;
    l.editorTakesInput = !pending;

    l.showProgressCard = s.busy && pending && *s.pending == ToolMode::ravizezu;
    // An empty `resultStatus` compares unequal to the text, so no result means no card.
    l.showAssessment = !pending && s.resultStatus == QLatin1String("completed") && s.resultAnalysis;
    // This does not look at `pending`, so the draft's line stays while a new job runs.
    if (!s.showOriginal && s.hasRewrite)
        l.draftAssessment = s.draftAnalysis ? DraftAssessment::summary : DraftAssessment::notAssessed;
    if (!pending && s.resultStatus && s.generationSeconds)
        l.generationTime = generationTime(*s.generationSeconds);
    l.showError = s.error;
    l.cardOffset = l.reducedMotion ? 0 : kCardOffset;
    return l;
}

// One decimal is kept, so 12.34 gives "12.3 s".
QString generationTime(double seconds)
{
    // QString::number formats in the C locale: a full stop in every interface language.
    return QString::number(seconds, 'f', 1) + QStringLiteral(" s");
}

} // namespace lorvane::EditorScreenRules
