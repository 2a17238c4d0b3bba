#pragma once

#include "core/jobs/ToolMode.h"

#include <optional>

namespace lorvane {

class AppState;

/// The states of the toolbar's controls, worked out from the values of the state they depend on, so that
/// the rules can be checked without a window.
namespace ToolbarRules {

/// What the toolbar reads of the state.
struct Inputs
{
    ToolMode mode = ToolMode::ravizezu;
    bool expanded = false;
    /// The tool of the pending job; none while no job is pending.
    std::optional<ToolMode> pendingMode;
    bool busy = false;
    bool editorFrontmost = false;
    bool signedIn = false;
    bool capturing = false;
    bool historyPresented = false;
    bool settingsPresented = false;
    bool updateAvailable = false;

    static Inputs of(const AppState& state);
};

struct ButtonState
{
    bool enabled = true;
    bool selected = false;
    /// A spinner replaces the icon.
    bool processing = false;

    bool operator==(const ButtonState&) const = default;
};

/// A tool button: selected while it is the current tool and the editor is shown or a job is pending; a
/// spinner while its own job runs; disabled while the other tool's job is pending.
ButtonState toolButton(const Inputs& in, ToolMode tool);
/// Capture: enabled only when signed in, with no job pending and no capture running.
ButtonState capture(const Inputs& in);
/// History: selected while its window is shown; disabled during a screen capture.
ButtonState history(const Inputs& in);
/// Settings: selected while its window is shown; never disabled.
ButtonState settings(const Inputs& in);
/// Whether the pointer entering this tool's button asks for the running job's tip: only for the pending
/// job's tool, and only while the editor window is not in front.
bool showsTaskTip(const Inputs& in, ToolMode tool);

} // namespace ToolbarRules

} // namespace lorvane
