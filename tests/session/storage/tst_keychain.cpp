/*
 * Tests how Keychain calls become operations on a secret store and how the store's refusals come
 * back as KeyError, using a store kept in memory. init() installs a fresh one before each test,
 * and the tests look past the Keychain at its items and call log. Injected failures last until
 * they are lifted with nullopt, which has to happen before a kept value can be read back.
 */
#include "core/Bundle.h"
#include "session/storage/Keychain.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/KeyErrors.h"

#include <QTest>

using namespace lorvane;
using Status = SecretStore::Status;

namespace {
using test::keyErrorOf;

const QString kSessionAccount = QStringLiteral("session");

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemorySecretStore> m_store;

private Q_SLOTS:
    void init()
    {
        m_store = std::make_shared<MemorySecretStore>();
        Platform::install(testPlatform(m_store));
    }

    void cleanup() { Platform::install({}); }

    void itemsAreKeyedByBundleAndAccount()
    {
        Keychain::write(kSessionAccount, "tokens");
        const MemorySecretStore::Key expected{QString::fromLatin1(kBundleIdentifier), kSessionAccount};
        // Comparing the whole key list also catches an extra item filed under another key.
        QCOMPARE(m_store->items.keys(), QList<MemorySecretStore::Key>{expected});
        QCOMPARE(Keychain::read(kSessionAccount), QByteArray("tokens"));
        QCOMPARE(Keychain::read(QStringLiteral("draft-key")), std::nullopt);
    }

    void writeUpdatesAnExistingItemAndAddsOnlyAMissingOne()
    {
        Keychain::write(kSessionAccount, "first");
        // The length is explicit because of the NUL inside: 6 + 1 + 5 = 12 bytes, where a plain C
        // string would end after "second".
        Keychain::write(kSessionAccount, QByteArray("second\0bytes", 12));
        // The first write tries an update, finds no item and adds one; for the second the update
        // is enough.
        QCOMPARE(m_store->calls, (QStringList{"update:session", "add:session", "update:session"}));
        QCOMPARE(Keychain::read(kSessionAccount), QByteArray("second\0bytes", 12));
    }

    void failuresCarryTheStatus_data()
    {
        QTest::addColumn<Status>("status");
        QTest::newRow("locked") << Status::Locked;
        QTest::newRow("unavailable") << Status::Unavailable;
        QTest::newRow("failed") << Status::Failed;
    }

    void failuresCarryTheStatus()
    {
        QFETCH(Status, status);
        Keychain::write(kSessionAccount, "kept");
        m_store->failWith(status);
        const auto expected = Keychain::KeyError::status(qint32(status));
        QCOMPARE(keyErrorOf([] { Keychain::read(kSessionAccount); }), expected);
        QCOMPARE(keyErrorOf([] { Keychain::write(kSessionAccount, "lost"); }), expected);
        // Removal swallows the refusal instead of throwing, and the item is still there
        // afterwards.
        Keychain::remove(kSessionAccount);
        m_store->failWith(std::nullopt);
        QCOMPARE(Keychain::read(kSessionAccount), QByteArray("kept"));
    }

    void failedAdditionThrowsWrite()
    {
        // Only additions are refused, so the update still reports a missing item and the failure
        // arises in the second step of the write.
        m_store->failAdditionsWith(Status::Locked);
        const auto error = keyErrorOf([] { Keychain::write(kSessionAccount, "new"); });
        QCOMPARE(error, Keychain::KeyError::write());
        // The store's answer stays with the error, so the user can be told what the store refused.
        QCOMPARE(error->storeStatus(), qint32(Status::Locked));
        QCOMPARE(Keychain::read(kSessionAccount), std::nullopt);
    }

    void deletingIsQuietEvenWhenAbsent()
    {
        Keychain::remove(kSessionAccount);
        Keychain::write(kSessionAccount, "x");
        Keychain::remove(kSessionAccount);
        QCOMPARE(Keychain::read(kSessionAccount), std::nullopt);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
