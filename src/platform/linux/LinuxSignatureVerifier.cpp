#include "platform/linux/LinuxSignatureVerifier.h"

namespace lorvane {

bool LinuxSignatureVerifier::accepts(const QString& application, const QString& identifier)
{
    Q_UNUSED(application)
    Q_UNUSED(identifier)
    return false;
}

} // namespace lorvane
