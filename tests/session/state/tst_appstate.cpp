/*
 * Drives an AppState through its public setters, its text views and its save and restore calls,
 * and checks what it then shows, signals and writes to disk. Before each test or data row, init
 * builds a fresh fixture and a state on the fixture's client, and cleanup takes them down in the
 * opposite order. Time comes from m_now through the state's clock, so ages can be set exactly,
 * while the save delay runs in real time and is waited out. Tests of stored data go through
 * saved() and saves(), which first wait for writes in progress. Most cases are tables: a _data
 * slot lists rows, and the slot of the same name fetches them and derives its expectations from
 * the row.
 */
#include "core/Bundle.h"
#include "core/json/Json.h"
#include "core/json/ReferenceDate.h"
#include "core/document/WordCount.h"
#include "session/service/APIClient.h"
#include "session/service/APIError.h"
#include "session/state/AppState.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "session/storage/WorkspaceStorage.h"
#include "support/StateFixture.h"
#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/Clock.h"
#include "support/MetaTypes.h"
#include "session/update/UpdateError.h"
#include "text/documents/DocumentFile.h"
#include "text/editor/DocumentTextView.h"
#include "text/capture/OCRError.h"
#include "text/selection/SelectionError.h"
#include "text/editor/EditorHistory.h"
#include "text/RichBridge.h"
#include "text/TextConventions.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextList>

#include <limits>
#include <memory>

using namespace lorvane;
using namespace lorvane::test;
using lorvane::test::FakeReply;
using lorvane::test::FakeService;

namespace {
using test::kNow;

// The id is the same for every draft, so tests tell drafts apart by text and by their position in
// the list.
Draft draftOf(const QString& text)
{
    Draft draft;
    draft.id = QStringLiteral("d1");
    draft.text = text;
    return draft;
}

// Gives the result both an output and one draft with different texts, so a test can see which of
// the two the state picked. The status is fixed to completed here; a test that wants another one
// has to overwrite it afterwards.
JobResult rewriteOf(const QString& draftText, const QString& output)
{
    JobResult result = resultOf(QStringLiteral("completed"), output);
    result.metadata = JobMetadata();
    result.metadata->alternatives = std::vector<Draft>{draftOf(draftText)};
    return result;
}

// The text given is the job's source, not its output: restoring compares it with the editor's text
// to decide whether the result still belongs there. Tests that put several entries into one
// history set a different result id on them.
FinishedWork finishedOf(ToolMode mode, const QString& text, const QString& status = "completed")
{
    return FinishedWork{mode, RichDocument::fromText(text), QStringLiteral("auto"), resultOf(status)};
}

// Types into the current editor the way a user does: through the text view's own cursor.
void type(AppState& state, const QString& text)
{
    // Asking for the text view creates it if the tool has none yet. An edit through a cursor on
    // its document enters the undo stack and raises the document's change signals, as a keystroke
    // does. A new cursor stands at position 0, so it is moved to the end first, or later words
    // would land before earlier ones.
    QTextCursor cursor(state.editorHistory().textView()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

// Dated one minute before kNow, so it is well inside the 30 days after which stored work counts as
// expired. The optional fields stay unset, and a test fills in just those whose effect it checks.
StoredWorkspace workspaceOf(const QString& accountID)
{
    StoredWorkspace workspace;
    workspace.accountID = accountID;
    workspace.savedAt = kNow.addSecs(-60);
    return workspace;
}

} // namespace

class TestAppState : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> m_fixture;
    // Declared after the fixture so that it is destroyed first: the state is given a bare pointer
    // to the fixture's client and must not outlive it.
    std::unique_ptr<AppState> m_state;
    // The state's clock reads this member at each call, so assigning it moves the time for a state
    // that already exists.
    QDateTime m_now = kNow;

    AppState& state() { return *m_state; }

    // Makes a state that does not restore a session, with saving on or off. The clock can be set
    // only after construction, so whatever the constructor does with time goes by the system clock
    // and not by m_now.
    std::unique_ptr<AppState> makeState(bool persistence)
    {
        auto made = std::make_unique<AppState>(false, persistence, m_fixture->client.get());
        made->setClock([this] { return m_now; });
        return made;
    }

    // Spells the file name out by hand, so a test can check that a file exists or not without
    // going through the code that reads it.
    QString workspacePath(const QString& id) const
    {
        return EncryptedStore::folder() + QStringLiteral("/workspace-") + id + QStringLiteral(".encrypted");
    }

    /// What is on disk once the saves asked for so far are written.
    std::optional<StoredWorkspace> saved(const QString& id)
    {
        // Saves are written in the background, so reading the file without waiting could return
        // the state of an earlier save. The check for null allows the call when no state exists.
        if (m_state)
            m_state->workspace().waitForSaves();
        return EncryptedStore::read<StoredWorkspace>(StoredWorkspace::fileName(id));
    }

    /// The saves that reached the key, counted once no save is being written.
    qsizetype saves() const
    {
        if (m_state)
            m_state->workspace().waitForSaves();
        // Counts reads of the draft key recorded by the secret store; filter matches on part of
        // the text. A save refused before it needs the key leaves no trace here, which is how
        // tests see that nothing was attempted.
        return m_fixture->secrets->calls.filter(QStringLiteral("read:draft-key")).size();
    }

private Q_SLOTS:
    // Sends the standard locations to Qt's test directories for the whole run, so files placed
    // through them do not mix with the data of an installed application.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls this before each test function and again before each data row, while the test
    // object itself lives through all of them. That is why m_now is put back here: a row that
    // moved the clock would otherwise shift the next one. If the check of the home directory
    // fails, the test function is not run.
    void init()
    {
        m_fixture = std::make_unique<StateFixture>();
        QVERIFY(m_fixture->home->isValid());
        m_now = kNow;
        m_state = makeState(true);
    }

    void cleanup()
    {
        // The state goes first because it still refers to the client that the fixture owns.
        m_state.reset();
        m_fixture.reset();
    }

    void creationLeavesEveryValueAtItsStart()
    {
        QCOMPARE(state().account(), std::nullopt);
        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QVERIFY(state().expanded());
        QVERIFY(!state().editorRevealed() && !state().editorFrontmost());
        QVERIFY(!state().settingsPresented() && !state().historyPresented());
        QVERIFY(state().history().empty());
        QCOMPARE(state().settingsPane(), SettingsPane::general);
        QCOMPARE(state().screen(), QStringLiteral("editor"));
        QCOMPARE(RichBridge::document(state().input()), RichDocument::fromText(QString()));
        QCOMPARE(state().result(), std::nullopt);
        QCOMPARE(state().selectedDraft(), 0);
        QVERIFY(state().showOriginal());
        QVERIFY(!state().busy());
        QCOMPARE(state().status(), QString());
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(state().pending(), std::nullopt);
        QVERIFY(state().profiles().empty() && state().stylePage().empty());
        QCOMPARE(state().styleRevision(), QString());
        QCOMPARE(state().update(), std::nullopt);
        QCOMPARE(state().updatePhase(), UpdatePhase::idle());
        QCOMPARE(state().updateLookup(), std::nullopt);
        QVERIFY(!state().checkingUpdate());
        QCOMPARE(state().language(), QStringLiteral("auto"));
        QVERIFY(!state().translationEnabled());
        QCOMPARE(state().translationTarget(), TranslationLanguage::en);
        QCOMPARE(state().capturePreview(), std::nullopt);
        QVERIFY(!state().captureReview());
        QCOMPARE(state().selectionSource(), std::nullopt);
        QVERIFY(!state().capturing() && !state().recognizing() && !state().replacing());
        QCOMPARE(state().finished(), std::nullopt);
        QVERIFY(!state().resize && !state().exportFile && !state().replaceSelection && !state().didFinish);
        // Compares addresses, not contents: the current history must be the very object of the
        // starting tool, not an equal copy.
        QCOMPARE(&state().editorHistory(), &state().ravizezuHistory());
        // Creating a state must leave no stored file behind. The folder may be absent or merely
        // empty, since either means nothing was saved; the next check adds that the draft key was
        // not even asked for.
        QVERIFY(!QDir(EncryptedStore::folder()).exists() || QDir(EncryptedStore::folder()).isEmpty());
        QVERIFY(m_fixture->secrets->calls.filter(QStringLiteral("draft-key")).isEmpty());
    }

    // A tool's text view is made when it is first used; from then on its words are counted and what is
    // typed into it reaches the state, for that tool only.
    void textViewsAreMadeOnFirstUse()
    {
        // Made with saving off, so the edits below concern only the text views. The checks go in a
        // fixed order: no view exists, then using the first tool's view must not bring the second
        // one into being.
        AppState created(false, false, m_fixture->client.get());
        QVERIFY(!created.ravizezuHistory().hasTextView() && !created.zezurezezHistory().hasTextView());
        QCOMPARE(created.wordCount(), 0);
        QSignalSpy typed(&created, &AppState::inputChanged);

        QTextCursor(created.ravizezuHistory().textView()->document()).insertText(QStringLiteral("one two three"));
        QCOMPARE(created.wordCount(), 3);
        QCOMPARE(typed.count(), 1);
        QVERIFY(!created.zezurezezHistory().hasTextView());

        // This text goes into the tool that is not current, so the signal count stays at 1. The
        // words are counted all the same: after the switch the count is 2, for \"four five\".
        QTextCursor(created.zezurezezHistory().textView()->document()).insertText(QStringLiteral("four five"));
        QCOMPARE(typed.count(), 1);
        created.setMode(ToolMode::zezurezez);
        QCOMPARE(created.wordCount(), 2);
    }

    void creationRemovesExpiredWorkspacesOnlyWhenRestoring_data()
    {
        QTest::addColumn<bool>("restoreSession");
        QTest::newRow("restoring") << true;
        QTest::newRow("not restoring") << false;
    }

    // The constructor does the cleaning up, and only if it restores a session. The fresh file must
    // survive in both rows, which shows that age decides and not the mere presence of a workspace
    // file.
    void creationRemovesExpiredWorkspacesOnlyWhenRestoring()
    {
        QFETCH(bool, restoreSession);
        EncryptedStore::saveData("{}", "workspace-old");
        EncryptedStore::saveData("{}", "workspace-new");
        QFile old(workspacePath("old"));
        // Qt can set a file's time only while the file is open, and ReadWrite opens it without
        // cutting its contents.
        QVERIFY(old.open(QIODevice::ReadWrite));
        // 2,592,100 seconds are 30 days (2,592,000) and 100 seconds, just past the limit. The age
        // is measured from the system time because the constructor runs before a test clock can be
        // set.
        QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-2'592'100), QFile::FileModificationTime));
        old.close();

        AppState created(restoreSession, true, m_fixture->client.get());
        QCOMPARE(QFileInfo::exists(workspacePath("old")), !restoreSession);
        QVERIFY(QFileInfo::exists(workspacePath("new")));
    }

    void accountChangeRule_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("next"); // empty for a sign-out
        QTest::addColumn<bool>("cleared");
        QTest::newRow("same account again") << true << "A" << false;
        QTest::newRow("another account") << true << "B" << true;
        QTest::newRow("sign-out") << true << "" << true;
        QTest::newRow("first sign-in") << false << "A" << true;
    }

    // Fills every value the rule may touch with something other than its starting value, changes
    // the account and looks at what went back. A value left at its start could not show whether it
    // had been cleared.
    void accountChangeRule()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, next);
        QFETCH(bool, cleared);
        // Saving is off, so changing the account here has no stored files as a side effect.
        m_state = makeState(false);
        if (signedIn)
            state().setAccount(accountOf("A"));
        state().setHistory({HistoryEntry::fromWork(finishedOf(ToolMode::ravizezu, "t"), kNow)});
        state().setTranslationEnabled(true);
        state().setTranslationTarget(TranslationLanguage::uk);
        state().setStyleRevision("r1");
        state().setProfiles({profileOf("r1", "uk")});
        state().setStylePage({profileOf("r1", "uk")});
        state().setResult(resultOf("completed"));
        state().setSelectionSource(SelectionSource(42, "Notes", "picked text"));
        QSignalSpy accountChanges(&state(), &AppState::accountChanged);

        // The new record has a different plan even when the id is the same. In the row \"same
        // account again\" the state therefore announces a change, yet clears nothing: the rule
        // goes by the id, not by the whole record.
        Account updated = accountOf(next);
        updated.plan = QStringLiteral("pro");
        state().setAccount(next.isEmpty() ? std::nullopt : std::optional(updated));

        QCOMPARE(accountChanges.size(), 1);
        QCOMPARE(state().history().empty(), cleared);
        QCOMPARE(state().translationEnabled(), !cleared);
        QCOMPARE(state().translationTarget(), cleared ? TranslationLanguage::en : TranslationLanguage::uk);
        QCOMPARE(state().styleRevision().isEmpty(), cleared);
        QCOMPARE(state().profiles().empty(), cleared);
        QCOMPARE(state().stylePage().empty(), cleared);
        QCOMPARE(state().selectionSource().has_value(), !cleared);
        // The work itself is not this rule's business; only another account must not inherit it.
        QCOMPARE(state().result().has_value(), next != QLatin1String("B"));
    }

    // The status line goes with the result it spoke of; what it says of an action done stays.
    void typingRunsTheInputRule_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("statusAfter");
        const QString copied = QStringLiteral("Copied with formatting.");
        const QString running = QStringLiteral("Processing…");
        QTest::newRow("no job, a completed result") << false << QStringLiteral("Complete") << QString();
        QTest::newRow("no job, a cancelled job's result") << false << QStringLiteral("Cancelled") << QString();
        QTest::newRow("no job, the result copied") << false << copied << copied;
        QTest::newRow("job pending") << true << running << running;
    }

    // Without a pending job, an edit drops the result and returns to the original text. With a job
    // pending, the result, the view and the status all stay as they were.
    void typingRunsTheInputRule()
    {
        QFETCH(bool, pending);
        QFETCH(QString, status);
        QFETCH(QString, statusAfter);
        state().setResult(resultOf("completed", "out"));
        // Turned off beforehand, because it starts as true and its return to true would otherwise
        // prove nothing.
        state().setShowOriginal(false);
        state().setStatus(status);
        if (pending)
            state().setPending(jobOf(ToolMode::ravizezu, "x"));
        QSignalSpy inputChanges(&state(), &AppState::inputChanged);

        type(state(), "Hello");

        QCOMPARE(inputChanges.size(), 1);
        QCOMPARE(inputText(state()), QStringLiteral("Hello"));
        QCOMPARE(state().result().has_value(), pending);
        QCOMPARE(state().showOriginal(), !pending);
        QCOMPARE(state().status(), statusAfter);
    }

    // Each tool keeps its own text, and setInput writes to the one that is current at the time.
    // Switching to the other tool shows an empty editor at first, and switching back finds the
    // first text unchanged.
    void assignedInputIsTheCurrentToolsText()
    {
        state().setInput(RichDocument::fromText("Detector text"));
        state().setMode(ToolMode::zezurezez);
        QCOMPARE(&state().editorHistory(), &state().zezurezezHistory());
        QCOMPARE(inputText(state()), QString());
        state().setInput(RichDocument::fromText("Humanizer text"));
        state().setMode(ToolMode::ravizezu);
        QCOMPARE(inputText(state()), QStringLiteral("Detector text"));
        // input() gives the current tool's text only, so the other tool's text is read straight
        // from its document.
        QCOMPARE(RichBridge::document(*state().zezurezezHistory().textView()->document()).text(),
                 QStringLiteral("Humanizer text"));
    }

    void assignedInputIsUndoableOnceAnEditorShowsIt_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown in an editor") << true;
        QTest::newRow("never shown") << false;
    }

    // Once an editor is marked as initialized, setInput counts as an edit that Undo takes back,
    // from \"second\" to \"first\". Before that, the new text simply replaces the old one and
    // leaves no undo step.
    void assignedInputIsUndoableOnceAnEditorShowsIt()
    {
        QFETCH(bool, shown);
        state().setInput(RichDocument::fromText("first"));
        state().ravizezuHistory().setInitialized(shown);
        state().setInput(RichDocument::fromText("second"));
        QCOMPARE(inputText(state()), QStringLiteral("second"));
        QCOMPARE(state().ravizezuHistory().canUndo(), shown);
        if (shown) {
            // The spy is made after both assignments so that it records the undo alone. One undo
            // may raise the signal more than once, hence the check for at least one.
            QSignalSpy inputChanges(&state(), &AppState::inputChanged);
            state().ravizezuHistory().textView()->undo();
            QCOMPARE(inputText(state()), QStringLiteral("first"));
            QVERIFY(!inputChanges.isEmpty()); // undo is an edit like any other
        }
    }

    void wordCountFollowsTheTool()
    {
        // The two rules differ on words without letters.
        state().setInput(RichDocument::fromText("one two 42 three"));
        const qint64 detector = state().wordCount();
        state().setMode(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText("one two 42 three"));
        // The expected numbers come from WordCount itself, so this pins which rule each tool uses
        // and not what the rule yields.
        QCOMPARE(detector, WordCount::ravizezu("one two 42 three"));
        QCOMPARE(state().wordCount(), WordCount::zezurezez("one two 42 three"));
    }

    // A null draft means a result with no drafts, while an empty output means no output text. The
    // first two rows show that either a draft or an output is enough; in each of the last three,
    // one other condition fails: the tool, the status or the absence of a pending job.
    void hasRewrite_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("draft"); // null for no drafts
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("expected");
        QTest::newRow("completed draft") << ToolMode::zezurezez << "completed"
                                         << "Draft"
                                         << "" << false << true;
        QTest::newRow("output without drafts")
            << ToolMode::zezurezez << "completed" << QString() << "Out" << false << true;
        QTest::newRow("nothing to show") << ToolMode::zezurezez << "completed" << QString() << "" << false << false;
        QTest::newRow("detector") << ToolMode::ravizezu << "completed"
                                  << "Draft"
                                  << "" << false << false;
        QTest::newRow("not completed") << ToolMode::zezurezez << "failed"
                                       << "Draft"
                                       << "" << false << false;
        QTest::newRow("job pending") << ToolMode::zezurezez << "completed"
                                     << "Draft"
                                     << "" << true << false;
    }

    void hasRewrite()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, status);
        QFETCH(QString, draft);
        QFETCH(QString, output);
        QFETCH(bool, pending);
        QFETCH(bool, expected);
        state().setMode(mode);
        // Tests for null rather than empty, since only the null string marks the rows without
        // drafts.
        JobResult result = draft.isNull() ? resultOf(status, output) : rewriteOf(draft, output);
        // rewriteOf fixes the status to completed, so the row's status has to be put in after it.
        result.status = status;
        state().setResult(result);
        if (pending)
            state().setPending(jobOf(mode, "x"));
        QCOMPARE(state().hasRewrite(), expected);
        // The list of drafts does not depend on the conditions for a rewrite: in the \"not
        // completed\" row hasRewrite is false while one draft is still listed.
        QCOMPARE(state().drafts().size(), size_t(draft.isNull() ? 0 : 1));
    }

    void readyStyles_data()
    {
        QTest::addColumn<bool>("translation");
        QTest::addColumn<TranslationLanguage>("target");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("auto keeps every ready one")
            << false << TranslationLanguage::en << "auto" << QStringList{"en1", "uk1"};
        QTest::newRow("text language") << false << TranslationLanguage::uk << "en" << QStringList{"en1"};
        QTest::newRow("translation target wins") << true << TranslationLanguage::uk << "en" << QStringList{"uk1"};
    }

    // The language that filters the styles is the translation target while translation is on, and
    // the text's language otherwise; \"auto\" filters nothing. In the last row the text is \"en\"
    // but the target is uk, so only uk1 is left.
    void readyStyles()
    {
        QFETCH(bool, translation);
        QFETCH(TranslationLanguage, target);
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        // Two of the four profiles can never appear: en2 is still building, and uk2 says \"Ready\"
        // with a capital letter, which the exact comparison of the status does not accept. The
        // expected lists also fix the order, which is that of the profiles.
        state().setProfiles({profileOf("en1", "en"), profileOf("en2", "en", "building"), profileOf("uk1", "uk"),
                             profileOf("uk2", "uk", "Ready")});
        state().setTranslationEnabled(translation);
        state().setTranslationTarget(target);
        state().setLanguage(language);
        QStringList revisions;
        for (const StyleProfile& profile : state().readyStyles())
            revisions << profile.revision;
        QCOMPARE(revisions, expected);
        // A chosen revision counts as the user's own style only while it is among the ready ones.
        // With the text language \"en\" the list is just en1, so uk1 stays chosen but is not used.
        state().setStyleRevision("uk1");
        QCOMPARE(state().usesOwnStyle(), expected.contains("uk1"));
    }

    void displayedDocument_data()
    {
        QTest::addColumn<bool>("showOriginal");
        QTest::addColumn<int>("selectedDraft");
        QTest::addColumn<bool>("hasResult");
        QTest::addColumn<QString>("expected");
        QTest::newRow("original") << true << 0 << true << "Typed";
        QTest::newRow("the draft") << false << 0 << true << "Draft";
        QTest::newRow("beyond the drafts") << false << 1 << true << "Output";
        QTest::newRow("negative index") << false << -1 << true << "Output";
        QTest::newRow("no result") << false << 0 << false << "";
    }

    // The result holds one draft, so 0 is the only valid index. Both 1 and -1 fall back to the
    // output instead of failing. Without a result the displayed text is empty rather than the
    // typed one, because the original was not asked for.
    void displayedDocument()
    {
        QFETCH(bool, showOriginal);
        QFETCH(int, selectedDraft);
        QFETCH(bool, hasResult);
        QFETCH(QString, expected);
        state().setInput(RichDocument::fromText("Typed"));
        if (hasResult)
            state().setResult(rewriteOf("Draft", "Output"));
        state().setShowOriginal(showOriginal);
        state().setSelectedDraft(selectedDraft);
        QCOMPARE(state().displayedDocument().text(), expected);
    }

    void activity_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("recognizing");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<ProcessingActivity>>("expected");
        // Rows are checked by the exact type of each column, so an empty value needs this typed
        // variable; std::nullopt alone would not match the column.
        const std::optional<ProcessingActivity> none;
        QTest::newRow("idle") << false << false << false << true << none;
        QTest::newRow("busy without a job") << true << false << false << true << none;
        QTest::newRow("job of the other tool")
            << true << true << false << true << std::optional(ProcessingActivity::zezurezez);
        QTest::newRow("recognition") << true << false << true << true << std::optional(ProcessingActivity::recognition);
        // Signed out, the job only waits for the next sign-in, and a sign-in under way is not the job running.
        QTest::newRow("job kept while signed out") << false << true << false << false << none;
        QTest::newRow("signing in with a job kept") << true << true << false << false << none;
    }

    // What is shown follows the job's own tool and not the tool on screen. Being busy is not
    // enough without a job or a recognition, and a kept job shows nothing until an account is
    // there.
    void activity()
    {
        QFETCH(bool, busy);
        QFETCH(bool, pending);
        QFETCH(bool, recognizing);
        QFETCH(bool, signedIn);
        QFETCH(std::optional<ProcessingActivity>, expected);
        if (signedIn)
            state().setAccount(accountOf("A"));
        state().setBusy(busy);
        if (pending)
            state().setPending(jobOf(ToolMode::zezurezez, "x")); // the shown tool stays the detector
        state().setRecognizing(recognizing);
        QCOMPARE(state().activity(), expected);
        // A pending job is reported as shown only with an account signed in, whether or not the
        // state is busy.
        QCOMPARE(state().shownJob().has_value(), pending && signedIn);
    }

    // Errors made for the user show their own text, and everything else gets the fallback. The row
    // \"no description\" makes sure that the text of an ordinary exception does not reach the
    // screen, and the thrown int that a value outside std::exception is still handled. Status 401
    // is the one that also signs out.
    void handleShowsErrors_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("signsOut");
        const QString fallback = QStringLiteral("The request could not be completed.");
        QTest::newRow("422") << std::make_exception_ptr(APIError(422, "Too many words.")) << "Too many words." << false;
        QTest::newRow("401") << std::make_exception_ptr(APIError(401, "Please sign in again."))
                             << "Please sign in again." << true;
        QTest::newRow("service error without text")
            << std::make_exception_ptr(APIError(500, QString())) << fallback << false;
        QTest::newRow("transport") << std::make_exception_ptr(TransportError(QNetworkReply::ConnectionRefusedError))
                                   << "Server unavailable." << false;
        QTest::newRow("selection") << std::make_exception_ptr(SelectionError(SelectionError::Kind::selectionChanged))
                                   << SelectionError(SelectionError::Kind::selectionChanged).errorDescription()
                                   << false;
        QTest::newRow("document file") << std::make_exception_ptr(
                                              DocumentFileError(DocumentFileError::Kind::unreadable))
                                       << "This file could not be read." << false;
        QTest::newRow("recognition") << std::make_exception_ptr(OCRError::empty())
                                     << QString::fromUtf8(OCRError::empty().what()) << false;
        QTest::newRow("update") << std::make_exception_ptr(UpdateError(UpdateError::Kind::replace))
                                << UpdateError(UpdateError::Kind::replace).description() << false;
        QTest::newRow("cancellation") << std::make_exception_ptr(CancellationError()) << fallback << false;
        QTest::newRow("keychain") << std::make_exception_ptr(Keychain::KeyError::write()) << fallback << false;
        QTest::newRow("no description") << std::make_exception_ptr(std::runtime_error("internal detail")) << fallback
                                        << false;
        QTest::newRow("not an exception") << std::make_exception_ptr(42) << fallback << false;
    }

    void handleShowsErrors()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, message);
        QFETCH(bool, signsOut);
        state().setAccount(accountOf("A"));
        // Starts collapsed, so that the expansion after a sign-out can be seen. For the 401 row
        // the state must expand and ask for exactly one resize; for the others it must do neither.
        state().setExpanded(false);
        int resizes = 0;
        state().resize = [&] { ++resizes; };
        state().setBusy(true);

        state().handle(error);

        QCOMPARE(state().error(), std::optional(message));
        QCOMPARE(state().account().has_value(), !signsOut);
        QCOMPARE(state().expanded(), signsOut);
        QCOMPARE(resizes, signsOut ? 1 : 0);
        QVERIFY(state().busy()); // the caller's business
    }

    // Separates a clear answer from a failed one. A JSON null with status 200 says that nobody is
    // signed in, and it signs out without an error. A 503, or a reply that has only an id and
    // cannot be decoded, says nothing about the account, so A stays and the error is shown.
    void refreshAccount_data()
    {
        QTest::addColumn<bool>("tokens");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("account"); // empty: signed out
        QTest::addColumn<QString>("error");   // empty: none
        const QJsonObject accountB{{"id", "B"},
                                   {"email", "b@example.com"},
                                   {"plan", "pro"},
                                   {"limits", QJsonObject{{"period", "month"}}},
                                   {"usage", QJsonObject{{"scan_words", 1}, {"rewrites", 0}}}};
        QTest::newRow("account") << true << FakeReply::json(accountB) << "B"
                                 << "";
        QTest::newRow("null signs out quietly") << true << FakeReply::raw(200, "null") << ""
                                                << "";
        QTest::newRow("service error keeps the account")
            << true << FakeReply::detail(503, "Down for maintenance.") << "A"
            << "Down for maintenance.";
        QTest::newRow("undecodable reply keeps the account") << true << FakeReply::raw(200, R"({"id":"B"})") << "A"
                                                             << "The request could not be completed.";
        QTest::newRow("signed out client") << false << FakeReply::json(accountB) << ""
                                           << "";
    }

    // Talks to a local service through a real client, so the path from the HTTP reply to the
    // account and the error text is covered as a whole.
    void refreshAccount()
    {
        QFETCH(bool, tokens);
        QFETCH(FakeReply, reply);
        QFETCH(QString, account);
        QFETCH(QString, error);

        FakeService service;
        QVERIFY(service.isListening());
        service.script("GET", "/account", {reply});
        m_state.reset(); // it refers to the client being replaced
        // The new client is pointed at the local service's address. It starts without the tokens,
        // which are stored only for the rows that need a signed-in client.
        m_fixture->client = std::make_unique<APIClient>(service.origin());
        if (tokens)
            m_fixture->client->store(TokenSet::fromJson(service.issueTokens()));
        m_state = makeState(false);
        state().setAccount(accountOf("A"));

        // Runs the event loop until the coroutine has finished. The loop must keep turning,
        // because network replies are delivered through it.
        QCoro::waitFor(state().refreshAccount());

        QCOMPARE(state().account() ? state().account()->id : QString(), account);
        // Without tokens no request may go out at all: the 401 then comes from the client and not
        // from the service.
        QCOMPARE(service.requestsTo("GET", "/account").size(), tokens ? 1 : 0);
        if (tokens) {
            QCOMPARE(state().error().value_or(QString()), error);
        } else {
            // Nobody signed in: the client's own 401, handled like any 401.
            QVERIFY(state().error());
            QVERIFY(state().expanded());
        }
    }

    void persistDoesNothingWithoutAccountOrPersistence_data()
    {
        QTest::addColumn<bool>("persistence");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << true << false;
        QTest::newRow("persistence off") << false << true;
    }

    void persistDoesNothingWithoutAccountOrPersistence()
    {
        QFETCH(bool, persistence);
        QFETCH(bool, signedIn);
        m_state = makeState(persistence);
        if (signedIn)
            state().setAccount(accountOf("A"));
        // The entry is 40 days old, and a real save drops entries older than 30 days from the
        // history. Finding it unchanged afterwards shows that persist() returned before doing any
        // of its work, not just that no file was written.
        const std::vector<HistoryEntry> old{
            HistoryEntry::fromWork(finishedOf(ToolMode::ravizezu, "t"), kNow.addDays(-40))};
        state().setHistory(old);
        state().persist();
        state().saveSoon();
        // Waits past the delay of the debounced save, so a save that saveSoon() had wrongly
        // scheduled would have run by the time of the checks.
        QTest::qWait(WorkspaceStorage::kSaveDelayMs + 200);
        QVERIFY(!QFileInfo::exists(workspacePath("A")));
        QCOMPARE(state().history(), old);
        QCOMPARE(saves(), 0);
    }

    // Sets each stored field to a value other than its default, saves, and compares the file with
    // the state field by field.
    void persistWritesTheWholeWorkspace()
    {
        state().setAccount(accountOf("A"));
        state().setInput(RichDocument::fromText("Detector text"));
        // Saves once while the first tool is current. The later save is made from the other tool
        // and must still contain this text, although its tool is no longer shown.
        state().persist();
        state().setMode(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText("Humanizer text"));
        state().setLanguage("uk");
        state().setTranslationEnabled(true);
        state().setTranslationTarget(TranslationLanguage::uk);
        state().setFinished(finishedOf(ToolMode::zezurezez, "Humanizer text"));
        const HistoryEntry recent = HistoryEntry::fromWork(finishedOf(ToolMode::ravizezu, "a"), kNow.addDays(-29));
        // The two entries lie on either side of the 30-day limit: 29 days and 90 seconds at the
        // time of the save is kept, 31 days is dropped.
        HistoryEntry expired = HistoryEntry::fromWork(finishedOf(ToolMode::ravizezu, "b"), kNow.addDays(-31));
        expired.work.result.id = "job-2";
        state().setHistory({expired, recent});
        // Moved after everything is set up, so savedAt can match only if the time is read when the
        // save is made.
        m_now = kNow.addSecs(90);

        state().persist();

        const std::optional<StoredWorkspace> workspace = saved("A");
        QVERIFY(workspace);
        QCOMPARE(workspace->accountID, QStringLiteral("A"));
        QCOMPARE(workspace->documents.value("ravizezu").text(), QStringLiteral("Detector text"));
        QCOMPARE(workspace->documents.value("zezurezez").text(), QStringLiteral("Humanizer text"));
        QCOMPARE(workspace->savedAt, m_now);
        QCOMPARE(workspace->mode, std::optional(ToolMode::zezurezez));
        QCOMPARE(workspace->language, std::optional(QStringLiteral("uk")));
        QCOMPARE(workspace->translationEnabled, std::optional(true));
        QCOMPARE(workspace->translationTarget, std::optional(TranslationLanguage::uk));
        QCOMPARE(workspace->finished, state().finished());
        QCOMPARE(workspace->pending, std::nullopt);
        QCOMPARE(workspace->history, std::optional(std::vector<HistoryEntry>{recent}));
        // Saving drops the expired entry from the history in memory too, so the file and the state
        // agree afterwards.
        QCOMPARE(state().history(), std::vector<HistoryEntry>{recent});
    }

    // The second save gains an entry at the front and loses one at the back, so a save that only
    // added new entries would leave \"three\" in the file.
    void everySaveWritesTheCurrentHistory()
    {
        auto entry = [](const QString& job, int minutesAgo) {
            FinishedWork work = finishedOf(ToolMode::zezurezez, job + " text");
            work.result.id = job;
            return HistoryEntry::fromWork(work, kNow.addSecs(-60 * minutesAgo));
        };
        state().setAccount(accountOf("A"));
        state().setHistory({entry("two", 2), entry("three", 3)});
        state().persist();
        state().setHistory({entry("one", 1), entry("two", 2)});
        state().persist();
        QCOMPARE(saved("A")->history, std::optional(state().history()));
        state().setHistory({});
        state().persist();
        // An empty history is stored as an empty list and not left out. The difference matters on
        // restore, where a missing history is made up from the finished job and an empty one stays
        // empty.
        QCOMPARE(saved("A")->history, std::optional(std::vector<HistoryEntry>{}));
    }

    // Each tool's text is saved as it stands after every kind of change, text or format, whether the tool is
    // left after its save or before it, and however often its unchanged text was read before.
    void savedTextsFollowEveryChangeAcrossToolSwitches_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("savedBeforeLeaving");
        // The position in this list is the number that the switch in the test goes by, so both
        // must keep the same order. Four changes, each with and without a save before leaving,
        // make eight rows.
        const char* changes[] = {"typing", "bold", "alignment", "undone typing"};
        for (int change = 0; change < 4; ++change) {
            QTest::addRow("%s, then leaving", changes[change]) << change << false;
            QTest::addRow("%s, saved, then leaving", changes[change]) << change << true;
        }
    }

    void savedTextsFollowEveryChangeAcrossToolSwitches()
    {
        QFETCH(int, change);
        QFETCH(bool, savedBeforeLeaving);
        state().setAccount(accountOf("A"));
        state().ravizezuHistory().setInitialized(true);
        state().setInput(RichDocument::fromText("First words here\n\nSecond paragraph"));
        // The unchanged text is read and saved a few times first.
        state().choose(ToolMode::zezurezez);
        state().choose(ToolMode::ravizezu);
        state().persist();

        DocumentTextView& view = *state().ravizezuHistory().textView();
        QTextCursor cursor(view.document());
        // Position 6 is right after \"First \", so the typing cases insert before \"words\", and
        // the selection from 6 to 11 in the bold case covers exactly that word.
        cursor.setPosition(6);
        switch (change) {
        case 0:
            cursor.insertText("typed ");
            break;
        case 1: {
            cursor.setPosition(11, QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(bold);
            break;
        }
        case 2: {
            // Changes the paragraph's format and not a single character, so the change would be
            // missed if only the characters were compared.
            QTextBlockFormat centred;
            centred.setAlignment(Qt::AlignHCenter);
            cursor.mergeBlockFormat(centred);
            break;
        }
        default:
            // Types, switches away and back, and only then undoes. The text ends as it began, but
            // a copy taken while switching still has the typed word and must not be the one saved.
            cursor.insertText("typed ");
            state().choose(ToolMode::zezurezez);
            state().choose(ToolMode::ravizezu);
            view.undo();
            break;
        }
        // The expected document is read from the editor at the moment of the change, before any
        // save or switch could alter it.
        const RichDocument changed = RichBridge::document(*view.document());
        if (savedBeforeLeaving)
            state().persist();
        state().choose(ToolMode::zezurezez);
        state().persist();
        QCOMPARE(saved("A")->documents.value("ravizezu"), changed);

        // Coming back must neither change the editor's text nor the next save, so both are
        // compared with the same document again.
        state().choose(ToolMode::ravizezu);
        QCOMPARE(RichBridge::document(*view.document()), changed);
        state().persist();
        QCOMPARE(saved("A")->documents.value("ravizezu"), changed);
    }

    // A save writes the editor's text as a conversion of the whole text would give it, after any kind of edit,
    // when earlier saves already took the text.
    void savedTextIsTheWholeTextsAfterEachKindOfEdit_data()
    {
        QTest::addColumn<int>("edit");
        // The index of each name is the case number in the test's switch; the last one, 10, is
        // handled by default. A new edit needs an entry here and a case at the same position.
        const char* edits[] = {"typing in a list item",
                               "bold across a link",
                               "paragraph made a list item",
                               "paragraphs split",
                               "paragraphs joined",
                               "format undone",
                               "typing redone",
                               "list pasted as HTML",
                               "pasted list made numbered",
                               "whole text replaced",
                               "selection deleted across paragraphs"};
        for (int edit = 0; edit < int(std::size(edits)); ++edit)
            QTest::addRow("%s", edits[edit]) << edit;
    }

    // Builds a text with a heading, a link, a coloured run and a nested list, saves it, makes one
    // edit and saves again. The file must equal a conversion of the whole document made from
    // scratch, so nothing kept from the earlier saves may show through.
    void savedTextIsTheWholeTextsAfterEachKindOfEdit()
    {
        QFETCH(int, edit);
        state().setAccount(accountOf("A"));
        state().ravizezuHistory().setInitialized(true);
        RichRun plain(QStringLiteral("Read the "));
        RichRun link(QStringLiteral("guide"));
        link.link = QStringLiteral("https://lorvane.example/guide");
        RichRun coloured(QStringLiteral(" first."));
        coloured.color = QStringLiteral("#336699");
        RichBlock heading({RichRun(QStringLiteral("Heading"))});
        heading.type = QStringLiteral("h2");
        RichBlock item({RichRun(QStringLiteral("First item"))});
        item.type = QStringLiteral("li");
        item.list = QStringLiteral("ul");
        item.depth = 0;
        RichBlock nested = item;
        nested.runs = {RichRun(QStringLiteral("Nested item"))};
        nested.list = QStringLiteral("ol");
        nested.depth = 1;
        state().setInput(RichDocument({heading, RichBlock({plain, link, coloured}), item, nested,
                                       RichBlock({RichRun(QStringLiteral("Closing words"))})}));
        state().persist();
        state().persist();

        DocumentTextView& view = *state().ravizezuHistory().textView();
        QTextDocument& text = *view.document();
        // Finds the first match and returns a cursor with those words selected. Cases that want to
        // insert beside the words must therefore drop the selection first, or they would replace
        // them.
        const auto at = [&](const QString& words) {
            QTextCursor cursor = text.find(words);
            // QVERIFY2 leaves the enclosing function with a plain return, which a function
            // returning a cursor does not allow. The inner lambda takes that return, and the
            // failure is picked up after the switch.
            [&] { QVERIFY2(!cursor.isNull(), qPrintable(words)); }();
            return cursor;
        };
        switch (edit) {
        case 0: {
            QTextCursor cursor = at(QStringLiteral("Nested"));
            // Setting the position drops the selection, so the item becomes \"Nested and typed
            // item\" instead of losing its first word.
            cursor.setPosition(cursor.selectionEnd());
            cursor.insertText(QStringLiteral(" and typed"));
            break;
        }
        case 1: {
            // The selection starts in the plain run, covers the link and ends inside the coloured
            // one, so bold has to split two runs while the link and the colour stay.
            QTextCursor cursor = at(QStringLiteral("the guide fir"));
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(bold);
            break;
        }
        case 2: {
            QTextCursor cursor = at(QStringLiteral("Closing"));
            QTextBlockFormat listed;
            // Makes the paragraph a list item through the properties that TextConventions defines,
            // without creating a QTextList. The characters stay the same.
            listed.setProperty(TextConventions::ListLevelsProperty, 1);
            listed.setProperty(TextConventions::ListDecimalProperty, true);
            cursor.mergeBlockFormat(listed);
            break;
        }
        case 3: {
            QTextCursor cursor = at(QStringLiteral("guide"));
            // Splits right before the link, which gives \"Read the \" and \"guide first.\" as two
            // paragraphs.
            cursor.setPosition(cursor.selectionStart());
            cursor.insertBlock();
            break;
        }
        case 4: {
            QTextCursor cursor = at(QStringLiteral("Closing"));
            // From the start of the last paragraph, the first step back selects the paragraph
            // break and the second the final \"m\" of the nested item. Removing both leaves one
            // paragraph with \"Nested iteClosing words\".
            cursor.movePosition(QTextCursor::StartOfBlock);
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        }
        case 5: {
            QTextCursor cursor = at(QStringLiteral("Heading"));
            QTextCharFormat struck;
            struck.setFontStrikeOut(true);
            cursor.mergeCharFormat(struck);
            // Saves the struck-out version first, so the undo has to replace something that was
            // already taken for a save.
            state().persist();
            view.undo();
            break;
        }
        case 6: {
            QTextCursor cursor = at(QStringLiteral("First item"));
            // Replaces the selected words. A save follows both the change and its undo, so the
            // redo brings back a text that the latest save no longer held.
            cursor.insertText(QStringLiteral("Changed item"));
            state().persist();
            view.undo();
            state().persist();
            view.redo();
            break;
        }
        case 7:
        case 8: {
            QTextCursor cursor = at(QStringLiteral("Closing words"));
            cursor.insertHtml(QStringLiteral("<ul><li>Pasted one</li><li>Pasted two</li></ul>"));
            if (edit == 8) {
                // The pasted list is saved with its bullets first. The new style is then set on
                // the list object, not on its paragraphs or characters, and the next save must
                // still notice it.
                state().persist();
                QTextList* list = at(QStringLiteral("Pasted two")).block().textList();
                QVERIFY(list);
                QTextListFormat numbered = list->format();
                numbered.setStyle(QTextListFormat::ListDecimal);
                list->setFormat(numbered);
            }
            break;
        }
        case 9:
            state().setInput(RichDocument::fromText(QStringLiteral("Something else\n\nentirely")));
            break;
        default: {
            QTextCursor cursor = at(QStringLiteral("guide"));
            // The anchor stays at the start of \"guide\" while the position moves to the end of
            // \"Nested\", so the deletion runs across the list item between them and joins \"Read
            // the \" with \" item\".
            cursor.setPosition(at(QStringLiteral("Nested")).selectionEnd(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        }
        }
        // A failed search inside the lambda does not end the test by itself. Stopping here avoids
        // comparing a text on which the edit was never made.
        if (QTest::currentTestFailed())
            return;
        // Converted before the save, so the expected value cannot depend on anything the save
        // does.
        const RichDocument whole = RichBridge::document(RichBridge::capture(text));
        state().persist();
        QCOMPARE(saved("A")->documents.value("ravizezu"), whole);
        // And again, with nothing changed since.
        state().persist();
        QCOMPARE(saved("A")->documents.value("ravizezu"), whole);
    }

    // Keystrokes that come while earlier saves are still being written end with the last text on disk.
    void quickEditsEndWithTheLastTextSaved()
    {
        state().setAccount(accountOf("A"));
        std::vector<HistoryEntry> history;
        // Enough history that the saves queue up behind one another.
        for (int i = 0; i < 100; ++i) {
            FinishedWork work = finishedOf(ToolMode::ravizezu, QStringLiteral("job %1 ").arg(i).repeated(200));
            work.result.id = QStringLiteral("job-%1").arg(i);
            history.push_back(HistoryEntry::fromWork(work, kNow.addSecs(-i)));
        }
        state().setHistory(history);
        state().setInput(RichDocument::fromText(QStringLiteral("Typed:")));
        QTextCursor typing(state().ravizezuHistory().textView()->document());
        typing.movePosition(QTextCursor::End);
        for (const QChar key : QStringLiteral(" quick words")) {
            typing.insertText(QString(key));
            // Asks for a save after each of the 12 characters, without the delay that saveSoon()
            // has.
            state().workspace().save();
        }
        // No save is requested after this last character, so only the one scheduled by the edit
        // itself can bring it to the disk.
        typing.insertText(QStringLiteral("!"));
        // Reads the file again and again until the text is there, for at most 20 seconds. The file
        // surely exists by then, because saves were already asked for in the loop.
        QTRY_COMPARE_WITH_TIMEOUT(saved("A")->documents.value("ravizezu").text(), QStringLiteral("Typed: quick words!"),
                                  20000);
        QCOMPARE(state().error(), std::nullopt);
    }

    // The two ways of saving report a failure differently. persist() throws to its caller and
    // leaves the error text alone, while the delayed save has no caller to throw to and shows a
    // message in the state.
    void persistFailureIsPassedOnAndTheDebouncedSaveShowsIt()
    {
        state().setAccount(accountOf("A"));
        m_fixture->secrets->failWith(SecretStore::Status::Unavailable);
        QVERIFY_THROWS_EXCEPTION(Keychain::KeyError, state().persist());
        QCOMPARE(state().error(), std::nullopt);
        state().saveSoon();
        QTRY_COMPARE(state().error(), std::optional(QStringLiteral("Your draft could not be saved securely.")));
    }

    // Makes five edits about 60 ms apart. Each must put the save off again, so none is written
    // between them and exactly one follows the last.
    void aBurstOfEditsSavesOnce()
    {
        state().setAccount(accountOf("A"));
        QElapsedTimer clock;
        clock.start();
        qint64 lastEdit = 0;
        qint64 longestPause = 0;
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                QTest::qWait(60);
            type(state(), QStringLiteral("word "));
            longestPause = std::max(longestPause, clock.elapsed() - lastEdit);
            lastEdit = clock.elapsed();
        }
        // On a slow machine a pause can come close to the save delay, and a save in between would
        // then be correct. Such a run proves nothing and is skipped, with a margin of 100 ms.
        if (longestPause > WorkspaceStorage::kSaveDelayMs - 100)
            QSKIP("the event loop stalled between the edits");
        QCOMPARE(saves(), 0);
        QTRY_COMPARE(saves(), 1);
        const qint64 delay = clock.elapsed() - lastEdit;
        // The 10 ms allow for a timer that fires slightly early and for rounding to whole
        // milliseconds.
        QVERIFY2(delay >= WorkspaceStorage::kSaveDelayMs - 10, qPrintable(QString::number(delay)));
        // Waits one more full delay to make sure that no second save was left scheduled.
        QTest::qWait(WorkspaceStorage::kSaveDelayMs + 200);
        QCOMPARE(saves(), 1);
        // Five times \"word \" was typed, but the text read back ends without the last space.
        QCOMPARE(saved("A")->documents.value("ravizezu").text(), QStringLiteral("word word word word word"));
    }

    // The second call must restart the delay and not merely be ignored. If it were ignored, the
    // save would come one delay after the first call, which is about 300 ms too early.
    void twoSchedulesApartSaveOnceAfterTheSecond()
    {
        state().setAccount(accountOf("A"));
        QElapsedTimer clock;
        clock.start();
        state().saveSoon();
        QTest::qWait(300);
        const qint64 second = clock.elapsed();
        state().saveSoon();
        if (second > WorkspaceStorage::kSaveDelayMs - 100)
            QSKIP("the event loop stalled between the two calls");
        // Past the time a save of the first call would have run, before the one of the second.
        QTest::qWait(WorkspaceStorage::kSaveDelayMs + 100 - int(second));
        // Checked only if the second call's delay has not yet passed by the clock. After a stall
        // the save may already have run rightly, and the check would fail for no reason.
        if (clock.elapsed() - second < WorkspaceStorage::kSaveDelayMs)
            QCOMPARE(saves(), 0);
        QTRY_COMPARE(saves(), 1);
        QVERIFY(clock.elapsed() - second >= WorkspaceStorage::kSaveDelayMs - 10);
        QTest::qWait(200);
        QCOMPARE(saves(), 1);
    }

    void restoreWorkspace_data()
    {
        QTest::addColumn<bool>("pendingJob");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<ToolMode>("expectedMode");
        QTest::addColumn<bool>("translation");
        QTest::addColumn<TranslationLanguage>("target");
        QTest::newRow("no job shows the detector")
            << false << "Detector text" << ToolMode::ravizezu << false << TranslationLanguage::en;
        QTest::newRow("translated job") << true << "Job text" << ToolMode::zezurezez << true << TranslationLanguage::uk;
    }

    // The stored mode is zezurezez in both rows, yet without a job the detector comes up: the tool
    // shown follows the pending job and not the stored mode. With a job, the job's text also takes
    // the place of that tool's stored text.
    void restoreWorkspace()
    {
        QFETCH(bool, pendingJob);
        QFETCH(QString, expectedText);
        QFETCH(ToolMode, expectedMode);
        QFETCH(bool, translation);
        QFETCH(TranslationLanguage, target);

        state().setAccount(accountOf("A"));
        state().setExpanded(false);
        state().setResult(resultOf("completed"));
        int resizes = 0;
        QString textAtResize;
        // Runs in the middle of the restore, which is the only moment at which the order of its
        // steps can be seen. It keeps the text found then, and that text must still be empty.
        state().resize = [&] {
            ++resizes;
            // The editor is shown for the job's tool before the job's text is put in.
            QCOMPARE(state().mode(), ToolMode::zezurezez);
            QVERIFY(state().expanded());
            textAtResize = inputText(state());
        };
        StoredWorkspace workspace = workspaceOf("A");
        workspace.mode = ToolMode::zezurezez;
        workspace.documents.insert("ravizezu", RichDocument::fromText("Detector text"));
        workspace.documents.insert("zezurezez", RichDocument::fromText("Humanizer text"));
        // The stored setting contradicts the job, which translates to uk. The row with the job
        // expects translation to be on, so the job's own setting wins.
        workspace.translationEnabled = false;
        if (pendingJob)
            workspace.pending = jobOf(ToolMode::zezurezez, "Job text", TranslationLanguage::uk);
        // Signing in may already have led to a save, so the test compares with this count and not
        // with zero.
        const qsizetype savesBefore = saves();

        state().restoreWorkspace(workspace);

        QCOMPARE(state().mode(), expectedMode);
        QCOMPARE(inputText(state()), expectedText);
        QCOMPARE(state().translationEnabled(), translation);
        QCOMPARE(state().translationTarget(), target);
        QCOMPARE(state().expanded(), pendingJob);
        QCOMPARE(resizes, pendingJob ? 1 : 0);
        QCOMPARE(textAtResize, QString());
        QCOMPARE(state().pending().has_value(), pendingJob);
        QVERIFY(state().result()); // putting the text in is not an edit
        // Waits out the save delay, because a restore that counted as an edit would schedule a
        // save and write back what was just read.
        QTest::qWait(WorkspaceStorage::kSaveDelayMs + 200);
        QCOMPARE(saves(), savesBefore);
    }

    // The restored draft is where the editor's history starts, whether or not an editor had shown a text
    // before: Undo neither empties it (taking its assessment along) nor brings back an earlier text.
    void restoredDraftStartsTheUndoHistory_data()
    {
        QTest::addColumn<bool>("editorShown");
        QTest::newRow("editor shown before") << true;
        QTest::newRow("no editor yet") << false;
    }

    void restoredDraftStartsTheUndoHistory()
    {
        QFETCH(bool, editorShown);
        state().setAccount(accountOf("A"));
        EditorHistory& history = state().ravizezuHistory();
        history.setInitialized(editorShown);
        state().setInput(RichDocument::fromText("Typed before the restore"));
        StoredWorkspace workspace = workspaceOf("A");
        workspace.documents.insert("ravizezu", RichDocument::fromText("The restored draft"));
        workspace.finished = finishedOf(ToolMode::ravizezu, "The restored draft");

        state().restoreWorkspace(workspace);
        // Lets events posted during the restore run before anything is checked, since a late one
        // could still add an undo step or drop the result.
        QCoreApplication::processEvents();

        QCOMPARE(inputText(state()), QStringLiteral("The restored draft"));
        QVERIFY(state().result());
        QVERIFY(!history.canUndo());
        // Undo is called although nothing can be undone, to show that it changes neither the text
        // nor the result.
        history.textView()->undo();
        QCOMPARE(inputText(state()), QStringLiteral("The restored draft"));
        QVERIFY(state().result());

        // What follows is undoable back to the restored draft, never past it.
        state().setInput(RichDocument::fromText("A later text"));
        QCoreApplication::processEvents();
        QVERIFY(history.canUndo());
        history.textView()->undo();
        QCOMPARE(inputText(state()), QStringLiteral("The restored draft"));
        QVERIFY(!history.textView()->canUndo());
    }

    // The workspace names its account, and one that does not match the account signed in is
    // ignored as a whole: the text and the language both keep their values.
    void restoreWorkspaceOfAnotherAccountIsIgnored()
    {
        state().setAccount(accountOf("A"));
        state().setInput(RichDocument::fromText("Mine"));
        StoredWorkspace workspace = workspaceOf("B");
        workspace.documents.insert("ravizezu", RichDocument::fromText("Theirs"));
        workspace.language = "uk";
        state().restoreWorkspace(workspace);
        QCOMPARE(inputText(state()), QStringLiteral("Mine"));
        QCOMPARE(state().language(), QStringLiteral("auto"));
    }

    // A workspace without a history gets one entry made from its finished job, unless that is too
    // old: 2,592,001 seconds are 30 days and one second. A stored empty history is taken as it is,
    // so a history the user emptied does not fill up again.
    void restoredHistory_data()
    {
        QTest::addColumn<bool>("historyStored");
        QTest::addColumn<qint64>("savedSecondsAgo");
        QTest::addColumn<int>("expected");
        QTest::newRow("no history: the finished job") << false << qint64(60) << 1;
        QTest::newRow("no history, too old") << false << qint64(2'592'001) << 0;
        QTest::newRow("empty history stays empty") << true << qint64(60) << 0;
    }

    void restoredHistory()
    {
        QFETCH(bool, historyStored);
        QFETCH(qint64, savedSecondsAgo);
        QFETCH(int, expected);
        state().setAccount(accountOf("A"));
        StoredWorkspace workspace = workspaceOf("A");
        workspace.savedAt = kNow.addSecs(-savedSecondsAgo);
        workspace.finished = finishedOf(ToolMode::ravizezu, "t");
        if (historyStored)
            workspace.history = std::vector<HistoryEntry>{};
        state().restoreWorkspace(workspace);
        QCOMPARE(state().history().size(), size_t(expected));
        // The new entry takes the time at which the workspace was saved and not the time of the
        // restore, or its 30 days would start afresh.
        if (expected)
            QCOMPARE(state().history().front().savedAt, workspace.savedAt);
    }

    // The result comes back only if the editor's text is exactly the text the job was given; one
    // added character is enough to drop it. The status line then follows the job's status, and a
    // failed job shows its error with an empty status line.
    void restoreBringsBackTheFinishedResult_data()
    {
        QTest::addColumn<QString>("editorText");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("same text") << "The checked text"
                                   << "completed" << true << "Complete";
        QTest::newRow("one character differs") << "The checked text!"
                                               << "completed" << false << "";
        QTest::newRow("cancelled") << "The checked text"
                                   << "cancelled" << true << "Cancelled";
        QTest::newRow("failed") << "The checked text"
                                << "failed" << true << "";
    }

    void restoreBringsBackTheFinishedResult()
    {
        QFETCH(QString, editorText);
        QFETCH(QString, status);
        QFETCH(bool, shown);
        QFETCH(QString, statusText);
        state().setAccount(accountOf("A"));
        StoredWorkspace workspace = workspaceOf("A");
        workspace.documents.insert("ravizezu", RichDocument::fromText(editorText));
        workspace.finished = finishedOf(ToolMode::ravizezu, "The checked text", status);
        workspace.finished->result.error = status == "failed" ? std::optional<QString>("It broke.") : std::nullopt;
        state().restoreWorkspace(workspace);
        QCOMPARE(state().result().has_value(), shown);
        QVERIFY(state().showOriginal());
        QCOMPARE(state().status(), statusText);
        QCOMPARE(state().error(), shown ? workspace.finished->result.error : std::nullopt);
    }

    // Fills both tools, the job, the finished work and the result for A, so that anything carried
    // over to B would be seen in the state or in B's file.
    void anotherAccountStartsFromItsOwnWorkspace()
    {
        // A signs in and works; a 401 signs A out; B signs in on the same state.
        state().setAccount(accountOf("A"));
        state().setMode(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText("A's other draft"));
        state().setMode(ToolMode::ravizezu);
        state().setInput(RichDocument::fromText("A's secret draft"));
        state().setPending(jobOf(ToolMode::ravizezu, "A's secret draft"));
        state().setBusy(true);
        state().setFinished(finishedOf(ToolMode::ravizezu, "A's secret draft"));
        state().setResult(resultOf("completed"));
        state().handle(std::make_exception_ptr(APIError(401, "Session expired.")));
        QCOMPARE(state().account(), std::nullopt);

        // Signing A out saved A's work under A's name at once.
        std::optional<StoredWorkspace> savedA = saved("A");
        QVERIFY(savedA);
        QCOMPARE(savedA->documents.value("ravizezu").text(), QStringLiteral("A's secret draft"));
        QVERIFY(savedA->pending);

        state().setAccount(accountOf("B"));
        QCOMPARE(inputText(state()), QString());
        // The tool that is not shown has to be emptied as well, and so do both undo stacks: a
        // single Undo could otherwise bring A's text back in front of B.
        QCOMPARE(RichBridge::document(*state().zezurezezHistory().textView()->document()).text(), QString());
        QVERIFY(!state().ravizezuHistory().canUndo() && !state().zezurezezHistory().canUndo());
        QCOMPARE(state().pending(), std::nullopt);
        QCOMPARE(state().finished(), std::nullopt);
        QCOMPARE(state().result(), std::nullopt);
        QVERIFY(!state().busy());

        state().persist();
        const std::optional<StoredWorkspace> savedB = saved("B");
        QVERIFY(savedB);
        // Goes through all stored documents and not just the current tool's, since A had left text
        // in both.
        for (const RichDocument& document : savedB->documents)
            QVERIFY(!document.text().contains("A's"));
        QCOMPARE(savedB->pending, std::nullopt);
        QCOMPARE(savedB->history, std::optional(std::vector<HistoryEntry>{}));
        QCOMPARE(savedB->finished, std::nullopt);
        // B's save goes to a file of its own, so A's work is still there for A's next sign-in.
        QCOMPARE(saved("A")->documents.value("ravizezu").text(), QStringLiteral("A's secret draft"));
    }

    // A 401 signs out but leaves the text in the editor, and the same account finds it there on
    // signing in again. Together with the test before, this shows that the text is cleared for a
    // different account and not by the sign-out itself.
    void theSameAccountAgainKeepsItsWork()
    {
        state().setAccount(accountOf("A"));
        state().setInput(RichDocument::fromText("Still here"));
        state().handle(std::make_exception_ptr(APIError(401, "Session expired.")));
        state().setAccount(accountOf("A"));
        QCOMPARE(inputText(state()), QStringLiteral("Still here"));
    }
};

// Because the test class is defined in a .cpp file and uses Q_OBJECT, the code that moc generates
// for it must be included after the class; without it the slots cannot be found and the build does
// not link.
LORVANE_TEST_MAIN(TestAppState)
#include "tst_appstate.moc"
