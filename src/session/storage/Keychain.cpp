/*
 * Turns the answers of the platform's secret store into values, empty optionals and `KeyError`
 * failures. Each call fetches the store afresh and names an item by the bundle identifier and the
 * account. Success and `NotFound` are ordinary answers to a read; other statuses are thrown, or
 * handed over as an exception pointer by `readLater`. Nothing is kept here between calls.
 */
#include "session/storage/Keychain.h"

#include "core/Bundle.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"

namespace lorvane::Keychain {

namespace {

// The store is looked up on every call, so a newly installed platform takes effect at once; the copy keeps
// it alive for the duration of a call made on another thread.
std::shared_ptr<SecretStore> store()
{
    return Platform::object(&Platform::secretStore);
}

QString service()
{
    return QString::fromLatin1(kBundleIdentifier);
}

qint32 codeOf(SecretStore::Status status)
{
    return static_cast<qint32>(status);
}

} // namespace

QString KeyError::description() const
{
    // Chosen by the store's answer rather than by `code()`, which is 0 after a failed addition: a
    // locked keyring that refuses a new item still gets the words about its prompt.
    switch (static_cast<SecretStore::Status>(m_storeStatus)) {
    case SecretStore::Status::Unavailable:
        return kNoSecretService;
    case SecretStore::Status::Locked:
        return kKeyringRefused;
    case SecretStore::Status::Failed:
    case SecretStore::Status::NotFound:
        return kKeyringFailed;
    case SecretStore::Status::Success:
        break;
    }
    // Not the store's doing (secure random bytes or sealing failed): the caller's general words fit.
    return QString();
}

const char* KeyError::what() const noexcept
{
    return m_kind == Kind::status ? "lorvane::Keychain::KeyError::status" : "lorvane::Keychain::KeyError::write";
}

std::optional<QByteArray> read(const QString& account)
{
    QByteArray value;
    switch (const SecretStore::Status status = store()->read(service(), account, &value)) {
    case SecretStore::Status::Success:
        return value;
    case SecretStore::Status::NotFound:
        return std::nullopt;
    default:
        throw KeyError::status(codeOf(status));
    }
}

Withdraw readLater(const QString& account, ReadDone done)
{
    // A failure is wrapped, not thrown, because `done` may run from the event loop, where the
    // caller of `readLater` can no longer catch it.
    return store()->readLater(service(), account,
                              [done = std::move(done)](SecretStore::Status status, const QByteArray& value) {
                                  switch (status) {
                                  case SecretStore::Status::Success:
                                      done(value, nullptr);
                                      break;
                                  case SecretStore::Status::NotFound:
                                      done(std::nullopt, nullptr);
                                      break;
                                  default:
                                      done(std::nullopt, std::make_exception_ptr(KeyError::status(codeOf(status))));
                                  }
                              });
}

void write(const QString& account, const QByteArray& data)
{
    // One pointer serves both steps, so the addition goes to the store that reported the item
    // missing even if the platform is replaced in between.
    const std::shared_ptr<SecretStore> target = store();
    const SecretStore::Status status = target->update(service(), account, data);
    if (status == SecretStore::Status::Success)
        return;
    // Only `NotFound` leads on to the addition. `Locked`, for example, throws here with
    // `Kind::status` and nothing is added.
    if (status != SecretStore::Status::NotFound)
        throw KeyError::status(codeOf(status));
    if (const SecretStore::Status added = target->add(service(), account, data); added != SecretStore::Status::Success)
        throw KeyError::write(codeOf(added));
}

void remove(const QString& account)
{
    store()->remove(service(), account);
}

} // namespace lorvane::Keychain
