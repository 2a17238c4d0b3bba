/*
 * Copies what the toolbar depends on out of the application state into Inputs, then derives each
 * control's flags from that copy alone.
 */
#include "views/toolbar/ToolbarRules.h"

#include "session/state/AppState.h"

namespace lorvane::ToolbarRules {

Inputs Inputs::of(const AppState& state)
{
    Inputs in;
    in.mode = state.mode();
    in.expanded = state.expanded();
    // A job kept for the next sign-in holds no tool while signed out.
    if (state.shownJob())
        in.pendingMode = state.shownJob()->mode;
    in.busy = state.busy();
    in.editorFrontmost = state.editorFrontmost();
    in.signedIn = state.account().has_value();
    in.capturing = state.capturing();
    in.historyPresented = state.historyPresented();
    in.settingsPresented = state.settingsPresented();
    in.updateAvailable = state.update().has_value();
    return in;
}

ButtonState toolButton(const Inputs& in, ToolMode tool)
{
    const bool pending = in.pendingMode.has_value();
    ButtonState state;
    // With mode zezurezez and a job pending for ravizezu, zezurezez is selected but disabled,
    // while ravizezu is enabled, unselected and spinning if busy.
    state.selected = tool == in.mode && (in.expanded || pending);
    state.processing = in.busy && pending && *in.pendingMode == tool;
    state.enabled = !pending || *in.pendingMode == tool;
    return state;
}

ButtonState capture(const Inputs& in)
{
    // The values stand for enabled, selected and processing, in that order.
    return {in.signedIn && !in.pendingMode && !in.capturing, false, false};
}

ButtonState history(const Inputs& in)
{
    return {!in.capturing, in.historyPresented, false};
}

ButtonState settings(const Inputs& in)
{
    return {true, in.settingsPresented, false};
}

bool showsTaskTip(const Inputs& in, ToolMode tool)
{
    // An empty optional never equals a tool, so no pending job means no tip.
    return in.pendingMode == tool && !in.editorFrontmost;
}

} // namespace lorvane::ToolbarRules
