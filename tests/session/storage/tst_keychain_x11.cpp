/*
 * Runs Keychain and EncryptedStore against the desktop's real secret service through
 * LibsecretStore, with the secret-tool program as a second view of what was stored. initTestCase()
 * checks that the bus and the tool are there, then installs the platform once for all tests. Items
 * outlive a test and even the process, so init() removes both accounts before each test and
 * cleanupTestCase() removes them at the end.
 */
#include "core/Bundle.h"
#include "core/json/Json.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "platform/Platform.h"
#include "platform/linux/LibsecretStore.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>

using namespace lorvane;

// The keychain against the desktop's real secret service: the private session's gnome-keyring, reached
// over its session bus.
namespace {

const QString kSession = QString::fromLatin1(Keychain::kSessionAccount);
const QString kDraftKey = QString::fromLatin1(Keychain::kDraftKeyAccount);

// secret-tool talks to the same service on its own, so it shows what really landed in the store.
QByteArray secretTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    // Returns a text in place of output, so a failed comparison shows the cause.
    if (!tool.waitForStarted(10000))
        return "secret-tool did not start";
    tool.write(input);
    // The end of input tells the tool that the secret is complete; without it "store" would go on
    // waiting for more.
    tool.closeWriteChannel();
    tool.waitForFinished(30000);
    return tool.readAllStandardOutput();
}

// The pairs must match those LibsecretStore files its items under. Otherwise the tool would find
// nothing, and an item it made would stay invisible to the Keychain.
QStringList attributes(const QString& account)
{
    return {QStringLiteral("service"), QString::fromLatin1(kBundleIdentifier), QStringLiteral("account"), account};
}

// Counts the items stored for an account, which a Keychain read cannot show because it returns a
// single value. "--all" lists all matches, and the multiline option lets the pattern match at the
// start of each line.
int itemsFor(const QString& account)
{
    const QByteArray listing =
        secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + attributes(account));
    // Each item starts with its object path in brackets on a line of its own.
    return int(QString::fromUtf8(listing).count(
        QRegularExpression(QStringLiteral("^\\[/"), QRegularExpression::MultilineOption)));
}

struct SecretNote
{
    QString text;

    static SecretNote fromJson(const QJsonValue& value) { return {Json::Reader(value, "Note").string("text")}; }
    QJsonObject toJson() const { return Json::Writer().set("text", text).object(); }
    bool operator==(const SecretNote&) const = default;
};

} // namespace

class TestKeychainX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() keeps the other tests from running, so a missing bus gives
        // one clear message.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "needs the private session's bus");
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty());
        Platform platform;
        platform.secretStore = std::make_shared<LibsecretStore>();
        Platform::install(platform);
    }

    void init()
    {
        Keychain::remove(kSession);
        Keychain::remove(kDraftKey);
    }

    void absentItemReadsAsNothing()
    {
        QCOMPARE(Keychain::read(kSession), std::nullopt);
        // Deleting what is not there is quiet.
        Keychain::remove(kSession);
    }

    void writesReadsOverwritesAndDeletes()
    {
        const QByteArray first = QByteArrayLiteral("{\"access_token\":\"a\",\"receivedAt\":1.5}");
        Keychain::write(kSession, first);
        QCOMPARE(Keychain::read(kSession), first);
        // The tool must print exactly the bytes written, so the value is stored without wrapping
        // or encoding.
        QCOMPARE(secretTool(QStringList{QStringLiteral("lookup")} + attributes(kSession)), first);

        const QByteArray second = QByteArrayLiteral("{\"access_token\":\"b\"}");
        Keychain::write(kSession, second);
        QCOMPARE(Keychain::read(kSession), second);
        // Overwriting changes the item in place rather than piling up copies.
        QCOMPARE(itemsFor(kSession), 1);

        // Items are told apart by account.
        QCOMPARE(Keychain::read(kDraftKey), std::nullopt);

        Keychain::remove(kSession);
        QCOMPARE(Keychain::read(kSession), std::nullopt);
        QCOMPARE(itemsFor(kSession), 0);
    }

    void keepsRawBytes()
    {
        QByteArray bytes;
        // Covers NUL and bytes that are not valid UTF-8, which handling the secret as text would
        // cut short or change.
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
        Keychain::write(kDraftKey, bytes);
        QCOMPARE(Keychain::read(kDraftKey), bytes);
    }

    void readsAnItemMadeByAnotherTool()
    {
        // The item has the same attributes but a label of its own, so reading it shows that items
        // are found by attributes and not by label.
        secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=made elsewhere")} +
                       attributes(kSession),
                   "from outside");
        QCOMPARE(Keychain::read(kSession), QByteArray("from outside"));
        Keychain::write(kSession, "ours now");
        QCOMPARE(Keychain::read(kSession), QByteArray("ours now"));
        // The write took over the other tool's item instead of adding a second beside it.
        QCOMPARE(itemsFor(kSession), 1);
    }

    // A read that leaves the caller free answers through the event loop what a read that waits answers; one
    // withdrawn before its answer never answers.
    void readLaterAnswersAsTheReadThatWaits()
    {
        struct Answer
        {
            int given = 0;
            std::optional<QByteArray> value;
            std::exception_ptr failure;
        };
        // Passes on the function that Keychain::readLater returns, which withdraws the request
        // when called. The callback holds its own reference to the answer, so a late reply still
        // has somewhere to go.
        const auto readLater = [](const QString& account, const std::shared_ptr<Answer>& answer) {
            return Keychain::readLater(account,
                                       [answer](const std::optional<QByteArray>& value, std::exception_ptr failure) {
                                           ++answer->given;
                                           answer->value = value;
                                           answer->failure = failure;
                                       });
        };
        Keychain::write(kDraftKey, "the key");
        const auto withdrawn = std::make_shared<Answer>();
        // The second pair of parentheses calls the returned function at once, withdrawing the
        // request before the event loop can deliver anything.
        readLater(kDraftKey, withdrawn)();
        const auto stored = std::make_shared<Answer>();
        const auto absent = std::make_shared<Answer>();
        // The returned function is dropped here without being called, which must not withdraw the
        // request.
        readLater(kDraftKey, stored);
        readLater(kSession, absent);
        // The event loop has not run yet, so an answer here would mean the callback ran inside
        // readLater itself.
        QCOMPARE(stored->given, 0);

        QTRY_VERIFY_WITH_TIMEOUT(stored->given && absent->given, 60000);
        QCOMPARE(stored->given, 1);
        QCOMPARE(stored->value, QByteArray("the key"));
        QVERIFY(!stored->failure);
        QCOMPARE(absent->given, 1);
        // An absent item gives nullopt and no failure, just as the waiting read does.
        QCOMPARE(absent->value, std::nullopt);
        QVERIFY(!absent->failure);
        // Checked after the loop has answered two later requests, so an answer to the withdrawn
        // one has had time to arrive.
        QCOMPARE(withdrawn->given, 0);
    }

    void sealedFilesUseOneKeyFromTheStore()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        EncryptedStore::setFolder(data.filePath(QStringLiteral("Lorvane")));
        const SecretNote note{QStringLiteral("kept across saves")};

        // init() removed the key, so this save has to make one and store it in the real service;
        // the next save must find and reuse it.
        EncryptedStore::save(note, QStringLiteral("workspace-1"));
        const std::optional<QByteArray> key = Keychain::read(kDraftKey);
        QVERIFY(key);
        QCOMPARE(key->size(), 32);

        EncryptedStore::save(note, QStringLiteral("workspace-2"));
        QCOMPARE(Keychain::read(kDraftKey), key);
        QCOMPARE(EncryptedStore::read<SecretNote>(QStringLiteral("workspace-1")), note);
        QCOMPARE(EncryptedStore::read<SecretNote>(QStringLiteral("workspace-2")), note);
        // The setting would outlast the temporary folder, which is deleted when the test returns.
        EncryptedStore::setFolder({});
    }

    void cleanupTestCase()
    {
        Keychain::remove(kSession);
        Keychain::remove(kDraftKey);
        // The platform goes last because the removals above still need its secret store.
        Platform::install({});
    }
};

LORVANE_TEST_GUILESS_MAIN(TestKeychainX11)
#include "tst_keychain_x11.moc"
