#pragma once

#include "platform/Platform.h"

namespace lorvane::LinuxPlatform {

/// The desktop's own platform objects: libsecret, X11 with AT-SPI and XTest, the X clipboard, the XDG
/// autostart entry, child-process tools and the verifier that refuses every update. Needs the application
/// object; made once by `main`, and by tests that drive the real desktop.
Platform create();

} // namespace lorvane::LinuxPlatform
