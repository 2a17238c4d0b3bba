#include "platform/linux/XdgAutostart.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;

class TestXdgAutostart : public QObject
{
    Q_OBJECT

    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void registerAndUnregister()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("config/autostart"));
        XdgAutostart autostart(folder, {QStringLiteral("/opt/Lorvane/lorvane")});
        QCOMPARE(autostart.entryPath(), folder + QStringLiteral("/app.lorvane.desktop.desktop"));
        QCOMPARE(autostart.status(), LaunchAtLogin::Status::notRegistered);

        QString error;
        QVERIFY(autostart.setEnabled(true, &error));
        QCOMPARE(autostart.status(), LaunchAtLogin::Status::enabled);
        const QByteArray entry = contentsOf(autostart.entryPath());
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));
        QVERIFY(entry.contains("\nExec=\"/opt/Lorvane/lorvane\"\n"));

        QVERIFY(autostart.setEnabled(false, &error));
        QCOMPARE(autostart.status(), LaunchAtLogin::Status::notRegistered);
        QVERIFY(!QFile::exists(autostart.entryPath()));
        // Unregistering what is not registered succeeds.
        QVERIFY(autostart.setEnabled(false, &error));
    }

    // The desktop's session settings switch an entry off with Hidden=true; registering again replaces it.
    void hiddenEntryIsNotRegistered()
    {
        QTemporaryDir home;
        XdgAutostart autostart(home.path(), {QStringLiteral("/usr/bin/lorvane")});
        QFile file(autostart.entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=lorvane\nHidden=true\n");
        file.close();
        QCOMPARE(autostart.status(), LaunchAtLogin::Status::notRegistered);
        QVERIFY(autostart.setEnabled(true));
        QCOMPARE(autostart.status(), LaunchAtLogin::Status::enabled);
        QVERIFY(!contentsOf(autostart.entryPath()).contains("Hidden"));
    }

    void unwritableFolderFails()
    {
        QTemporaryDir home;
        QFile blocker(home.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostart autostart(blocker.fileName(), {QStringLiteral("/usr/bin/lorvane")});
        QString error;
        QVERIFY(!autostart.setEnabled(true, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(autostart.status(), LaunchAtLogin::Status::notRegistered);
    }

    // The launcher undoes two levels of escaping: the string value's, then the Exec quoting's.
    void execQuoting_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringList{"/usr/bin/lorvane"} << QStringLiteral("\"/usr/bin/lorvane\"");
        QTest::newRow("spaces") << QStringList{"/home/a b/lorvane", "--x"}
                                << QStringLiteral("\"/home/a b/lorvane\" \"--x\"");
        QTest::newRow("reserved") << QStringList{"/a\"b`c$d"} << QStringLiteral("\"/a\\\\\"b\\\\`c\\\\$d\"");
        QTest::newRow("backslash") << QStringList{"/a\\b"} << QStringLiteral("\"/a\\\\\\\\b\"");
        QTest::newRow("field code") << QStringList{"/a%u"} << QStringLiteral("\"/a%%u\"");
    }

    void execQuoting()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, exec);
        QCOMPARE(XdgAutostart::execLine(command), exec);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestXdgAutostart)
#include "tst_xdgautostart.moc"
