#pragma once

#include "support/FakeAppearance.h"
#include "support/FakePermissions.h"
#include "support/MemorySecretStore.h"
#include "platform/Platform.h"
#include "platform/ProcessToolRunner.h"
#include "platform/linux/LinuxSignatureVerifier.h"

#include <memory>

namespace lorvane {

/// The platform of unit tests: secrets in memory, a light appearance without a compositor (the offscreen
/// platform has none), both permissions granted, child-process tools and the Linux verifier, which refuses
/// every update. No other applications, clipboard, hot key or login item: a test that needs them sets its own.
inline Platform testPlatform(std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>())
{
    Platform platform;
    platform.secretStore = std::move(secrets);
    platform.appearance = std::make_shared<FakeAppearance>();
    platform.permissions = std::make_shared<FakePermissions>();
    platform.toolRunner = std::make_shared<ProcessToolRunner>();
    platform.signatureVerifier = std::make_shared<LinuxSignatureVerifier>();
    return platform;
}

/// Installs a platform for as long as it lives, and uninstalls it after.
class PlatformScope
{
public:
    explicit PlatformScope(Platform platform) { Platform::install(std::move(platform)); }
    ~PlatformScope() { Platform::install({}); }
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;
};

} // namespace lorvane
