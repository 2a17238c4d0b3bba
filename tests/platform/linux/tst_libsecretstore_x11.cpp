// The secret store against a real keyring on a bus of the test's own, in a home where no keyring exists yet:
// the first secret added brings up the keyring's "Choose password for new keyring" prompt, and a person who
// cancels it must be told that the keyring stayed locked, not that no secret service is running.
#include "platform/linux/LibsecretStore.h"
#include "support/TestMain.h"

#include "support/X11Fixtures.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace lorvane;
using namespace lorvane::test;

class TestLibsecretStoreX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;

    // The keyring's prompt, a window of the desktop's prompter; empty while none shows.
    static QString promptWindow() { return xdotool({"search", "--onlyvisible", "--class", "gcr-prompter"}); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
        QVERIFY(m_home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = m_home.path();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);

        // A bus of this test alone: the keyring and the prompter it starts live on it and end with it.
        m_bus.setProcessEnvironment(environment);
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 60000);
        const QByteArray address = m_bus.readLine().trimmed();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        // GLib takes the session bus of this process from here on its first use.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        m_keyring.setProcessEnvironment(environment);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"), {"--foreground", "--components=secrets"});
        QVERIFY(m_keyring.waitForStarted());
        QProcess owner;
        owner.setProcessEnvironment(environment);
        const auto serviceRuns = [&owner] {
            owner.start(QStringLiteral("dbus-send"),
                        {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
            return owner.waitForFinished(60000) && owner.readAllStandardOutput().contains("boolean true");
        };
        QTRY_VERIFY_WITH_TIMEOUT(serviceRuns(), 60000);
    }

    void cleanupTestCase()
    {
        for (QProcess* process : {&m_keyring, &m_bus}) {
            process->kill();
            process->waitForFinished();
        }
    }

    void dismissedKeyringPromptIsARefusal()
    {
        LibsecretStore store;
        std::atomic<bool> done = false;
        SecretStore::Status status = SecretStore::Status::Success;
        // The call waits for the prompt's answer: it runs beside the event loop, which cancels the prompt.
        std::thread adding([&] {
            status = store.add(QStringLiteral("app.lorvane.desktop.test"), QStringLiteral("session"), "secret");
            done = true;
        });
        // Escape, as a person would press it, until the prompt has gone: one pressed before the prompt takes
        // the keyboard would go elsewhere.
        bool prompted = false;
        const bool answered = QTest::qWaitFor(
            [&] {
                if (done)
                    return true;
                const QString window = promptWindow().section(QLatin1Char('\n'), 0, 0);
                if (!window.isEmpty()) {
                    prompted = true;
                    xdotool({"windowactivate", "--sync", window, "key", "--clearmodifiers", "Escape"});
                }
                return false;
            },
            120000);
        if (!answered)
            m_keyring.kill();
        adding.join();
        QVERIFY(answered);
        QVERIFY(prompted);
        QCOMPARE(status, SecretStore::Status::Locked);
        // Nothing was stored, and the service says so rather than that it is missing.
        QByteArray value("untouched");
        QCOMPARE(store.read(QStringLiteral("app.lorvane.desktop.test"), QStringLiteral("session"), &value),
                 SecretStore::Status::NotFound);
        QCOMPARE(value, QByteArray("untouched"));
    }
};

LORVANE_TEST_MAIN(TestLibsecretStoreX11)
#include "tst_libsecretstore_x11.moc"
