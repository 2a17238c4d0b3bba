#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lorvane::Keychain {

// The items of the installed platform's secret store (`Platform::secretStore`) under the bundle identifier.

/// The item holding the signed-in token set.
inline constexpr char kSessionAccount[] = "session";
/// The item holding the 32 raw bytes of the key of the encrypted files.
inline constexpr char kDraftKeyAccount[] = "draft-key";

/// The failure of a keychain call. Operations show their own words for what failed; a sign-in the store would not
/// keep shows `description()`, which says what the user can do about the store.
class KeyError : public std::exception
{
public:
    enum class Kind { status, write };

    /// A call of the store failed with this status (a `SecretStore::Status` value).
    static KeyError status(qint32 code) { return KeyError(Kind::status, code, code); }
    /// Adding a new item failed, or sealed data or secure random bytes could not be produced. `storeStatus` is
    /// the store's answer to a failed addition, 0 when the store was never asked.
    static KeyError write(qint32 storeStatus = 0) { return KeyError(Kind::write, 0, storeStatus); }

    Kind kind() const { return m_kind; }
    /// The status of the failed call; meaningful for `Kind::status` only.
    qint32 code() const { return m_code; }
    /// What the store answered (a `SecretStore::Status` value): the status of a failed call, or the answer to
    /// a failed addition; 0 when the failure did not come from the store.
    qint32 storeStatus() const { return m_storeStatus; }

    /// What went wrong with the store, in words a person can act on (English; translated when shown); empty
    /// when the failure did not come from the store.
    QString description() const;

    const char* what() const noexcept override;

    /// The store's answer to a failed addition only chooses the words shown: it is not part of the error's
    /// identity.
    bool operator==(const KeyError& other) const { return m_kind == other.m_kind && m_code == other.m_code; }

private:
    KeyError(Kind kind, qint32 code, qint32 storeStatus) : m_kind(kind), m_code(code), m_storeStatus(storeStatus) {}

    Kind m_kind;
    qint32 m_code;
    qint32 m_storeStatus;
};

/// What the user is told when the store cannot be reached: nothing answers for the Secret Service on the
/// session bus (no bus, or no keyring running on it). It names a package to install.
inline const QString kNoSecretService =
    QStringLiteral("No secret service is running on the session bus, and Lorvane keeps your sign-in only there. "
                   "Install and start a keyring that provides it (on Debian and Ubuntu, the gnome-keyring "
                   "package), then try again.");
/// What the user is told when the store is locked or refused: the unlock or create prompt was dismissed, and
/// the next attempt shows it again.
inline const QString kKeyringRefused =
    QStringLiteral("Your keyring stayed locked: its prompt was cancelled or refused, so Lorvane could not keep "
                   "your sign-in. Try again to see the prompt again, and unlock or create the keyring there.");
/// What the user is told when the store answered with any other failure.
inline const QString kKeyringFailed =
    QStringLiteral("Your keyring could not keep your sign-in. Check that it is running and unlocked, then try again.");

/// The item's value, or nothing when no such item exists. Any other failure of the store, a locked or
/// unreachable one included, throws `KeyError::status`.
std::optional<QByteArray> read(const QString& account);

/// What `readLater` hands over: the item's value (nothing when no such item exists), or the failure `read` would
/// have thrown.
using ReadDone = std::function<void(const std::optional<QByteArray>& value, std::exception_ptr failure)>;
/// Withdraws a read that `readLater` started: its `done` is never called.
using Withdraw = std::function<void()>;

/// Reads the item as `read` does without holding the calling thread while the store answers: `done` is called
/// once, from this thread's event loop, or before this returns when the store answers at once.
Withdraw readLater(const QString& account, ReadDone done);

/// Sets the item's value, creating the item when it does not exist. A failed update throws
/// `KeyError::status`, a failed addition `KeyError::write`.
void write(const QString& account, const QByteArray& data);

/// Deletes the item; never fails, and deleting an absent item does nothing.
void remove(const QString& account);

} // namespace lorvane::Keychain
