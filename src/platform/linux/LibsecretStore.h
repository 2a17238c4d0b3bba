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
    /// Reads through the GLib main context that Qt's event loop turns on the calling thread; where the loop is
    /// not GLib's, it reads at once.
    Withdraw readLater(const QString& service, const QString& account, ReadDone done) override;

    /// What is true of the store when a call has failed, asked of the session bus then: the errors alone do
    /// not tell a missing service from a keyring whose prompt was dismissed (both can come as D-Bus errors).
    struct Facts
    {
        /// Something owns the secret service's name on the session bus.
        bool serviceRunning = false;
        /// The store has the collection its "default" alias names, where new items go.
        bool defaultCollection = false;
    };

    /// What a failed call's error, with the facts of the store, tells the caller: a refusal the user can undo
    /// (a locked keyring, a dismissed prompt), a service that cannot be reached, or any other failure.
    static Status statusOf(const _GError* error, Facts facts);
};

} // namespace lorvane
