#include "core/Bundle.h"
#include "session/storage/Keychain.h"
#include "support/MemorySecretStore.h"
#include "support/TestPlatform.h"

#include <QTest>

using namespace lorvane;
using Status = SecretStore::Status;

namespace {

template <typename Call> std::optional<Keychain::KeyError> keyErrorOf(Call call)
{
    try {
        call();
    } catch (const Keychain::KeyError& error) {
        return error;
    }
    return std::nullopt;
}

const QString kAccount = QStringLiteral("session");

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
        Keychain::write(kAccount, "tokens");
        const MemorySecretStore::Key expected{QString::fromLatin1(kBundleIdentifier), kAccount};
        QCOMPARE(m_store->items.keys(), QList<MemorySecretStore::Key>{expected});
        QCOMPARE(Keychain::read(kAccount), QByteArray("tokens"));
        QCOMPARE(Keychain::read(QStringLiteral("draft-key")), std::nullopt);
    }

    void writeUpdatesAnExistingItemAndAddsOnlyAMissingOne()
    {
        Keychain::write(kAccount, "first");
        Keychain::write(kAccount, QByteArray("second\0bytes", 12));
        QCOMPARE(m_store->calls, (QStringList{"update:session", "add:session", "update:session"}));
        QCOMPARE(Keychain::read(kAccount), QByteArray("second\0bytes", 12));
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
        Keychain::write(kAccount, "kept");
        m_store->failWith(status);
        const auto expected = Keychain::KeyError::status(qint32(status));
        QCOMPARE(keyErrorOf([] { Keychain::read(kAccount); }), expected);
        QCOMPARE(keyErrorOf([] { Keychain::write(kAccount, "lost"); }), expected);
        Keychain::remove(kAccount);
        m_store->failWith(std::nullopt);
        QCOMPARE(Keychain::read(kAccount), QByteArray("kept"));
    }

    void failedAdditionThrowsWrite()
    {
        m_store->failAdditionsWith(Status::Locked);
        const auto error = keyErrorOf([] { Keychain::write(kAccount, "new"); });
        QCOMPARE(error, Keychain::KeyError::write());
        // The store's answer stays with the error, so the user can be told what the store refused.
        QCOMPARE(error->storeStatus(), qint32(Status::Locked));
        QCOMPARE(Keychain::read(kAccount), std::nullopt);
    }

    void deletingIsQuietEvenWhenAbsent()
    {
        Keychain::remove(kAccount);
        Keychain::write(kAccount, "x");
        Keychain::remove(kAccount);
        QCOMPARE(Keychain::read(kAccount), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
