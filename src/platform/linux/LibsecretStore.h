#pragma once

#include "platform/SecretStore.h"

struct _GError;

namespace lorvane {

/// The secret store of a Linux desktop: the Secret Service on the session bus (gnome-keyring, KWallet),
/// reached through libsecret. Items are generic ones carrying the attributes "service" and "account".
class LibsecretStore final : public SecretStore
{
public:
    Status read(const QString& service, const QString& account, QByteArray* value) override;
    Status update(const QString& service, const QString& account, const QByteArray& value) override;
    Status add(const QString& service, const QString& account, const QByteArray& value) override;
    Status remove(const QString& service, const QString& account) override;

    /// What a failed call's error tells the caller, once the service has been reached: a refusal the user can
    /// undo (a locked keyring, a dismissed prompt), a service that cannot be reached, or any other failure.
    static Status statusOf(const _GError* error);
};

} // namespace lorvane
