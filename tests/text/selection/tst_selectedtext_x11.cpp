// The selected-text flow against a real application on a real X server: read through AT-SPI, read
// through the copy keystroke (with the shortcut's modifiers still held), a password field refused, and
// the result pasted back while the user's clipboard, owned by yet another process, comes back after.
#include "text/selection/SelectedText.h"
#include "platform/linux/LinuxPlatform.h"

#include "core/jobs/CancellationError.h"
#include "platform/linux/X11Applications.h"
#include "platform/linux/X11Clipboard.h"
#include "support/SelectionOutcome.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

const QString kPrevious = QStringLiteral("previous clipboard");
const QString kPreviousHtml = QStringLiteral("<b>previous</b> clipboard");

using test::SelectionOutcome;

template <typename Task> SelectionOutcome finishOnDisplay(Task task)
{
    return test::finishWithin(std::move(task), 30000);
}

// A line of /proc/self/status in kibibytes ("VmRSS", "VmHWM").
qint64 memoryKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak of the resident size afresh from what is resident now.
bool resetMemoryPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class TestSelectedTextX11 : public QObject
{
    Q_OBJECT

    X11Applications m_applications;
    std::unique_ptr<SelectionHelper> m_holder;

    bool inFront(qint64 pid) { return test::comesToFront(m_applications, pid); }

private Q_SLOTS:
    void initTestCase() { Platform::install(LinuxPlatform::create()); }
    void cleanupTestCase() { Platform::install({}); }

    void init()
    {
        // The user's clipboard belongs to another process, with plain text and HTML.
        m_holder = std::make_unique<SelectionHelper>(QStringList{"--hold-clipboard", kPrevious, kPreviousHtml}, false);
        QVERIFY(m_holder->ready());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), kPrevious);
    }

    void cleanup()
    {
        m_holder.reset();
        runToEnd(QStringLiteral("xdotool"), {"keyup", "Control_L", "Alt_L"});
    }

    void desktopIsUsable()
    {
        QVERIFY(m_applications.trusted());
        SelectionHelper other({QStringLiteral("Some words")}, false);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        const auto front = SelectedText::frontmostApplication();
        QVERIFY(front);
        QVERIFY(!front->localizedName.isEmpty());
        QCOMPARE(m_applications.runningApplication(other.pid()), front);
        QVERIFY(other.quit());
        QTRY_VERIFY(!m_applications.runningApplication(other.pid()));
    }

    // Neither keystrokes nor the clipboard reach other applications this way under Wayland.
    void waylandIsRefused()
    {
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        const bool trusted = X11Applications().trusted();
        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(RunningApplication{1, QStringLiteral("init")}));
        qunsetenv("WAYLAND_DISPLAY");
        QVERIFY(!trusted);
        QCOMPARE(outcome.kind(), SelectionError::Kind::permission);
    }

    void capture_data()
    {
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<bool>("holdModifiers");
        QTest::addColumn<int>("copies");

        QTest::newRow("through accessibility") << true << false << 0;
        QTest::newRow("through the copy keystroke") << false << false << 1;
        QTest::newRow("copy keystroke with the shortcut's Control and Alt held") << false << true << 1;
    }

    void capture()
    {
        QFETCH(bool, accessible);
        QFETCH(bool, holdModifiers);
        QFETCH(int, copies);
        SelectionHelper other({QStringLiteral("  The selected words\u00A0 ")}, accessible);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        if (accessible) {
            // The helper registers on the accessibility bus shortly after its window shows.
            QTRY_VERIFY(m_applications.focusedElement(other.pid()).has_value());
        } else {
            QVERIFY(!m_applications.focusedElement(other.pid()).has_value());
        }
        if (holdModifiers) {
            runToEnd(QStringLiteral("xdotool"), {"keydown", "Control_L", "Alt_L"});
            QVERIFY(m_applications.modifiersHeld());
        }

        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*m_applications.frontmostApplication()));
        QVERIFY2(!outcome.error, outcome.describe().constData());
        QCOMPARE(outcome.text, QStringLiteral("The selected words"));
        QCOMPARE(other.state().value("copies").toInt(), copies);
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
        QCOMPARE(clipboardTextFromOutside("text/html"), kPreviousHtml);
    }

    void passwordFieldIsRefused()
    {
        SelectionHelper other({QStringLiteral("hunter2"), QStringLiteral("--password")}, true);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        QTRY_VERIFY(m_applications.focusedElement(other.pid()).has_value());
        QVERIFY(m_applications.focusedElement(other.pid())->secure);

        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*m_applications.frontmostApplication()));
        QCOMPARE(outcome.kind(), SelectionError::Kind::empty);
        QCOMPARE(other.state().value("copies").toInt(), 0);
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
    }

    // A hung application answers neither accessibility calls nor the copy keystroke: the shortcut ends
    // with its message while our own event loop keeps running.
    void hungApplicationDoesNotFreezeUs()
    {
        SelectionHelper other({QStringLiteral("Frozen words")}, true);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        QTRY_VERIFY(m_applications.focusedElement(other.pid()).has_value());
        QVERIFY(other.hang());

        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        sinceTick.start();
        ticker.start(10);
        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*m_applications.frontmostApplication()));
        ticker.stop();
        QCOMPARE(outcome.kind(), SelectionError::Kind::empty);
        QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
    }

    // The user's clipboard is saved without waiting long for a hung owner; what the other application
    // copies is read all the same.
    void hungClipboardOwnerDoesNotFreezeUs()
    {
        QVERIFY(m_holder->hang());
        SelectionHelper other({QStringLiteral("The selected words")}, false);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));

        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        sinceTick.start();
        ticker.start(10);
        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*m_applications.frontmostApplication()));
        ticker.stop();
        QVERIFY2(!outcome.error, outcome.describe().constData());
        QCOMPARE(outcome.text, QStringLiteral("The selected words"));
        // One answer's patience, and time to spare for a busy machine, but not the owner's whole hang.
        QVERIFY2(longestGap < X11Clipboard::kSavePatienceMs + 2500, qPrintable(QString::number(longestGap)));
    }

    // What the other application copies is read with a size cap and deadlines, away from the event loop:
    // 40 MiB offered is too large without coming over, and an owner that never answers ends with the
    // message while our event loop runs on.
    void hostileCopiedText_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<int>("error");
        QTest::newRow("40 MiB offered") << QStringLiteral("--copy-bytes=41943040")
                                        << int(SelectionError::Kind::tooLarge);
        QTest::newRow("never answers") << QStringLiteral("--copy-hangs") << int(SelectionError::Kind::empty);
    }

    void hostileCopiedText()
    {
        QFETCH(QString, behaviour);
        QFETCH(int, error);
        SelectionHelper other({QStringLiteral("The selected words"), behaviour}, false);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));

        QVERIFY(resetMemoryPeak());
        const qint64 resident = memoryKiB("VmRSS");
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        sinceTick.start();
        ticker.start(10);
        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*m_applications.frontmostApplication()));
        ticker.stop();
        QVERIFY2(outcome.kind() == SelectionError::Kind(error),
                 (outcome.describe() + " " + QByteArray::number(outcome.text.size())).constData());
        QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));
        const qint64 grown = memoryKiB("VmHWM") - resident;
        QVERIFY2(grown < 24 * 1024, qPrintable(QString::number(grown)));
        QTRY_COMPARE_WITH_TIMEOUT(clipboardTextFromOutside("text/plain"), kPrevious, 20000);
    }

    // The user's clipboard is saved away from the event loop, as the shortcut reads it and as the result is
    // pasted back: the owner here answers each request only once it sees that this process's event loop has
    // turned while it waits, and every type it offers comes back byte for byte.
    void slowClipboardOwnerWaitsOnOurEventLoop_data()
    {
        QTest::addColumn<bool>("pasteBack");
        QTest::newRow("shortcut reading through the copy keystroke") << false;
        QTest::newRow("result pasted back") << true;
    }

    void slowClipboardOwnerWaitsOnOurEventLoop()
    {
        QFETCH(bool, pasteBack);
        const QString notes = QStringLiteral("ünïcode\r\nnotes\t ");
        QTemporaryDir gate;
        QVERIFY(gate.isValid());
        m_holder = std::make_unique<SelectionHelper>(QStringList{"--hold-clipboard", kPrevious, kPreviousHtml,
                                                                 "application/x-private-notes=" + notes,
                                                                 "--gate=" + gate.path()},
                                                     false);
        QVERIFY(m_holder->ready());
        // Opens the gate whenever the owner waits at it: only while this event loop turns.
        int opened = 0;
        QTimer keeper;
        connect(&keeper, &QTimer::timeout, this, [&] {
            if (QFile::exists(gate.filePath("asked")) && !QFile::exists(gate.filePath("open"))) {
                QFile(gate.filePath("open")).open(QIODevice::WriteOnly);
                ++opened;
            }
        });
        keeper.start(10);

        SelectionHelper other({QStringLiteral("Old words here")}, pasteBack);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        const auto application = m_applications.frontmostApplication();
        QVERIFY(application);
        if (pasteBack) {
            QTRY_VERIFY(m_applications.focusedElement(other.pid()).has_value());
            const SelectionSource source(application->processIdentifier, application->localizedName,
                                         QStringLiteral("Old words here"));
            const SelectionOutcome outcome =
                finishOnDisplay(SelectedText::replace(source, RichDocument::fromText("New words")));
            QVERIFY2(!outcome.error, outcome.describe().constData());
            QCOMPARE(other.state().value("text").toString(), QStringLiteral("New words"));
        } else {
            const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*application));
            QVERIFY2(!outcome.error, outcome.describe().constData());
            QCOMPARE(outcome.text, QStringLiteral("Old words here"));
            QCOMPARE(other.state().value("copies").toInt(), 1);
        }
        QCOMPARE(opened, 1);
        keeper.stop();
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
        QCOMPARE(clipboardTextFromOutside("text/html"), kPreviousHtml);
        QCOMPARE(clipboardFromOutside("application/x-private-notes"), notes.toUtf8());
    }

    // An application without accessibility shows that it has handled the copy keystroke by answering the
    // window manager's ping, and the copy wait ends soon after that. The answer comes only once the keystroke
    // was handled, however long the application takes over it: a slow application's copy has landed by then,
    // and is read.
    void handledKeystrokeHasCopiedBefore_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("copying");
        QTest::newRow("a quick copy") << QStringLiteral("The selected words") << QString();
        QTest::newRow("a slow copy") << QStringLiteral("The selected words") << QStringLiteral("--slow-copy");
        QTest::newRow("nothing selected") << QString() << QString();
    }

    void handledKeystrokeHasCopiedBefore()
    {
        QFETCH(QString, selected);
        QFETCH(QString, copying);
        QStringList arguments{selected};
        if (!copying.isEmpty())
            arguments << copying;
        SelectionHelper other(arguments, false);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));

        QVERIFY(m_applications.sendKeystroke(EditKey::copy, other.pid()));
        const std::function<bool()> handled = m_applications.inputHandled(other.pid());
        QTRY_VERIFY_WITH_TIMEOUT(handled(), 20000);
        QCOMPARE(other.state().value("copies").toInt(), 1);
        QCOMPARE(clipboardTextFromOutside("text/plain"), selected.isEmpty() ? kPrevious : selected);

        QVERIFY(inFront(other.pid()));
        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*m_applications.frontmostApplication()));
        if (selected.isEmpty()) {
            QCOMPARE(outcome.kind(), SelectionError::Kind::empty);
        } else {
            QVERIFY2(!outcome.error, outcome.describe().constData());
            QCOMPARE(outcome.text, selected);
        }
        QCOMPARE(other.state().value("copies").toInt(), 2);
        QTRY_COMPARE(clipboardTextFromOutside("text/plain"), selected.isEmpty() ? kPrevious : selected);
    }

    // A terminal's selection is its primary selection: a line selected with the mouse is read from there,
    // with no keystroke to the terminal. It is output, not a field: nothing is pasted back into it, with a
    // paste keystroke (lxterminal) or without one (xterm), since the paste would land on the command line.
    void terminalSelectionComesFromThePrimarySelection_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("kind");
        QTest::newRow("xterm, no edit shortcuts") << QStringLiteral("xterm") << QStringList{"-geometry", "60x4"}
                                                  << int(EditingWindow::terminalWithoutShortcuts);
        QTest::newRow("lxterminal, Control+Shift+V")
            << QStringLiteral("lxterminal") << QStringList{"--no-remote", "--geometry=60x4"}
            << int(EditingWindow::terminal);
    }

    void terminalSelectionComesFromThePrimarySelection()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, options);
        QFETCH(int, kind);
        QProcess terminal;
        // The words stand on every line but the last, so a click on the middle of the window finds them
        // whatever the terminal puts above its lines.
        terminal.start(program, options + QStringList{"-e", "sh", "-c",
                                                      "printf 'the terminal words\\n%.0s' 1 2 3; exec sleep 120"});
        QVERIFY(terminal.waitForStarted());
        const qint32 pid = qint32(terminal.processId());
        QVERIFY(inFront(pid));
        const QString window = xdotool({"getactivewindow"});
        const QString height = xdotool({"getwindowgeometry", "--shell", window})
                                   .section(QStringLiteral("HEIGHT="), 1)
                                   .section(QLatin1Char('\n'), 0, 0);
        const QString middle = QString::number(height.toInt() / 2);
        xdotool({"mousemove", "--window", window, "40", middle, "click", "--repeat", "3", "--delay", "80", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(runToEnd(QStringLiteral("xclip"), {"-selection", "primary", "-o"}))
                                     .contains(QLatin1String("the terminal words")),
                                 10000);

        const auto application = m_applications.frontmostApplication();
        QVERIFY(application);
        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*application));
        QVERIFY2(!outcome.error, outcome.describe().constData());
        QCOMPARE(outcome.text, QStringLiteral("the terminal words"));
        QCOMPARE(m_applications.windowKind(pid), EditingWindow(kind));
        QVERIFY(!SelectedText::pastesBack(pid));
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);

        // Even asked to, the result is not typed into the terminal, and the user's clipboard stays.
        const SelectionSource source(pid, application->localizedName, outcome.text);
        const SelectionOutcome replaced =
            finishOnDisplay(SelectedText::replace(source, RichDocument::fromText("echo pasted\n")));
        QCOMPARE(replaced.kind(), SelectionError::Kind::selectionChanged);
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
        QCOMPARE(terminal.state(), QProcess::Running);

        terminal.kill();
        terminal.waitForFinished(5000);
    }

    // A large clipboard comes back whole through the owner's piecewise transfer; one over the size cap
    // is not transferred at all. xclip sends anything over about a megabyte in pieces.
    void largeClipboard_data()
    {
        QTest::addColumn<qsizetype>("htmlBytes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("three megabytes, in pieces") << qsizetype(3 * 1024 * 1024) << true;
        QTest::newRow("over the cap") << X11Clipboard::kMaxSavedBytes + 1 << false;
    }

    void largeClipboard()
    {
        QFETCH(qsizetype, htmlBytes);
        QFETCH(bool, kept);
        const QByteArray html(htmlBytes, 'h');
        m_holder.reset();
        QProcess owner;
        owner.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-t", "text/html", "-i"});
        QVERIFY(owner.waitForStarted());
        owner.write(html);
        owner.closeWriteChannel();
        QTRY_VERIFY(clipboardTextFromOutside("TARGETS").contains(QLatin1String("text/html")));
        SelectionHelper other({QStringLiteral("The selected words")}, false);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));

        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*m_applications.frontmostApplication()));
        QVERIFY2(!outcome.error, outcome.describe().constData());
        QCOMPARE(outcome.text, QStringLiteral("The selected words"));
        QCOMPARE(clipboardTextFromOutside("TARGETS").contains(QLatin1String("text/html")), kept);
        if (kept)
            QCOMPARE(clipboardTextFromOutside("text/html").toUtf8().size(), html.size());
        if (owner.state() != QProcess::NotRunning) {
            owner.kill();
            owner.waitForFinished(5000);
        }
    }

    // An application that handles the paste keystroke late still pastes the result, not the user's
    // clipboard put back meanwhile.
    void pasteBack_data()
    {
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<bool>("slowPaste");
        QTest::newRow("selection checked through accessibility") << true << false;
        QTest::newRow("selection checked through the copy keystroke") << false << false;
        QTest::newRow("an application that pastes late") << true << true;
    }

    void pasteBack()
    {
        QFETCH(bool, accessible);
        QFETCH(bool, slowPaste);
        QStringList arguments{QStringLiteral("Old words here")};
        if (slowPaste)
            arguments << QStringLiteral("--slow-paste");
        SelectionHelper other(arguments, accessible);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        const auto application = m_applications.frontmostApplication();
        QVERIFY(application);
        if (accessible)
            QTRY_VERIFY(m_applications.focusedElement(other.pid()).has_value());

        // The user has come back to our window; replacing brings the other application forward again.
        QWidget ours;
        ours.setWindowTitle(QStringLiteral("Lorvane"));
        ours.resize(200, 100);
        // The window manager focuses a new window by itself. Asking Qt as well would send a request that
        // Qt holds back until the window is mapped, and that could arrive after the replace's own.
        ours.show();
        QTRY_VERIFY(ours.isActiveWindow());
        QVERIFY(inFront(qint32(QCoreApplication::applicationPid())));

        const SelectionSource source(application->processIdentifier, application->localizedName,
                                     QStringLiteral("Old words\n here"));
        const SelectionOutcome outcome = finishOnDisplay(SelectedText::replace(source, RichDocument::fromText("New words")));
        QVERIFY2(!outcome.error, outcome.describe().constData());
        QCOMPARE(other.state().value("text").toString(), QStringLiteral("New words"));
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
        QCOMPARE(clipboardTextFromOutside("text/html"), kPreviousHtml);
    }

    // Whole lines selected in an editor end in a line break, which was trimmed before the text was sent: the
    // result goes back with it, and the line after the selection is not joined to the result.
    void pasteBackKeepsTheLineBreakEndingTheSelection()
    {
        SelectionHelper other(
            {QStringLiteral("Sample 01 budget.\nSample 02 plan.\nSample 09 Iris"), QStringLiteral("--lines")}, false);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        QCOMPARE(other.state().value("selected").toString(), QStringLiteral("Sample 01 budget.\nSample 02 plan.\n"));
        const auto application = m_applications.frontmostApplication();
        QVERIFY(application);

        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*application));
        QVERIFY2(!outcome.error, outcome.describe().constData());
        QCOMPARE(outcome.text, QStringLiteral("Sample 01 budget.\nSample 02 plan."));

        const SelectionSource source(application->processIdentifier, application->localizedName, outcome.text);
        const SelectionOutcome replaced =
            finishOnDisplay(SelectedText::replace(source, RichDocument::fromText("The rewritten lines.")));
        QVERIFY2(!replaced.error, replaced.describe().constData());
        QCOMPARE(other.state().value("text").toString(), QStringLiteral("The rewritten lines.\nSample 09 Iris"));
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
    }

    // Files copied in a file manager, and any other type the owner offers, are the user's clipboard too.
    void everyOfferedTypeComesBack()
    {
        const QString files = QStringLiteral("copy\nfile:///home/user/report.pdf");
        const QString uris = QStringLiteral("file:///home/user/report.pdf\r\n");
        m_holder = std::make_unique<SelectionHelper>(
            QStringList{"--hold-clipboard", kPrevious, kPreviousHtml, "x-special/gnome-copied-files=" + files,
                        "text/uri-list=" + uris, "application/x-private-notes=mine"},
            false);
        QVERIFY(m_holder->ready());
        QTRY_COMPARE(clipboardTextFromOutside("x-special/gnome-copied-files"), files);
        SelectionHelper other({QStringLiteral("The selected words")}, false);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));

        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*m_applications.frontmostApplication()));
        QVERIFY2(!outcome.error, outcome.describe().constData());
        QCOMPARE(other.state().value("copies").toInt(), 1);
        QCOMPARE(clipboardTextFromOutside("x-special/gnome-copied-files"), files);
        QCOMPARE(clipboardTextFromOutside("text/uri-list"), uris);
        QCOMPARE(clipboardTextFromOutside("application/x-private-notes"), QStringLiteral("mine"));
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
        QCOMPARE(clipboardTextFromOutside("text/html"), kPreviousHtml);
    }

    // A terminal reads Control+C as "interrupt the command": it gets Control+Shift+C instead. Its selection
    // is output: the result is not pasted into it.
    void terminalGetsItsOwnShortcuts()
    {
        SelectionHelper other({QStringLiteral("Old words here"), QStringLiteral("--terminal")}, false);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        const auto application = m_applications.frontmostApplication();
        QVERIFY(application);

        const SelectionOutcome outcome = finishOnDisplay(SelectedText::capture(*application));
        QVERIFY2(!outcome.error, outcome.describe().constData());
        QCOMPARE(outcome.text, QStringLiteral("Old words here"));
        QJsonObject state = other.state();
        QCOMPARE(state.value("copies").toInt(), 1);
        QCOMPARE(state.value("interrupts").toInt(), 0);
        QVERIFY(!SelectedText::pastesBack(other.pid()));

        const SelectionSource source(application->processIdentifier, application->localizedName, outcome.text);
        const SelectionOutcome replaced = finishOnDisplay(SelectedText::replace(source, RichDocument::fromText("New words")));
        QCOMPARE(replaced.kind(), SelectionError::Kind::selectionChanged);
        state = other.state();
        QCOMPARE(state.value("text").toString(), QStringLiteral("Old words here"));
        QCOMPARE(state.value("interrupts").toInt(), 0);
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
    }

    void pasteBackRefusesAChangedSelection()
    {
        SelectionHelper other({QStringLiteral("Other words")}, true);
        QVERIFY(other.ready());
        QVERIFY(inFront(other.pid()));
        const auto application = m_applications.frontmostApplication();
        QTRY_VERIFY(m_applications.focusedElement(other.pid()).has_value());

        const SelectionSource source(application->processIdentifier, application->localizedName,
                                     QStringLiteral("Old words"));
        const SelectionOutcome outcome = finishOnDisplay(SelectedText::replace(source, RichDocument::fromText("New words")));
        QCOMPARE(outcome.kind(), SelectionError::Kind::selectionChanged);
        QCOMPARE(other.state().value("text").toString(), QStringLiteral("Other words"));

        QVERIFY(other.quit());
        QTRY_VERIFY(!m_applications.runningApplication(source.processIdentifier));
        const SelectionOutcome closed = finishOnDisplay(SelectedText::replace(source, RichDocument::fromText("New words")));
        QCOMPARE(closed.kind(), SelectionError::Kind::applicationClosed);
        QCOMPARE(clipboardTextFromOutside("text/plain"), kPrevious);
    }
};

LORVANE_TEST_MAIN(TestSelectedTextX11)
#include "tst_selectedtext_x11.moc"
