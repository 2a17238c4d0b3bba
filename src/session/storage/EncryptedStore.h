#pragma once

#include "core/json/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace lorvane::EncryptedStore {

/// Files older than this (by their last modification) are deleted by `removeExpired`.
inline constexpr qint64 kExpirySeconds = 2'592'000;
/// The family of files that expire: each account's saved workspace.
inline constexpr char kWorkspacePrefix[] = "workspace-";
/// The length of the random nonce in front of every file.
inline constexpr qsizetype kNonceLength = 12;
/// The length of the authentication tag at the end of every file.
inline constexpr qsizetype kTagLength = 16;
/// The length of the file key.
inline constexpr qsizetype kKeyLength = 32;

/// A failure of the file side of the store; keychain failures arrive as `Keychain::KeyError` and
/// undecodable content as `JsonDecodingError`. It carries no message: callers show their own.
class Error : public std::exception
{
public:
    enum class Kind {
        /// The name would leave the folder or name no ordinary file ("/", NUL, ".", "..", empty).
        invalidName,
        /// The file could not be read, written or given its permissions.
        fileAccess,
        /// The file is too short to hold a nonce and a tag.
        malformedFile,
        /// The stored key is not 32 bytes long.
        invalidKey,
        /// The file was changed, cut, or sealed under another key.
        authenticationFailure,
    };

    explicit Error(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    const char* what() const noexcept override;

private:
    Kind m_kind;
};

/// The store's folder, "Lorvane" in the user's data location, created with permissions 0700 when missing
/// and closed to others again when it is found open.
/// Empty when the system names no data location, and when the folder belongs to another user (said in the
/// log): then every read and write fails with `fileAccess`.
QString folder();

/// Puts the store's folder somewhere else; an empty path restores the default. For tests.
void setFolder(const QString& path);

/// The file key: the 32 bytes of the "draft-key" item, made and stored when the store reports that no
/// such item exists. Any other failure to read it throws, so an unreadable key is never replaced.
QByteArray key();

/// What `keyLater` hands over: the key, or the failure `key` would have thrown.
using KeyDone = std::function<void(const QByteArray& key, std::exception_ptr failure)>;
/// Withdraws the reading of the key that `keyLater` started: its `done` is never called.
using KeyWithdraw = std::function<void()>;
/// The file key as `key` gives it, without holding the calling thread while the secret store answers: `done` is
/// called once, from this thread's event loop, or before this returns when the store answers at once. Only
/// the making of a key when the store has none waits for the store.
KeyWithdraw keyLater(KeyDone done);

/// Seals the bytes and writes them to name + ".encrypted", atomically and with permissions 0600.
void saveData(const QByteArray& plaintext, const QString& name);
/// The same with a key read before, by `key()`.
void saveData(const QByteArray& plaintext, const QString& name, const QByteArray& key);

/// The opened bytes of name + ".encrypted", or nothing when no such file exists.
std::optional<QByteArray> readData(const QString& name);

/// Encodes a record as JSON and saves it sealed under `name`.
template <typename T> void save(const T& value, const QString& name)
{
    saveData(Json::compact(value.toJson()), name);
}

/// Reads and decodes the record saved under `name`; nothing when no such file exists.
template <typename T> std::optional<T> read(const QString& name)
{
    const std::optional<QByteArray> plaintext = readData(name);
    if (!plaintext)
        return std::nullopt;
    return T::fromJson(Json::parse(*plaintext));
}

/// Deletes name + ".encrypted"; never fails.
void remove(const QString& name);

/// Deletes the temporary files that a save interrupted by a crash left behind; never fails. Call it at
/// start, before anything saves.
void removeLeftovers();

/// Deletes the workspace files last modified more than `kExpirySeconds` before `now`; never fails.
void removeExpired(const QDateTime& now);

} // namespace lorvane::EncryptedStore
