// The selected-text shortcut from end to end on a real X server: another application holds a selection, the
// shortcut is pressed from outside, the command menu opens, the chosen tool runs on that text against the
// fake service, and its result is pasted back over the selection with the user's clipboard left as it was.
#include "shell/launch/AppDelegate.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11Applications.h"
#include "session/state/AppState.h"
#include "support/ProgramFixture.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {
// How long a step may take on a loaded machine: the selection is read over the accessibility bus before the menu
// opens, and that read alone can take most of half a minute there.
constexpr int kLimit = 60000;
} // namespace

class TestSelectedTextFlowX11 : public QObject
{
    Q_OBJECT

    X11Applications m_applications;
    std::unique_ptr<ProgramFixture> m_program;

    AppState& state() { return m_program->delegate->state(); }

    bool inFront(qint64 pid) { return test::comesToFront(m_applications, pid, kLimit); }

    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void init()
    {
        m_program = std::make_unique<ProgramFixture>(std::nullopt, StateFixture::Service::fake);
        // The desktop's own ways to the other applications, the clipboard and the shortcut; the rest stays fake.
        const Platform desktop = LinuxPlatform::create();
        Platform platform = Platform::current();
        platform.otherApplications = desktop.otherApplications;
        platform.clipboard = desktop.clipboard;
        platform.hotKey = desktop.hotKey;
        Platform::install(platform);
        m_program->signIn();
        Preferences::setHotkey(QStringLiteral("t"));
        Preferences::setSelectionAction(QStringLiteral("menu"));
        // The job's polls follow each other at once: the service is local.
        state().setWait([](double, std::stop_token stop) {
            return AppState::sleep(std::chrono::milliseconds(1), std::move(stop));
        });
        QVERIFY(m_program->launch());
    }

    void cleanup()
    {
        xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L"), QStringLiteral("Alt_L")});
        if (QMenu* menu = openMenu())
            menu->close();
        m_program.reset();
    }

    // Read through accessibility; the copy keystroke's own reads and paste-backs, terminals' included, are
    // tst_selectedtext_x11's.
    void chosenToolRunsOnTheSelectionAndItsResultReplacesIt()
    {
        // Zezurezez takes 50 words at least.
        const QString selected = QStringLiteral("Their sentence to rewrite has enough words for the tool to take it. ")
                                     .repeated(5)
                                     .trimmed();

        // What the user had copied before, held by yet another application.
        SelectionHelper copied({QStringLiteral("--hold-clipboard"), QStringLiteral("What the user copied"),
                                QStringLiteral("<b>What the user copied</b>")});
        QVERIFY(copied.ready());
        QTRY_COMPARE_WITH_TIMEOUT(clipboardTextFromOutside(QStringLiteral("text/plain")),
                                  QStringLiteral("What the user copied"), kLimit);

        SelectionHelper other({selected}, true);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));

        // The menu runs a loop of its own until it closes, inside the wait of this test: the pick comes from a
        // timer, which that loop serves.
        QString picked;
        QTimer picker;
        connect(&picker, &QTimer::timeout, this, [&] {
            QMenu* menu = openMenu();
            if (!menu || !menu->isVisible())
                return;
            picker.stop();
            for (QAction* action : menu->actions()) {
                if (action->text() == lorvane::tr(QStringLiteral("Humanize"))) {
                    menu->setActiveAction(action);
                    picked = action->text();
                }
            }
            QTest::keyClick(menu, picked.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        });
        picker.start(20);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+t")});
        QTRY_VERIFY2_WITH_TIMEOUT(!picker.isActive(), qPrintable(state().error().value_or(QString())), kLimit);
        QCOMPARE(picked, lorvane::tr(QStringLiteral("Humanize")));

        // The text is in the editor of the chosen tool, shown beside the panel, and the job ran on it.
        QTRY_COMPARE_WITH_TIMEOUT(state().input().toPlainText(), selected, kLimit);
        QCOMPARE(state().mode(), ToolMode::zezurezez);
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() && editorWindow()->isVisible(), kLimit);
        QTRY_VERIFY2_WITH_TIMEOUT(state().result().has_value(), qPrintable(state().error().value_or(QString())),
                                  kLimit);
        const auto jobs = m_program->service()->requestsTo("POST", QStringLiteral("/rewrite"));
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().json().value(QStringLiteral("text")).toString(), selected);
        // The editor offers to paste the rewrite back once it shows it.
        QTRY_VERIFY_WITH_TIMEOUT(state().replaceableSelection().has_value(), kLimit);

        // Pasted back over the selection it came from; the clipboard is the user's again.
        state().replaceInSource();
        QTRY_VERIFY_WITH_TIMEOUT(!state().replacing(), kLimit);
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(other.state().value(QStringLiteral("text")).toString(), QStringLiteral("Rewritten: ") + selected);
        QCOMPARE(clipboardTextFromOutside(QStringLiteral("text/plain")), QStringLiteral("What the user copied"));
    }

    // xterm has no copy shortcut at all: the shortcut tells the user, and the terminal's command goes on.
    void xtermIsToldApartAndLeftAlone()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
            QSKIP("xterm is not installed (scripts/packages.txt lists it)");
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("log"));
        const QString command = QStringLiteral("trap 'echo interrupted >> \"%1\"' INT; echo ready >> \"%1\"; "
                                               "while :; do read line && echo \"$line\" >> \"%1\"; done")
                                    .arg(log);
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"),
                    {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), command});
        QVERIFY(xterm.waitForStarted());
        const auto logged = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains("ready"), kLimit);
        QVERIFY(inFront(xterm.processId()));

        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+t")});
        QTRY_VERIFY_WITH_TIMEOUT(state().error().has_value(), kLimit);
        QVERIFY(!openMenu());
        QCOMPARE(state().input().toPlainText(), QString());
        QVERIFY(m_program->service()->requestsTo("POST", QStringLiteral("/rewrite")).isEmpty());
        // A line typed afterwards arrives after anything a keystroke of ours would have caused.
        // The editor that shows the message took the keyboard; the user goes back to the terminal.
        const QString window =
            xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(xterm.processId())})
                .section(QLatin1Char('\n'), -1);
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QVERIFY(inFront(xterm.processId()));
        xdotool({QStringLiteral("type"), QStringLiteral("probe\n")});
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains("probe"), kLimit);
        QVERIFY2(!logged().contains("interrupted"), logged().constData());
        xterm.kill();
        xterm.waitForFinished();
    }
};

LORVANE_TEST_MAIN(TestSelectedTextFlowX11)
#include "tst_selectedtextflow_x11.moc"
