#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace lorvane::Keychain {

// The items of the installed platform's secret store (`Platform::secretStore`) under the bundle identifier.

/// The item holding the signed-in token set.
inline constexpr char kSessionAccount[] = "session";
/// The item holding the 32 raw bytes of the key of the encrypted files.
inline constexpr char kDraftKeyAccount[] = "draft-key";

/// The failure of a keychain call. It carries no message: callers show their own for what failed.
class KeyError : public std::exception
{
public:
    enum class Kind { status, write };

    /// A call of the store failed with this status (a `SecretStore::Status` value).
    static KeyError status(qint32 code) { return KeyError(Kind::status, code); }
    /// Adding a new item failed, or sealed data or secure random bytes could not be produced.
    static KeyError write() { return KeyError(Kind::write, 0); }

    Kind kind() const { return m_kind; }
    /// The status of the failed call; meaningful for `Kind::status` only.
    qint32 code() const { return m_code; }

    const char* what() const noexcept override;

    bool operator==(const KeyError& other) const { return m_kind == other.m_kind && m_code == other.m_code; }

private:
    KeyError(Kind kind, qint32 code) : m_kind(kind), m_code(code) {}

    Kind m_kind;
    qint32 m_code;
};

/// The item's value, or nothing when no such item exists. Any other failure of the store, a locked or
/// unreachable one included, throws `KeyError::status`.
std::optional<QByteArray> read(const QString& account);

/// Sets the item's value, creating the item when it does not exist. A failed update throws
/// `KeyError::status`, a failed addition `KeyError::write`.
void write(const QString& account, const QByteArray& data);

/// Deletes the item; never fails, and deleting an absent item does nothing.
void remove(const QString& account);

} // namespace lorvane::Keychain
