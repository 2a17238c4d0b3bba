#include "platform/Platform.h"

#include <QtGlobal>

#include <mutex>
#include <utility>

namespace lorvane {

namespace {

std::mutex platformMutex;

Platform& installed()
{
    static Platform platform;
    return platform;
}

} // namespace

void Platform::install(Platform platform)
{
    // The old objects are released outside the lock: destroying one may itself ask for the platform.
    Platform previous;
    {
        const std::lock_guard lock(platformMutex);
        previous = std::exchange(installed(), std::move(platform));
    }
}

Platform Platform::current()
{
    const std::lock_guard lock(platformMutex);
    return installed();
}

void Platform::missing(const char* kind)
{
    qFatal("No platform object of type %s is installed", kind);
}

} // namespace lorvane
