// The clipboard between processes on a real X server: what one process copies, another reads back, and
// HTML from another application is sanitised on the way in.
#include "text/RichBridge.h"
#include "text/Pasteboard.h"
#include "support/TestMain.h"
#include "support/RichRecords.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>

using namespace lorvane;

namespace {
using test::json;

// The mode words reach the child as argv[1]: the parent passes the test's name first, the runner
// takes it off, and runPasteboardTest() compares what is left with these three.
const char* kReadMode = "--read-clipboard";
const char* kHoldMode = "--hold-clipboard";
const char* kHoldHtmlMode = "--hold-html";
// The child is this test started again through its runner, which takes the test's name first.
const char* kTestName = "tst_pasteboard_x11";

RichDocument sample()
{
    RichRun bold(QStringLiteral("Bold"));
    bold.bold = true;
    RichRun coloured(QStringLiteral(" and red"));
    coloured.color = QStringLiteral("#ff0000");
    RichRun italic(QStringLiteral("Second paragraph"));
    italic.italic = true;
    return RichDocument({RichBlock({bold, coloured}), RichBlock({italic})});
}

// Child process modes: read the clipboard and print it, or own the clipboard until stdin closes.
int runChild(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QByteArray mode = argv[1];
    if (mode == kReadMode) {
        const auto text = Pasteboard::paste();
        // An empty paste prints "none" and still exits with 0, so the parent sees it as a
        // difference in the text and not as a failed process.
        std::printf("%s\n", text ? qPrintable(json(RichBridge::document(*text))) : "none");
        return 0;
    }
    if (mode == kHoldHtmlMode && argc > 2) {
        auto* data = new QMimeData;
        data->setHtml(QString::fromUtf8(argv[2]));
        QGuiApplication::clipboard()->setMimeData(data);
    } else {
        Pasteboard::copy(sample());
    }
    // When the parent closes its end of the pipe, descriptor 0 becomes readable at end of file, so
    // the notifier fires and quits the loop. Until then the loop has to run, because on X11 the
    // owner of a selection answers each request for it.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    std::printf("ready\n");
    // Standard output is a pipe here and therefore buffered; without the flush the parent would
    // wait for "ready" until its 20 seconds ran out. The line is printed after the clipboard is
    // set, so reading it means the content is on offer.
    std::fflush(stdout);
    return application.exec();
}

} // namespace

class TestPasteboardX11 : public QObject
{
    Q_OBJECT

private:
    // Waits with the event loop running, so this process can answer the other's selection requests.
    static bool finish(QProcess& process)
    {
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
            return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // Returns once the child reports that it owns the clipboard. The content lives in that
    // process, so a caller pastes first and calls release() afterwards.
    void holdInChild(QProcess& child, const QStringList& arguments)
    {
        child.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(kTestName)} + arguments);
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 20000);
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
    }

    static void release(QProcess& child)
    {
        child.closeWriteChannel();
        if (!child.waitForFinished(10000))
            child.kill();
    }

private Q_SLOTS:
    void copyIsReadByAnotherProcess()
    {
        Pasteboard::copy(sample());
        QProcess reader;
        reader.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kTestName), QString::fromLatin1(kReadMode)});
        QVERIFY(finish(reader));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), json(sample()));

        QProcess targets;
        // Asking for TARGETS lists the formats on offer. This process is still the owner, so
        // finish() has to keep events running for xclip to get its answer.
        targets.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", "TARGETS"});
        QVERIFY(finish(targets));
        const QString offered = QString::fromUtf8(targets.readAllStandardOutput());
        QVERIFY2(offered.contains(QLatin1String("text/html")) && offered.contains(QLatin1String("text/plain")),
                 qPrintable(offered));
    }

    void pasteReadsAnotherProcessCopy()
    {
        QProcess owner;
        holdInChild(owner, {QString::fromLatin1(kHoldMode)});
        const auto text = Pasteboard::paste();
        release(owner);
        QVERIFY(text);
        QCOMPARE(json(RichBridge::document(*text)), json(sample()));
    }

    void htmlFromAnotherApplicationIsSanitised()
    {
        QProcess owner;
        holdInChild(owner, {QString::fromLatin1(kHoldHtmlMode),
                            QStringLiteral("<p style=\"color:#00ff00;position:fixed\">safe<script>bad()</script>"
                                           "<img src=\"file:///etc/hostname\"></p>")});
        const auto text = Pasteboard::paste();
        release(owner);
        QVERIFY(text);
        // One run is left: the script with its text, the image and the position declaration leave
        // no trace, while the colour stays.
        RichRun safe(QStringLiteral("safe"));
        safe.color = QStringLiteral("#00ff00");
        QCOMPARE(json(RichBridge::document(*text)), json(RichDocument({RichBlock({safe})})));
    }
};

// The child modes branch off before a QGuiApplication exists here, since runChild() builds its own
// and a process may hold only one at a time.
static int runPasteboardTest(int argc, char** argv)
{
    if (argc > 1 &&
        (qstrcmp(argv[1], kReadMode) == 0 || qstrcmp(argv[1], kHoldMode) == 0 || qstrcmp(argv[1], kHoldHtmlMode) == 0))
        return runChild(argc, argv);
    QGuiApplication application(argc, argv);
    TestPasteboardX11 test;
    return QTest::qExec(&test, argc, argv);
}
LORVANE_TEST_FUNCTION(runPasteboardTest)

#include "tst_pasteboard_x11.moc"
