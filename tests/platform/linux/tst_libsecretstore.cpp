#include "platform/linux/LibsecretStore.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <libsecret/secret.h>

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
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("failed")));
        QCOMPARE(store.read(service, QStringLiteral("draft-key"), &value), Status::Unavailable);
        QCOMPARE(value, QByteArray("untouched"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("failed")));
        QCOMPARE(store.update(service, QStringLiteral("draft-key"), "x"), Status::Unavailable);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("failed")));
        QCOMPARE(store.add(service, QStringLiteral("draft-key"), "x"), Status::Unavailable);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("failed")));
        QCOMPARE(store.remove(service, QStringLiteral("draft-key")), Status::Unavailable);
    }

    // What the user is told follows from these: a dismissed prompt is a refusal that trying again undoes, not
    // a missing service that sends the user to start a keyring that is already running.
    void errorsOfAReachableService_data()
    {
        QTest::addColumn<quint32>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<Status>("expected");
        QTest::newRow("keyring creation prompt dismissed (no such collection)")
            << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_UNKNOWN_OBJECT) << Status::Locked;
        QTest::newRow("no such object") << quint32(SECRET_ERROR) << int(SECRET_ERROR_NO_SUCH_OBJECT) << Status::Locked;
        QTest::newRow("item locked") << quint32(SECRET_ERROR) << int(SECRET_ERROR_IS_LOCKED) << Status::Locked;
        QTest::newRow("unlock cancelled") << quint32(G_IO_ERROR) << int(G_IO_ERROR_CANCELLED) << Status::Locked;
        QTest::newRow("caller turned away") << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_ACCESS_DENIED)
                                            << Status::Locked;
        QTest::newRow("no secret service on the bus")
            << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_SERVICE_UNKNOWN) << Status::Unavailable;
        QTest::newRow("no bus: its helper cannot be started")
            << quint32(G_SPAWN_ERROR) << int(G_SPAWN_ERROR_NOENT) << Status::Unavailable;
        QTest::newRow("bus closed") << quint32(G_IO_ERROR) << int(G_IO_ERROR_CLOSED) << Status::Unavailable;
        QTest::newRow("protocol error") << quint32(SECRET_ERROR) << int(SECRET_ERROR_PROTOCOL) << Status::Failed;
    }

    void errorsOfAReachableService()
    {
        QFETCH(quint32, domain);
        QFETCH(int, code);
        QFETCH(Status, expected);
        GError* error = g_error_new_literal(GQuark(domain), code, "test");
        const Status status = LibsecretStore::statusOf(error);
        g_error_free(error);
        QCOMPARE(status, expected);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestLibsecretStore)
#include "tst_libsecretstore.moc"
