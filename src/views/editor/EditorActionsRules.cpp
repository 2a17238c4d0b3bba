/*
 * Works out what the action row shows from one snapshot, as plain functions that hold no state and
 * touch no widget. layout() asks primaryEnabled() whether the run button may start, and returns
 * early for a pending job, so retry and stop never appear together with transfer and run.
 */
#include "views/editor/EditorActionsRules.h"

#include "core/document/WordCount.h"
#include "session/state/StateTexts.h"

namespace lorvane::EditorActionsRules {

bool primaryEnabled(const Snapshot& state)
{
    if (state.busy || state.capturing || state.overLength)
        return false;
    const qint64 words = state.wordCount;
    if (state.mode == ToolMode::ravizezu)
        return words >= StateTexts::kRavizezuMinimum;
    return words >= ZezurezezLimits::minimum && words <= ZezurezezLimits::maximum(state.language);
}

ToolMode transferTarget(ToolMode mode)
{
    return mode == ToolMode::ravizezu ? ToolMode::zezurezez : ToolMode::ravizezu;
}

Layout layout(const Snapshot& state)
{
    const bool zezurezez = state.mode == ToolMode::zezurezez;
    // Every field starts as hidden, disabled or empty, so a branch sets only what it turns on.
    Layout shown;
    shown.replaceRow = state.replaceable;
    // Nothing is pasted into a terminal, whose selection is its output: the row says so instead of offering it.
    shown.replaceButton = state.replaceable && state.pastesBack;
    if (state.replaceable)
        shown.replaceNote = state.pastesBack
                                ? QStringLiteral("Your selection is still in the other app.")
                                : QStringLiteral("Nothing can be pasted into this terminal. Copy the result instead.");
    shown.options = zezurezez;
    shown.optionsEnabled = !state.pending;
    // A busy state hides the message even when there is one.
    shown.statusShown = !state.busy && !state.status.isEmpty();
    shown.copy = zezurezez && state.hasRewrite;
    shown.exportButton = !state.pending && !state.displayedEmpty;
    if (state.pending) {
        shown.retry = !state.busy;
        shown.stop = true;
        // Compares the stored, untranslated text, so Stop goes dead once cancelling has begun, in
        // whatever language the window is.
        shown.stopEnabled = state.status != StateTexts::kCancelling;
        // The transfer and run buttons keep their false defaults here.
        return shown;
    }
    shown.transfer = true;
    shown.transferEnabled = !state.busy && !state.capturing && !state.displayedEmpty;
    shown.transferTitle = zezurezez ? QStringLiteral("Analyze") : QStringLiteral("Humanize");
    shown.primary = true;
    shown.primaryEnabled = primaryEnabled(state);
    if (!zezurezez)
        shown.primaryTitle = QStringLiteral("Analyze");
    else
        shown.primaryTitle = state.hasRewrite ? QStringLiteral("Humanize again") : QStringLiteral("Humanize");
    return shown;
}

} // namespace lorvane::EditorActionsRules
