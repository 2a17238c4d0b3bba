#include "platform/linux/LibsecretStore.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <libsecret/secret.h>

#include <optional>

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
        // Nor does a read that leaves the caller free take the silence for an empty store.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("failed")));
        std::optional<Status> later;
        store.readLater(service, QStringLiteral("draft-key"),
                        [&later, &value](Status status, const QByteArray& answered) {
                            later = status;
                            value = answered;
                        });
        QTRY_VERIFY_WITH_TIMEOUT(later, 60000);
        QCOMPARE(*later, Status::Unavailable);
        QCOMPARE(value, QByteArray());
    }

    // What the user is told follows from these: a dismissed prompt is a refusal that trying again undoes, not
    // a missing service that sends the user to start a keyring that is already running. The error alone does
    // not say which: gnome-keyring reports the collection whose creation was cancelled as an object without
    // the method called, a D-Bus error like those of a missing service.
    void errorsOfTheStore_data()
    {
        QTest::addColumn<quint32>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("serviceRunning");
        QTest::addColumn<bool>("defaultCollection");
        QTest::addColumn<Status>("expected");
        QTest::newRow("keyring creation prompt dismissed (unknown method)")
            << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_UNKNOWN_METHOD) << true << false << Status::Locked;
        QTest::newRow("keyring creation prompt dismissed (no such collection)")
            << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_UNKNOWN_OBJECT) << true << false << Status::Locked;
        QTest::newRow("no such object, no default collection")
            << quint32(SECRET_ERROR) << int(SECRET_ERROR_NO_SUCH_OBJECT) << true << false << Status::Locked;
        QTest::newRow("item locked") << quint32(SECRET_ERROR) << int(SECRET_ERROR_IS_LOCKED) << true << true
                                     << Status::Locked;
        QTest::newRow("unlock cancelled")
            << quint32(G_IO_ERROR) << int(G_IO_ERROR_CANCELLED) << true << true << Status::Locked;
        QTest::newRow("caller turned away")
            << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_ACCESS_DENIED) << true << true << Status::Locked;
        QTest::newRow("no secret service on the bus")
            << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_SERVICE_UNKNOWN) << false << false << Status::Unavailable;
        QTest::newRow("unknown method, nothing owns the service's name")
            << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_UNKNOWN_METHOD) << false << false << Status::Unavailable;
        QTest::newRow("no bus: its helper cannot be started")
            << quint32(G_SPAWN_ERROR) << int(G_SPAWN_ERROR_NOENT) << false << false << Status::Unavailable;
        QTest::newRow("bus closed") << quint32(G_IO_ERROR) << int(G_IO_ERROR_CLOSED) << false << false
                                    << Status::Unavailable;
        QTest::newRow("unknown object in a keyring that has its collection")
            << quint32(G_DBUS_ERROR) << int(G_DBUS_ERROR_UNKNOWN_OBJECT) << true << true << Status::Failed;
        QTest::newRow("protocol error") << quint32(SECRET_ERROR) << int(SECRET_ERROR_PROTOCOL) << true << true
                                        << Status::Failed;
    }

    void errorsOfTheStore()
    {
        QFETCH(quint32, domain);
        QFETCH(int, code);
        QFETCH(bool, serviceRunning);
        QFETCH(bool, defaultCollection);
        QFETCH(Status, expected);
        GError* error = g_error_new_literal(GQuark(domain), code, "test");
        const Status status = LibsecretStore::statusOf(error, {serviceRunning, defaultCollection});
        g_error_free(error);
        QCOMPARE(status, expected);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestLibsecretStore)
#include "tst_libsecretstore.moc"
