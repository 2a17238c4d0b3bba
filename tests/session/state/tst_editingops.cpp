// The state's operations that move text into and out of the editor, with the screen capture, the recogniser
// and the paste into another application replaced by fakes; files and the clipboard are real.
#include "core/json/ReferenceDate.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/state/ImportThread.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "support/FileLease.h"
#include "support/StateFixture.h"
#include "support/Await.h"
#include "support/MemorySecretStore.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/TextSamples.h"
#include "support/Clock.h"
#include "support/MetaTypes.h"
#include "text/documents/DocumentFile.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/capture/OCRError.h"
#include "text/RichBridge.h"
#include "text/selection/SelectionError.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace lorvane;
using namespace lorvane::test;
using lorvane::test::await;

namespace {
using test::kNow;
using test::words;

/// A completed rewrite whose best draft is `draft`, in `language`, perhaps translated.
JobResult rewriteIn(const QString& draft, std::optional<QString> language = std::nullopt,
                    std::optional<QString> target = std::nullopt)
{
    // The result's own output, "output text", differs on purpose from the draft, so a test that
    // expects the draft cannot pass by picking up the output instead.
    JobResult result = resultOf(QStringLiteral("completed"), QStringLiteral("output text"));
    Draft best;
    best.id = QStringLiteral("d1");
    best.text = draft;
    // The metadata is given a value first, because the lines below write its fields through it.
    result.metadata = JobMetadata();
    result.metadata->alternatives = std::vector<Draft>{best};
    result.metadata->language = language;
    result.metadata->translation_target = target;
    return result;
}

// Draws the text centred on a white image of 240 by 60 pixels and returns it encoded as PNG.
// importedImageGoesToReview() checks that exact size, so the two must change together.
QByteArray pngOf(const QString& text)
{
    QImage image(240, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    // Painting is ended before the image is saved, so that the drawing is complete and the image
    // is no longer in use by a painter.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The picture is decoded from the same bytes that are stored beside it, so the image and its data
// always show the same thing.
CapturedImage capturedOf(const QString& text)
{
    const QByteArray png = pngOf(text);
    return CapturedImage{QImage::fromData(png), png};
}

/// Records the hooks the operations call, in order.
struct Hooks
{
    // Tests compare this list by position as well as by content, so a hook must add its name at
    // the moment it is called.
    QStringList calls;

    // The lambdas hold a pointer to this object, so it must stay in place for as long as the state
    // may call them. That is why it is a member of the test class and not a local of init().
    void install(AppState& state)
    {
        state.resize = [this] { calls << QStringLiteral("resize"); };
        state.willShowEditor = [this] { calls << QStringLiteral("willShowEditor"); };
        state.openSettings = [this] { calls << QStringLiteral("openSettings"); };
        state.showTaskTip = [this] { calls << QStringLiteral("showTaskTip"); };
        // A single hook reports both directions: false is recorded as "hide" and true as "show".
        state.captureVisibility = [this](bool visible) {
            calls << (visible ? QStringLiteral("show") : QStringLiteral("hide"));
        };
    }
};

} // namespace

// Each test works on a fresh state that init() builds, signed in as account A and with the clock
// fixed at kNow. A function ending in _data supplies the rows for the test of the same name. Qt
// Test runs init() and cleanup() around each row, so the editor texts, undo steps and recorded
// hook calls of one row do not reach the next.
class TestEditingOps : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> m_fixture;
    // It is constructed with a plain pointer to the client that m_fixture owns, so the state has
    // to go first. It is declared after the fixture for that reason, and cleanup() resets the two
    // in the same order.
    std::unique_ptr<AppState> m_state;
    Hooks m_hooks;

    AppState& state() { return *m_state; }

    // Writes the bytes into the fixture's temporary home and returns the full path; the file is
    // closed when the local QFile goes out of scope, before the caller opens it. A failure ends
    // the whole run, because QVERIFY by default returns without a value and so does not fit a
    // helper that returns one.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_fixture->home->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return path;
    }

    /// Shows a completed Zezurezez rewrite of `submitted` with its best draft `draft`.
    void showRewrite(const QString& submitted, const JobResult& rewrite)
    {
        // The tool is chosen before the text is set, because each tool has its own text and
        // setInput() reaches the one now shown. The result follows the text it belongs to, and the
        // draft is brought into view last.
        state().choose(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText(submitted));
        state().setResult(rewrite);
        state().setShowOriginal(false);
    }

private Q_SLOTS:
    // Makes QStandardPaths answer with separate test locations, so code that asks it for a folder
    // does not get the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_fixture = std::make_unique<StateFixture>();
        QVERIFY(m_fixture->home->isValid());
        m_state = std::make_unique<AppState>(false, true, m_fixture->client.get());
        // With a fixed clock, times that the state takes from it do not vary between runs.
        m_state->setClock([] { return kNow; });
        m_state->setAccount(accountOf(QStringLiteral("A")));
        // The hooks are installed after the account is set, so nothing called during the setup is
        // recorded and a test starts with an empty list.
        // collapseHidesTheEditorAndShowsTheTaskTip() compares the whole list and relies on this.
        m_hooks = Hooks();
        m_hooks.install(*m_state);
    }

    void cleanup()
    {
        m_state.reset();
        m_fixture.reset();
    }

    // Tools

    // A text too long to send is said as soon as it is, and the refusal of a run goes once the text fits.
    void lengthIsSaidAtOnceAndItsRefusalGoesWhenTheTextFits_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("tooLong");
        QTest::addColumn<QString>("fits");
        QTest::addColumn<QString>("notice");
        // The sentence has 7 words and 38 characters with its trailing space. Repeated 700 times
        // it gives 26,600 characters, over the limit of 24,000, and 20 times it gives 760. For the
        // word rule, 300 repeats make 2,100 words, over 2,000, but just 11,400 characters, so that
        // row cannot fail for its length in characters; 20 repeats make 140 words, within 50 to
        // 2,000.
        const QString sentence = QStringLiteral("Seven short words make one line here. ");
        QTest::newRow("characters") << ToolMode::ravizezu << sentence.repeated(700) << sentence.repeated(20)
                                    << QStringLiteral("This text is too long. Lorvane accepts up to 24,000 "
                                                      "characters per document.");
        // Counted as characters, not code units: the text that fits is twice the limit in code units, over
        // several paragraphs whose separators do not count.
        const QString emoji = QStringLiteral("\U0001F600");
        // Four runs of 6,000 emoji make 24,000 characters, exactly the limit, and the three blank
        // lines between them must not add to it. The text that is too long has one more emoji,
        // 24,001, so the row checks the limit to the character.
        const QString paragraphs = (emoji.repeated(6000) + QStringLiteral("\n\n")).repeated(3) + emoji.repeated(6000);
        QTest::newRow("characters of two code units")
            << ToolMode::ravizezu << paragraphs + emoji << paragraphs
            << QStringLiteral("This text is too long. Lorvane accepts up to 24,000 characters per document.");
        QTest::newRow("rewrite words") << ToolMode::zezurezez << sentence.repeated(300) << sentence.repeated(20)
                                       << QStringLiteral("Zezurezez accepts 50–2,000 words in English and up to "
                                                         "1,000 in other languages.");
    }

    void lengthIsSaidAtOnceAndItsRefusalGoesWhenTheTextFits()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, tooLong);
        QFETCH(QString, fits);
        QFETCH(QString, notice);
        state().choose(mode);
        state().setLanguage(QStringLiteral("en"));
        state().setInput(RichDocument::fromText(tooLong));
        // The notice is there as soon as the text is set, while error() takes the same words only
        // once run() has been refused. The two are checked apart because they appear at different
        // moments.
        QCOMPARE(state().lengthNotice(), std::optional(notice));
        test::await(state().run());
        QCOMPARE(state().error(), std::optional(notice));
        // Typing on, still too long, leaves it; the text that fits takes it away.
        state().setInput(RichDocument::fromText(tooLong + QStringLiteral("more")));
        QCOMPARE(state().error(), std::optional(notice));
        state().setInput(RichDocument::fromText(fits));
        QCOMPARE(state().lengthNotice(), std::nullopt);
        QCOMPARE(state().error(), std::nullopt);
    }

    // Each row starts in ravizezu and must end there; what differs is whether the editor opens.
    // Choosing zezurezez while a ravizezu job is pending leaves the editor collapsed. The other
    // three rows open it, even the signed-out one, where the tool asked for is not taken.
    void chooseWhenTheToolCannotChange_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<ToolMode>>("pendingTool");
        QTest::addColumn<ToolMode>("chosen");
        QTest::addColumn<bool>("expands");

        QTest::newRow("signed out") << false << std::optional<ToolMode>() << ToolMode::zezurezez << true;
        QTest::newRow("job of the other tool runs")
            << true << std::optional(ToolMode::ravizezu) << ToolMode::zezurezez << false;
        QTest::newRow("job of the chosen tool runs")
            << true << std::optional(ToolMode::ravizezu) << ToolMode::ravizezu << true;
        QTest::newRow("already the tool") << true << std::optional<ToolMode>() << ToolMode::ravizezu << true;
    }

    void chooseWhenTheToolCannotChange()
    {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<ToolMode>, pendingTool);
        QFETCH(ToolMode, chosen);
        QFETCH(bool, expands);

        state().setInput(RichDocument::fromText(QStringLiteral("kept text")));
        if (!signedIn)
            state().setAccount(std::nullopt);
        if (pendingTool)
            state().setPending(jobOf(*pendingTool, QStringLiteral("kept text")));
        state().setExpanded(false);
        // Emptied right before the call under test, so that the list holds just what choose()
        // itself triggers and its first entry can be checked by position.
        m_hooks.calls.clear();

        state().choose(chosen);

        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QCOMPARE(state().expanded(), expands);
        // value(0) gives an empty string when the list is empty, so a hook that was not called
        // fails the comparison instead of reading past the end.
        QCOMPARE(m_hooks.calls.value(0), QStringLiteral("willShowEditor"));
        QCOMPARE(m_hooks.calls.contains("resize"), expands);
        QCOMPARE(inputText(state()), QStringLiteral("kept text"));
    }

    void eachToolKeepsItsOwnText()
    {
        state().setInput(RichDocument::fromText(QStringLiteral("checked text")));
        state().setStatus(QStringLiteral("Complete"));
        state().choose(ToolMode::zezurezez);
        QCOMPARE(inputText(state()), QString());
        // The status line speaks of the text on show, so "Complete" must not remain over the other
        // tool's empty editor.
        QCOMPARE(state().status(), QString());
        state().setInput(RichDocument::fromText(QStringLiteral("rewritten text")));

        state().choose(ToolMode::ravizezu);
        QCOMPARE(inputText(state()), QStringLiteral("checked text"));
        state().choose(ToolMode::zezurezez);
        QCOMPARE(inputText(state()), QStringLiteral("rewritten text"));
        // One resize for each of the three switches above; setting the input or the status adds
        // none.
        QCOMPARE(m_hooks.calls.count("resize"), 3);
    }

    void switchingToolsAddsNoUndoStep()
    {
        // Once the history is marked as initialized, setInput() leaves an undo step, as
        // recognitionReplacesTheTextForGood() shows. That step is removed before the switches, so
        // an undo step found at the end can only come from choose().
        state().ravizezuHistory().setInitialized(true);
        state().setInput(RichDocument::fromText(QStringLiteral("first")));
        state().ravizezuHistory().textView()->removeAllUndoActions();
        state().choose(ToolMode::zezurezez);
        state().choose(ToolMode::ravizezu);
        QVERIFY(!state().ravizezuHistory().textView()->canUndo());
    }

    // The counterpart of eachToolKeepsItsOwnText(): there the second tool opens empty and the
    // status is cleared. Here, with a capture preview and the recognition status set, the text
    // goes along and the status line is not emptied. Switching back shows that the first tool has
    // not lost the text by it.
    void recognisedTextGoesAlongToTheNewTool()
    {
        state().setInput(RichDocument::fromText(QStringLiteral("recognised text")));
        state().setCapturePreview(QImage(4, 4, QImage::Format_RGB32));
        state().setStatus(QStringLiteral("Recognized locally. Review and correct the text before running a tool."));

        state().choose(ToolMode::zezurezez);

        QCOMPARE(inputText(state()), QStringLiteral("recognised text"));
        QVERIFY(!state().status().isEmpty());
        state().choose(ToolMode::ravizezu);
        QCOMPARE(inputText(state()), QStringLiteral("recognised text"));
    }

    void returningToTheFinishedToolShowsItsResult_data()
    {
        QTest::addColumn<ToolMode>("tool");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("showOriginal");
        QTest::addColumn<QString>("statusLine");

        // Of these rows only the completed rewrite opens on its draft. An assessment, a failed
        // rewrite and a cancelled one show the submitted text. A failed job puts nothing on the
        // status line, whereas a cancelled one says so.
        QTest::newRow("assessment") << ToolMode::ravizezu << "completed" << true << "Complete";
        QTest::newRow("rewrite") << ToolMode::zezurezez << "completed" << false << "Complete";
        QTest::newRow("failed rewrite") << ToolMode::zezurezez << "failed" << true << "";
        QTest::newRow("cancelled rewrite") << ToolMode::zezurezez << "cancelled" << true << "Cancelled";
    }

    void returningToTheFinishedToolShowsItsResult()
    {
        QFETCH(ToolMode, tool);
        QFETCH(QString, status);
        QFETCH(bool, showOriginal);
        QFETCH(QString, statusLine);

        const ToolMode other = tool == ToolMode::ravizezu ? ToolMode::zezurezez : ToolMode::ravizezu;
        state().choose(tool);
        state().setInput(RichDocument::fromText(QStringLiteral("the submitted text")));
        // The finished work carries the same text as the editor, and that match is what lets
        // choose() bring the result back later.
        state().setFinished(FinishedWork{tool, RichDocument::fromText(QStringLiteral("the submitted text")),
                                         QStringLiteral("auto"), resultOf(status, QStringLiteral("out"))});
        state().choose(other);
        QVERIFY(!state().result());
        QCOMPARE(state().status(), QString());

        // The result and what the status line says of it come back together.
        state().choose(tool);
        QVERIFY(state().result());
        QCOMPARE(state().result()->status, status);
        QCOMPARE(state().showOriginal(), showOriginal);
        QCOMPARE(state().status(), statusLine);

        // Once the text is edited, the result belongs to another text.
        state().setInput(RichDocument::fromText(QStringLiteral("edited")));
        state().choose(other);
        state().choose(tool);
        QVERIFY(!state().result());
    }

    // Rewrite options

    void translationDropsAStyleOfAnotherLanguage()
    {
        state().setProfiles({profileOf(QStringLiteral("r-en"), QStringLiteral("en"))});
        state().setLanguage(QStringLiteral("en"));
        state().setStyleRevision(QStringLiteral("r-en"));

        // No target is given, and the expected target is English. The r-en profile is an English
        // style, so it still fits and is kept; the switch to Ukrainian further down is what makes
        // it unsuitable and empties the choice.
        state().setTranslation(true, std::nullopt);
        QCOMPARE(state().translationTarget(), TranslationLanguage::en);
        QCOMPARE(state().styleRevision(), QStringLiteral("r-en"));

        state().setTranslation(true, TranslationLanguage::uk);
        QVERIFY(state().translationEnabled());
        QCOMPARE(state().translationTarget(), TranslationLanguage::uk);
        QCOMPARE(state().styleRevision(), QString());
    }

    void optionsWaitForThePendingJob()
    {
        state().setPending(jobOf(ToolMode::zezurezez, words(60)));
        // setStyleRevision() takes effect even with a job pending, which gives the test a value to
        // lose. setOwnStyle(false) normally empties it, as ownStyle() shows, so finding r1 at the
        // end proves that the call was ignored.
        state().setStyleRevision(QStringLiteral("r1"));
        state().setTranslation(true, TranslationLanguage::uk);
        state().setOwnStyle(false);
        QVERIFY(!state().translationEnabled());
        QCOMPARE(state().styleRevision(), QStringLiteral("r1"));
    }

    void ownStyle_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("ready");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("opensSettings");

        QTest::newRow("keeps the current style") << "r2" << QStringList{"r1", "r2"} << "r2" << false;
        // No ready profile has the revision "gone", so it cannot be kept. With r1 and r2 ready the
        // first one takes its place. With none ready the choice becomes empty, and the settings
        // open at the style pane so that a style can be set up.
        QTest::newRow("else the first") << "gone" << QStringList{"r1", "r2"} << "r1" << false;
        QTest::newRow("none ready") << "gone" << QStringList{} << "" << true;
    }

    void ownStyle()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, ready);
        QFETCH(QString, chosen);
        QFETCH(bool, opensSettings);

        std::vector<StyleProfile> profiles;
        for (const QString& revision : ready)
            profiles.push_back(profileOf(revision, QStringLiteral("en")));
        state().setProfiles(profiles);
        state().setStyleRevision(current);

        state().setOwnStyle(true);

        QCOMPARE(state().styleRevision(), chosen);
        QCOMPARE(m_hooks.calls.contains("openSettings"), opensSettings);
        // The pane is compared in the other rows too, where it must still be the general one: a
        // request that can be met leaves the settings alone.
        QCOMPARE(state().settingsPane(), opensSettings ? SettingsPane::style : SettingsPane::general);
        QCOMPARE(state().usesOwnStyle(), !opensSettings);

        state().setOwnStyle(false);
        QCOMPARE(state().styleRevision(), QString());
    }

    // Transfer

    void transferChecksTheTargetsWordRule_data()
    {
        QTest::addColumn<ToolMode>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error");

        const QString tooFew = QStringLiteral("Add at least 5 words containing letters.");
        const QString limits =
            QStringLiteral("Zezurezez accepts 50–2,000 words in English and up to 1,000 in other languages.");
        QTest::newRow("4 words to the detector") << ToolMode::ravizezu << words(4) << "auto" << tooFew;
        // Six numbers would pass a minimum of five if they counted as words, so the refusal shows
        // that a word needs a letter.
        QTest::newRow("numbers are no words") << ToolMode::ravizezu << "1 2 3 4 5 6"
                                              << "auto" << tooFew;
        QTest::newRow("5 words to the detector") << ToolMode::ravizezu << words(5) << "auto" << QString();
        // 49 here and 2,001 in the last row lie one outside the English range of 50 to 2,000, so a
        // limit that is off by one shows up.
        QTest::newRow("49 words to the rewriter") << ToolMode::zezurezez << words(49) << "en" << limits;
        // 1,500 words lie between the limit of 1,000 for other languages and the 2,000 for
        // English, so in these three rows the language alone decides. With "auto" the text is let
        // through, since the stricter limit applies only to a language known not to be English.
        QTest::newRow("1,500 Ukrainian words") << ToolMode::zezurezez << words(1500) << "uk" << limits;
        QTest::newRow("1,500 words, language unknown") << ToolMode::zezurezez << words(1500) << "auto" << QString();
        QTest::newRow("1,500 English words") << ToolMode::zezurezez << words(1500) << "en" << QString();
        QTest::newRow("2,001 English words") << ToolMode::zezurezez << words(2001) << "en" << limits;
    }

    void transferChecksTheTargetsWordRule()
    {
        QFETCH(ToolMode, target);
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, error);

        // The transfer has to start in the other tool, so the source is whichever one the row does
        // not name as its target.
        const ToolMode source = target == ToolMode::ravizezu ? ToolMode::zezurezez : ToolMode::ravizezu;
        state().choose(source);
        state().setInput(RichDocument::fromText(text));
        state().setLanguage(language);

        const bool taken = state().prepareTransfer(target);

        // An empty error in the row stands for a transfer that is taken. The text is the same in
        // both outcomes, either carried to the target or left in the source, so it is compared
        // without a condition.
        QCOMPARE(taken, error.isEmpty());
        QCOMPARE(state().error().value_or(QString()), error);
        QCOMPARE(state().mode(), taken ? target : source);
        QCOMPARE(inputText(state()), text);
    }

    void transferFromARewriteTakesTheShownDraftAndItsLanguage_data()
    {
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<QString>("carried");

        // Both languages are set here, de and uk, to show that the language of the rewrite wins
        // over its translation target. The following rows take one away at a time until the
        // language chosen in the state, en, is left.
        QTest::newRow("language of the rewrite")
            << std::optional<QString>("de") << std::optional<QString>("uk") << "de";
        QTest::newRow("else its translation") << std::optional<QString>() << std::optional<QString>("uk") << "uk";
        QTest::newRow("else the current language") << std::optional<QString>() << std::optional<QString>() << "en";
    }

    void transferFromARewriteTakesTheShownDraftAndItsLanguage()
    {
        QFETCH(std::optional<QString>, language);
        QFETCH(std::optional<QString>, target);
        QFETCH(QString, carried);

        state().setLanguage(QStringLiteral("en"));
        // The draft has exactly five words, the least that ravizezu accepts, so shortening it
        // would make prepareTransfer() refuse. The submitted text is made of other words, so the
        // two cannot be confused in the checks.
        showRewrite(words(60, QStringLiteral("original")),
                    rewriteIn(QStringLiteral("the rewritten draft text here"), language, target));
        // The preview is set so that its removal can be seen: a picture of an earlier capture does
        // not belong to the draft that takes the editor.
        state().setCapturePreview(QImage(2, 2, QImage::Format_RGB32));

        QVERIFY(state().prepareTransfer(ToolMode::ravizezu));

        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QCOMPARE(inputText(state()), QStringLiteral("the rewritten draft text here"));
        QCOMPARE(state().language(), carried);
        QVERIFY(!state().result());
        QVERIFY(state().showOriginal());
        QVERIFY(!state().capturePreview());
        // The rewriter keeps the text it rewrote.
        state().choose(ToolMode::zezurezez);
        QCOMPARE(inputText(state()), words(60, QStringLiteral("original")));
    }

    // An assessment has no draft to hand over, so the submitted text moves as it is, and so does
    // the language chosen for it. Sixty words are within the limits of the rewriter for Ukrainian.
    void transferFromTheDetectorTakesTheSubmittedText()
    {
        state().setLanguage(QStringLiteral("uk"));
        state().setInput(RichDocument::fromText(words(60)));
        state().setResult(resultOf(QStringLiteral("completed")));

        QVERIFY(state().prepareTransfer(ToolMode::zezurezez));
        QCOMPARE(inputText(state()), words(60));
        QCOMPARE(state().language(), QStringLiteral("uk"));
    }

    void transferNeedsAFreeState_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("signed out") << "signed out";
        QTest::newRow("job pending") << "pending";
        QTest::newRow("busy") << "busy";
        QTest::newRow("capturing") << "capturing";
    }

    void transferNeedsAFreeState()
    {
        // The reason selects the branch below, with "capturing" as the last case. In each of the
        // four states three ways into the editor are tried, namely a transfer, a selection and a
        // file, and each must be turned down without an error message.
        QFETCH(QString, reason);
        state().setInput(RichDocument::fromText(words(60)));
        if (reason == "signed out")
            state().setAccount(std::nullopt);
        else if (reason == "pending")
            state().setPending(jobOf(ToolMode::ravizezu, words(60)));
        else if (reason == "busy")
            state().setBusy(true);
        else
            state().setCapturing(true);

        QVERIFY(!state().prepareTransfer(ToolMode::zezurezez));
        QVERIFY(!state().importSelection(words(3), SelectionCommand::detect(), std::nullopt));
        QCOMPARE(await(state().importFile(QUrl::fromLocalFile(write("a.txt", "some text")))).value, false);
        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QVERIFY(!state().error());
    }

    void collapseHidesTheEditorAndShowsTheTaskTip()
    {
        state().collapse();
        QVERIFY(!state().expanded());
        // The whole list is compared, so this checks the order, with the resize before the tip,
        // and also that no other hook is called.
        QCOMPARE(m_hooks.calls, (QStringList{"resize", "showTaskTip"}));
    }

    // Clearing

    void clearTextKeepsAPendingJobsText()
    {
        state().setInput(RichDocument::fromText(QStringLiteral("submitted")));
        state().setPending(jobOf(ToolMode::ravizezu, QStringLiteral("submitted")));
        state().clearText();
        QCOMPARE(inputText(state()), QStringLiteral("submitted"));

        // With no job pending the same call goes through. A result, an error and a preview are put
        // in place first, because each belongs to the old text and must disappear together with
        // it.
        state().setPending(std::nullopt);
        state().setResult(resultOf(QStringLiteral("completed")));
        state().setError(QStringLiteral("old error"));
        state().setCapturePreview(QImage(2, 2, QImage::Format_RGB32));
        state().clearText();
        QCOMPARE(inputText(state()), QString());
        QVERIFY(!state().result() && !state().error() && !state().capturePreview());
    }

    void clearSavedWorkWaitsForAJobOrACapture_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::newRow("job pending") << true;
        QTest::newRow("capture runs") << false;
    }

    void clearSavedWorkWaitsForAJobOrACapture()
    {
        QFETCH(bool, pending);
        state().setInput(RichDocument::fromText(QStringLiteral("draft")));
        // Saved first, so that the refusal can be checked on disk as well as in the editor.
        state().persist();
        if (pending)
            state().setPending(jobOf(ToolMode::ravizezu, QStringLiteral("draft")));
        else
            state().setCapturing(true);

        state().clearSavedWork();

        QCOMPARE(inputText(state()), QStringLiteral("draft"));
        QVERIFY(QFile::exists(EncryptedStore::folder() + QStringLiteral("/workspace-A.encrypted")));
    }

    void clearSavedWorkForgetsTheWorkAndKeepsTheSettings()
    {
        const FinishedWork work{ToolMode::ravizezu, RichDocument::fromText(QStringLiteral("old")),
                                QStringLiteral("auto"), resultOf(QStringLiteral("completed"))};
        state().setFinished(work);
        state().setHistory({HistoryEntry::fromWork(work, kNow)});
        // Both tools are given a text, because each keeps its own. Clearing just the one on show
        // would let the other come back with the next choose(), which the end of the test checks.
        state().choose(ToolMode::zezurezez);
        state().zezurezezHistory().setInitialized(true);
        state().setInput(RichDocument::fromText(QStringLiteral("rewriter draft")));
        state().choose(ToolMode::ravizezu);
        state().ravizezuHistory().setInitialized(true);
        state().setInput(RichDocument::fromText(QStringLiteral("detector draft")));
        // The language and the translation are set away from their starting values, so that the
        // checks at the end can tell settings that were kept from settings that were reset.
        state().setLanguage(QStringLiteral("uk"));
        state().setTranslation(true, TranslationLanguage::uk);
        state().setStyleRevision(QStringLiteral("r1"));
        state().setCaptureReview(capturedOf(QStringLiteral("x")));
        state().persist();
        // The file name contains the id of the account that init() signs in, A.
        const QString saved = EncryptedStore::folder() + QStringLiteral("/workspace-A.encrypted");
        QVERIFY(QFile::exists(saved));

        state().clearSavedWork();

        QVERIFY(!QFile::exists(saved));
        QCOMPARE(inputText(state()), QString());
        QVERIFY(!state().finished());
        QVERIFY(state().history().empty());
        QVERIFY(!state().captureReview());
        // Undo steps hold earlier text, so they must go with it in both tools; otherwise a single
        // undo would bring back a draft the user asked to forget. The histories also return to the
        // state they have before an editor shows them.
        for (EditorHistory* history : {&state().ravizezuHistory(), &state().zezurezezHistory()}) {
            QVERIFY(!history->canUndo());
            QVERIFY(!history->initialized());
        }
        state().choose(ToolMode::zezurezez);
        QCOMPARE(inputText(state()), QString());
        QVERIFY(state().account());
        QCOMPARE(state().language(), QStringLiteral("uk"));
        QVERIFY(state().translationEnabled());
        QCOMPARE(state().translationTarget(), TranslationLanguage::uk);
    }

    // Copy and paste back

    void copyResultCopiesTheBestDraftWithFormatting()
    {
        // Without a result there is nothing to copy, and the empty status shows that no success is
        // reported.
        state().copyResult();
        QCOMPARE(state().status(), QString());

        showRewrite(words(60), rewriteIn(QStringLiteral("Best draft")));
        // The original is on show, so a copy of what is visible would take the submitted words.
        // The best draft must be copied whichever of the two is displayed.
        state().setShowOriginal(true);
        state().copyResult();

        QCOMPARE(state().status(), QStringLiteral("Copied with formatting."));
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QCOMPARE(copied->text(), QStringLiteral("Best draft"));
        QVERIFY(copied->hasHtml());
        QVERIFY(copied->hasFormat(QStringLiteral("text/rtf")));
    }

    void importSelection_data()
    {
        // The number is an index into the array of commands in the test: 0 detects, 1 humanizes
        // and 2 translates into Ukrainian.
        QTest::addColumn<int>("command");
        QTest::addColumn<ToolMode>("tool");
        QTest::addColumn<bool>("translating");
        QTest::addColumn<TranslationLanguage>("target");

        QTest::newRow("detect keeps the translation") << 0 << ToolMode::ravizezu << true << TranslationLanguage::en;
        QTest::newRow("humanize turns it off") << 1 << ToolMode::zezurezez << false << TranslationLanguage::en;
        QTest::newRow("translate into Ukrainian") << 2 << ToolMode::zezurezez << true << TranslationLanguage::uk;
    }

    void importSelection()
    {
        QFETCH(int, command);
        QFETCH(ToolMode, tool);
        QFETCH(bool, translating);
        QFETCH(TranslationLanguage, target);

        const SelectionCommand commands[] = {SelectionCommand::detect(), SelectionCommand::humanize(),
                                             SelectionCommand::translate(TranslationLanguage::uk)};
        // Translation starts switched on with English as its target, so the three commands give
        // three different outcomes: detect changes nothing, humanize switches it off and keeps the
        // target, and translate moves the target to Ukrainian.
        state().setTranslation(true, TranslationLanguage::en);
        state().setLanguage(QStringLiteral("de"));
        state().setCaptureReview(capturedOf(QStringLiteral("x")));
        state().setError(QStringLiteral("old"));
        const SelectionSource source(42, QStringLiteral("Writer"), QStringLiteral("Selected  text"));

        // The whitespace around the selection is trimmed and the two spaces inside it stay, which
        // makes the editor's text equal to the text held by the source.
        QVERIFY(state().importSelection(QStringLiteral("\n  Selected  text \t\n"), commands[command], source));

        QCOMPARE(state().mode(), tool);
        QCOMPARE(inputText(state()), QStringLiteral("Selected  text"));
        // The language was de for the previous text. A selection is new text, so the choice goes
        // back to automatic.
        QCOMPARE(state().language(), QStringLiteral("auto"));
        QCOMPARE(state().translationEnabled(), translating);
        QCOMPARE(state().translationTarget(), target);
        QVERIFY(!state().captureReview() && !state().error());
        QCOMPARE(state().selectionSource(), std::optional(source));
    }

    void importSelectionRefusesEmptyAndOversizedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces and newlines") << " \n\t \r\n ";
        // U+0436 takes two bytes in UTF-8, so 500,001 of them make 1,000,002 bytes. The 500,000 at
        // the end of the test make exactly 1,000,000 and are accepted, which shows that bytes are
        // counted here and not characters.
        QTest::newRow("over 1,000,000 bytes") << QString(500'001, QChar(0x0436));
    }

    void importSelectionRefusesEmptyAndOversizedText()
    {
        QFETCH(QString, text);
        state().setInput(RichDocument::fromText(QStringLiteral("before")));
        QVERIFY(!state().importSelection(text, SelectionCommand::humanize(), std::nullopt));
        // Humanize would have moved to zezurezez, so an unchanged tool shows that the text is
        // checked before anything is switched.
        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QCOMPARE(inputText(state()), QStringLiteral("before"));
        // Exactly the limit is taken.
        QVERIFY(state().importSelection(QString(500'000, QChar(0x0436)), SelectionCommand::detect(), std::nullopt));
    }

    void replaceInSource_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("pasted") << false;
        QTest::newRow("selection changed") << true;
    }

    void replaceInSource()
    {
        QFETCH(bool, fails);
        const QString selected = words(60, QStringLiteral("picked"));
        QVERIFY(state().importSelection(selected, SelectionCommand::humanize(),
                                        SelectionSource(7, QStringLiteral("Writer"), selected)));
        // A source alone is not enough: until there is a result, nothing exists to put in its
        // place.
        QVERIFY(!state().replaceableSelection());
        state().setResult(rewriteIn(QStringLiteral("The rewrite")));
        QVERIFY(state().replaceableSelection());

        std::vector<std::pair<SelectionSource, QString>> pasted;
        // Stands in for the paste into the other application and notes what it is asked to write.
        // The source and the document are taken by value, so the coroutine owns them and does not
        // depend on the caller's arguments staying alive.
        state().replaceSelection = [&pasted, fails](SelectionSource source,
                                                    RichDocument document) -> QCoro::Task<void> {
            pasted.emplace_back(source, document.text());
            if (fails)
                throw SelectionError(SelectionError::Kind::selectionChanged);
            co_return;
        };
        QSignalSpy replacing(&state(), &AppState::replacingChanged);
        state().setExpanded(false);

        await(state().replaceInSource());

        QCOMPARE(pasted.size(), size_t(1));
        QCOMPARE(pasted[0].first.processIdentifier, 7);
        QCOMPARE(pasted[0].second, QStringLiteral("The rewrite"));
        // The flag changes twice, on and off again, and it must do so when the paste throws as
        // well, or the state would look busy from then on.
        QCOMPARE(replacing.count(), 2);
        QVERIFY(!state().replacing());
        // After a failure the source stays, so the replacement can be asked for again, and the
        // collapsed editor opens with the error. After a success the source is let go and the
        // editor stays collapsed.
        QCOMPARE(state().selectionSource().has_value(), fails);
        QCOMPARE(state().status(), fails ? QString() : QStringLiteral("Replaced in the other app."));
        QCOMPARE(state().error().value_or(QString()),
                 fails ? SelectionError(SelectionError::Kind::selectionChanged).errorDescription() : QString());
        QCOMPARE(state().expanded(), fails);
    }

    void editedTextIsNotReplaceable()
    {
        const QString selected = words(60, QStringLiteral("picked"));
        state().importSelection(selected, SelectionCommand::humanize(), SelectionSource(7, "Writer", selected));
        state().setResult(rewriteIn(QStringLiteral("The rewrite")));
        state().setPending(std::nullopt);
        QVERIFY(state().replaceableSelection());
        // The edit goes in through a cursor on the view's own document, as typing does, and not
        // through setInput(), so the state has to notice a change that it did not make itself.
        QTextCursor cursor(state().zezurezezHistory().textView()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" more"));
        // Typing drops the result, and the text no longer matches the source either way.
        QVERIFY(!state().replaceableSelection());
    }

    // Files

    void importFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");

        // Windows line ends are accepted, and the run of three line breaks becomes a single
        // paragraph break.
        QTest::newRow("text") << "notes.txt" << QByteArray("First line\r\n\r\n\r\nSecond") << true
                              << "First line\n\nSecond" << QString();
        QTest::newRow("empty text") << "empty.txt" << QByteArray(" \n ") << false << "before"
                                    << DocumentFileError(DocumentFileError::Kind::empty).message();
        QTest::newRow("unknown kind") << "data.bin" << QByteArray("x") << false << "before"
                                      << DocumentFileError(DocumentFileError::Kind::unsupported).message();
        // An empty name tells the test to use a path that it has not written.
        QTest::newRow("missing file") << "" << QByteArray() << false << "before"
                                      << DocumentFileError(DocumentFileError::Kind::unreadable).message();
        // 700 repeats of 38 bytes make 26,600 characters, above the 24,000 accepted for a
        // document.
        QTest::newRow("too long") << "long.txt" << QByteArray("Seven short words make one line here. ").repeated(700)
                                  << false << "before" << DocumentFileError(DocumentFileError::Kind::tooLong).message();
        QTest::newRow("damaged PDF") << "broken.pdf" << QByteArray("%PDF-1.4\nnot a document") << false << "before"
                                     << DocumentFileError(DocumentFileError::Kind::unreadable).message();
    }

    void importFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        QFETCH(QString, text);
        QFETCH(QString, error);

        state().setInput(RichDocument::fromText(QStringLiteral("before")));
        state().setLanguage(QStringLiteral("de"));
        // The source belongs to the text "before". A file that is taken replaces that text, so the
        // source must go; a refused file leaves the text, its source and its language as they
        // were.
        state().setSelectionSource(SelectionSource(7, "Writer", "before"));
        state().setExpanded(false);
        const QString path =
            name.isEmpty() ? m_fixture->home->filePath(QStringLiteral("gone.txt")) : write(name, bytes);

        QCOMPARE(await(state().importFile(QUrl::fromLocalFile(path))).value, taken);

        QCOMPARE(inputText(state()), text);
        QCOMPARE(state().error().value_or(QString()), error);
        QCOMPARE(state().language(), taken ? QStringLiteral("auto") : QStringLiteral("de"));
        QCOMPARE(state().selectionSource().has_value(), !taken);
        // The editor was collapsed and must open in either case, because a refusal has a message
        // to show as well.
        QVERIFY(state().expanded());
        QVERIFY(m_hooks.calls.contains("resize"));
    }

    // A file is read while the event loop goes on: the window keeps answering while a long file is read, and
    // the file's outcome arrives afterwards, with the message it always had.
    void importReadsWhileTheWindowGoesOn()
    {
        // The sentence is 65 bytes long and is added only while the size is below the maximum less
        // 100, so the file ends at least 36 bytes under kMaxBytes. It is about as large as a file
        // may be, which makes the read long, and it is still refused for the length of its text.
        QByteArray words;
        while (words.size() < DocumentFile::kMaxBytes - 100)
            words += "Common words of ordinary prose, read from a very long text file. ";
        const QString path = write("long.txt", words);
        int ticks = 0;
        // Holds the number of ticks at the first change of the error and ignores later changes,
        // since the first one marks the arrival of the outcome.
        std::optional<int> ticksAtArrival;
        QObject context;
        QTimer timer;
        connect(&timer, &QTimer::timeout, &context, [&ticks] { ++ticks; });
        connect(m_state.get(), &AppState::errorChanged, &context, [&] {
            if (!ticksAtArrival)
                ticksAtArrival = ticks;
        });
        // An interval of zero fires on each pass of the event loop, so the ticks count how often
        // the loop went round.
        timer.start(0);

        QCoro::Task<bool> import = state().importFile(QUrl::fromLocalFile(path));
        // The import must hand back control before it is done; an import that read the file on the
        // spot would already be ready here.
        QVERIFY(!import.isReady());
        QCOMPARE(await(std::move(import)).value, false);

        QCOMPARE(state().error().value_or(QString()), DocumentFileError(DocumentFileError::Kind::tooLong).message());
        // At least one tick before the outcome means that the loop ran in the meantime. If the
        // error had not changed at all, value_or(0) would make this fail as well.
        QVERIFY(ticksAtArrival.value_or(0) > 0);
    }

    // Whatever the user does before the file's text arrives that claims the editor cancels the import: the
    // cancelled import ends taking nothing, and nothing of it arrives later.
    void cancelledImportChangesNothing_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("another import") << "another import"
                                        << "The second file" << true;
        QTest::newRow("closing the editor") << "closing the editor"
                                            << "before" << false;
        QTest::newRow("a selection coming in") << "a selection"
                                               << "three words here" << true;
        QTest::newRow("another tool") << "another tool"
                                      << "before" << true;
        QTest::newRow("a job") << "a job"
                               << "before" << true;
    }

    void cancelledImportChangesNothing()
    {
        QFETCH(QString, by);
        QFETCH(QString, text);
        QFETCH(bool, expanded);
        state().setInput(RichDocument::fromText(QStringLiteral("before")));
        state().setExpanded(true);
        // The first import is started and not yet waited for, so the action chosen below falls
        // between the start of the read and the arrival of its text.
        QCoro::Task<Outcome<bool>> first =
            settle(state().importFile(QUrl::fromLocalFile(write("first.txt", "The first file"))));

        if (by == "another import") {
            QCOMPARE(await(state().importFile(QUrl::fromLocalFile(write("second.txt", "The second file")))).value,
                     true);
        } else if (by == "closing the editor") {
            state().collapse();
        } else if (by == "a selection") {
            QVERIFY(
                state().importSelection(QStringLiteral("three words here"), SelectionCommand::detect(), std::nullopt));
        } else if (by == "another tool") {
            state().choose(ToolMode::zezurezez);
        } else {
            state().setPending(jobOf(ToolMode::ravizezu, words(60)));
        }

        // settle() wraps the end of the import in an outcome and await() wraps that once more. The
        // outer value says that the wait ended; the inner error and value say how the import
        // ended. A cancelled import returns false and does not throw.
        const Outcome<Outcome<bool>> outcome = await(std::move(first));
        QVERIFY(outcome.value && !outcome.value->error);
        QCOMPARE(outcome.value->value, false);
        QCOMPARE(state().expanded(), expanded);
        QVERIFY(!state().error());
        // One row has switched to the other tool, so the test goes back to ravizezu, whose text
        // was at stake, before it compares.
        state().choose(ToolMode::ravizezu);
        QCOMPARE(inputText(state()), text);
    }

    // Quitting while a file is read: the import ends inside the state's end, touching nothing of it.
    void endOfTheStateEndsTheImport()
    {
        QCoro::Task<Outcome<bool>> import =
            settle(state().importFile(QUrl::fromLocalFile(write("notes.txt", "The file's text"))));
        QVERIFY(!import.isReady());

        // The state is destroyed here, in the middle of the test, so the reset in cleanup() finds
        // nothing left to do.
        m_state.reset();

        // Checked before the event loop runs again: the import has to end while the state is being
        // destroyed and not at some later pass of the loop.
        QVERIFY(import.isReady());
        const Outcome<Outcome<bool>> outcome = await(std::move(import));
        QVERIFY(outcome.value && !outcome.value->error);
        QCOMPARE(outcome.value->value, false);
    }

    void endOfTheStateNeverWaitsForARead_data()
    {
        QTest::addColumn<bool>("leased");
        QTest::newRow("a read stuck in the file system") << false;
        QTest::newRow("a file another program holds a lease on") << true;
    }

    // Quitting while a read is stuck (a network share that stopped answering, a file another program writes
    // under a lease) does not wait for it: the import ends inside the state's end, and the read is left behind.
    void endOfTheStateNeverWaitsForARead()
    {
        QFETCH(bool, leased);
        const QString path = write("notes.txt", "The file's text");
        std::optional<FileLease> lease;
        // Shared with the task on the import thread, so the semaphore lives until both sides are
        // done with it, even if the test returns early.
        const auto stuck = std::make_shared<QSemaphore>();
        if (leased) {
            lease.emplace(path);
            // Without a lease in force the row would pass without testing anything, so a lease
            // that could not be had counts as a failure.
            QVERIFY(lease->isHeld());
        } else {
            // Stands for a read stuck ahead of this one.
            importThread().start([stuck] { stuck->acquire(); });
        }
        // Called at the end of the test, and before that by the ceiling thread if the time runs
        // out. The join() keeps the two calls apart, and a second release of the semaphore merely
        // adds a permit that nobody takes.
        const auto unstick = [&] {
            stuck->release();
            if (lease)
                lease->release();
        };
        QCoro::Task<Outcome<bool>> import = settle(state().importFile(QUrl::fromLocalFile(path)));

        // Unstuck only after a generous ceiling, so that a state that waits fails the test instead of hanging it.
        std::mutex mutex;
        // Lets the ceiling thread stop as soon as the state is gone, so a passing run does not sit
        // out the 30 seconds.
        std::condition_variable ended;
        bool stateGone = false;
        bool unstuckByCeiling = false;
        std::thread ceiling([&] {
            std::unique_lock lock(mutex);
            // The flag is tested together with the wait, so neither a notification sent before the
            // wait began nor a spurious wake-up misleads the thread. False means that 30 seconds
            // passed with the state still being destroyed.
            if (!ended.wait_for(lock, std::chrono::seconds(30), [&] { return stateGone; })) {
                unstuckByCeiling = true;
                unstick();
            }
        });
        m_state.reset();
        {
            // The flag is set under the same mutex that the waiting thread holds while it tests
            // it, so the change cannot slip in between that test and the wait.
            const std::lock_guard lock(mutex);
            stateGone = true;
        }
        ended.notify_one();
        // After the join nothing else writes unstuckByCeiling, so the test can read it without the
        // lock.
        ceiling.join();
        // The read that was left behind is let go now. Files are read one at a time, so a task
        // still blocked would hold up the reads of later tests.
        unstick();

        QVERIFY(!unstuckByCeiling);
        QVERIFY(import.isReady());
        const Outcome<Outcome<bool>> outcome = await(std::move(import));
        QVERIFY(outcome.value && !outcome.value->error);
        QCOMPARE(outcome.value->value, false);
    }

    // Files are read one at a time, whichever state opens them: a read waits for the one before it to end.
    void filesAreReadOneAtATime()
    {
        const auto gate = std::make_shared<QSemaphore>();
        const auto firstEnded = std::make_shared<std::atomic<bool>>(false);
        QFuture<void> first = QtConcurrent::run(&importThread(), [gate, firstEnded] {
            gate->acquire();
            *firstEnded = true;
        });
        // Reports whether the first task had ended when this one began. The first cannot end
        // before the gate opens, and the gate opens only after both are queued, so two tasks
        // running side by side could be caught here with false.
        QFuture<bool> second = QtConcurrent::run(&importThread(), [firstEnded] { return firstEnded->load(); });
        gate->release();
        // Waited for without waitForFinished, which runs a task still queued on the waiting thread itself.
        QTRY_VERIFY_WITH_TIMEOUT(first.isFinished() && second.isFinished(), 60000);
        QVERIFY(second.result());
    }

    // Opening or dropping a file replaces the text as one step, also before any editor has shown the text
    // (as after signing in): Undo brings back the text as it was, Redo the file's.
    void importedFileIsOneUndoableStep_data()
    {
        QTest::addColumn<bool>("editorShown");
        QTest::newRow("editor shown") << true;
        QTest::newRow("no editor shown since signing in") << false;
    }

    void importedFileIsOneUndoableStep()
    {
        QFETCH(bool, editorShown);
        EditorHistory& history = state().editorHistory();
        state().setInput(RichDocument::fromText(QStringLiteral("My own typed text")));
        // The history is marked after the text is set and its undo steps are then removed, so both
        // rows start with the typed text and nothing to undo. They differ only in whether an
        // editor counts as having shown the text.
        history.setInitialized(editorShown);
        history.textView()->removeAllUndoActions();
        history.refresh();

        QCOMPARE(await(state().importFile(QUrl::fromLocalFile(write("notes.txt", "The file's text")))).value, true);
        QCOMPARE(inputText(state()), QStringLiteral("The file's text"));
        // The cursor stands at the start of the file's text with nothing selected.
        QCOMPARE(history.textView()->selectedRange(), (DocumentTextView::TextRange{0, 0}));
        QTRY_VERIFY(history.canUndo());

        history.textView()->undo();
        QCOMPARE(inputText(state()), QStringLiteral("My own typed text"));
        // The undo stack was empty before the import. One undo that restores the typed text and
        // leaves nothing more to undo therefore proves that the import was a single step.
        QVERIFY(!history.textView()->canUndo());
        history.textView()->redo();
        QCOMPARE(inputText(state()), QStringLiteral("The file's text"));
    }

    // A shorter file opened after a long text is shown from its first line, wherever the view was.
    void importedFileShowsItsStart()
    {
        DocumentTextView* view = state().editorHistory().textView();
        // The view gets a fixed, small size and is shown, so that its text is laid out and the
        // scroll bar has a real range.
        view->resize(400, 200);
        view->show();
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("Line %1 of the long text").arg(i);
        state().setInput(RichDocument::fromText(lines.join(QStringLiteral("\n\n"))));
        view->moveCursor(QTextCursor::End);
        view->ensureCursorVisible();
        // Makes sure that the view really is far down the long text; otherwise a scroll position
        // of 0 after the import would prove nothing.
        QTRY_VERIFY(view->verticalScrollBar()->value() > 1000);

        // The file has 40 paragraphs with blank lines between them, which at ordinary font sizes
        // is still more than a view of 200 pixels can hold. A scroll position of 0 is then a
        // choice and not the only position possible.
        QCOMPARE(
            await(state().importFile(QUrl::fromLocalFile(write("short.txt", lines.mid(0, 40).join("\n\n").toUtf8()))))
                .value,
            true);
        // Work that the import has left in the event queue, such as layout or scrolling, is done
        // first, so a late jump away from the top would be noticed.
        QCoreApplication::processEvents();
        QTRY_COMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(view->textCursor().position(), 0);
        view->hide();
    }

    void importedDocxKeepsItsFormatting()
    {
        QCOMPARE(await(state().importFile(
                           QUrl::fromLocalFile(QStringLiteral(LORVANE_FIXTURES "/documents/formatting.docx"))))
                     .value,
                 true);
        const RichDocument document = RichBridge::document(state().input());
        QVERIFY(!document.text().isEmpty());
        // One bold run anywhere in the document is enough. A run whose bold value is not set
        // counts as not bold, so a file whose formatting was dropped on the way in fails.
        bool bold = false;
        for (const RichBlock& block : document.blocks)
            for (const RichRun& run : block.runs)
                bold = bold || run.bold.value_or(false);
        QVERIFY(bold);
    }

    void importedImageGoesToReview()
    {
        state().setInput(RichDocument::fromText(QStringLiteral("before")));
        const QByteArray png = pngOf(QStringLiteral("Hello"));

        // The import reports true although the editor's text stays the same: an image counts as
        // taken once it waits in the capture review, with its bytes exactly as they were in the
        // file.
        QCOMPARE(await(state().importFile(QUrl::fromLocalFile(write("shot.png", png)))).value, true);

        QVERIFY(state().captureReview());
        QCOMPARE(state().captureReview()->data, png);
        QCOMPARE(state().captureReview()->image.size(), QSize(240, 60));
        QCOMPARE(inputText(state()), QStringLiteral("before"));
    }

    void undecodableImageIsUnreadable()
    {
        // The signature says PNG, the rest is not an image.
        QByteArray broken = pngOf(QStringLiteral("x")).left(40);
        // Forty bytes cover the 8-byte signature and the 25-byte header chunk of a PNG. The zeros
        // then stand where further chunks should be, so the file is recognised as an image and
        // fails only when it is decoded.
        broken.append(200, '\0');
        state().setInput(RichDocument::fromText(QStringLiteral("before")));

        QCOMPARE(await(state().importFile(QUrl::fromLocalFile(write("broken.png", broken)))).value, false);

        QVERIFY(!state().captureReview());
        QCOMPARE(state().error().value_or(QString()), QStringLiteral("This file could not be read."));
        QCOMPARE(inputText(state()), QStringLiteral("before"));
    }

    void exportWritesTheShownDraft()
    {
        showRewrite(words(60, QStringLiteral("submitted")), rewriteIn(QStringLiteral("The shown draft")));
        const QString path = m_fixture->home->filePath(QStringLiteral("out.docx"));

        state().exportDocument(ExportFormat::docx, QUrl::fromLocalFile(path));

        QCOMPARE(state().status(), QStringLiteral("Exported."));
        QVERIFY(!state().error());
        // The file is read back through the importer, so the check covers the text in the file and
        // not just the message of success.
        QCOMPARE(DocumentFile::read(QUrl::fromLocalFile(path)).document().text(), QStringLiteral("The shown draft"));
    }

    void exportFailures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty document") << ""
                                        << "out.pdf" << DocumentFileError(DocumentFileError::Kind::empty).message();
        QTest::newRow("folder does not exist") << "Some text"
                                               << "missing/out.pdf"
                                               << "The file could not be saved.";
        // An empty location resolves to the home folder itself, so the export is asked to write
        // over a directory.
        QTest::newRow("a folder in the way") << "Some text"
                                             << ""
                                             << "The file could not be saved.";
    }

    void exportFailures()
    {
        QFETCH(QString, text);
        QFETCH(QString, location);
        QFETCH(QString, error);
        state().setInput(RichDocument::fromText(text));
        // A status set beforehand must outlast a failed export; "Exported." in its place would
        // contradict the error.
        state().setStatus(QStringLiteral("before"));

        state().exportDocument(ExportFormat::pdf, QUrl::fromLocalFile(m_fixture->home->filePath(location)));

        QCOMPARE(state().error().value_or(QString()), error);
        QCOMPARE(state().status(), QStringLiteral("before"));
    }

    // Finished work

    void openFinishedWork_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<bool>("translating");
        QTest::addColumn<TranslationLanguage>("language");
        QTest::addColumn<QString>("shownStatus");

        QTest::newRow("translated into Ukrainian")
            << "completed" << std::optional<QString>("uk") << true << TranslationLanguage::uk << "Complete";
        QTest::newRow("not translated") << "completed" << std::optional<QString>() << false << TranslationLanguage::en
                                        << "Complete";
        // There is no supported translation language for de in a finished rewrite, so opening it
        // leaves translation off with English as the target and does not fail.
        QTest::newRow("unknown target") << "cancelled" << std::optional<QString>("de") << false
                                        << TranslationLanguage::en << "Cancelled";
    }

    void openFinishedWork()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, target);
        QFETCH(bool, translating);
        QFETCH(TranslationLanguage, language);
        QFETCH(QString, shownStatus);

        JobResult result = rewriteIn(QStringLiteral("draft"), std::nullopt, target);
        result.status = status;
        // Only the cancelled row carries an error, and opening the work must show that error in
        // the state; the other rows must end with none.
        result.error = status == "cancelled" ? std::optional<QString>("Stopped.") : std::nullopt;
        state().setFinished(FinishedWork{ToolMode::zezurezez, RichDocument::fromText(QStringLiteral("submitted")),
                                         QStringLiteral("de"), result});
        // This text goes to ravizezu, the tool on show so far. Opening a rewrite changes the other
        // tool's text, so this one must still be there at the end.
        state().setInput(RichDocument::fromText(QStringLiteral("detector text")));
        // Translation and the selected draft are set to values the row does not expect, so the
        // checks pass only if openFinishedWork() sets them itself. Draft 2 must give way to 0,
        // because a selection made in another result means nothing in this one.
        state().setTranslation(!translating, TranslationLanguage::uk);
        state().setSelectedDraft(2);

        state().openFinishedWork();

        QCOMPARE(state().mode(), ToolMode::zezurezez);
        QCOMPARE(inputText(state()), QStringLiteral("submitted"));
        QCOMPARE(state().language(), QStringLiteral("de"));
        QCOMPARE(state().result(), std::optional(result));
        QCOMPARE(state().showOriginal(), status != "completed");
        QCOMPARE(state().translationEnabled(), translating);
        QCOMPARE(state().translationTarget(), language);
        QCOMPARE(state().selectedDraft(), 0);
        QCOMPARE(state().status(), shownStatus);
        QCOMPARE(state().error(), result.error);
        QVERIFY(state().expanded());
        state().choose(ToolMode::ravizezu);
        QCOMPARE(inputText(state()), QStringLiteral("detector text"));
    }

    // A pending job comes before finished work: the tool of the job stays and the old result is
    // not shown, yet the editor opens, so the request is not without effect.
    void openFinishedWorkWithAJobPendingShowsTheJob()
    {
        state().setPending(jobOf(ToolMode::ravizezu, QStringLiteral("job text")));
        state().setFinished(FinishedWork{ToolMode::zezurezez, RichDocument::fromText(QStringLiteral("old")),
                                         QStringLiteral("auto"), rewriteIn(QStringLiteral("d"))});
        state().setExpanded(false);
        state().openFinishedWork();
        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QVERIFY(!state().result());
        QVERIFY(state().expanded());
    }

    // Capture and recognition

    void capture_data()
    {
        QTest::addColumn<int>("outcome"); // 0 image, 1 cancelled, 2 error
        QTest::addColumn<bool>("review");
        QTest::addColumn<QString>("error");

        QTest::newRow("region picked") << 0 << true << QString();
        QTest::newRow("picker cancelled") << 1 << false << QString();
        QTest::newRow("screen cannot be read") << 2 << false << QString::fromUtf8(OCRError::permission().what());
    }

    void capture()
    {
        QFETCH(int, outcome);
        QFETCH(bool, review);
        QFETCH(QString, error);

        // Both values are taken inside the fake picker, since the state during the pick can no
        // longer be observed once capture() has returned.
        bool capturingDuringPick = false;
        QStringList callsBeforePick;
        state().setScreenCapture([&]() -> QCoro::Task<std::optional<CapturedImage>> {
            capturingDuringPick = state().capturing();
            callsBeforePick = m_hooks.calls;
            if (outcome == 2)
                throw OCRError::permission();
            co_return outcome == 0 ? std::optional(capturedOf(QStringLiteral("Hi"))) : std::nullopt;
        });
        state().setExpanded(false);

        await(state().capture());

        QVERIFY(capturingDuringPick);
        // The window has to be out of the way before the region is picked, so by then "hide" must
        // have been called and nothing else. "show" is checked separately, because it must follow
        // in each outcome, the error included.
        QCOMPARE(callsBeforePick, QStringList{"hide"});
        QCOMPARE(m_hooks.calls.first(), QStringLiteral("hide"));
        QVERIFY(m_hooks.calls.contains("show"));
        QCOMPARE(state().captureReview().has_value(), review);
        QCOMPARE(state().error().value_or(QString()), error);
        // A cancelled pick leaves the editor collapsed as it was, while an image or an error opens
        // it, since each of those has something to show.
        QCOMPARE(state().expanded(), outcome != 1);
        QVERIFY(!state().capturing());
        QVERIFY(!state().recognizing());
    }

    void captureNeedsAnAccountAndNoJob()
    {
        bool picked = false;
        state().setScreenCapture([&]() -> QCoro::Task<std::optional<CapturedImage>> {
            picked = true;
            co_return std::nullopt;
        });
        // The two conditions are tried one at a time: first an account with a job pending, then no
        // job and no account.
        state().setPending(jobOf(ToolMode::ravizezu, QStringLiteral("t")));
        await(state().capture());
        state().setPending(std::nullopt);
        state().setAccount(std::nullopt);
        await(state().capture());
        QVERIFY(!picked);
        // A refused capture must not even hide the window, or it would vanish with no picker to
        // bring it back.
        QVERIFY(m_hooks.calls.isEmpty());
    }

    void recognitionReplacesTheTextForGood()
    {
        state().ravizezuHistory().setInitialized(true);
        state().setInput(RichDocument::fromText(QStringLiteral("earlier text")));
        // Confirms that there is an undo step to lose; without it the later check that nothing can
        // be undone would hold trivially.
        QVERIFY(state().ravizezuHistory().canUndo());
        const CapturedImage captured = capturedOf(QStringLiteral("Recognised"));
        state().setCaptureReview(captured);
        state().setExpanded(false);

        QByteArray seen;
        bool flagsDuringRecognition = false;
        // The recogniser is passed in as an argument, so the test can see which bytes it is given
        // and read the flags while it is at work.
        await(state().recognizeCapture([&](QByteArray data) -> QCoro::Task<OCRResult> {
            seen = data;
            flagsDuringRecognition = state().capturing() && state().recognizing();
            co_return OCRResult{captured.image, QStringLiteral("Recognised line\nsecond line "), {"en-US"}};
        }));

        QCOMPARE(seen, captured.data);
        QVERIFY(flagsDuringRecognition);
        // The recognised text alone, as a plain document in the editor.
        const QString expected =
            RichBridge::document(*RichBridge::attributed(RichDocument::fromText("Recognised line\nsecond line ")))
                .text();
        // The expected text has gone through the same conversion to the editor's form and back, so
        // the comparison does not depend on how a single line break or a trailing space is
        // represented there.
        QCOMPARE(inputText(state()), expected);
        QVERIFY(!state().ravizezuHistory().canUndo());
        // The view's own undo is tried as well, since the user can reach it directly, and it must
        // not bring back the earlier text.
        state().ravizezuHistory().textView()->undo();
        QCOMPARE(inputText(state()), expected);
        QVERIFY(state().capturePreview());
        QVERIFY(!state().captureReview());
        QVERIFY(state().expanded());
        QCOMPARE(state().status(),
                 QStringLiteral("Recognized locally. Review and correct the text before running a tool."));
        QVERIFY(!state().capturing() && !state().recognizing());
    }

    void failedRecognitionKeepsTheReview()
    {
        state().setInput(RichDocument::fromText(QStringLiteral("earlier text")));
        state().setCaptureReview(capturedOf(QStringLiteral("x")));

        await(state().recognizeCapture([](QByteArray) -> QCoro::Task<OCRResult> {
            throw OCRError::empty();
            // It is not reached, but the co_return makes the lambda a coroutine. Without it the
            // error would be thrown straight from the call and not delivered through the task that
            // the state awaits.
            co_return OCRResult{};
        }));

        // The picture stays in review after a failure, so recognition can be tried again without a
        // new capture.
        QVERIFY(state().captureReview());
        QCOMPARE(state().error().value_or(QString()), QString::fromUtf8(OCRError::empty().what()));
        QCOMPARE(inputText(state()), QStringLiteral("earlier text"));
        QVERIFY(!state().capturing() && !state().recognizing());
    }

    void aJobStartedDuringRecognitionKeepsItsText()
    {
        state().setInput(RichDocument::fromText(QStringLiteral("job text")));
        state().setCaptureReview(capturedOf(QStringLiteral("x")));

        await(state().recognizeCapture([this](QByteArray) -> QCoro::Task<OCRResult> {
            // The job begins while the recogniser is at work, after the checks made at the start
            // have passed. The state therefore has to look again before it uses the recognised
            // text, which must not replace the text that was submitted.
            state().setPending(jobOf(ToolMode::ravizezu, QStringLiteral("job text")));
            co_return OCRResult{QImage(2, 2, QImage::Format_RGB32), QStringLiteral("recognised"), {}};
        }));

        QCOMPARE(inputText(state()), QStringLiteral("job text"));
        // The recognised text was not used, so the capture stays in review and is not lost.
        QVERIFY(state().captureReview());
        QVERIFY(!state().capturing() && !state().recognizing());
    }
};

// Supplies the program's entry point for this test class. The .moc file has to be included in this
// source as well, because a class with Q_OBJECT is defined here and not in a header.
LORVANE_TEST_MAIN(TestEditingOps)
#include "tst_editingops.moc"
