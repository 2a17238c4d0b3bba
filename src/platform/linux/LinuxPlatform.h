#pragma once

#include "platform/Platform.h"

namespace lorvane::LinuxPlatform {

/// The desktop's own platform objects: libsecret, X11 with AT-SPI and XTest, the X clipboard, the XDG
/// autostart entry, child-process tools and the verifier that refuses every update. Needs the application
/// object; made once by `main`, and by tests that drive the real desktop.
Platform create();

/// Has the C library hand every large block (128 KiB and more: window pictures, images, animation frames)
/// back to the system as soon as it is freed. By default the library raises that limit each time such a
/// block goes, after which pictures made and dropped frame by frame stay in the heap as free memory the
/// process keeps. Call before the application object is made.
void returnLargeBlocks();

} // namespace lorvane::LinuxPlatform
