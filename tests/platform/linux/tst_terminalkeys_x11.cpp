// Copy and paste keystrokes sent to real terminals in the X session: a terminal's command is never
// interrupted by them.
#include "platform/linux/X11Applications.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lorvane;
using namespace lorvane::test;

Q_DECLARE_METATYPE(lorvane::EditKey)

class TestTerminalKeys : public QObject
{
    Q_OBJECT

    X11Applications m_applications;

    bool inFront(qint64 pid) { return test::comesToFront(m_applications, pid); }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void xtermCommandIsNeverInterrupted_data()
    {
        QTest::addColumn<EditKey>("key");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("copy") << EditKey::copy << QStringList();
        QTest::newRow("paste") << EditKey::paste << QStringList();
        QTest::newRow("copy, under a class of its own")
            << EditKey::copy << QStringList{QStringLiteral("-class"), QStringLiteral("Workbench")};
    }

    // xterm has no copy shortcut, and Control+Shift+C reaches its command as Control+C: nothing is sent.
    void xtermCommandIsNeverInterrupted()
    {
        QFETCH(EditKey, key);
        QFETCH(QStringList, options);
        if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
            QSKIP("xterm is not installed (scripts/packages/test.txt lists it)");
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("log"));
        // The command notes every interrupt and every line typed to it.
        const QString command = QStringLiteral("trap 'echo interrupted >> \"%1\"' INT; echo ready >> \"%1\"; "
                                               "while :; do read line && echo \"$line\" >> \"%1\"; done")
                                    .arg(log);
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"),
                    options + QStringList{QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), command});
        QVERIFY(xterm.waitForStarted());
        const auto logged = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains("ready"), 20000);
        QVERIFY(inFront(xterm.processId()));

        QVERIFY(!m_applications.sendKeystroke(key, qint32(xterm.processId())));
        // A line typed afterwards arrives after anything the keystroke would have caused. On a busy machine the
        // window manager can hand xterm the keyboard a moment after raising it, and a line typed before that
        // goes nowhere: the line is typed again until one arrives.
        bool arrived = false;
        for (QDeadlineTimer deadline(60000); !arrived && !deadline.hasExpired();) {
            xdotool({QStringLiteral("type"), QStringLiteral("probe\n")});
            for (QDeadlineTimer wait(5000); !(arrived = logged().contains("probe")) && !wait.hasExpired();)
                QTest::qWait(50);
        }
        QVERIFY(arrived);
        QVERIFY2(!logged().contains("interrupted"), logged().constData());

        xterm.kill();
        xterm.waitForFinished();
    }

    // A terminal no name list knows, found through its desktop entry's category, gets Control+Shift.
    void terminalKnownByItsDesktopEntry()
    {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(folder));
        QFile entry(folder + QStringLiteral("/lorvane-test-terminal.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Test terminal\nExec=\"" LORVANE_SELECTION_HELPER
                    "\" --terminal\nCategories=System;TerminalEmulator;\n");
        entry.close();
        const auto removeEntry = qScopeGuard([&entry] { entry.remove(); });

        qputenv("RESOURCE_NAME", "unlisted-term");
        SelectionHelper other({QStringLiteral("Words in a terminal"), QStringLiteral("--terminal")});
        qunsetenv("RESOURCE_NAME");
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));

        QVERIFY(m_applications.sendKeystroke(EditKey::copy, other.pid()));
        QTRY_COMPARE_WITH_TIMEOUT(other.state().value("copies").toInt(), 1, 20000);
        QCOMPARE(other.state().value("interrupts").toInt(), 0);
    }
};

LORVANE_TEST_MAIN(TestTerminalKeys)
#include "tst_terminalkeys_x11.moc"
