#pragma once

namespace lorvane {

/// Whether the views animate. Two things switch their animations off: the desktop's request for less motion,
/// which the shell learns from the desktop and hands in here, and the "disableAnimations" preference. A view
/// asks at the moment it would start an animation and, when motion is reduced, takes its end state at once.
namespace Motion {

/// The desktop asks for less motion. The shell keeps this in step with the desktop setting.
void setSystemReduced(bool reduced);
bool systemReduced();

/// The desktop asks for less motion or the user turned the application's animations off.
bool reduced();

} // namespace Motion

} // namespace lorvane
