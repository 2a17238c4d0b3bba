// The state's editor operations through the real pieces on a real X server: a word processor file imported
// and exported again, a rewrite copied and read back by another process, another application's selection
// taken in and the rewrite pasted back over it, and a screen region picked, captured and recognised.
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "support/Await.h"
#include "support/MemorySecretStore.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"
#include "support/TestPlatform.h"
#include "text/capture/CaptureRegionSelection.h"
#include "text/documents/DocumentFile.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/RichBridge.h"
#include "text/Pasteboard.h"
#include "text/selection/SelectedText.h"
#include "text/selection/SelectionError.h"
#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/X11Applications.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <QCoroTask>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// A completed rewrite whose one draft is `document`.
JobResult rewriteOfDocument(const RichDocument& document)
{
    // The document's plain text goes into both the draft and the job's output, so the two can't
    // disagree in a test.
    Draft draft;
    draft.id = QStringLiteral("d1");
    draft.text = document.text();
    draft.document = document;
    JobResult result;
    result.id = QStringLiteral("job-1");
    result.status = QStringLiteral("completed");
    result.output = document.text();
    // The metadata starts out unset, so it has to be given a value before the arrow on the next
    // line may reach into it.
    result.metadata = JobMetadata();
    result.metadata->alternatives = std::vector<Draft>{draft};
    return result;
}

RichDocument documentOf(std::vector<RichRun> runs)
{
    // All the runs land in one block, so text() is a single paragraph however many runs are
    // passed.
    return RichDocument({RichBlock(std::move(runs))});
}

RichRun boldRun(const QString& text)
{
    RichRun run(text);
    run.bold = true;
    return run;
}

// Finds the first run whose whole text equals `text`; a longer run that merely contains it doesn't
// match, so a hit also proves that the formatting starts and ends exactly at those words. Returns
// null when there is none. The pointer leads into `document`, which must outlive it.
const RichRun* runWithText(const RichDocument& document, const QString& text)
{
    for (const RichBlock& block : document.blocks) {
        for (const RichRun& run : block.runs) {
            if (run.text == text)
                return &run;
        }
    }
    return nullptr;
}

/// The document as the editor holds it.
RichDocument editorForm(const RichDocument& document)
{
    // Going to the editor's form and back brings two documents to the same division into runs, so
    // that they can be compared with ==. The tests apply it to documents read from files, whose
    // runs may be split differently.
    return RichBridge::document(*RichBridge::attributed(document));
}

QString fixture(const QString& name)
{
    // The macro must expand to a string literal, because it is joined to the folder name at
    // compile time.
    return QStringLiteral(LORVANE_FIXTURES "/documents/") + name;
}

/// A coroutine of the state running in the background, so the test can act while it is suspended.
class Running
{
public:
    // The task begins at once and runs to its first real suspension inside this constructor, so a
    // test can check the early effects on the very next line. m_state is handed over here and must
    // therefore already exist, which its place before m_runner ensures.
    explicit Running(QCoro::Task<void> task) : m_runner(follow(std::move(task), m_state)) {}

    bool done() const { return m_state->done; }
    std::exception_ptr error() const { return m_state->error; }

private:
    // Shared between this object and the coroutine, so the coroutine can still write its outcome
    // whichever of the two goes first.
    struct State
    {
        bool done = false;
        std::exception_ptr error;
    };

    // Static, with both parameters taken by value: they are kept in the coroutine's frame, and
    // nothing in here depends on the address of the Running object.
    static QCoro::Task<void> follow(QCoro::Task<void> task, std::shared_ptr<State> state)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            // The exception is stored instead of rethrown, so a failed operation also reaches the
            // line that sets `done`. A test that waits for done() therefore doesn't hang on a
            // failure and can read error() afterwards.
            state->error = std::current_exception();
        }
        state->done = true;
    }

    // Must stay declared before m_runner: members are initialised in this order, and follow() gets
    // a copy of this pointer while m_runner is being built.
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QCoro::Task<void> m_runner;
};

// The capture test looks for single words of these lines in the recognised text, so a change here
// has to be matched in its word list.
const QStringList kScreenLines{QStringLiteral("Quarterly results arrive on Monday"),
                               QStringLiteral("Please review the summary")};

} // namespace

// Each test gets a fresh state, client, data folder and in-memory secret store from init(), and
// cleanup() takes them down again. Only the desktop platform and the application list are shared
// by all tests. The tests drive the state through its public operations and then check the result
// from outside: in an exported file, on the clipboard, in a helper application or on the screen.
class TestStateOpsX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Declared before m_state because the state receives a raw pointer to it. The state must go
    // first, both here in reverse order of declaration and in cleanup().
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;
    X11Applications m_applications;
    Platform m_desktop;

    AppState& state() { return *m_state; }

    bool inFront(qint64 pid) { return test::comesToFront(m_applications, pid); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Stops the run at once on any other Qt platform plugin, as the tests need X11 selections,
        // key presses and windows.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The desktop's objects live as long as the test, as they would in the application.
        m_desktop = LinuxPlatform::create();
    }

    void cleanupTestCase() { m_desktop = {}; }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // Set before the state is built, so that whatever it stores lands in the temporary folder.
        EncryptedStore::setFolder(m_home->filePath(QStringLiteral("data")));
        // A copy is changed, so m_desktop keeps its own secret store while every test starts with
        // an empty one in memory.
        Platform platform = m_desktop;
        platform.secretStore = std::make_shared<MemorySecretStore>();
        Platform::install(platform);
        // The address is on the local machine, so a stray request wouldn't leave it.
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_state = std::make_unique<AppState>(false, false, m_client.get());
        m_state->setAccount(accountOf(QStringLiteral("a")));
    }

    void cleanup()
    {
        // A test that fails halfway through a capture leaves its pickers open. They are cancelled
        // and waited for while the state still exists, so the next test doesn't count or click
        // them.
        for (CaptureRegionSelection* view : overlays())
            view->cancelOperation();
        QTRY_VERIFY(overlays().isEmpty());
        // The state goes before the client it points to, and the platform and folder are put back
        // only once neither is left.
        m_state.reset();
        m_client.reset();
        Platform::install({});
        EncryptedStore::setFolder({});
        m_home.reset();
    }

    // A word processor file comes into the editor with its formatting and leaves again as a DOCX file that
    // holds the same document and a PDF file that holds the same text.
    void importsAndExportsADocument()
    {
        // Any language other than "auto" serves here: it shows that the later "auto" was set by
        // the import and wasn't simply there from the start.
        state().setLanguage(QStringLiteral("uk"));
        // The value is an optional compared with true, so an import that returns false and one
        // that delivers no value both fail.
        QCOMPARE(test::await(state().importFile(QUrl::fromLocalFile(fixture(QStringLiteral("formatting.docx"))))).value,
                 true);
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(state().language(), QStringLiteral("auto"));
        const RichDocument imported = RichBridge::document(state().input());
        QVERIFY(imported.text().contains(QLatin1String("Quarterly report")));
        const RichRun* bold = runWithText(imported, QStringLiteral("bold"));
        QVERIFY(bold);
        QCOMPARE(bold->bold, true);
        // Everything the file holds, as the editor shows it (neighbouring runs alike in every way merged).
        const RichDocument file =
            DocumentFile::read(QUrl::fromLocalFile(fixture(QStringLiteral("formatting.docx")))).document();
        // Both sides have to be in editor form. The file's own reading may split a sentence into
        // more runs than the editor keeps, and a direct comparison would fail on that alone.
        QCOMPARE(imported, editorForm(file));

        const QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString docx = out.filePath(QStringLiteral("report.docx"));
        state().exportDocument(ExportFormat::docx, QUrl::fromLocalFile(docx));
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(state().status(), QStringLiteral("Exported."));
        QVERIFY(QFile::exists(docx));
        const RichDocument exported = DocumentFile::read(QUrl::fromLocalFile(docx)).document();
        QCOMPARE(editorForm(exported), imported);

        // Clears the message left by the DOCX export, so the "Exported." checked below can come
        // only from the PDF export.
        state().setStatus(QString());
        const QString pdf = out.filePath(QStringLiteral("report.pdf"));
        state().exportDocument(ExportFormat::pdf, QUrl::fromLocalFile(pdf));
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(state().status(), QStringLiteral("Exported."));
        QVERIFY(QFile::exists(pdf));
        // The PDF's text layer lays the words out again; every paragraph is there, in order.
        const QString printed = DocumentFile::read(QUrl::fromLocalFile(pdf)).document().text().simplified();
        // The search position only moves forward, which is what checks the order and makes
        // repeated paragraphs need repeated matches. A paragraph of 16 characters found at 0 makes
        // the next search start at 16. An empty paragraph matches where the search stands and
        // moves nothing.
        qsizetype from = 0;
        for (const RichBlock& block : imported.blocks) {
            const QString paragraph = RichDocument({block}).text().simplified();
            const qsizetype at = printed.indexOf(paragraph, from);
            QVERIFY2(at >= 0, qPrintable(paragraph + QStringLiteral(" not in: ") + printed));
            from = at + paragraph.size();
        }
    }

    // Another application reads the copied rewrite in every format we offer, the formatting included.
    void copiedRewriteReachesOtherApplications_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("rich");
        // The targets are the names under which X11 clients ask for a format. `rich` decides
        // whether the bytes are compared as they are or parsed as a formatted document.
        QTest::newRow("plain text") << "UTF8_STRING" << false;
        QTest::newRow("HTML") << "text/html" << true;
        QTest::newRow("RTF") << "text/rtf" << true;
    }

    void copiedRewriteReachesOtherApplications()
    {
        QFETCH(QString, target);
        QFETCH(bool, rich);
        // Three runs with plain text on both sides of the bold one, so bold that spreads too far
        // or gets lost shows up as a missing or wrong run.
        const RichDocument draft =
            documentOf({RichRun(QStringLiteral("The rewrite keeps ")), boldRun(QStringLiteral("bold words")),
                        RichRun(QStringLiteral(" in place."))});
        state().choose(ToolMode::zezurezez);
        QCOMPARE(state().mode(), ToolMode::zezurezez);
        // The input differs from the draft, so copying the source instead of the rewrite would
        // fail the text comparison.
        state().setInput(RichDocument::fromText(QStringLiteral("The original text that was submitted.")));
        state().setResult(rewriteOfDocument(draft));
        state().setShowOriginal(false);
        QVERIFY(state().hasRewrite());

        state().copyResult();
        QCOMPARE(state().status(), QStringLiteral("Copied with formatting."));
        // TARGETS is the X11 request for the list of formats the clipboard owner offers, which
        // arrives here one per line. If the wanted one is missing, the whole list is printed.
        const QByteArray targets = clipboardFromOutside(QStringLiteral("TARGETS"));
        QVERIFY2(targets.split('\n').contains(target.toUtf8()), targets.constData());

        const QByteArray bytes = clipboardFromOutside(target);
        if (!rich) {
            QCOMPARE(QString::fromUtf8(bytes), draft.text());
            return;
        }
        // The bytes the other process received are wrapped under the same format name and read by
        // our own paste code, so the check covers the way out and back in.
        QMimeData data;
        data.setData(target, bytes);
        const std::unique_ptr<QTextDocument> read = Pasteboard::read(&data);
        QVERIFY(read);
        const RichDocument pasted = RichBridge::document(*read);
        QCOMPARE(pasted.text(), draft.text());
        const RichRun* bold = runWithText(pasted, QStringLiteral("bold words"));
        QVERIFY(bold);
        QCOMPARE(bold->bold, true);
    }

    // The selection of another application goes into the Zezurezez; the rewrite is pasted back over it,
    // or, when the selection is gone, the state says why and keeps the source for another try.
    void selectionIsTakenAndReplaced_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        // An empty change leaves the other application alone, and an empty error means that the
        // replacement is expected to succeed.
        QTest::newRow("selection unchanged") << ""
                                             << "";
        QTest::newRow("selection removed")
            << "deselect" << SelectionError(SelectionError::Kind::selectionChanged).errorDescription();
        QTest::newRow("application closed")
            << "quit" << SelectionError(SelectionError::Kind::applicationClosed).errorDescription();
    }

    void selectionIsTakenAndReplaced()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        const QString original = QStringLiteral("The selected words of another application");
        auto other = std::make_unique<SelectionHelper>(QStringList{original});
        QVERIFY(other->ready());
        // The helper has to be in front before the next step, which takes whichever application is
        // frontmost as the source.
        QVERIFY(inFront(other->pid()));
        const std::optional<RunningApplication> application = SelectedText::frontmostApplication();
        QVERIFY(application);
        QCOMPARE(application->processIdentifier, other->pid());

        const test::Outcome<QString> captured = test::await(SelectedText::capture(*application));
        QVERIFY(!captured.error);
        // value_or turns a missing capture into an ordinary mismatch with a readable message. As
        // the original isn't empty, the test stops here before *captured.value is used below.
        QCOMPARE(captured.value.value_or(QString()), original);
        const SelectionSource source(application->processIdentifier, application->localizedName, *captured.value);
        QVERIFY(state().importSelection(*captured.value, SelectionCommand::humanize(), source));
        QCOMPARE(state().mode(), ToolMode::zezurezez);
        QCOMPARE(inputText(state()), original);
        QCOMPARE(state().selectionSource(), std::optional(source));
        // With a source but no rewrite yet there is nothing to paste, so no selection is offered
        // for replacement. It is offered further down, once a result is set and shown.
        QCOMPARE(state().replaceableSelection(), std::nullopt);

        const RichDocument rewrite = RichDocument::fromText(QStringLiteral("Rewritten words for the application"));
        state().setResult(rewriteOfDocument(rewrite));
        state().setShowOriginal(false);
        QCOMPARE(state().replaceableSelection(), std::optional(source));
        // The lambda is a coroutine, so it captures nothing and takes its arguments by value: they
        // live in its frame while it is suspended, whereas captures would live in the lambda
        // object.
        state().replaceSelection = [](SelectionSource s, RichDocument d) -> QCoro::Task<void> {
            co_await SelectedText::replace(std::move(s), std::move(d));
        };

        if (change == QLatin1String("deselect")) {
            // The End key goes to the helper, which is still in front, and drops its selection.
            // The key travels through the X server, so the helper is asked repeatedly until it
            // reports an empty selection.
            runToEnd(QStringLiteral("xdotool"), {"key", "End"});
            QTRY_COMPARE(other->state().value("selected").toString(), QString());
        } else if (change == QLatin1String("quit")) {
            QVERIFY(other->quit());
            // The process has to be gone from the application list before the paste is tried, or
            // the row could meet an application that is still closing.
            QTRY_VERIFY(!m_applications.runningApplication(source.processIdentifier));
        }

        // The user is back in our window; pasting brings the other application forward again.
        QWidget ours;
        ours.setWindowTitle(QStringLiteral("Lorvane"));
        ours.resize(200, 100);
        ours.show();
        QTRY_VERIFY(ours.isActiveWindow());
        QVERIFY(inFront(qint32(QCoreApplication::applicationPid())));

        // Collapsed first, so the later check that the state is expanded shows that the failed
        // replacement opened it.
        state().setExpanded(false);
        QSignalSpy replacing(&state(), &AppState::replacingChanged);
        const test::Outcome<void> replaced = test::await(state().replaceInSource());
        QVERIFY(replaced.finished);
        QVERIFY(!state().replacing());
        // Two signals, one as the replacement begins and one as it ends. With replacing() false by
        // now, the flag has gone on and off exactly once.
        QCOMPARE(replacing.size(), 2);

        if (error.isEmpty()) {
            QCOMPARE(state().error(), std::nullopt);
            QCOMPARE(state().status(), QStringLiteral("Replaced in the other app."));
            // A successful paste uses up the source, so the same rewrite isn't offered for the
            // selection again.
            QCOMPARE(state().selectionSource(), std::nullopt);
            QCOMPARE(state().replaceableSelection(), std::nullopt);
            // The selection was the helper's entire text, so afterwards the rewrite is all it
            // holds.
            QCOMPARE(other->state().value("text").toString(), rewrite.text());
            return;
        }
        QCOMPARE(state().error(), std::optional(error));
        QVERIFY(state().status() != QStringLiteral("Replaced in the other app."));
        QVERIFY(state().expanded());
        QCOMPARE(state().selectionSource(), std::optional(source));
        // A closed application can't be asked for its text. In the other failing row the text must
        // be untouched, with nothing pasted at the caret.
        if (change != QLatin1String("quit"))
            QCOMPARE(other->state().value("text").toString(), original);
    }

    // Known text on the screen is picked with the region picker while the windows are hidden, captured into
    // review, and recognised into the editor, replacing what was there for good.
    void capturedRegionIsRecognised()
    {
        TextWindow window(kScreenLines);
        window.move(300, 250);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect text = window.textOnScreen();
        // An exposed window may not have its pixels on the screen yet. A point just inside the
        // text area is polled until it is white, so the capture can't take what was there before.
        QTRY_COMPARE(screenPixel(text.topLeft() + QPoint(2, 2)), QColor(Qt::white));
        QCursor::setPos(text.center());

        // Words typed before the capture, which undo must not bring back afterwards.
        state().editorHistory().setInitialized(true);
        // A cursor on the view's document edits it as typing would and leaves an undo step. The
        // check below makes sure the step exists, since otherwise the final undo checks would
        // prove nothing.
        QTextCursor typing(state().editorHistory().textView()->document());
        typing.insertText(QStringLiteral("Words typed before the capture"));
        QVERIFY(state().editorHistory().canUndo());

        QList<bool> visibility;
        state().captureVisibility = [&visibility](bool visible) { visibility << visible; };
        Running capture(state().capture());
        // No waiting is needed: the capture has already run to its first suspension, with the flag
        // set and the windows told to hide.
        QVERIFY(state().capturing());
        QCOMPARE(visibility, QList<bool>{false});

        // One picker is expected for each screen. They appear after the windows are hidden, hence
        // the wait.
        QTRY_COMPARE(overlays().size(), QGuiApplication::screens().size());
        QScreen* screen = QGuiApplication::screenAt(text.center());
        CaptureRegionSelection* view = nullptr;
        for (CaptureRegionSelection* overlay : overlays()) {
            // The picker to drag on is the one that covers the screen with the text, matched by
            // geometry because the order of the list isn't relied on.
            if (overlay->window()->geometry() == screen->geometry())
                view = overlay;
        }
        QVERIFY(view);
        QCOMPARE(visibility, QList<bool>{false});
        // Mouse positions are relative to the picker, so the screen's origin is subtracted. With a
        // screen at (1920, 0), a text corner at (2220, 250) becomes (300, 250).
        const QPoint from = text.topLeft() - screen->geometry().topLeft();
        // QRect::bottomRight() is the last point inside the rectangle, so one is added to make the
        // drag span the full size. For a text 400 wide starting at 300, the right edge is 699 and
        // the drag ends at 700, a distance of 400.
        const QPoint to = text.bottomRight() + QPoint(1, 1) - screen->geometry().topLeft();
        sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);

        QTRY_VERIFY_WITH_TIMEOUT(capture.done(), 20000);
        QVERIFY(!capture.error());
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(!state().capturing());
        QCOMPARE(visibility, (QList<bool>{false, true}));
        QVERIFY(state().captureReview());
        // The region is in logical pixels and the image in device pixels: 400 by 60 at a ratio of
        // 2 gives an image of 800 by 120.
        QCOMPARE(state().captureReview()->image.size(), text.size() * screen->devicePixelRatio());
        // Review comes before recognition: the editor still holds the typed words.
        QCOMPARE(inputText(state()), QStringLiteral("Words typed before the capture"));

        const test::Outcome<void> recognized = test::await(state().recognizeCapture());
        QVERIFY(recognized.finished);
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(state().status(),
                 QStringLiteral("Recognized locally. Review and correct the text before running a tool."));
        // Recognition ends the review but keeps the picture as a preview at the same full size.
        QCOMPARE(state().captureReview(), std::nullopt);
        QVERIFY(state().capturePreview());
        QCOMPARE(state().capturePreview()->size(), text.size() * screen->devicePixelRatio());
        QVERIFY(!state().capturing() && !state().recognizing());
        const QString recognised = inputText(state());
        // Single words are looked for, without regard to case, so line breaks or small slips of
        // the recognition elsewhere don't fail the test.
        for (const char* word : {"Quarterly", "results", "Monday", "review", "summary"})
            QVERIFY2(recognised.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(recognised));

        QVERIFY(!state().editorHistory().canUndo());
        // Undo is also called directly on the view, past the history's own answer, and must leave
        // the recognised text as it is.
        state().editorHistory().textView()->undo();
        QCOMPARE(inputText(state()), recognised);
    }

    // Escape on the picker ends the capture with nothing in review and the windows shown again.
    void cancelledCaptureLeavesNothingInReview()
    {
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
        QList<bool> visibility;
        state().captureVisibility = [&visibility](bool visible) { visibility << visible; };
        Running capture(state().capture());
        QTRY_COMPARE(overlays().size(), QGuiApplication::screens().size());
        // Escape goes to whatever has the keyboard, so a picker must have the focus before the key
        // is sent. The first half of the condition covers the time when no widget of ours has it.
        QTRY_VERIFY(QApplication::focusWidget() && overlays().contains(QApplication::focusWidget()));
        runToEnd(QStringLiteral("xdotool"), {"key", "Escape"});
        QTRY_VERIFY(capture.done());
        // Cancelling counts as a normal end: the coroutine finishes without an exception, and the
        // state reports no error either.
        QVERIFY(!capture.error());
        QVERIFY(overlays().isEmpty());
        QCOMPARE(state().captureReview(), std::nullopt);
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(!state().capturing());
        QCOMPARE(visibility, (QList<bool>{false, true}));
    }
};

LORVANE_TEST_MAIN(TestStateOpsX11)
#include "tst_stateops_x11.moc"
