/*
 * Answers `readLater` with a blocking `read`, calling `done` before returning, so withdrawing does
 * nothing.
 */
#include "platform/SecretStore.h"

namespace lorvane {

SecretStore::Withdraw SecretStore::readLater(const QString& service, const QString& account, ReadDone done)
{
    QByteArray value;
    const Status status = read(service, account, &value);
    done(status, value);
    return [] {};
}

} // namespace lorvane
