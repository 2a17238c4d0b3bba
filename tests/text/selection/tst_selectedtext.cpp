// The selected-text flow over an in-memory desktop: validation and matching rules, every step of
// capture and replace, their waits and caps, and when the user's clipboard is put back.
#include "text/selection/SelectedText.h"

#include "core/jobs/CancellationError.h"
#include "support/FakeDesktop.h"
#include "support/SelectionOutcome.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "text/selection/SelectionCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

using namespace lorvane;

namespace {

using SelectionKind = SelectionError::Kind;

// The pid stands apart from kOther because SelectionSource is built from a bare pid and name,
// while capture takes the whole RunningApplication. kThird is the application that gets in front
// where a test needs a switch.
constexpr qint32 kOtherPid = 4242;
const RunningApplication kOther{kOtherPid, QStringLiteral("Notes")};
const RunningApplication kThird{4343, QStringLiteral("Mail")};

using Item = std::vector<std::pair<QString, QByteArray>>;

// One item holding a single type. A clipboard is a list of such items, so wrapping the result in
// braces gives a whole SavedClipboard that can be written or compared.
Item textItem(const QByteArray& text)
{
    return {{QStringLiteral("text/plain"), text}};
}

// What the user had copied before the shortcut: two items, the second one without any data.
SavedClipboard usersClipboard()
{
    // The second type and the empty item are there for the comparisons: a restore that kept plain
    // text alone, or dropped the item without data, would no longer equal this value.
    return {{{QStringLiteral("text/plain"), "mine"}, {QStringLiteral("text/html"), "<b>mine</b>"}}, {}};
}

using test::SelectionOutcome;

// A template, so that the tasks of both capture and replace can be run to their end here. The
// outcome holds the text or the error, which lets the tests compare failures without a try block
// of their own.
template <typename Task> SelectionOutcome finish(Task task)
{
    // The one bound for both flows. It has to stay above the longest wait a flow can go through,
    // or tests that sit out a whole wait would be cut short.
    return test::finishWithin(std::move(task), 20000);
}

// Counts the calls of one name from the moment another call was made, and acts on the n-th.
struct After
{
    QString trigger;
    QString counted;
    // Counted from 1. With trigger "keystroke:copy", counted "frontmost" and n 3, the action runs
    // inside the third front query after the keystroke; front queries made before the keystroke
    // don't count.
    int n;
    std::function<void()> action;
    // Set by the trigger and not cleared again, so a second trigger call neither restarts nor
    // stops the counting.
    bool armed = false;
    // Goes on rising past n. The test for equality with n is what makes the action run a single
    // time.
    int seen = 0;

    // Handed to the fake desktop as its script, which receives the names of the calls the flow
    // makes. The action therefore runs in the middle of such a call, at an exact point of the flow
    // and not after some guessed delay.
    void operator()(const QString& call)
    {
        // The trigger is tested first, so the call that arms the counter is not counted itself.
        // For the same reason trigger and counted have to differ: with equal names the second
        // branch would not be reached.
        if (call == trigger)
            armed = true;
        else if (armed && call == counted && ++seen == n)
            action();
    }
};

// Built from plain text, yet replace is expected to put an HTML form of it on the clipboard as
// well. Tests that check the pasted bytes rely on these exact words.
RichDocument resultDocument()
{
    return RichDocument::fromText(QStringLiteral("Better words."));
}

} // namespace

class TestSelectedText : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeDesktop> m_desktop;

    // The other application in front, no accessibility answer, the user's clipboard in place.
    FakeDesktop& desktop() { return *m_desktop; }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so the recorded
    // calls, the script and the clipboard start afresh every time. Tests change only what their
    // case needs.
    void init()
    {
        m_desktop = std::make_shared<FakeDesktop>();
        m_desktop->front = kOther;
        m_desktop->running = {kOther, kThird};
        m_desktop->items = usersClipboard();
        Platform platform = testPlatform();
        // The same object stands in for both the applications and the clipboard. Their calls thus
        // land in one list, which is what makes it possible to check the order between, say, a
        // modifier query and a keystroke.
        platform.otherApplications = m_desktop;
        platform.clipboard = m_desktop;
        Platform::install(platform);
    }

    // Replaces the platform that holds the fake, so nothing run after a test reaches the desktop
    // of that test through it.
    void cleanup() { Platform::install({}); }

    void validate_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The expected error kind as a number, with -1 for a row that has to succeed. The same
        // convention is used by the other tables with an error column.
        QTest::addColumn<int>("error");

        QTest::newRow("trimmed") << QStringLiteral("\n  Hello world \t\n") << QStringLiteral("Hello world") << -1;
        QTest::newRow("nothing") << QString() << QString() << int(SelectionKind::empty);
        // U+2028, the Unicode line separator, has to count as white space too, or this text would
        // come back as a one-character selection.
        QTest::newRow("only spaces and newlines")
            << QStringLiteral(" \n\r\n\t \u2028") << QString() << int(SelectionKind::empty);
        // The limit is counted in UTF-8 bytes, not in characters. The euro sign takes 3 bytes, so
        // 333,333 of them and one "a" make 999,999 + 1 = 1,000,000 bytes, which is still accepted.
        QTest::newRow("exactly the limit in multi-byte characters")
            << QString(QString(333'333, QChar(0x20AC)) + QLatin1Char('a'))
            << QString(QString(333'333, QChar(0x20AC)) + QLatin1Char('a')) << -1;
        // Raw, this is 1,000,003 bytes; trimmed it is 1,000,000. It passes only if the white space
        // is taken off before the size is checked.
        QTest::newRow("limit reached after trimming")
            << QString(QStringLiteral("  ") + QString(1'000'000, QLatin1Char('x')) + QStringLiteral("\n"))
            << QString(1'000'000, QLatin1Char('x')) << -1;
        QTest::newRow("one byte over") << QString(1'000'001, QLatin1Char('x')) << QString()
                                       << int(SelectionKind::tooLarge);
        // U+00E9 takes 2 bytes in UTF-8, so 500,001 characters make 1,000,002 bytes. A limit
        // counted in characters would let this through.
        QTest::newRow("few characters, too many bytes")
            << QString(500'001, QChar(0x00E9)) << QString() << int(SelectionKind::tooLarge);
    }

    void validate()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(int, error);
        try {
            const QString result = SelectedText::validate(input);
            // Reached only when validate() did not throw. In a row that expects an error this
            // comparison fails, so a missing exception can't pass unnoticed.
            QCOMPARE(error, -1);
            QCOMPARE(result, expected);
        } catch (const SelectionError& e) {
            // In a row that expects success the expected value is -1, so an unexpected
            // SelectionError shows up here as a mismatch with the kind that was thrown.
            QCOMPARE(int(e.kind()), error);
        }
    }

    void matches_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("expected");

        QTest::newRow("same") << QStringLiteral("one two") << QStringLiteral("one two") << true;
        QTest::newRow("spacing and line breaks")
            << QStringLiteral("one two\nthree") << QStringLiteral("  one\t\ttwo \r\n\n three\n") << true;
        // The no-break space in the given text has to match an ordinary space in the record, since
        // applications may hand out the same words with either.
        QTest::newRow("no-break space is white space")
            << QStringLiteral("one two") << QStringLiteral("one\u00A0two") << true;
        // The record has the accented letter as one code point, the given text as "e" followed by
        // a combining accent. They differ as strings and are equal only after Unicode
        // normalization.
        QTest::newRow("canonically equivalent") << QStringLiteral("caf\u00E9") << QStringLiteral("cafe\u0301") << true;
        QTest::newRow("another word") << QStringLiteral("one two") << QStringLiteral("one too") << false;
        // Runs of white space are reduced, not removed: if they were dropped altogether, "one two"
        // and "onetwo" would match and a changed text would pass for the old one.
        QTest::newRow("words joined") << QStringLiteral("one two") << QStringLiteral("onetwo") << false;
        // An empty record matches nothing, not even an empty text. Otherwise a source without text
        // would accept a place where nothing is selected.
        QTest::newRow("empty record, empty text") << QString() << QString() << false;
        QTest::newRow("empty record, any text") << QString() << QStringLiteral("one") << false;
        // The refusal above depends on the record being empty as stored. Two spaces are not empty,
        // and they match a line break because both sides are white space alone.
        QTest::newRow("white space record") << QStringLiteral("  ") << QStringLiteral("\n") << true;
    }

    void matches()
    {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(bool, expected);
        QCOMPARE(SelectionSource(kOtherPid, QStringLiteral("Notes"), stored).matches(given), expected);
    }

    void recordsAndCommands()
    {
        const SelectionSource source(kOtherPid, QStringLiteral("Notes"), QStringLiteral("caf\u00E9"));
        // Equality takes the pid, the name and the text together, and the text counts as equal in
        // either Unicode spelling. The two lines after this one change one of the other parts at a
        // time.
        QVERIFY(source == SelectionSource(kOtherPid, QStringLiteral("Notes"), QStringLiteral("cafe\u0301")));
        QVERIFY(!(source == SelectionSource(kOtherPid + 1, QStringLiteral("Notes"), QStringLiteral("caf\u00E9"))));
        QVERIFY(!(source == SelectionSource(kOtherPid, QStringLiteral("Mail"), QStringLiteral("caf\u00E9"))));

        QVERIFY(SelectionCommand::translate(TranslationLanguage::uk) ==
                SelectionCommand::translate(TranslationLanguage::uk));
        QVERIFY(!(SelectionCommand::translate(TranslationLanguage::uk) ==
                  SelectionCommand::translate(TranslationLanguage::en)));
        QVERIFY(!(SelectionCommand::detect() == SelectionCommand::humanize()));

        // The lookup is by exact spelling: the same word with a capital letter, an unknown word
        // and an empty string all give no command, as does a preference that isn't there.
        QCOMPARE(SelectionCommand::fromPreference(QStringLiteral("ravizezu")), SelectionCommand::detect());
        QCOMPARE(SelectionCommand::fromPreference(QStringLiteral("zezurezez")), SelectionCommand::humanize());
        QCOMPARE(SelectionCommand::fromPreference(std::nullopt), std::nullopt);
        for (const QString& other :
             {QStringLiteral("menu"), QStringLiteral("Ravizezu"), QStringLiteral("translate"), QString()})
            QCOMPARE(SelectionCommand::fromPreference(other), std::nullopt);

        QCOMPARE(SelectionError(SelectionKind::changedApplication).errorDescription(),
                 QStringLiteral("The active app changed. Select your text and try again."));
        QCOMPARE(QString::fromUtf8(SelectionError(SelectionKind::applicationClosed).what()),
                 QStringLiteral("The app with your selection is no longer open. Copy the result instead."));
    }

    // Refusals that must come before the other application is touched in any way.
    void captureRefusesEarly_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("ownProcess");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("calls");

        // The whole list of calls is compared, not just the error. A flow that asked for the front
        // application or the focused element before the trust check would fail here even with the
        // right error kind.
        QTest::newRow("not trusted") << false << false << int(SelectionKind::permission) << QStringList{"trusted"};
        // Trust is checked first, then the pid against the running process. The second check needs
        // no desktop call, so the list still ends at "trusted".
        QTest::newRow("own process") << true << true << int(SelectionKind::empty) << QStringList{"trusted"};
    }

    void captureRefusesEarly()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, ownProcess);
        QFETCH(int, error);
        QFETCH(QStringList, calls);
        desktop().isTrusted = trusted;
        // There is a usable selection on offer, so a refusal can't be put down to nothing being
        // selected.
        desktop().focused = FocusedElement{false, QStringLiteral("text")};
        // The real pid of the test process is needed, because capture tells its own application by
        // pid. The name plays no part in which row this is.
        const RunningApplication own{qint32(QCoreApplication::applicationPid()), QStringLiteral("Lorvane")};
        const SelectionOutcome outcome = finish(SelectedText::capture(ownProcess ? own : kOther));
        QCOMPARE(outcome.kind(), SelectionKind(error));
        QCOMPARE(desktop().calls, calls);
    }

    // Answers from accessibility: taken as they are, with no keystroke and no clipboard.
    void captureThroughAccessibility_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("error");

        QTest::newRow("selection trimmed")
            << false << QStringLiteral(" Some text\n") << QStringLiteral("Some text") << -1;
        // The field does report a text here, and it still has to be withheld. The user gets the
        // same message as for nothing selected.
        QTest::newRow("secure field") << true << QStringLiteral("hunter2") << QString() << int(SelectionKind::empty);
        // A selection of white space counts as an answer from accessibility, so the flow ends with
        // it. That is unlike a focused element that reports no selection, where the copy keystroke
        // is still tried.
        QTest::newRow("only white space, no fallback")
            << false << QStringLiteral(" \n ") << QString() << int(SelectionKind::empty);
        QTest::newRow("too large, no fallback")
            << false << QString(1'000'001, QLatin1Char('x')) << QString() << int(SelectionKind::tooLarge);
    }

    void captureThroughAccessibility()
    {
        QFETCH(bool, secure);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        QFETCH(int, error);
        desktop().focused = FocusedElement{secure, selected};
        // Text selected elsewhere must not matter: the flow never gets to copy it.
        desktop().script =
            After{"keystroke:copy", "changeCount", 1, [this] { desktop().foreignWrite({textItem("elsewhere")}); }};
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        if (error < 0) {
            QVERIFY(!outcome.error);
            QCOMPARE(outcome.text, expected);
        } else {
            QCOMPARE(outcome.kind(), SelectionKind(error));
        }
        QCOMPARE(desktop().callCount("keystroke:copy"), 0);
        QCOMPARE(desktop().callCount("save"), 0);
        QCOMPARE(desktop().items, usersClipboard());
    }

    // The copy keystroke: what it copies is returned and the user's clipboard comes back.
    void captureThroughCopy_data()
    {
        QTest::addColumn<bool>("noFocusedElement");
        // Counts front queries after the keystroke, which come once a step, so 1 means that the
        // copy arrives during the first step of the wait.
        QTest::addColumn<int>("landsAtStep");
        QTest::addColumn<QByteArray>("copied");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("handledAtOnce");

        QTest::newRow("no focused element")
            << true << 1 << QByteArray("  copied\n") << QStringLiteral("copied") << -1 << false;
        QTest::newRow("focused element without selection")
            << false << 1 << QByteArray("copied") << QStringLiteral("copied") << -1 << false;
        // The 40 is written out while other tests use kCopySteps. With a shorter wait the copy
        // would land too late and this row would fail; with a longer one it would pass without
        // being at the last step any more.
        QTest::newRow("lands at the last step")
            << true << 40 << QByteArray("late") << QStringLiteral("late") << -1 << false;
        // An application that shows it has handled the keystroke at once: its copy may still come a little later.
        QTest::newRow("keystroke handled at once, lands as the wait after it ends")
            << true << SelectedText::kNothingSelectedCopySteps << QByteArray("slow") << QStringLiteral("slow") << -1
            << true;
        QTest::newRow("copied only white space")
            << true << 3 << QByteArray(" \n") << QString() << int(SelectionKind::empty) << false;
        // A null byte array, as opposed to an empty one, tells the script to write an image in
        // place of text. The clipboard then changes without there being anything to read as plain
        // text.
        QTest::newRow("copied no plain text")
            << true << 3 << QByteArray() << QString() << int(SelectionKind::empty) << false;
    }

    void captureThroughCopy()
    {
        QFETCH(bool, noFocusedElement);
        QFETCH(int, landsAtStep);
        QFETCH(QByteArray, copied);
        QFETCH(QString, expected);
        QFETCH(int, error);
        QFETCH(bool, handledAtOnce);
        if (!noFocusedElement)
            desktop().focused = FocusedElement{false, QString()};
        if (handledAtOnce)
            desktop().handlesInputAfter = 0;
        // Each copy-wait step asks once which application is in front.
        desktop().script = After{"keystroke:copy", "frontmost", landsAtStep, [this, copied] {
                                     // isNull() and not isEmpty() makes the choice, so white-space
                                     // text such as " \n" is still written as text.
                                     desktop().foreignWrite(copied.isNull() ? SavedClipboard{{{"image/png", "png"}}}
                                                                            : SavedClipboard{textItem(copied)});
                                 }};
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        if (error < 0) {
            QVERIFY(!outcome.error);
            QCOMPARE(outcome.text, expected);
        } else {
            QCOMPARE(outcome.kind(), SelectionKind(error));
        }
        QCOMPARE(desktop().callCount("keystroke:copy"), 1);
        // Holds for the failing rows too: once the copy has changed the clipboard, it has to be
        // put back whether or not its text was of use.
        QCOMPARE(desktop().callCount("restore"), 1);
        QCOMPARE(desktop().items, usersClipboard());
    }

    // A copy bigger than the reading takes is too large, without its text ever being read whole.
    void captureRefusesATooLargeCopy()
    {
        desktop().script =
            After{"keystroke:copy", "frontmost", 2,
                  [this] { desktop().foreignWrite({textItem(QByteArray(SelectedText::kMaxReadBytes + 1, 'x'))}); }};
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        QCOMPARE(outcome.kind(), SelectionKind::tooLarge);
        QCOMPARE(desktop().callCount("restore"), 1);
        QCOMPARE(desktop().items, usersClipboard());
    }

    // An application that tells through accessibility that nothing is selected, or shows that it has handled
    // the keystroke, and copies nothing at once, gets the message after a few steps rather than at the end of
    // the whole copy wait. One that can do neither gets the whole wait.
    void captureEndsEarlyWhenTheApplicationTellsNothingIsSelected_data()
    {
        QTest::addColumn<bool>("tells");
        // How late the fake shows that it has handled the keystroke; -1 leaves the fake as it is,
        // which gives no such sign.
        QTest::addColumn<int>("handlesAfter");
        QTest::addColumn<int>("steps");
        QTest::newRow("nothing selected, as accessibility tells")
            << true << -1 << SelectedText::kNothingSelectedCopySteps;
        QTest::newRow("no accessibility") << false << -1 << SelectedText::kCopySteps;
        QTest::newRow("no accessibility, keystroke handled at once")
            << false << 0 << SelectedText::kNothingSelectedCopySteps;
        // The handling shows up at the 20th step, as 19 steps pass before it, and the wait then
        // runs kHandledCopySteps longer. The sum has to stay below kCopySteps for the row to show
        // an early end.
        QTest::newRow("no accessibility, keystroke handled late")
            << false << 19 << 20 + SelectedText::kHandledCopySteps;
        // A sign that would come only after kCopySteps must not stretch the wait: the overall cap
        // holds.
        QTest::newRow("no accessibility, keystroke handled after the whole wait")
            << false << SelectedText::kCopySteps << SelectedText::kCopySteps;
    }

    void captureEndsEarlyWhenTheApplicationTellsNothingIsSelected()
    {
        QFETCH(bool, tells);
        QFETCH(int, handlesAfter);
        QFETCH(int, steps);
        if (tells)
            desktop().focused = FocusedElement{false, QString()};
        if (handlesAfter >= 0)
            desktop().handlesInputAfter = handlesAfter;
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        QCOMPARE(outcome.kind(), SelectionKind::empty);
        QCOMPARE(desktop().callCount("keystroke:copy"), 1);
        // The front is asked before and after the user's clipboard is saved, then once a step.
        QCOMPARE(desktop().callCount("frontmost"), 2 + steps);
        QCOMPARE(desktop().items, usersClipboard());
    }

    // A terminal's selection is read from the primary selection, with no keystroke; a terminal with no
    // copy keystroke and nothing selected there ends with the message, and one with a copy keystroke
    // gets it.
    void captureReadsATerminalsPrimarySelection_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("error");
        // How many copy keystrokes are expected. It is 1 only where the terminal has a copy
        // shortcut and its primary selection gave nothing.
        QTest::addColumn<int>("copies");

        const int plain = int(EditingWindow::terminalWithoutShortcuts);
        const int shifted = int(EditingWindow::terminal);
        QTest::newRow("selected in a terminal without shortcuts")
            << plain << QStringLiteral(" ls -l\n") << QStringLiteral("ls -l") << -1 << 0;
        QTest::newRow("selected in a terminal with shortcuts")
            << shifted << QStringLiteral("make") << QStringLiteral("make") << -1 << 0;
        QTest::newRow("nothing selected, no shortcuts")
            << plain << QString() << QString() << int(SelectionKind::empty) << 0;
        QTest::newRow("nothing selected, copy shortcut")
            << shifted << QString() << QString() << int(SelectionKind::empty) << 1;
        // Plain Latin letters take one byte each, so this is one byte over the reading cap. Too
        // large is a final answer: there is no copy keystroke after it.
        QTest::newRow("too large") << plain << QString(SelectedText::kMaxReadBytes + 1, QLatin1Char('y')) << QString()
                                   << int(SelectionKind::tooLarge) << 0;
    }

    void captureReadsATerminalsPrimarySelection()
    {
        QFETCH(int, kind);
        QFETCH(QString, primary);
        QFETCH(QString, expected);
        QFETCH(int, error);
        QFETCH(int, copies);
        desktop().kind = EditingWindow(kind);
        // A null string leaves the fake's primary selection unset, which stands for nothing
        // selected. Setting an empty string would be another case.
        if (!primary.isNull())
            desktop().primary = primary;
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        if (error < 0) {
            QVERIFY2(!outcome.error, outcome.describe().constData());
            QCOMPARE(outcome.text, expected);
        } else {
            QCOMPARE(outcome.kind(), SelectionKind(error));
        }
        // The primary selection is read once, also where the copy keystroke follows, so the flow
        // doesn't come back to it during the copy wait.
        QCOMPARE(desktop().callCount("primary"), 1);
        QCOMPARE(desktop().callCount("keystroke:copy"), copies);
        QCOMPARE(desktop().items, usersClipboard());
        // A terminal's selection is output: nothing is pasted back into any terminal.
        QVERIFY(!SelectedText::pastesBack(kOtherPid));
    }

    void captureRestoresSavedItemsExactly_data()
    {
        QTest::addColumn<SavedClipboard>("before");
        // The outer braces make a clipboard of one item and the inner ones leave that item empty.
        // The next row has no items at all, and the two must not be turned into each other.
        QTest::newRow("an item with no data stays an empty item") << SavedClipboard{{}};
        QTest::newRow("an empty clipboard stays empty") << SavedClipboard{};
        QTest::newRow("several items in order") << SavedClipboard{textItem("a"), {{"image/png", "png"}}, textItem("b")};
    }

    void captureRestoresSavedItemsExactly()
    {
        QFETCH(SavedClipboard, before);
        desktop().items = before;
        desktop().script =
            After{"keystroke:copy", "frontmost", 1, [this] { desktop().foreignWrite({textItem("copied")}); }};
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        QCOMPARE(outcome.text, QStringLiteral("copied"));
        QCOMPARE(desktop().items, before);
    }

    void captureLeavesAWriteDuringTheReadAlone()
    {
        // The other write comes just after the copied text was read, before the count is read again.
        desktop().script = [this, read = false](const QString& call) mutable {
            if (call == QLatin1String("keystroke:copy"))
                desktop().foreignWrite({textItem("copied")});
            else if (call == QLatin1String("plainText"))
                read = true;
            else if (read && call == QLatin1String("changeCount"))
                desktop().foreignWrite({textItem("the user copied this meanwhile")}), read = false;
        };
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        // The text had already been read, so the later write doesn't spoil the result. It does
        // forbid the restore: putting the old clipboard back would destroy what the user copied
        // last.
        QCOMPARE(outcome.text, QStringLiteral("copied"));
        QCOMPARE(desktop().callCount("restore"), 0);
        QCOMPARE(desktop().items, SavedClipboard{textItem("the user copied this meanwhile")});
    }

    void captureWaitsForModifiers_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("queries");
        // Five queries answer that a modifier is held and the sixth that none is, hence 6 queries
        // for 5 steps.
        QTest::newRow("released after five steps") << 5 << 6;
        // 1000 is far beyond the cap, so the modifiers never come free. The flow stops asking
        // after 30 queries and sends the keystroke all the same.
        QTest::newRow("held for ever: sent after 30 steps") << 1000 << 30;
    }

    void captureWaitsForModifiers()
    {
        QFETCH(int, held);
        QFETCH(int, queries);
        desktop().heldModifierQueries = held;
        desktop().script =
            After{"keystroke:copy", "frontmost", 1, [this] { desktop().foreignWrite({textItem("copied")}); }};
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        QCOMPARE(outcome.text, QStringLiteral("copied"));
        QCOMPARE(desktop().callCount("modifiers"), queries);
        // The last modifier query has to precede the keystroke. Keys still held from the user's
        // shortcut would otherwise combine with the copy keystroke.
        QVERIFY(desktop().calls.indexOf("keystroke:copy") > desktop().calls.lastIndexOf("modifiers"));
    }

    void captureRefusesAnotherFrontApplication_data()
    {
        QTest::addColumn<bool>("noneInFront");
        QTest::newRow("another application") << false;
        QTest::newRow("no application") << true;
    }

    void captureRefusesAnotherFrontApplication()
    {
        QFETCH(bool, noneInFront);
        // No application in front is refused just like a wrong one: the keystroke would have no
        // known receiver. The refusal comes before the clipboard is saved, so there is nothing to
        // undo.
        desktop().front = noneInFront ? std::nullopt : std::optional(kThird);
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        QCOMPARE(outcome.kind(), SelectionKind::changedApplication);
        QCOMPARE(desktop().callCount("save"), 0);
        QCOMPARE(desktop().callCount("keystroke:copy"), 0);
    }

    void captureGivesUpOnAnIgnoredCopy()
    {
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        QCOMPARE(outcome.kind(), SelectionKind::empty);
        QCOMPARE(desktop().callCount("frontmost"), 2 + SelectedText::kCopySteps);
        // The clipboard never changed, so there is nothing to put back. Restoring anyway would be
        // a needless write over the user's clipboard.
        QCOMPARE(desktop().callCount("restore"), 0);
        QCOMPARE(desktop().items, usersClipboard());
    }

    void captureFailsWhenTheKeystrokeCannotBeMade()
    {
        desktop().keystrokesWork = false;
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        // A keystroke that can't be made is reported like an empty selection, and since no copy
        // took place there is no restore either.
        QCOMPARE(outcome.kind(), SelectionKind::empty);
        QCOMPARE(desktop().callCount("restore"), 0);
        QCOMPARE(desktop().items, usersClipboard());
    }

    // The application changes during the copy wait: whether or not the copy has landed by then, or
    // lands a little later, the user's clipboard is what they had.
    void captureNoticesASwitchDuringTheCopyWait_data()
    {
        QTest::addColumn<int>("landsAfterSwitch");
        QTest::newRow("copy never lands") << -1;
        QTest::newRow("copy landed with the switch") << 0;
        QTest::newRow("copy lands just after the switch") << 3;
    }

    void captureNoticesASwitchDuringTheCopyWait()
    {
        QFETCH(int, landsAfterSwitch);
        desktop().script = [this, landsAfterSwitch, steps = 0, afterSwitch = -1](const QString& call) mutable {
            // Front queries made before the keystroke must not count as steps. As sent is tested
            // first, steps isn't raised until the copy has gone out.
            const bool sent = desktop().callCount("keystroke:copy") == 1;
            // The third step is in the middle of the wait. The switch happens inside the front
            // query, and with 0 the copy lands in that same call, so the flow meets both at once.
            if (sent && call == QLatin1String("frontmost") && ++steps == 3) {
                desktop().front = kThird;
                afterSwitch = 0;
                if (landsAfterSwitch == 0)
                    desktop().foreignWrite({textItem("selection")});
            } else if (afterSwitch >= 0 && call == QLatin1String("changeCount") && landsAfterSwitch > 0 &&
                       ++afterSwitch == landsAfterSwitch) {
                desktop().foreignWrite({textItem("selection")});
            }
        };
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        QCOMPARE(outcome.kind(), SelectionKind::changedApplication);
        // A copy that lands after the message is put back by the watch that goes on after it.
        QTRY_COMPARE(desktop().callCount("restore"), landsAfterSwitch < 0 ? 0 : 1);
        QCOMPARE(desktop().items, usersClipboard());
    }

    void captureRestoresACopyThatLandsAfterTheLastStep()
    {
        // Three queries more than one for each step of the wait, so the copy lands when the
        // capture has already ended as empty.
        desktop().script = After{"keystroke:copy", "changeCount", SelectedText::kCopySteps + 3,
                                 [this] { desktop().foreignWrite({textItem("selection")}); }};
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther));
        QCOMPARE(outcome.kind(), SelectionKind::empty);
        // The watch goes on after the message.
        QTRY_COMPARE_WITH_TIMEOUT(desktop().callCount("restore"), 1, 60000);
        QCOMPARE(desktop().items, usersClipboard());
    }

    // A stop request ends the flow with the cancellation error; a copy that has already landed is still
    // taken off the user's clipboard.
    void captureCancelledDuringAWait_data()
    {
        QTest::addColumn<QString>("cancelAt");
        QTest::addColumn<bool>("copyLanded");
        QTest::newRow("modifier wait") << QStringLiteral("modifiers") << false;
        QTest::newRow("copy wait") << QStringLiteral("keystroke:copy") << false;
        QTest::newRow("copy wait, copy already landed") << QStringLiteral("keystroke:copy") << true;
    }

    void captureCancelledDuringAWait()
    {
        QFETCH(QString, cancelAt);
        QFETCH(bool, copyLanded);
        if (cancelAt == QLatin1String("modifiers"))
            desktop().heldModifierQueries = 1000;
        std::stop_source stop;
        // cancelAt is captured by value because the desktop keeps the script after this function
        // has returned, and the first check reads it on each later call.
        desktop().script = [&, cancelAt, copyLanded](const QString& call) {
            // The call is already recorded when the script runs, so a count of 1 means the first
            // call of that name. Later modifier queries don't start another timer.
            if (call != cancelAt || desktop().callCount(call) != 1)
                return;
            if (copyLanded)
                desktop().foreignWrite({textItem("selection")});
            // The timer fires from the event loop, so the stop request reaches the flow while it
            // is waiting and not inside the desktop call itself.
            QTimer::singleShot(5, [&stop] { stop.request_stop(); });
        };
        const SelectionOutcome outcome = finish(SelectedText::capture(kOther, stop.get_token()));
        QVERIFY(outcome.cancelled());
        // A stop during the modifier wait has to end the flow before the keystroke goes out; in
        // the other rows it has been sent already.
        QCOMPARE(desktop().callCount("keystroke:copy"), cancelAt == QLatin1String("modifiers") ? 0 : 1);
        QCOMPARE(desktop().items, usersClipboard());
    }

    void replaceRefuses_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<bool>("staysBehind");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("kind");

        const int application = int(EditingWindow::application);
        QTest::newRow("not trusted") << false << false << false << int(SelectionKind::permission) << application;
        QTest::newRow("application quit")
            << true << true << false << int(SelectionKind::applicationClosed) << application;
        QTest::newRow("never comes to the front")
            << true << false << true << int(SelectionKind::changedApplication) << application;
        // Whatever was in front when the text was taken, nothing is typed into a terminal's command line.
        QTest::newRow("a terminal with a paste shortcut")
            << true << false << false << int(SelectionKind::selectionChanged) << int(EditingWindow::terminal);
        QTest::newRow("a terminal without one") << true << false << false << int(SelectionKind::selectionChanged)
                                                << int(EditingWindow::terminalWithoutShortcuts);
    }

    void replaceRefuses()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, quit);
        QFETCH(bool, staysBehind);
        QFETCH(int, error);
        QFETCH(int, kind);
        desktop().kind = EditingWindow(kind);
        desktop().isTrusted = trusted;
        // Something else is in front, so replace has to bring the source application forward
        // first. That is what the row with the failing activation depends on.
        desktop().front = kThird;
        if (quit)
            desktop().running = {kThird};
        desktop().activationWorks = !staysBehind;
        // Equal to the text of the source below, so none of the refusals comes from a selection
        // that has really changed.
        desktop().focused = FocusedElement{false, QStringLiteral("text")};
        const SelectionOutcome outcome =
            finish(SelectedText::replace(SelectionSource(kOtherPid, "Notes", "text"), resultDocument()));
        QCOMPARE(outcome.kind(), SelectionKind(error));
        if (staysBehind) {
            QCOMPARE(desktop().callCount("activate"), 1);
            // Activation is asked for once and not repeated; after that only the front application
            // is looked at, once a step, until kActivationSteps is used up.
            QCOMPARE(desktop().callCount("frontmost"), 1 + SelectedText::kActivationSteps);
        }
        QCOMPARE(desktop().callCount("write"), 0);
        QCOMPARE(desktop().items, usersClipboard());
    }

    // The selection is read again before anything is pasted.
    void replaceChecksTheSelection_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("error");

        QTest::newRow("another selection")
            << false << QStringLiteral("other words") << int(SelectionKind::selectionChanged);
        // Reported as a changed selection, while capture calls the same finding empty: here the
        // user did have a selection before.
        QTest::newRow("nothing selected any more")
            << false << QStringLiteral("  ") << int(SelectionKind::selectionChanged);
        QTest::newRow("now a password field") << true << QString() << int(SelectionKind::selectionChanged);
        // The size limit is applied before the comparison with the record, so this gets its own
        // error and not the one for a changed selection.
        QTest::newRow("now too large") << false << QString(1'000'001, QLatin1Char('x')) << int(SelectionKind::tooLarge);
        // Reduces to "Old words" like the record, so the paste goes ahead. A second look at a
        // selection may well give other line breaks for the same words.
        QTest::newRow("same words, other spacing") << false << QStringLiteral("Old\n  words ") << -1;
    }

    void replaceChecksTheSelection()
    {
        QFETCH(bool, secure);
        QFETCH(QString, selected);
        QFETCH(int, error);
        desktop().front = kThird;
        desktop().focused = FocusedElement{secure, selected};
        const SelectionOutcome outcome =
            finish(SelectedText::replace(SelectionSource(kOtherPid, "Notes", "Old words"), resultDocument()));
        QCOMPARE(desktop().calls.first(), QStringLiteral("trusted"));
        // The selection must be read once the application has been activated; read earlier, it
        // would be that of kThird. indexOf() gives -1 for a call that wasn't made, so a flow that
        // skips the reading fails here too.
        QVERIFY(desktop().calls.indexOf("activate") < desktop().calls.indexOf("focused"));
        if (error < 0) {
            QVERIFY(!outcome.error);
            QCOMPARE(desktop().callCount("keystroke:paste"), 1);
        } else {
            QCOMPARE(outcome.kind(), SelectionKind(error));
            QCOMPARE(desktop().callCount("write"), 0);
            QCOMPARE(desktop().callCount("keystroke:paste"), 0);
        }
        QCOMPARE(desktop().items, usersClipboard());
    }

    // The result is on the clipboard, in rich form, while the other application pastes it; afterwards
    // the user's own clipboard comes back unless someone else wrote in the meantime.
    void replacePastesAndRestores_data()
    {
        QTest::addColumn<bool>("foreignWriteAfterPaste");
        QTest::addColumn<bool>("cancelAfterPaste");
        QTest::newRow("restored") << false << false;
        QTest::newRow("another write wins") << true << false;
        QTest::newRow("a stop request after the keystroke is ignored") << false << true;
    }

    void replacePastesAndRestores()
    {
        QFETCH(bool, foreignWriteAfterPaste);
        QFETCH(bool, cancelAfterPaste);
        desktop().focused = FocusedElement{false, QStringLiteral("Old words")};
        std::stop_source stop;
        SavedClipboard pasted;
        SavedClipboard midway;
        desktop().script = [&](const QString& call) {
            if (call != QLatin1String("keystroke:paste"))
                return;
            // Taken inside the keystroke call, so this is exactly what the other application could
            // paste at that moment.
            pasted = desktop().items;
            // The result has to stay on the clipboard for longer than this. If the flow restored
            // and ended sooner, midway would still be empty or hold the user's items, and the
            // comparison below would fail.
            QTimer::singleShot(400, [&] { midway = desktop().items; });
            if (foreignWriteAfterPaste)
                QTimer::singleShot(100, [this] { desktop().foreignWrite({textItem("copied meanwhile")}); });
            if (cancelAfterPaste)
                QTimer::singleShot(50, [&stop] { stop.request_stop(); });
        };
        const SelectionOutcome outcome = finish(SelectedText::replace(SelectionSource(kOtherPid, "Notes", "Old words"),
                                                             resultDocument(), stop.get_token()));
        QVERIFY(!outcome.error);
        // The other application still finds the result when it gets round to reading the clipboard.
        if (!foreignWriteAfterPaste)
            QCOMPARE(midway, pasted);

        // One item with several types, not one item for each type: the forms are alternatives for
        // the same content, and the pasting application picks one.
        QCOMPARE(pasted.size(), size_t(1));
        QStringList types;
        for (const auto& [type, bytes] : pasted.front())
            types << type;
        QCOMPARE(types.first(), QStringLiteral("text/plain"));
        QVERIFY(types.contains("text/html"));
        QCOMPARE(pasted.front().front().second, QByteArray("Better words."));

        QCOMPARE(desktop().items,
                 foreignWriteAfterPaste ? SavedClipboard{textItem("copied meanwhile")} : usersClipboard());
    }

    // The text sent had the white space around the selection trimmed off; what is pasted over the selection
    // has it back, so whole lines stay whole lines.
    void pasteKeepsTheWhiteSpaceAroundTheSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("pasted");

        QTest::newRow("nothing around it") << QStringLiteral("Old words") << QStringLiteral("Better words.");
        QTest::newRow("whole lines end in a line break")
            << QStringLiteral("Old\nwords\n") << QStringLiteral("Better words.\n");
        // The leading "\n\n  " and the trailing " \n" are kept and the words between them
        // replaced, giving "\n\n  Better words. \n".
        QTest::newRow("line breaks and spaces on both sides")
            << QStringLiteral("\n\n  Old words \n") << QStringLiteral("\n\n  Better words. \n");
        QTest::newRow("Windows line ends") << QStringLiteral("Old words\r\n") << QStringLiteral("Better words.\r\n");
        QTest::newRow("tab and no-break space")
            << QStringLiteral("\tOld words\u00A0") << QStringLiteral("\tBetter words.\u00A0");
        // The selection begins and ends with a word, so there is nothing to carry over. The line
        // breaks between the words go away with the old text.
        QTest::newRow("white space within stays the result's")
            << QStringLiteral("Old \n\n words") << QStringLiteral("Better words.");
    }

    void pasteKeepsTheWhiteSpaceAroundTheSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, pasted);
        // The framing is checked by itself first, then through the whole flow, so a failure tells
        // whether the helper or its use is at fault.
        QCOMPARE(SelectedText::framed(selection, QStringLiteral("Better words.")), pasted);

        desktop().focused = FocusedElement{false, selection};
        SavedClipboard written;
        desktop().script = [&](const QString& call) {
            if (call == QLatin1String("keystroke:paste"))
                written = desktop().items;
        };
        const SelectionOutcome outcome =
            finish(SelectedText::replace(SelectionSource(kOtherPid, "Notes", "Old words"), resultDocument()));
        QVERIFY(!outcome.error);
        QCOMPARE(written.size(), size_t(1));
        QCOMPARE(written.front().front().first, QStringLiteral("text/plain"));
        QCOMPARE(QString::fromUtf8(written.front().front().second), pasted);
        QCOMPARE(desktop().items, usersClipboard());
    }

    void replaceRestoresWhenThePasteCannotBeSent()
    {
        desktop().focused = FocusedElement{false, QStringLiteral("Old words")};
        desktop().script = [this](const QString& call) {
            if (call == QLatin1String("keystroke:paste"))
                desktop().keystrokesWork = false;
        };
        const SelectionOutcome outcome =
            finish(SelectedText::replace(SelectionSource(kOtherPid, "Notes", "Old words"), resultDocument()));
        QCOMPARE(outcome.kind(), SelectionKind::selectionChanged);
        QCOMPARE(desktop().callCount("write"), 1);
        QCOMPARE(desktop().items, usersClipboard());
    }

    void replaceCancelledBeforeThePaste()
    {
        desktop().focused = FocusedElement{false, QStringLiteral("Old words")};
        std::stop_source stop;
        desktop().script = [&stop](const QString& call) {
            // The stop request hangs on the activate call, although the source application is in
            // front from the start. The test therefore relies on replace activating it in that
            // case too.
            if (call == QLatin1String("activate"))
                QTimer::singleShot(30, [&stop] { stop.request_stop(); });
        };
        const SelectionOutcome outcome = finish(SelectedText::replace(SelectionSource(kOtherPid, "Notes", "Old words"),
                                                             resultDocument(), stop.get_token()));
        QVERIFY(outcome.cancelled());
        // A stop that arrives this early must leave the clipboard unwritten, unlike one that comes
        // after the paste keystroke, which is ignored.
        QCOMPARE(desktop().callCount("write"), 0);
        QCOMPARE(desktop().callCount("keystroke:paste"), 0);
    }
};

LORVANE_TEST_MAIN(TestSelectedText)
#include "tst_selectedtext.moc"
