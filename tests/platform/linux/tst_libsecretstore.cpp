#include "platform/linux/LibsecretStore.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;
using Status = SecretStore::Status;

// Without a reachable secret service every call must say so: a caller that took the silence for
// "no such item" would create a new file key and lose every saved file, and the user must be told that the
// service is missing rather than that something failed.
class TestLibsecretStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // No user bus where GLib looks for one when the address is not given.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    // GLib keeps the first bus connection of the process; none of these makes one, so each row starts afresh.
    void unreachableStoreIsNotAnEmptyOne_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("display");
        QTest::newRow("bus address leading nowhere")
            << QByteArray("unix:path=/nonexistent/lorvane-test-bus") << QByteArray();
        QTest::newRow("no bus and no display") << QByteArray() << QByteArray();
        // GLib then tries to start a bus through a helper that a bare X session may not have.
        QTest::newRow("no bus in an X session") << QByteArray() << QByteArray(":987");
    }

    void unreachableStoreIsNotAnEmptyOne()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, display);
        if (address.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        if (display.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);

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

LORVANE_TEST_GUILESS_MAIN(TestLibsecretStore)
#include "tst_libsecretstore.moc"
