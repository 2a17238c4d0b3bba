#include "session/storage/EncryptedStore.h"

#include "session/storage/Keychain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcEncryptedStore, "app.lorvane.desktop.encryptedstore")

namespace lorvane::EncryptedStore {

namespace {

constexpr char kFolderName[] = "Lorvane";
constexpr char kExtension[] = ".encrypted";
constexpr QFile::Permissions kFolderPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kFilePermissions = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOthersPermissions =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

std::mutex folderMutex;
QString folderOverride;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// EVP takes int lengths; nothing this store keeps comes near the limit, but a silent truncation would
// seal or open less than was asked for.
bool fitsCipher(qsizetype size)
{
    return size <= std::numeric_limits<int>::max() - 64;
}

unsigned char* bytesOf(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(bytesOf(bytes), int(count)) != 1)
        throw Keychain::KeyError::write();
    return bytes;
}

// AES-256-GCM with a fresh 12-byte nonce and no associated data; the result is nonce, ciphertext, tag.
QByteArray seal(const QByteArray& plaintext, const QByteArray& key)
{
    if (!fitsCipher(plaintext.size()))
        throw Keychain::KeyError::write();
    const QByteArray nonce = randomBytes(kNonceLength);
    QByteArray sealed(kNonceLength + plaintext.size() + kTagLength, Qt::Uninitialized);
    std::copy(nonce.cbegin(), nonce.cend(), sealed.begin());
    unsigned char* ciphertext = bytesOf(sealed) + kNonceLength;

    const CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    const bool sealedAll =
        context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceLength), nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
        EVP_EncryptUpdate(context.get(), ciphertext, &written, bytesOf(plaintext), int(plaintext.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), ciphertext + written, &finalWritten) == 1 &&
        written + finalWritten == plaintext.size() &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(kTagLength), ciphertext + plaintext.size()) == 1;
    if (!sealedAll)
        throw Keychain::KeyError::write();
    return sealed;
}

// The caller has checked that `sealed` holds at least a nonce and a tag.
QByteArray open(const QByteArray& sealed, const QByteArray& key)
{
    const qsizetype length = sealed.size() - kNonceLength - kTagLength;
    if (!fitsCipher(length))
        throw Error(Error::Kind::malformedFile);
    const unsigned char* nonce = bytesOf(sealed);
    const unsigned char* ciphertext = nonce + kNonceLength;
    QByteArray tag = sealed.right(kTagLength);
    QByteArray plaintext(length, Qt::Uninitialized);

    const CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    const bool opened = context &&
                        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceLength), nullptr) == 1 &&
                        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), nonce) == 1 &&
                        EVP_DecryptUpdate(context.get(), bytesOf(plaintext), &written, ciphertext, int(length)) == 1 &&
                        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kTagLength), tag.data()) == 1 &&
                        EVP_DecryptFinal_ex(context.get(), bytesOf(plaintext) + written, &finalWritten) == 1 &&
                        written + finalWritten == length;
    if (!opened)
        throw Error(Error::Kind::authenticationFailure);
    return plaintext;
}

// Names come from data (the account identifier of the service), so one that could step out of the
// folder or name it is refused instead of being joined into a path.
bool isSafeName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

QString pathOf(const QString& name)
{
    if (!isSafeName(name))
        throw Error(Error::Kind::invalidName);
    const QString directory = folder();
    if (directory.isEmpty())
        throw Error(Error::Kind::fileAccess);
    return directory + QLatin1Char('/') + name + QLatin1String(kExtension);
}

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The temporary file gets its final permissions before anything is written to it, so the sealed
    // bytes are never readable by others, not even under a temporary name.
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(kFilePermissions) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        qCWarning(lcEncryptedStore) << "Could not write" << QFileInfo(path).fileName() << file.errorString();
        file.cancelWriting();
        throw Error(Error::Kind::fileAccess);
    }
}

} // namespace

const char* Error::what() const noexcept
{
    switch (m_kind) {
    case Kind::invalidName:
        return "lorvane::EncryptedStore::Error::invalidName";
    case Kind::fileAccess:
        return "lorvane::EncryptedStore::Error::fileAccess";
    case Kind::malformedFile:
        return "lorvane::EncryptedStore::Error::malformedFile";
    case Kind::invalidKey:
        return "lorvane::EncryptedStore::Error::invalidKey";
    case Kind::authenticationFailure:
        return "lorvane::EncryptedStore::Error::authenticationFailure";
    }
    return "lorvane::EncryptedStore::Error";
}

QString folder()
{
    QString path;
    {
        const std::lock_guard lock(folderMutex);
        path = folderOverride;
    }
    if (path.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // Without a data location the folder would land at the file-system root; report it as missing.
        if (base.isEmpty())
            return {};
        path = base + QLatin1Char('/') + QLatin1String(kFolderName);
    }
    // Creation errors surface as the error of the read or write that follows.
    const QFileInfo info(path);
    if (!info.isDir()) {
        QDir().mkpath(info.absolutePath());
        QDir().mkdir(path, kFolderPermissions);
    } else if (info.ownerId() != ::geteuid()) {
        // Its owner could read every sealed file's name and replace the files: nothing is kept there.
        qCWarning(lcEncryptedStore).noquote()
            << "The store folder" << path << "belongs to another user; drafts are not saved or read there";
        return {};
    } else if ((info.permissions() & kOthersPermissions) != 0 && info.ownerId() == ::geteuid()) {
        // A folder made by an older version, a restored backup or the user may let others list the
        // workspace file names (the account identifiers); it is closed again before it is used.
        if (!QFile::setPermissions(path, kFolderPermissions))
            qCWarning(lcEncryptedStore) << "Could not make the store folder private";
    }
    return path;
}

void setFolder(const QString& path)
{
    const std::lock_guard lock(folderMutex);
    folderOverride = path;
}

namespace {

// The key the store answered with, or a new one stored in its place when it has none.
QByteArray keyFrom(const std::optional<QByteArray>& stored)
{
    if (stored) {
        // A key of another length would make the cipher read past it or use part of it.
        if (stored->size() != kKeyLength)
            throw Error(Error::Kind::invalidKey);
        return *stored;
    }
    const QByteArray fresh = randomBytes(kKeyLength);
    Keychain::write(QLatin1String(Keychain::kDraftKeyAccount), fresh);
    return fresh;
}

} // namespace

QByteArray key()
{
    return keyFrom(Keychain::read(QLatin1String(Keychain::kDraftKeyAccount)));
}

KeyWithdraw keyLater(KeyDone done)
{
    return Keychain::readLater(
        QLatin1String(Keychain::kDraftKeyAccount),
        [done = std::move(done)](const std::optional<QByteArray>& stored, std::exception_ptr failure) {
            QByteArray key;
            if (!failure) {
                try {
                    key = keyFrom(stored);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            done(key, failure);
        });
}

void saveData(const QByteArray& plaintext, const QString& name)
{
    saveData(plaintext, name, key());
}

void saveData(const QByteArray& plaintext, const QString& name, const QByteArray& key)
{
    const QString path = pathOf(name);
    const QByteArray sealed = seal(plaintext, key);
    writeAtomically(path, sealed);
}

std::optional<QByteArray> readData(const QString& name)
{
    const QString path = pathOf(name);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Error::Kind::fileAccess);
    const QByteArray sealed = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(Error::Kind::fileAccess);
    if (sealed.size() < kNonceLength + kTagLength)
        throw Error(Error::Kind::malformedFile);
    return open(sealed, key());
}

void remove(const QString& name)
{
    if (!isSafeName(name))
        return;
    const QString directory = folder();
    if (!directory.isEmpty())
        QFile::remove(directory + QLatin1Char('/') + name + QLatin1String(kExtension));
}

void removeExpired(const QDateTime& now)
{
    const QString directory = folder();
    if (directory.isEmpty())
        return;
    const QFileInfoList entries = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().startsWith(QLatin1String(kWorkspacePrefix)) ||
            entry.suffix() != QLatin1String(kExtension + 1))
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid())
            continue;
        if (modified.msecsTo(now) > kExpirySeconds * 1000)
            QFile::remove(entry.absoluteFilePath());
    }
}

void removeLeftovers()
{
    const QString directory = folder();
    if (directory.isEmpty())
        return;
    // An atomic write goes to name + ".encrypted." + six random characters first; a crash before the
    // rename leaves that sealed copy behind, and nothing would ever read or replace it.
    static const QRegularExpression leftover(
        QRegularExpression::anchoredPattern(QStringLiteral(".+\\.encrypted\\.[A-Za-z0-9]{6}")));
    const QFileInfoList entries = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (leftover.match(entry.fileName()).hasMatch())
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace lorvane::EncryptedStore
