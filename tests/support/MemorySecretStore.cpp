/*
 * Keeps the secrets in a hash keyed by service and account. The four direct operations share one
 * order: take the mutex, log the call, let a scripted failure win, then touch the items. Held
 * reads wait in a queue outside that mutex and go through read only when answered, so both the log
 * entry and the value date from the answer, not from the request.
 */
#include "MemorySecretStore.h"

#include <algorithm>
#include <utility>

namespace lorvane {

SecretStore::Status MemorySecretStore::read(const QString& service, const QString& account, QByteArray* value)
{
    const std::lock_guard lock(m_mutex);
    calls.append(QStringLiteral("read:") + account);
    // Checked after the logging, so failed calls are listed too; the caller's value stays as it
    // was.
    if (m_failure)
        return *m_failure;
    const auto found = items.constFind({service, account});
    if (found == items.cend())
        return Status::NotFound;
    *value = *found;
    return Status::Success;
}

SecretStore::Withdraw MemorySecretStore::readLater(const QString& service, const QString& account, ReadDone done)
{
    if (!m_holding)
        return SecretStore::readLater(service, account, std::move(done));
    // The queue and the returned function share the record, so withdrawing after the answer still
    // finds it alive and merely clears an empty callback.
    auto held = std::make_shared<HeldRead>(HeldRead{service, account, std::move(done)});
    m_held.push_back(held);
    return [held] { held->done = nullptr; };
}

int MemorySecretStore::heldReads() const
{
    // A withdrawn read stays queued with its callback cleared, so the queue's length would count
    // too many.
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [](const auto& held) { return bool(held->done); }));
}

bool MemorySecretStore::answerHeldRead()
{
    while (!m_held.empty()) {
        const std::shared_ptr<HeldRead> held = m_held.front();
        m_held.pop_front();
        // The record has left the queue and lost its callback before the callback runs, and read
        // has released the mutex by then, so the callback may use the store again. With one
        // withdrawn and one live read queued, the first is dropped and the second answered in the
        // same call.
        if (const ReadDone done = std::exchange(held->done, nullptr)) {
            QByteArray value;
            const Status status = read(held->service, held->account, &value);
            done(status, value);
            return true;
        }
    }
    return false;
}

SecretStore::Status MemorySecretStore::update(const QString& service, const QString& account, const QByteArray& value)
{
    const std::lock_guard lock(m_mutex);
    calls.append(QStringLiteral("update:") + account);
    if (m_failure)
        return *m_failure;
    // An absent item is not created here; that takes add.
    const auto found = items.find({service, account});
    if (found == items.end())
        return Status::NotFound;
    *found = value;
    return Status::Success;
}

SecretStore::Status MemorySecretStore::add(const QString& service, const QString& account, const QByteArray& value)
{
    const std::lock_guard lock(m_mutex);
    calls.append(QStringLiteral("add:") + account);
    if (m_failure)
        return *m_failure;
    if (m_additionFailure)
        return *m_additionFailure;
    // Replaces a value already under this key, so adding twice succeeds twice and the later value
    // stays.
    items.insert({service, account}, value);
    return Status::Success;
}

SecretStore::Status MemorySecretStore::remove(const QString& service, const QString& account)
{
    const std::lock_guard lock(m_mutex);
    calls.append(QStringLiteral("remove:") + account);
    if (m_failure)
        return *m_failure;
    return items.remove({service, account}) > 0 ? Status::Success : Status::NotFound;
}

} // namespace lorvane
