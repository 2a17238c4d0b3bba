/*
 * Checks that turning launch at login on writes a desktop entry into a given folder, that turning
 * it off removes the entry, and that the status follows what the folder holds. The tests that
 * write entries do so in a temporary directory, which keeps them away from the user's own
 * autostart folder. The Exec line is tested in two ways: as text against expected strings, and by
 * having gio launch a written entry whose program leaves a record file behind.
 */
#include "platform/linux/XdgAutostart.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;

class TestXdgAutostart : public QObject
{
    Q_OBJECT

    static QByteArray contentsOf(const QString& path)
    {
        // A file that cannot be opened reads as empty, the same as one with nothing in it.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void registerAndUnregister()
    {
        QTemporaryDir home;
        // Neither level of this path exists yet, so enabling has to create both.
        const QString folder = home.filePath(QStringLiteral("config/autostart"));
        XdgAutostart autostart(folder, {QStringLiteral("/opt/Lorvane/lorvane")});
        QCOMPARE(autostart.entryPath(), folder + QStringLiteral("/app.lorvane.desktop.desktop"));
        QCOMPARE(autostart.status(), LaunchAtLogin::Status::notRegistered);

        QString error;
        QVERIFY(autostart.setEnabled(true, &error));
        QCOMPARE(autostart.status(), LaunchAtLogin::Status::enabled);
        // The newlines around the keys below pin whole lines: an extra argument after the program
        // would fail the Exec check.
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
        // The folder is the temporary directory itself, so the entry can be written here before
        // setEnabled has run.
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
        // A plain file stands where the folder should be. Unlike a read-only folder, this stops a
        // test run as root too.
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
        // Each reserved character gets two backslashes in the file: undoing the string value
        // leaves one, and undoing the quoting leaves the bare character. A backslash itself, in
        // the next row, takes four, which become two and then one.
        QTest::newRow("reserved") << QStringList{"/a\"b`c$d"} << QStringLiteral("\"/a\\\\\"b\\\\`c\\\\$d\"");
        QTest::newRow("backslash") << QStringList{"/a\\b"} << QStringLiteral("\"/a\\\\\\\\b\"");
        // A percent sign is doubled wherever it stands. In the program's path it also brings env
        // in front, which makes the path an argument; the row after shows that a percent sign in
        // an argument alone does not.
        QTest::newRow("field code") << QStringList{"/a%u"} << QStringLiteral("env \"/a%%u\"");
        QTest::newRow("field code in an argument") << QStringList{"/a", "%u"} << QStringLiteral("\"/a\" \"%%u\"");
    }

    // The entry starts as the session would start it, through a launcher that reads the Desktop Entry rules.
    void entryStartsTheProgram_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QStringLiteral("bin");
        QTest::newRow("percent") << QStringLiteral("100% sure");
        QTest::newRow("field code") << QStringLiteral("a%ub");
        QTest::newRow("quote and dollar") << QStringLiteral("it's $HOME");
    }

    void entryStartsTheProgram()
    {
        QFETCH(QString, folder);
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty())
            QSKIP("GLib's gio is not installed");
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(folder));
        const QString program = home.filePath(folder + QStringLiteral("/lorvane"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its record beside the path it was started by, so the file turns up
        // where the test looks only if the path survived the escaping unchanged.
        script.write("#!/bin/sh\necho started >\"$0.record\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        XdgAutostart autostart(home.filePath(QStringLiteral("autostart")), {program});
        QVERIFY(autostart.setEnabled(true));
        QProcess launch;
        launch.start(gio, {QStringLiteral("launch"), autostart.entryPath()});
        QVERIFY(launch.waitForFinished(30000));
        QCOMPARE(launch.readAllStandardError(), QByteArray());
        // The wait above covers gio alone, and the program it launched may still be starting, so
        // the record is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program + QStringLiteral(".record")), 30000);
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
