#pragma once

#include "core/Bundle.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace lorvane {

/// A secret store held in memory. It records every call, and can be made to fail like a locked or
/// unreachable store, or made to keep the answers of `readLater` until the test gives them. Calls may come from
/// several threads; read `items` and `calls` only when no call is under way. Held reads belong to the thread that
/// asked.
class MemorySecretStore final : public SecretStore
{
public:
    using Key = QPair<QString, QString>;

    Status read(const QString& service, const QString& account, QByteArray* value) override;
    Status update(const QString& service, const QString& account, const QByteArray& value) override;
    Status add(const QString& service, const QString& account, const QByteArray& value) override;
    Status remove(const QString& service, const QString& account) override;
    /// Answers at once, as `read` does, unless reads are held.
    Withdraw readLater(const QString& service, const QString& account, ReadDone done) override;

    /// While on, `readLater` keeps its answer until `answerHeldRead`, as a store that waits for the bus does.
    void holdReads(bool hold) { m_holding = hold; }
    /// The reads held and not withdrawn.
    int heldReads() const;
    /// Answers the first read held and not withdrawn, with what the store holds now; false when there is none.
    bool answerHeldRead();

    /// Every call from now on ends with this status, without touching the items; nothing ends that.
    void failWith(std::optional<Status> status) { m_failure = status; }
    /// Additions end with this status while updates and reads still work; nothing ends that.
    void failAdditionsWith(std::optional<Status> status) { m_additionFailure = status; }

    QHash<Key, QByteArray> items;
    /// The calls made, as "read:account", "update:account", "add:account" and "remove:account".
    QStringList calls;

private:
    std::optional<Status> m_failure;
    std::optional<Status> m_additionFailure;
    std::mutex m_mutex;

    struct HeldRead
    {
        QString service;
        QString account;
        ReadDone done;
    };
    bool m_holding = false;
    std::deque<std::shared_ptr<HeldRead>> m_held;
};

namespace test {

/// The item the session keeps its tokens in.
inline const MemorySecretStore::Key kSessionItem{QString::fromLatin1(kBundleIdentifier), QStringLiteral("session")};

} // namespace test

} // namespace lorvane
