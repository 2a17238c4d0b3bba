/*
 * Exercises EncryptedStore on real files in a temporary folder, with the secret store kept in
 * memory. init() names a fresh folder and installs an empty secret store before each test;
 * cleanup() withdraws both, because they are set through static calls and would outlast the test.
 * A save turns a note into JSON, seals it with the key held under "draft-key" and writes the file,
 * and a read goes the other way. The tests interfere at one point of that path, by changing the
 * file, the key or the store's answers, then compare the error and what is left on disk.
 */
#include "core/Bundle.h"
#include "core/json/Json.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/Files.h"
#include "support/KeyErrors.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace lorvane;
using Status = SecretStore::Status;

namespace {
using test::contentsOf;
using test::keyErrorOf;
using test::writeFile;

// The payload for save and read<Note>, converted through toJson and fromJson. The defaulted
// equality lets one comparison cover a whole round trip.
struct Note
{
    QString text;
    qint64 count = 0;

    static Note fromJson(const QJsonValue& value)
    {
        const Json::Reader reader(value, "Note");
        return {reader.string("text"), reader.integer("count")};
    }
    QJsonObject toJson() const { return Json::Writer().set("text", text).set("count", count).object(); }
    bool operator==(const Note&) const = default;
};

const QString kName = QStringLiteral("workspace-42");
// Accented letters and quotes make the text longer in UTF-8 and JSON than in characters, so a size
// counted in characters would show up as damage.
const Note kNote{QStringLiteral("Draft with ünïcödé and \"quotes\""), 7};

// A folder needs the execute bit to be entered, so the owner gets all three bits here; the files
// are expected to have only read and write.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QFile::Permissions unixPermissions(const QString& path)
{
    // The user and owner bits mirror each other; only the owner, group and other bits matter on disk.
    const QFile::Permissions mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                    QFile::ExeOther;
    return QFileInfo(path).permissions() & mask;
}

// Runs the call and returns the kind of store error it threw, or nullopt if it completed.
// Exceptions of other types pass through and fail the test, so a key error cannot be mistaken for
// a store error.
template <typename Call> std::optional<EncryptedStore::Error::Kind> storeErrorOf(Call call)
{
    try {
        call();
    } catch (const EncryptedStore::Error& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

class TestEncryptedStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Shared with the installed platform, so a test can alter the items or inject failures after
    // the code under test has been given the store.
    std::shared_ptr<MemorySecretStore> m_secrets;

    // Two levels below the temporary folder, neither of them created here, so the first save has
    // to make both.
    QString folderPath() const { return m_home->filePath(QStringLiteral("data/Lorvane")); }
    QString filePath(const QString& name) const { return folderPath() + QLatin1Char('/') + name + ".encrypted"; }
    // Looks straight into the items, past the Keychain, so checking the key adds nothing to the
    // call log. Gives an empty array if there is no item.
    QByteArray storedKey() const
    {
        return m_secrets->items.value({QString::fromLatin1(kBundleIdentifier), QStringLiteral("draft-key")});
    }
    // Puts bytes of any length in place of the key, without a logged call that would disturb
    // additions().
    void setStoredKey(const QByteArray& key)
    {
        m_secrets->items.insert({QString::fromLatin1(kBundleIdentifier), QStringLiteral("draft-key")}, key);
    }
    qsizetype additions() const { return m_secrets->calls.filter(QStringLiteral("add:")).size(); }

private Q_SLOTS:
    // Runs before each test and each data row. The folder is only named, not made, and the new
    // secret store holds no key, so the first save has to create one.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        EncryptedStore::setFolder(folderPath());
        m_secrets = std::make_shared<MemorySecretStore>();
        Platform::install(testPlatform(m_secrets));
    }

    // The store is pointed away from the folder before the folder is deleted, so the setting never
    // names a path that is gone.
    void cleanup()
    {
        Platform::install({});
        EncryptedStore::setFolder({});
        m_home.reset();
    }

    void roundTripCreatesPrivateFolderAndFile()
    {
        QVERIFY(!QFileInfo::exists(folderPath()));
        EncryptedStore::save(kNote, kName);

        QCOMPARE(unixPermissions(folderPath()), kOwnerOnly);
        QCOMPARE(unixPermissions(filePath(kName)), QFile::ReadOwner | QFile::WriteOwner);
        // The file is the compact JSON plus 28 bytes, a 12-byte nonce in front and a 16-byte tag
        // at the end, with no padding: 50 bytes of JSON make a file of 78.
        QCOMPARE(QFileInfo(filePath(kName)).size(), Json::compact(kNote.toJson()).size() + 28);
        QCOMPARE(EncryptedStore::read<Note>(kName), kNote);

        // A file whose permissions were loosened is tightened again by the next save.
        QVERIFY(QFile::setPermissions(filePath(kName), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        EncryptedStore::save(kNote, kName);
        QCOMPARE(unixPermissions(filePath(kName)), QFile::ReadOwner | QFile::WriteOwner);

        // A deleted folder is made again, as private as before.
        QVERIFY(QDir(folderPath()).removeRecursively());
        EncryptedStore::save(kNote, kName);
        QCOMPARE(unixPermissions(folderPath()), kOwnerOnly);
        QCOMPARE(EncryptedStore::read<Note>(kName), kNote);
    }

    void openFolderIsClosedAgain()
    {
        // The folder exists before the first save and is open to group and others, so setting
        // permissions only on creation would not be enough.
        QVERIFY(QDir().mkpath(folderPath()));
        QVERIFY(QFile::setPermissions(folderPath(), kOwnerOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                        QFile::ExeOther));
        EncryptedStore::save(kNote, kName);
        QCOMPARE(unixPermissions(folderPath()), kOwnerOnly);
        QCOMPARE(EncryptedStore::read<Note>(kName), kNote);
    }

    // Another user's folder (made first in a shared home, say) is never used, and the log says why.
    void folderOfAnotherUserIsRefused()
    {
        QVERIFY(QDir().mkpath(folderPath()));
        if (::chown(QFile::encodeName(folderPath()).constData(), 65534, 65534) != 0)
            QSKIP("only the superuser can hand a folder to another user here");
        const QRegularExpression said(QStringLiteral("store folder .* belongs to another user"));
        // Each registration covers one matching warning and fails the test if that warning never
        // comes. The save and the read must both warn, hence the second registration further down.
        QTest::ignoreMessage(QtWarningMsg, said);
        // The test runs as the superuser from here on, whom file permissions would not stop, so
        // the refusal has to come from a check of the folder's owner.
        try {
            EncryptedStore::save(kNote, kName);
            QFAIL("saved into another user's folder");
        } catch (const EncryptedStore::Error& error) {
            QCOMPARE(error.kind(), EncryptedStore::Error::Kind::fileAccess);
        }
        QVERIFY(QDir(folderPath()).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, said);
        QVERIFY_THROWS_EXCEPTION(EncryptedStore::Error, EncryptedStore::readData(kName));
    }

    void leftoversOfInterruptedSavesAreRemoved()
    {
        EncryptedStore::save(kNote, kName);
        const QString folder = EncryptedStore::folder() + QLatin1Char('/');
        // What a save cut short between writing and renaming leaves, beside names that only look alike.
        const QStringList leftovers{kName + ".encrypted.a1B2c3", QStringLiteral("other.encrypted.ZZZZZZ")};
        // Each name misses the leftover form in one way: the first has no suffix, "tmp" has three
        // characters and "abcdefg" seven instead of six, and "notes.a1B2c3" has six but no
        // ".encrypted" before them.
        const QStringList kept{kName + ".encrypted", QStringLiteral("workspace-a.encrypted.tmp"),
                               QStringLiteral("workspace-a.encrypted.abcdefg"), QStringLiteral("notes.a1B2c3")};
        // mid(1) leaves out the real file saved above; filler bytes in it would make the last read
        // fail.
        for (const QString& name : leftovers + kept.mid(1))
            writeFile(folder + name, QByteArray(40, 'x'));

        EncryptedStore::removeLeftovers();
        QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        present.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(present, expected);
        QCOMPARE(EncryptedStore::read<Note>(kName), kNote);
    }

    // Both saves use the same note, name and key, so only the nonce, the first 12 bytes, can make
    // the files differ. Reusing a nonce under one key would undermine the encryption.
    void everySaveUsesAFreshNonce()
    {
        EncryptedStore::save(kNote, kName);
        const QByteArray first = contentsOf(filePath(kName));
        EncryptedStore::save(kNote, kName);
        const QByteArray second = contentsOf(filePath(kName));
        QVERIFY(first != second);
        QVERIFY(first.left(12) != second.left(12));
        QVERIFY(!first.contains(QByteArray("Draft")));

        // Putting the first file back shows that a file carries its own nonce and that reading
        // does not depend on anything remembered from the latest save.
        writeFile(filePath(kName), first);
        QCOMPARE(EncryptedStore::read<Note>(kName), kNote);
    }

    // An absent file is an ordinary nullopt, not an error. The read has to stop there before
    // asking for the key, since asking creates one when none is stored.
    void missingFileReadsAsNothingWithoutMakingAKey()
    {
        QCOMPARE(EncryptedStore::read<Note>(kName), std::nullopt);
        QVERIFY(m_secrets->items.isEmpty());
        QCOMPARE(additions(), 0);
    }

    void keyIsMadeOnceAndReused()
    {
        EncryptedStore::save(kNote, kName);
        const QByteArray key = storedKey();
        QCOMPARE(key.size(), 32);
        QCOMPARE(additions(), 1);

        // A file under another name must share the key. Making a new one here would lock the first
        // file out, which the read of kName would show.
        EncryptedStore::save(kNote, QStringLiteral("workspace-7"));
        QCOMPARE(EncryptedStore::read<Note>(kName), kNote);
        QCOMPARE(storedKey(), key);
        QCOMPARE(additions(), 1);
        QCOMPARE(EncryptedStore::key(), key);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<int>("change");
        // keptLength: how many bytes to keep, or -1 for the whole file and -2 for all but the last
        // byte.
        QTest::addColumn<qsizetype>("keptLength");
        // The error kind travels as an int, a type Qt's test tables already know, and is cast back
        // when compared.
        QTest::addColumn<int>("expected");
        const int authentication = int(EncryptedStore::Error::Kind::authenticationFailure);
        const int malformed = int(EncryptedStore::Error::Kind::malformedFile);
        // change: the index of a byte to flip (negative counts from the end), or -1000 for none.
        QTest::newRow("nonce byte changed") << 0 << qsizetype(-1) << authentication;
        // The nonce fills indexes 0 to 11, so index 14 is the third byte of the ciphertext.
        QTest::newRow("ciphertext byte changed") << 14 << qsizetype(-1) << authentication;
        QTest::newRow("tag byte changed") << -1 << qsizetype(-1) << authentication;
        // Still longer than 28 bytes, so the length check passes. The last 16 bytes are now the
        // wrong ones for a tag, and authentication fails.
        QTest::newRow("cut by one byte") << -1000 << qsizetype(-2) << authentication;
        // The boundary: 28 bytes hold a nonce, a tag and an empty ciphertext, enough to try and
        // then fail authentication. One byte fewer cannot hold both parts and is malformed.
        QTest::newRow("nonce and tag only") << -1000 << qsizetype(28) << authentication;
        QTest::newRow("shorter than nonce and tag") << -1000 << qsizetype(27) << malformed;
        QTest::newRow("nonce only") << -1000 << qsizetype(12) << malformed;
        QTest::newRow("empty") << -1000 << qsizetype(0) << malformed;
    }

    void damagedFilesAreRefused()
    {
        QFETCH(int, change);
        QFETCH(qsizetype, keptLength);
        QFETCH(int, expected);

        EncryptedStore::save(kNote, kName);
        QByteArray bytes = contentsOf(filePath(kName));
        if (change != -1000) {
            // In a 78-byte file, change 14 stays index 14, while -1 becomes 77, the last byte of
            // the tag.
            const qsizetype index = change >= 0 ? change : bytes.size() + change;
            // Flipping one bit guarantees a different byte, whatever the random nonce or the
            // ciphertext held; writing a fixed value could by chance change nothing.
            bytes[index] = char(bytes[index] ^ 0x01);
        }
        if (keptLength == -2)
            bytes.chop(1);
        else if (keptLength >= 0)
            bytes.truncate(keptLength);
        writeFile(filePath(kName), bytes);

        QCOMPARE(storeErrorOf([] { EncryptedStore::read<Note>(kName); }), EncryptedStore::Error::Kind(expected));
        // A failed read leaves the file for a later save to replace.
        QCOMPARE(contentsOf(filePath(kName)), bytes);
    }

    void fileSealedUnderAnotherKeyIsRefused()
    {
        EncryptedStore::save(kNote, kName);
        // The replacement has the right length, so it passes the length check and only
        // authentication can tell that it is the wrong key.
        setStoredKey(QByteArray(32, '\x5a'));
        QCOMPARE(storeErrorOf([] { EncryptedStore::read<Note>(kName); }),
                 EncryptedStore::Error::Kind::authenticationFailure);
        QVERIFY(QFileInfo::exists(filePath(kName)));

        // With the key gone, reading makes a new one; the old file still cannot be opened.
        m_secrets->items.clear();
        QCOMPARE(storeErrorOf([] { EncryptedStore::read<Note>(kName); }),
                 EncryptedStore::Error::Kind::authenticationFailure);
        QCOMPARE(storedKey().size(), 32);
    }

    void storedKeyOfWrongLengthIsRefused_data()
    {
        QTest::addColumn<QByteArray>("key");
        // An item that exists but is empty counts as a wrong key, not a missing one, so it must
        // not lead to a new key being made.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("16 bytes") << QByteArray(16, 'k');
        // 31 and 33 sit on either side of the one accepted length, 32.
        QTest::newRow("31 bytes") << QByteArray(31, 'k');
        QTest::newRow("33 bytes") << QByteArray(33, 'k');
    }

    void storedKeyOfWrongLengthIsRefused()
    {
        QFETCH(QByteArray, key);
        setStoredKey(key);
        QCOMPARE(storeErrorOf([] { EncryptedStore::save(kNote, kName); }), EncryptedStore::Error::Kind::invalidKey);
        QVERIFY(!QFileInfo::exists(filePath(kName)));
        // The odd key is not replaced: it might be the user's, and a new key cannot open old files anyway.
        QCOMPARE(storedKey(), key);
        QCOMPARE(additions(), 0);
    }

    // A locked or unreachable secret store must never be taken for one without a key: a new key would
    // make every saved file unreadable for good.
    void unreadableKeyIsNeverReplaced_data()
    {
        QTest::addColumn<Status>("status");
        QTest::newRow("locked") << Status::Locked;
        QTest::newRow("unavailable") << Status::Unavailable;
        QTest::newRow("failed") << Status::Failed;
    }

    void unreadableKeyIsNeverReplaced()
    {
        QFETCH(Status, status);
        // Saved while the store still works, so there is a key and a file that the failing calls
        // could destroy.
        EncryptedStore::save(kNote, kName);
        const QByteArray key = storedKey();
        const QByteArray file = contentsOf(filePath(kName));

        // Drops the entries of the first save, including its addition of the key, so the log check
        // below sees only calls made while the store fails.
        m_secrets->calls.clear();
        m_secrets->failWith(status);
        const auto expected = Keychain::KeyError::status(qint32(status));
        // Three ways to need the key: replacing a file, reading one, and saving under a new name.
        // The last looks most like a first use, where making a key would be tempting.
        QCOMPARE(keyErrorOf([] { EncryptedStore::save(Note{QStringLiteral("newer"), 1}, kName); }), expected);
        QCOMPARE(keyErrorOf([] { EncryptedStore::read<Note>(kName); }), expected);
        QCOMPARE(keyErrorOf([] { EncryptedStore::save(kNote, QStringLiteral("workspace-new")); }), expected);
        // Lookups may appear in the log, but nothing that changes the store.
        QCOMPARE(m_secrets->calls.filter(QRegularExpression(QStringLiteral("^(add|update|remove):"))), QStringList());
        QCOMPARE(contentsOf(filePath(kName)), file);
        QVERIFY(!QFileInfo::exists(filePath(QStringLiteral("workspace-new"))));

        // Ends the failure. The same key and a readable note show that the outage did no lasting
        // harm.
        m_secrets->failWith(std::nullopt);
        QCOMPARE(storedKey(), key);
        QCOMPARE(EncryptedStore::read<Note>(kName), kNote);
    }

    // Only additions fail here, so the lookup finds no key and the save tries to make one. The key
    // has to be stored before the file is written: a file sealed under a key that was never kept
    // could not be opened again.
    void failedKeyCreationLeavesNothingBehind()
    {
        m_secrets->failAdditionsWith(Status::Failed);
        QCOMPARE(keyErrorOf([] { EncryptedStore::save(kNote, kName); }), Keychain::KeyError::write());
        QVERIFY(!QFileInfo::exists(filePath(kName)));
        QVERIFY(m_secrets->items.isEmpty());
    }

    void unsafeNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << QStringLiteral("workspace-../../escaped");
        QTest::newRow("leading slash") << QStringLiteral("/tmp/escaped");
        // System calls end a path at the first NUL, so this name would reach the disk as
        // "workspace-a", without the extension.
        QTest::newRow("NUL") << (QStringLiteral("workspace-a") + QChar(u'\0') + QStringLiteral("b"));
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("empty") << QString();
    }

    void unsafeNamesAreRefused()
    {
        QFETCH(QString, name);
        QCOMPARE(storeErrorOf([&] { EncryptedStore::save(kNote, name); }), EncryptedStore::Error::Kind::invalidName);
        QCOMPARE(storeErrorOf([&] { EncryptedStore::read<Note>(name); }), EncryptedStore::Error::Kind::invalidName);
        // Removing takes the same names but must not throw; an exception here would fail the test.
        EncryptedStore::remove(name);

        // Searches the whole temporary home and not just the store's folder, because a name with
        // slashes could put a file outside it.
        QDirIterator files(m_home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escaped.encrypted")));
    }

    void failedWriteKeepsTheOldFile()
    {
        EncryptedStore::save(kNote, kName);
        const QByteArray old = contentsOf(filePath(kName));

        // A file-size limit below the new file's size stands in for a full disk: the write fails half way.
        rlimit original{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &original), 0);
        // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write return an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = original;
        // Only the soft limit is lowered. A process without privileges may raise that again up to
        // the hard limit, but could not restore a lowered hard limit.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // 20,000 characters of text are well over the 4096 bytes allowed. The result is kept and
        // compared only after the limit and handler are restored, because a failed QCOMPARE
        // returns at once.
        const auto error = storeErrorOf([] { EncryptedStore::save(Note{QString(20000, u'x'), 2}, kName); });
        setrlimit(RLIMIT_FSIZE, &original);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(error, EncryptedStore::Error::Kind::fileAccess);
        QCOMPARE(contentsOf(filePath(kName)), old);
        // The failed save must also clear away its own partial file, so the old one is the sole
        // entry.
        QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList{kName + ".encrypted"});
        QCOMPARE(EncryptedStore::read<Note>(kName), kNote);
    }

    void removeDeletesAndNeverFails()
    {
        EncryptedStore::save(kNote, kName);
        EncryptedStore::remove(kName);
        QVERIFY(!QFileInfo::exists(filePath(kName)));
        // The second removal finds no file and must be as quiet as the first.
        EncryptedStore::remove(kName);
        QCOMPARE(EncryptedStore::read<Note>(kName), std::nullopt);
    }

    void removeExpiredGoesByModificationTime_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("kept");
        // A file goes only when it is older than this limit: at exactly the limit it stays, one
        // second more and it is removed. The last four rows are old enough, but stay because their
        // names lack the lower-case "workspace-" at the start or ".encrypted" at the end.
        const qint64 expiry = EncryptedStore::kExpirySeconds;
        QTest::newRow("one second past") << QStringLiteral("workspace-a.encrypted") << expiry + 1 << false;
        QTest::newRow("long past") << QStringLiteral("workspace-b.encrypted") << expiry * 10 << false;
        QTest::newRow("exactly thirty days") << QStringLiteral("workspace-a.encrypted") << expiry << true;
        QTest::newRow("recent") << QStringLiteral("workspace-a.encrypted") << qint64(60) << true;
        QTest::newRow("in the future") << QStringLiteral("workspace-a.encrypted") << qint64(-3600) << true;
        QTest::newRow("capital prefix") << QStringLiteral("Workspace-a.encrypted") << expiry * 2 << true;
        QTest::newRow("other extension") << QStringLiteral("workspace-a.encrypted.tmp") << expiry * 2 << true;
        QTest::newRow("no extension") << QStringLiteral("workspace-a") << expiry * 2 << true;
        QTest::newRow("other family") << QStringLiteral("other.encrypted") << expiry * 2 << true;
    }

    void removeExpiredGoesByModificationTime()
    {
        QFETCH(QString, fileName);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, kept);

        // Whole seconds, so that a file system with coarser times cannot round the row at the
        // exact limit to the wrong side.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        const QString path = EncryptedStore::folder() + QLatin1Char('/') + fileName;
        writeFile(path, QByteArray(40, 'x'));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // setFileTime needs an open file, and it comes after the content is written because
        // writing would set the modification time to the present. A negative age puts the time in
        // the future.
        QVERIFY(file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        file.close();

        EncryptedStore::removeExpired(now);
        QCOMPARE(QFileInfo::exists(path), kept);
    }

    void removeExpiredLeavesFoldersAlone()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QString path = EncryptedStore::folder() + QStringLiteral("/workspace-dir.encrypted");
        // mkdir makes one level only, so this relies on EncryptedStore::folder() having made the
        // store's folder.
        QVERIFY(QDir().mkdir(path));
        writeFile(path + QStringLiteral("/inside"), "x");
        // Moves the clock forward rather than the folder's time back. Name and age would both
        // qualify it for removal, so only its being a folder spares it.
        EncryptedStore::removeExpired(now.addSecs(EncryptedStore::kExpirySeconds * 2));
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inside")));
    }
};

LORVANE_TEST_GUILESS_MAIN(TestEncryptedStore)
#include "tst_encryptedstore.moc"
