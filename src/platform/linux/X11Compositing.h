#pragma once

namespace lorvane::X11 {

/// True when a compositing manager owns a screen's `_NET_WM_CM_S<n>` selection, so translucent windows
/// show what lies beneath them. False without one, and on a platform that is not X11.
bool compositingActive();

} // namespace lorvane::X11
