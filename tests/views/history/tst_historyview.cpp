// The history window's content on the offscreen platform, driven as a user would: the signed-out prompt,
// the placeholders and their buttons, typing in the search field (an accent-free query finds an accented
// text), the filter, choosing rows, the detail's switch and copy button, a damaged stored entry, the
// editor kept across entries, and the interface language.
#include "views/history/HistoryDetail.h"
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryView.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/editor/ErrorLabel.h"
#include "views/editor/PlainSymbolButton.h"
#include "views/gauge/SignalSummary.h"

#include "support/FocusChain.h"
#include "support/HistoryRecords.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/ViewFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;
using HistoryRules::Content;

namespace {

// Builds a real history view over the fixture's application state and drives it with keys, clicks
// and state changes. A test first calls the opening helper, which fills the state and then creates
// the view, and afterwards reads labels, buttons and panes by their object names. Effects of
// typing and clicking are mostly checked at once, while changes made through the state are polled
// for. Saved times count back from the real clock, because the view is given only the state and no
// time of its own. After each test the view is destroyed before the fixture is taken down.
QDateTime minutesBeforeNow(int minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes);
}

// Newest first, and chosen so that each entry shows another kind of detail: r1 has a score and no
// rewrite, z1 has both, r2 failed with a message. The word counts matter to later checks: 6 for
// r1, and 3 original and 5 rewritten words for z1.
std::vector<HistoryEntry> shownHistory()
{
    return {
        entryOf({ToolMode::ravizezu, "r1", "Le café était fermé ce matin", minutesBeforeNow(1), "completed", {}, 0.3}),
        entryOf({ToolMode::zezurezez, "z1", "Original words here", minutesBeforeNow(2), "completed",
                 QStringLiteral("Rewritten words are here now"), 0.1}),
        entryOf({ToolMode::ravizezu,
                 "r2",
                 "Second check\nwith two lines",
                 minutesBeforeNow(3),
                 "failed",
                 {},
                 {},
                 QStringLiteral("Server unavailable.")}),
    };
}

} // namespace

// Holds the one view of the running test. The state comes from the fixture and outlives the view.
class TestHistoryView : public QObject, protected test::ViewFixture
{
    Q_OBJECT

    std::unique_ptr<HistoryView> m_view;

    // Valid only after open() has run, since the set-up creates no view.
    HistoryView& view() { return *m_view; }

    // Sets account and history first and creates the view last, so it starts from a complete state
    // and needs no later update. When signed out the history is still stored, which lets a test
    // show that the missing account alone decides.
    HistoryView& open(bool signedIn = true, std::vector<HistoryEntry> history = shownHistory())
    {
        if (signedIn)
            state().setAccount(accountOf(QStringLiteral("A")));
        state().setHistory(std::move(history));
        m_view = std::make_unique<HistoryView>(state());
        m_view->resize(880, 650);
        m_view->show();
        return *m_view;
    }

    // Looks through all descendants by object name and type, and gives null when none fits. The
    // callers use the result unchecked, so renaming a widget in the view has to be matched here.
    template <typename T> T* child(const char* name) { return view().findChild<T*>(QLatin1String(name)); }

    QString text(const char* name) { return child<QLabel>(name)->text(); }

    // Asks for the common base class, so the tests do not depend on which kind of button the view
    // uses.
    QAbstractButton* button(const char* name) { return child<QAbstractButton>(name); }

    // Taken from the detail pane and not from the selection, so it tells what the user sees. Empty
    // when no entry is shown.
    QString shownId() { return view().detail()->entryId().value_or(QString()); }

    // Adds to what the field already holds; nothing is cleared first. Each character is a separate
    // key press, so the search runs through every stage of the query.
    void type(const QString& text)
    {
        view().searchField()->setFocus();
        QTest::keyClicks(view().searchField(), text);
    }

    // The row counts among the rows listed now, not in the stored history. Its rectangle is in
    // viewport coordinates, so the click goes to the viewport and not to the list widget.
    void clickRow(int row)
    {
        QListView* list = view().list();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QString editorText() { return view().detail()->editor()->textView()->document()->toPlainText(); }

private Q_SLOTS:
    // Moves the standard locations to their test directories, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Creates only the fixture. The view waits for open(), because the tests start from different
    // accounts and histories.
    void init() { setUpView(); }

    void cleanup()
    {
        // The view was built on the fixture's state, so it must go first.
        m_view.reset();
        tearDownView();
    }

    void signedOutAsksToSignIn()
    {
        open(false);
        // Three entries are stored, yet without an account the prompt takes the place of list and
        // detail.
        QCOMPARE(view().content(), Content::signIn);
        QVERIFY(child<QWidget>("historySignedOut")->isVisible());
        QVERIFY(!child<QWidget>("historySidebar")->isVisible());
        QVERIFY(!view().searchField()->isEnabled());
        QVERIFY(child<QWidget>("historyFooter")->isVisible());
        QCOMPARE(button("historySignIn")->text(), QStringLiteral("Sign in with browser"));
        QVERIFY(button("historySignIn")->isEnabled());
        state().setBusy(true);
        // Polled, so the view may take up the state change on a later turn of the event loop.
        QTRY_COMPARE(button("historySignIn")->text(), QStringLiteral("Opening browser…"));
        QVERIFY(!button("historySignIn")->isEnabled());
        QCOMPARE(view().minimumSize(), QSize(800, 520));
    }

    void newAccountWithoutHistory()
    {
        open(true, {});
        QCOMPARE(view().content(), Content::noHistory);
        QAbstractButton* newCheck = button("historyNewCheck");
        QVERIFY(newCheck->isVisible());
        QVERIFY(newCheck->isEnabled());
        // Capturing and a pending job are set and cleared one after the other, which shows that
        // each disables the button alone and that it comes back each time.
        state().setCapturing(true);
        QTRY_VERIFY(!newCheck->isEnabled());
        state().setCapturing(false);
        QTRY_VERIFY(newCheck->isEnabled());
        state().setPending(jobOf(ToolMode::ravizezu, QStringLiteral("text")));
        QTRY_VERIFY(!newCheck->isEnabled());
        state().setPending(std::nullopt);
        QTRY_VERIFY(newCheck->isEnabled());

        // A job ending while the window is open lists it at once.
        state().setHistory(shownHistory());
        // The pane goes from the empty placeholder to an entry with no click, since the first row
        // is shown when nothing is chosen.
        QTRY_COMPARE(view().content(), Content::detail);
        QCOMPARE(text("historyCount"), QStringLiteral("3"));
    }

    void searchFollowsEveryKeystroke()
    {
        open();
        QCOMPARE(view().content(), Content::detail);
        QCOMPARE(shownId(), QStringLiteral("ravizezu:r1"));
        QCOMPARE(text("historyCount"), QStringLiteral("3"));
        QVERIFY(!button("historyClearSearch")->isVisible());

        // Accents and case do not matter: "CAFE ETAIT" finds "café était".
        type(QStringLiteral("CAFE ETAIT"));
        QCOMPARE(view().model()->listedIds(), QStringList{"ravizezu:r1"});
        QCOMPARE(text("historyCount"), QStringLiteral("1"));
        QVERIFY(button("historyClearSearch")->isVisible());

        // A search that hides everything shows "No matching results"; "Clear filters" brings the newest back.
        type(QStringLiteral("zzz"));
        QCOMPARE(view().content(), Content::noMatches);
        QCOMPARE(text("historyCount"), QStringLiteral("0"));
        QCOMPARE(view().viewState().selection, std::nullopt);
        QTest::mouseClick(button("historyClearFilters"), Qt::LeftButton);
        QCOMPARE(view().searchField()->text(), QString());
        QCOMPARE(view().content(), Content::detail);
        QCOMPARE(shownId(), QStringLiteral("ravizezu:r1"));

        // The clear button empties the search and leaves the filter.
        auto* filter = child<BrandSegments<HistoryFilter>>("historyFilter");
        // The signal is emitted by hand after the selection is set, to stand for a user's choice
        // of the segment.
        filter->setSelection(HistoryFilter::zezurezez);
        Q_EMIT filter->chosen();
        QCOMPARE(view().model()->listedIds(), QStringList{"zezurezez:z1"});
        // Two spaces make the field non-empty, so the clear button appears, but they trim to an
        // empty query and the list stays as the filter left it.
        type(QStringLiteral("  "));
        QVERIFY(button("historyClearSearch")->isVisible());
        QCOMPARE(view().model()->listedIds(), QStringList{"zezurezez:z1"});
        QTest::mouseClick(button("historyClearSearch"), Qt::LeftButton);
        QCOMPARE(view().searchField()->text(), QString());
        // Unlike "Clear filters" above, this button must leave the chosen tool alone.
        QCOMPARE(view().viewState().filter, HistoryFilter::zezurezez);
        QVERIFY(!button("historyClearSearch")->isVisible());
    }

    void choosingRowsShowsTheirDetail()
    {
        open();
        // Kept to compare after another entry is opened.
        RichEditor* editor = view().detail()->editor();
        QVERIFY(view().model()->index(0).data(HistoryListModel::ShownRole).toBool());
        QCOMPARE(editorText(), QStringLiteral("Le café était fermé ce matin"));
        // r1 has no rewrite, so there is no other side to switch to. Its 6 words are few enough
        // for the short text note.
        QVERIFY(!child<QWidget>("historyTextView")->isVisible());
        QVERIFY(child<QWidget>("historyShortTextNote")->isVisible());

        clickRow(1);
        QCOMPARE(shownId(), QStringLiteral("zezurezez:z1"));
        QVERIFY(view().model()->index(1).data(HistoryListModel::ShownRole).toBool());
        QVERIFY(!view().model()->index(0).data(HistoryListModel::ShownRole).toBool());
        // An entry with a rewrite opens on the rewrite, and the text view's accessible name
        // follows the side.
        QCOMPARE(editorText(), QStringLiteral("Rewritten words are here now"));
        QCOMPARE(view().detail()->editor()->textView()->accessibleName(), QStringLiteral("Result"));
        QVERIFY(child<QWidget>("historyTextView")->isVisible());
        QVERIFY(child<QWidget>("historySummary")->isVisible());
        // The card spans the detail's column, as wide as the page above it, whatever its texts' length.
        QTRY_COMPARE_WITH_TIMEOUT(child<QWidget>("historySummary")->width(), child<QWidget>("historyPage")->width(), 60000);
        // Five words is also short, but the note does not appear for an entry with a rewrite.
        QVERIFY(!child<QWidget>("historyShortTextNote")->isVisible());
        QCOMPARE(text("historyWordCount"), QStringLiteral("5 words"));
        // One editor serves every entry.
        QCOMPARE(view().detail()->editor(), editor);

        // The original side: its text and count, no summary for a rewrite.
        auto* side = child<BrandSegments<bool>>("historyTextView");
        // True stands for the original side. The signal is again emitted by hand to act as the
        // user's choice.
        side->setSelection(true);
        Q_EMIT side->chosen();
        QCOMPARE(editorText(), QStringLiteral("Original words here"));
        QCOMPARE(text("historyWordCount"), QStringLiteral("3 words"));
        QVERIFY(!child<QWidget>("historySummary")->isVisible());

        // The arrow keys move the selection too, and a new entry opens on its result side.
        view().list()->setFocus();
        // Row 1 is current after the click, so one press leads to row 2, the failed entry.
        QTest::keyClick(view().list(), Qt::Key_Down);
        QCOMPARE(shownId(), QStringLiteral("ravizezu:r2"));
        // The original side was chosen for z1; it must not carry over to the next entry.
        QVERIFY(!view().viewState().showOriginal);
        QCOMPARE(child<QLabel>("historyDetailError")->text(), QStringLiteral("Server unavailable."));
        QVERIFY(child<QWidget>("historyDetailError")->isVisible());
        QCOMPARE(text("historyDetailStatus"), QStringLiteral("Processing failed"));
    }

    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<bool>("translated");
        QTest::newRow("as opened") << false;
        // A new language makes the filter's and the switch's segments anew.
        QTest::newRow("after a language change") << true;
    }

    void tabFollowsReadingOrder()
    {
        QFETCH(bool, translated);
        open();
        // Row 1 has a rewrite, so its two-sided switch takes part in the tab order.
        clickRow(1);
        // Any text in the field brings up the clear button, which is one of the expected stops.
        // The letter "o" is in z1 and r2 but not in r1, so z1 stays chosen.
        type(QStringLiteral("o"));
        QCOMPARE(shownId(), QStringLiteral("zezurezez:z1"));
        if (translated) {
            Preferences::setUiLanguage(QStringLiteral("de"));
            // The event is sent straight to the view, which handles it before the next line runs.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(&view(), &change);
        }
        QWidget* textView = view().detail()->editor()->textView();
        // Walks the focus chain from the search field and names each stop. It is a function so
        // that the polling comparison below can walk the chain again on every try.
        const auto stops = [&] {
            QStringList names;
            for (QWidget* widget : focusChain(view().searchField())) {
                if (widget == textView)
                    names << QStringLiteral("text");
                else if (widget->objectName() == QLatin1String("brandSegment"))
                    names << widget->parentWidget()->objectName();
                else
                    names << widget->objectName();
            }
            return names.join(u',');
        };
        const QStringList expected{
            QStringLiteral("historySearchField"), QStringLiteral("historyClearSearch"),
            QStringLiteral("historyFilter"),      QStringLiteral("historyFilter"),
            QStringLiteral("historyFilter"),      QStringLiteral("historyList"),
            QStringLiteral("historyTextView"),    QStringLiteral("historyTextView"),
            QStringLiteral("text"),               QStringLiteral("historyCopyButton"),
        };
        // New segments show once the event loop has turned.
        QTRY_COMPARE(stops(), expected.join(u','));
    }

    void copyPutsTheShownTextOnTheClipboard()
    {
        open();
        clickRow(1);
        // One button serves both sides and all entries; only its text tells whether the shown text
        // was copied.
        QAbstractButton* copy = button("historyCopyButton");
        QCOMPARE(copy->text(), QStringLiteral("Copy text"));
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Rewritten words are here now"));
        // The clipboard gets a formatted version along with the plain text.
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasHtml());
        QCOMPARE(copy->text(), QStringLiteral("Copied"));
        // It stays while the same side is shown, through further copies ...
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(copy->text(), QStringLiteral("Copied"));
        // ... and turns back on another side, and on another entry.
        auto* side = child<BrandSegments<bool>>("historyTextView");
        side->setSelection(true);
        Q_EMIT side->chosen();
        QCOMPARE(copy->text(), QStringLiteral("Copy text"));
        // Copies the original side, so the confirmation is on again before another row is clicked.
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Original words here"));
        clickRow(0);
        QCOMPARE(copy->text(), QStringLiteral("Copy text"));
    }

    void damagedEntryShowsAsFailed()
    {
        // A stored entry that decodes yet makes no sense: an unknown block type at an absurd depth, colours
        // that are not colours, drafts whose documents are damaged too, and no score in range.
        const QByteArray stored = R"({
            "work": {"mode": "zezurezez", "language": "auto",
                     "document": {"version": 7, "blocks": [
                         {"type": "marquee", "depth": 99999999, "indent": -5, "list": "zz", "align": "sideways",
                          "runs": [{"text": "Broken\u0000record", "color": "#zz", "highlight": "", "link": "javascript:x"}]},
                         {"type": "li", "runs": []}]},
                     "result": {"id": "", "status": "failed", "score": 7.5,
                                "metadata": {"alternatives": [
                                    {"id": "", "text": "", "document": {"version": 1, "blocks": [{"type": "h9", "runs": []}]}}]}}},
            "savedAt": 0})";
        // Decoding must give a usable entry and not fail, whatever the fields hold.
        HistoryEntry damaged = HistoryEntry::fromJson(QJsonDocument::fromJson(stored).object());
        // The stored time of 0 is replaced by a recent one, so that retention keeps the entry in
        // the list.
        damaged.savedAt = minutesBeforeNow(1);
        std::vector<HistoryEntry> history = shownHistory();
        history.push_back(damaged);
        open(true, history);
        // The job id is empty, so the entry's id is only the tool's name and the colon. The row is
        // looked up because its saved time is almost the same as that of r1.
        const int row = view().model()->rowOf(QStringLiteral("zezurezez:"));
        QVERIFY(row >= 0);
        clickRow(row);
        QCOMPARE(shownId(), QStringLiteral("zezurezez:"));
        QCOMPARE(text("historyDetailStatus"), QStringLiteral("Processing failed"));
        // The damaged drafts offer no rewrite to switch to, and the score of 7.5 brings up no
        // summary.
        QVERIFY(!child<QWidget>("historyTextView")->isVisible());
        QVERIFY(!child<QWidget>("historySummary")->isVisible());
        // Only the part before the null character is looked for, so the check does not depend on
        // how that character is shown.
        QVERIFY(editorText().contains(QStringLiteral("Broken")));
        QTest::mouseClick(button("historyCopyButton"), Qt::LeftButton);
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Broken")));
        // Renders the whole view, so the damaged entry also goes through painting.
        view().grab();
    }

    void anotherAccountStartsAfresh()
    {
        open();
        // Only r2 contains the word, so a search and a selection other than the first row are in
        // place before the account changes.
        type(QStringLiteral("second"));
        QCOMPARE(shownId(), QStringLiteral("ravizezu:r2"));
        // The other account's history (the state lets the first one's go).
        state().setAccount(accountOf(QStringLiteral("B")));
        // The same entries are stored again. Going from r2 back to r1 therefore comes from the
        // search and selection being reset, not from different data.
        state().setHistory(shownHistory());
        QTRY_COMPARE(view().searchField()->text(), QString());
        QCOMPARE(view().viewState().filter, HistoryFilter::all);
        QCOMPARE(view().content(), Content::detail);
        QCOMPARE(shownId(), QStringLiteral("ravizezu:r1"));
        // Signing out takes the open window back to the prompt without its being opened again.
        state().setAccount(std::nullopt);
        QTRY_COMPARE(view().content(), Content::signIn);
    }

    void followsTheInterfaceLanguage()
    {
        open();
        QCOMPARE(text("historyTitle"), QStringLiteral("History"));
        Preferences::setUiLanguage(QStringLiteral("de"));
        // The preference is set before the event goes out, because the view reads the language
        // while handling it.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&view(), &change);
        QCOMPARE(text("historyTitle"), lorvane::tr(QStringLiteral("History")));
        // Were the translation missing, the comparison above would hold with the English word on
        // both sides. This one makes sure the text really changed.
        QVERIFY(text("historyTitle") != QStringLiteral("History"));
        // Counts the 6 words of r1, which is still shown after the change.
        QCOMPARE(text("historyWordCount"), QStringLiteral("6 Wörter"));
        QCOMPARE(view().searchField()->placeholderText(), lorvane::tr(QStringLiteral("Search history")));
        auto* filter = child<BrandSegments<HistoryFilter>>("historyFilter");
        // The segments hold translated titles, so the choices have to be made anew and not just
        // repainted.
        QCOMPARE(filter->choices().front().title, lorvane::tr(QStringLiteral("All")));
        QVERIFY(text("historyFooter") !=
                QStringLiteral("Your last 100 results, encrypted on this Mac for up to 30 days."));
    }

    void themePreferencePinsTheScheme()
    {
        open();
        Preferences::setTheme(QStringLiteral("dark"));
        // Called directly to tell the view that a preference has changed; setting it is a separate
        // step.
        view().preferencesChanged();
        QCOMPARE(Brand::schemeOf(view().list()), ColorScheme::dark);
        // A value that names no known theme gives the light scheme, even right after the dark one.
        Preferences::setTheme(QStringLiteral("other"));
        view().preferencesChanged();
        QCOMPARE(Brand::schemeOf(view().list()), ColorScheme::light);
        // The view is light at this point and the application is made dark, so the dark result
        // below can only come from following the application.
        Brand::setApplicationScheme(ColorScheme::dark);
        Preferences::setTheme(QStringLiteral("system"));
        view().preferencesChanged();
        QCOMPARE(Brand::schemeOf(view().list()), ColorScheme::dark);
    }
};

LORVANE_TEST_MAIN(TestHistoryView)
#include "tst_historyview.moc"
