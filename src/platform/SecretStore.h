#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace lorvane {

/// The per-user store of small secrets: generic items identified by a service and an account, each
/// holding raw bytes. Calls are synchronous and may wait on the store (an unlock prompt, the bus), except
/// `readLater`, which leaves the calling thread free while the store answers.
class SecretStore
{
public:
    /// The outcome of one call. The values are stable: they travel as the status of a keychain error.
    enum class Status : qint32 {
        Success = 0,
        /// No item with this service and account exists.
        NotFound = 1,
        /// The store cannot be reached: no session bus, or no secret service on it.
        Unavailable = 2,
        /// The item or its collection is locked and was not unlocked (prompt dismissed or impossible).
        Locked = 3,
        /// The store answered with any other failure.
        Failed = 4,
    };

    virtual ~SecretStore() = default;

    /// Reads the item's value into `value`; NotFound, with `value` untouched, when no such item exists.
    virtual Status read(const QString& service, const QString& account, QByteArray* value) = 0;
    /// Replaces the value of an existing item, keeping everything else about it; NotFound when none exists.
    virtual Status update(const QString& service, const QString& account, const QByteArray& value) = 0;
    /// Creates the item with this value in the user's default collection.
    virtual Status add(const QString& service, const QString& account, const QByteArray& value) = 0;
    /// Deletes the item; NotFound when there was none.
    virtual Status remove(const QString& service, const QString& account) = 0;

    /// What `readLater` hands over: the status of the read and, on success, the item's value.
    using ReadDone = std::function<void(Status status, const QByteArray& value)>;
    /// Withdraws a read that `readLater` started; does nothing once it has answered.
    using Withdraw = std::function<void()>;
    /// Reads the item as `read` does without holding the calling thread while the store answers: `done` is
    /// called once, on this thread from its event loop, or before this returns when the answer needs no
    /// waiting. After the returned function is called, `done` is never called. This one reads at once.
    virtual Withdraw readLater(const QString& service, const QString& account, ReadDone done);
};

} // namespace lorvane
