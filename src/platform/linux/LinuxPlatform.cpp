#include "platform/linux/LinuxPlatform.h"

#include "platform/ProcessToolRunner.h"
#include "platform/linux/DesktopAppearance.h"
#include "platform/linux/LibsecretStore.h"
#include "platform/linux/LinuxSignatureVerifier.h"
#include "platform/linux/X11Applications.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11HotKey.h"
#include "platform/linux/X11Permissions.h"
#include "platform/linux/XdgAutostart.h"

#include <malloc.h>

namespace lorvane::LinuxPlatform {

Platform create()
{
    Platform platform;
    platform.secretStore = std::make_shared<LibsecretStore>();
    platform.otherApplications = std::make_shared<X11Applications>();
    platform.clipboard = std::make_shared<X11Clipboard>();
    platform.signatureVerifier = std::make_shared<LinuxSignatureVerifier>();
    platform.toolRunner = std::make_shared<ProcessToolRunner>();
    platform.hotKey = std::make_shared<X11HotKey>();
    platform.appearance = std::make_shared<DesktopAppearance>();
    platform.launchAtLogin = std::make_shared<XdgAutostart>();
    platform.permissions = std::make_shared<X11Permissions>();
    return platform;
}

void returnLargeBlocks()
{
    // A limit set by hand stays where it is, and so does the size of free heap top that is given back.
    constexpr int kLargeBlock = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

} // namespace lorvane::LinuxPlatform
