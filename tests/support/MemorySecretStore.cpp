#include "MemorySecretStore.h"

namespace lorvane {

SecretStore::Status MemorySecretStore::read(const QString& service, const QString& account, QByteArray* value)
{
    const std::lock_guard lock(m_mutex);
    calls.append(QStringLiteral("read:") + account);
    if (m_failure)
        return *m_failure;
    const auto found = items.constFind({service, account});
    if (found == items.cend())
        return Status::NotFound;
    *value = *found;
    return Status::Success;
}

SecretStore::Status MemorySecretStore::update(const QString& service, const QString& account, const QByteArray& value)
{
    const std::lock_guard lock(m_mutex);
    calls.append(QStringLiteral("update:") + account);
    if (m_failure)
        return *m_failure;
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
