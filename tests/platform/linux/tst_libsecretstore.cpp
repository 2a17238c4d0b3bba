#include "platform/linux/LibsecretStore.h"

#include <QTest>

using namespace lorvane;
using Status = SecretStore::Status;

// Without a reachable secret service every call must say so: a caller that took the silence for
// "no such item" would create a new file key and lose every saved file.
class TestLibsecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first bus connection of the process, which GLib then keeps.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lorvane-test-bus");
    }

    void unreachableStoreIsNotAnEmptyOne()
    {
        LibsecretStore store;
        const QString service = QStringLiteral("app.lorvane.desktop.test");
        QByteArray value("untouched");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed")));
        QCOMPARE(store.read(service, QStringLiteral("draft-key"), &value), Status::Unavailable);
        QCOMPARE(value, QByteArray("untouched"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed")));
        QCOMPARE(store.update(service, QStringLiteral("draft-key"), "x"), Status::Unavailable);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed")));
        QCOMPARE(store.add(service, QStringLiteral("draft-key"), "x"), Status::Unavailable);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed")));
        QCOMPARE(store.remove(service, QStringLiteral("draft-key")), Status::Unavailable);
    }
};

QTEST_GUILESS_MAIN(TestLibsecretStore)
#include "tst_libsecretstore.moc"
