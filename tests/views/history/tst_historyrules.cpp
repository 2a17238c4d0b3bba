// The history window's rules without pixels: which entries are listed and shown, how the view state
// reacts when what it watches changes, what the content pane holds, what a row and the detail say about
// an entry, the dates in the interface language, and the list model filtering exactly as the archive's
// search rule does, accents and case ignored.
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryRules.h"

#include "core/Preferences.h"
#include "core/document/WordCount.h"
#include "session/state/HistorySearch.h"

#include "support/HistoryRecords.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;
using namespace lorvane::test;
using HistoryRules::Content;
using HistoryRules::ViewState;
using HistoryRules::Watched;

// Tests the rule functions and the list model against a small fixed history, with no window
// involved. Most tests pair a table of rows with a slot that fetches one row, calls a rule and
// compares the answer; the metatype declarations let filters, panes, optional strings and entry
// fields travel through those tables. Times are counted back from one constant moment that is
// handed to the listing and retention calls, so the outcome does not depend on the day of the run.
// The reaction test is the exception to the tables: it keeps its own view state and account,
// applies one edit at a time and lets the rules settle after each.
Q_DECLARE_METATYPE(lorvane::HistoryFilter)
Q_DECLARE_METATYPE(lorvane::HistoryRules::Content)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(lorvane::test::EntryFields)

namespace {

// Ages are measured from this moment instead of the real clock, so an entry cannot drift past the
// retention limit as the calendar moves on.
const QDateTime kNow(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);

// A larger argument means an older entry: minutesAgo(1) is 11:59 and minutesAgo(4) is 11:56 on the
// same day.
QDateTime minutesAgo(int minutes)
{
    return kNow.addSecs(-60 * minutes);
}

/// Two tools, accents in one text and one rewrite, a failed and a cancelled job.
std::vector<HistoryEntry> sample()
{
    // The entries stand newest first, which is also the order the expected id lists use. Several
    // tests rely on which words occur where: "text" is only in z1, "cafe" only in r1, and the
    // letter "a" is in all four, so a changed text can shift results in more than one table.
    return {
        entryOf({ToolMode::ravizezu, "r1", "Le café était fermé", minutesAgo(1)}),
        entryOf({ToolMode::zezurezez, "z1", "Plain text", minutesAgo(2), "completed", QStringLiteral("Naïve résumé")}),
        entryOf({ToolMode::ravizezu, "r2", "ÜBER alles\nzweite Zeile", minutesAgo(3), "failed"}),
        entryOf({ToolMode::zezurezez, "z2", "Stopped halfway", minutesAgo(4), "cancelled"}),
    };
}

// Keeps the order of the entries, so comparing two results checks the sorting as well as the
// selection.
QStringList idsOf(const std::vector<HistoryEntry>& entries)
{
    QStringList ids;
    for (const HistoryEntry& entry : entries)
        ids << entry.id();
    return ids;
}

} // namespace

// The slots share no members; each builds the entries, model or view state it needs, so they can
// run alone or in any order.
class TestHistoryRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a raw query as typed, a filter, and the ids that must remain, in listed
    // order. An id is the tool's raw name, a colon and the job id, as in "ravizezu:r1".
    void listedEntries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<HistoryFilter>("filter");
        QTest::addColumn<QStringList>("ids");
        const QStringList all{"ravizezu:r1", "zezurezez:z1", "ravizezu:r2", "zezurezez:z2"};
        QTest::newRow("empty query, all") << "" << HistoryFilter::all << all;
        // Blanks and a tab trim down to an empty query, so only the filter decides and both
        // zezurezez entries stay.
        QTest::newRow("blanks list the tool's entries")
            << "  \t " << HistoryFilter::zezurezez << QStringList{"zezurezez:z1", "zezurezez:z2"};
        QTest::newRow("accent-free query finds accented text")
            << "cafe etait" << HistoryFilter::all << QStringList{"ravizezu:r1"};
        QTest::newRow("case ignored") << "über ALLES" << HistoryFilter::all << QStringList{"ravizezu:r2"};
        // The query is folded like the texts: "plaín" becomes "plain" and then matches "Plain
        // text".
        QTest::newRow("accented query finds plain text")
            << "plaín" << HistoryFilter::all << QStringList{"zezurezez:z1"};
        QTest::newRow("rewrite searched too") << "naive resume" << HistoryFilter::all << QStringList{"zezurezez:z1"};
        // The word does occur in r1, but r1 belongs to the other tool. Query and filter must both
        // accept an entry.
        QTest::newRow("filter hides the match") << "cafe" << HistoryFilter::zezurezez << QStringList{};
        QTest::newRow("query trimmed") << "  halfway  " << HistoryFilter::all << QStringList{"zezurezez:z2"};
        // r2 holds "alles", a line break and "zweite". Folding leaves the line break as it is, so
        // a query with a space between the words does not match.
        QTest::newRow("line break is not a space") << "alles zweite" << HistoryFilter::all << QStringList{};
        QTest::newRow("no match") << "nothing like it" << HistoryFilter::all << QStringList{};
    }

    void listedEntries()
    {
        QFETCH(QString, query);
        QFETCH(HistoryFilter, filter);
        QFETCH(QStringList, ids);
        // The first argument says whether an account is signed in. The function gets the raw
        // entries and the time, and applies retention, filter and search in one call.
        QCOMPARE(idsOf(HistoryRules::listed(true, sample(), kNow, query, filter)), ids);
        // The list model lists the same entries from its folded texts.
        HistoryListModel model;
        // The model is given no time, so retention has to run before the entries reach it. With
        // that done, both ways must give the same ids in the same order.
        model.setEntries(HistoryArchive::retained(sample(), kNow));
        model.setSearch(query, filter);
        QCOMPARE(model.listedIds(), ids);
        QCOMPARE(model.rowCount(), ids.size());
    }

    void listedEntriesFollowTheArchive()
    {
        // Without an account nothing is listed, even though the history passed in holds four
        // recent entries.
        QVERIFY(HistoryRules::listed(false, sample(), kNow, QString(), HistoryFilter::all).empty());
        // Older than 30 days is gone; more than 100 keeps the newest 100.
        std::vector<HistoryEntry> many;
        // The job ids equal the ages in minutes, 0 to 119, so an id tells at once how far down an
        // entry belongs.
        for (int i = 0; i < 120; ++i)
            many.push_back(entryOf({ToolMode::ravizezu, QString::number(i), "text", minutesAgo(i)}));
        many.push_back(entryOf({ToolMode::ravizezu, "old", "text", kNow.addDays(-31)}));
        const auto listed = HistoryRules::listed(true, many, kNow, QString(), HistoryFilter::all);
        // Of the 121 entries, the ones aged 0 to 99 minutes remain. Checking the size and both
        // ends pins the newest as first and the hundredth newest as last.
        QCOMPARE(listed.size(), size_t(100));
        QCOMPARE(listed.front().id(), QStringLiteral("ravizezu:0"));
        QCOMPARE(listed.back().id(), QStringLiteral("ravizezu:99"));
    }

    // The search folds a text run by run; the result is the form of the whole text folded at once.
    void foldingMatchesTheWholeTextForm_data()
    {
        // The rows are texts where folding piece by piece could differ from folding the whole:
        // marks next to plain letters, letters that change length, and characters of two code
        // units.
        QTest::addColumn<QString>("text");
        QTest::newRow("accents and case") << QStringLiteral("ÉCOLE Café NAÏVE");
        // The accent is a separate character after a plain ASCII "e". It must be dropped even when
        // the ASCII letters before it are handled as a run of their own.
        QTest::newRow("combining mark after ASCII") << QStringLiteral("Cafe\u0301 re\u0301sume\u0301");
        // The dot below sorts before the circumflex in canonical order, so the second pair is
        // stored the wrong way round. Both are nonspacing marks, and "a o" is left either way.
        QTest::newRow("marks out of order") << QStringLiteral("a\u0323\u0302 o\u0302\u0323");
        // The sharp s folds to two letters, the Kelvin sign decomposes to an ordinary K, and a
        // capital sigma at the end of a word folds like the others.
        QTest::newRow("sharp s, Kelvin, Greek") << QStringLiteral("Straße \u212A ΣΊΣΥΦΟΣ");
        // These letters decompose into a base letter and a mark, so the breve and the diaeresis go
        // just as Latin accents do.
        QTest::newRow("Cyrillic with breve") << QStringLiteral("ЇЖАК Й й");
        // These characters take two UTF-16 units each. A cut between the two halves would change
        // them.
        QTest::newRow("beyond the first plane") << QStringLiteral("𝐀 \U0001D400 😀 x");
        // Decomposition splits the syllables into separate letters that are not marks. They are
        // kept and not joined again, so the folded text is longer than the original.
        QTest::newRow("Hangul") << QStringLiteral("한국어 TEXT");
        // 0xD800 is the first half of a surrogate pair without its second half. Both ways of
        // folding must treat it alike.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("A");
    }

    void foldingMatchesTheWholeTextForm()
    {
        QFETCH(QString, text);
        // The reference form: decompose the whole text, then keep every character that is not a
        // nonspacing mark. "É" becomes "E" and an acute accent, and only the "E" stays.
        const auto withoutMarks = [](const QString& value) {
            QString kept;
            // Going through UCS-4 gives whole code points, so the category is looked up for the
            // character and not for half of a surrogate pair.
            for (const uint scalar : value.normalized(QString::NormalizationForm_D).toUcs4()) {
                if (QChar::category(scalar) != QChar::Mark_NonSpacing) {
                    const char32_t one = scalar;
                    kept += QString::fromUcs4(&one, 1);
                }
            }
            return kept;
        };
        // Marks are removed before and after case folding; the second pass keeps the result
        // decomposed and free of marks whatever case folding puts out. "ÉCOLE" goes through
        // "ECOLE" to "ecole".
        QCOMPARE(HistorySearch::folded(text), withoutMarks(withoutMarks(text).toCaseFolded()));
    }

    // A reset makes a view drop its current row and scroll position, so the model should reset
    // only when the listed rows differ.
    void modelTellsOnlyRealChanges()
    {
        HistoryListModel model;
        model.setEntries(HistoryArchive::retained(sample(), kNow));
        // The spy is attached after the entries are set, so filling the model is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setSearch(QStringLiteral("a"), HistoryFilter::all);
        // The letter "a" occurs in all four entries, so this search leaves the rows as they were.
        // The count is only a baseline and is not itself checked.
        const int afterFirst = int(resets.count());
        // A keystroke that lists the same rows rebuilds nothing.
        model.setSearch(QStringLiteral("a "), HistoryFilter::all);
        QCOMPARE(resets.count(), afterFirst);
        model.setSearch(QStringLiteral("café"), HistoryFilter::all);
        // "café" narrows four rows to r1, and the whole change must arrive as exactly one reset.
        QCOMPARE(resets.count(), afterFirst + 1);
        QCOMPARE(model.listedIds(), QStringList{"ravizezu:r1"});
        QCOMPARE(model.entryAt(0).id(), QStringLiteral("ravizezu:r1"));

        // Marking a row as shown changes its data and not the set of rows, so it is reported
        // through dataChanged.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setShownId(QStringLiteral("ravizezu:r1"));
        // No row was marked before, so only the newly shown one has something to report.
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.index(0).data(HistoryListModel::ShownRole).toBool());
        // An empty id takes the mark away and leaves the row listed.
        model.setShownId(std::nullopt);
        QVERIFY(!model.index(0).data(HistoryListModel::ShownRole).toBool());
    }

    // The three expected values answer different questions for the same list and choice: which row
    // is shown (-1 for none), what the selection becomes when the list changes, and what it is
    // when the window appears.
    void shownAndSelected_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<int>("shown");
        QTest::addColumn<std::optional<QString>>("forList");
        QTest::addColumn<std::optional<QString>>("onAppearance");
        const QStringList ab{"a", "b"};
        const std::optional<QString> none;
        QTest::newRow("nothing chosen shows the first")
            << ab << none << 0 << std::optional<QString>("a") << std::optional<QString>("a");
        QTest::newRow("chosen and listed")
            << ab << std::optional<QString>("b") << 1 << std::optional<QString>("b") << std::optional<QString>("b");
        // "x" is not in the list, so row 0 is shown and the list selection moves to "a". On
        // appearance the choice "x" is kept instead of being replaced.
        QTest::newRow("chosen but hidden")
            << ab << std::optional<QString>("x") << 0 << std::optional<QString>("a") << std::optional<QString>("x");
        // With no rows there is nothing to fall back to: no index and no list selection, while the
        // choice on appearance still survives.
        QTest::newRow("empty list") << QStringList{} << std::optional<QString>("x") << -1 << none
                                    << std::optional<QString>("x");
        QTest::newRow("empty list, nothing chosen") << QStringList{} << none << -1 << none << none;
    }

    void shownAndSelected()
    {
        QFETCH(QStringList, ids);
        QFETCH(std::optional<QString>, selection);
        QFETCH(int, shown);
        QFETCH(std::optional<QString>, forList);
        QFETCH(std::optional<QString>, onAppearance);
        const auto index = HistoryRules::shownIndex(ids, selection);
        // The index is an optional; an empty one becomes -1 to match the table.
        QCOMPARE(index ? int(*index) : -1, shown);
        QCOMPARE(HistoryRules::selectionForList(selection, ids), forList);
        QCOMPARE(HistoryRules::selectionOnAppearance(selection, ids), onAppearance);
    }

    // The watchers, driven the way the window drives them: a change of the view state or of the world, then
    // the reactions until the watched values settle.
    void watchersReact()
    {
        // What lies outside the view state: the stored entries and the signed-in account. The
        // edits below change it directly.
        struct World
        {
            std::vector<HistoryEntry> history = sample();
            std::optional<QString> account = QStringLiteral("A");
        } world;
        // Works out the watched values anew from the view state and the world. It captures the
        // world by reference, so an edit made later is seen by the next call.
        const auto watch = [&world](const ViewState& view) {
            Watched values;
            values.listedIds =
                idsOf(HistoryRules::listed(world.account.has_value(), world.history, kNow, view.query, view.filter));
            // Left unset when nothing is listed. The shown id can differ from the selection,
            // because a hidden or missing choice falls back to the first row.
            if (const auto index = HistoryRules::shownIndex(values.listedIds, view.selection))
                values.shownId = values.listedIds.at(*index);
            values.showOriginal = view.showOriginal;
            values.accountId = world.account;
            return values;
        };
        ViewState view;
        view.selection = QStringLiteral("zezurezez:z1");
        view.showOriginal = true;
        view.copied = true;
        // The values before the first edit. Each later step is compared with the values the
        // previous step settled on.
        Watched before = watch(view);
        // Runs one step: edit, let the rules react to the difference from the last settled values,
        // then store the new ones. The rules receive the watch function itself because a reaction
        // can alter a watched value and call for another. Assignments inside one edit count as a
        // single change.
        const auto apply = [&](const std::function<void()>& edit) {
            edit();
            view = HistoryRules::reacting(view, before, watch);
            // Without this refresh the next edit would be compared with old values, and a change
            // already handled would be reacted to again.
            before = watch(view);
        };

        // Typing keeps the chosen entry while it is listed, and its side and confirmation with it.
        apply([&] { view.query = QStringLiteral("text"); });
        // Only "Plain text" contains the query, so z1 is still listed and nothing that depends on
        // the shown entry changes.
        QCOMPARE(view.selection, std::optional<QString>("zezurezez:z1"));
        QVERIFY(view.showOriginal);
        QVERIFY(view.copied);

        // Another side drops the confirmation only.
        apply([&] { view.showOriginal = false; });
        QVERIFY(!view.copied);
        // The confirmation is not among the watched values, so setting it causes no reaction and
        // it stays.
        apply([&] { view.copied = true; });
        QVERIFY(view.copied);

        // A search that hides it moves the selection to the first listed entry, on its result side.
        apply([&] {
            view.query = QStringLiteral("cafe");
            view.showOriginal = true;
        });
        // Only r1 contains "cafe", so the shown entry changes from z1 to r1. That change wins over
        // the original side set in the same edit.
        QCOMPARE(view.selection, std::optional<QString>("ravizezu:r1"));
        QVERIFY(!view.showOriginal);
        QVERIFY(!view.copied);

        // Hiding everything clears the selection; clearing the filters shows the newest, not the one before.
        apply([&] { view.query = QStringLiteral("nothing like it"); });
        // An empty list has no first entry to move to, so the selection becomes empty.
        QCOMPARE(view.selection, std::nullopt);
        apply([&] {
            view.query.clear();
            view.filter = HistoryFilter::all;
        });
        QCOMPARE(view.selection, std::optional<QString>("ravizezu:r1"));

        // Choosing another entry opens it on its result side without the confirmation.
        apply([&] {
            view.showOriginal = true;
            view.copied = true;
        });
        // r1 was shown on its original side. The new choice changes the shown id, which puts the
        // side back to the result.
        apply([&] { view.selection = QStringLiteral("ravizezu:r2"); });
        QVERIFY(!view.showOriginal);
        QVERIFY(!view.copied);

        // Another account starts afresh with the newest entry shown.
        apply([&] {
            // This leaves a query, a filter and a confirmation from the first account, with r2
            // still listed and selected.
            view.query = QStringLiteral("über");
            view.filter = HistoryFilter::ravizezu;
            view.copied = true;
        });
        apply([&] {
            // Account and history change in one edit, so the rules see one switch. The new entry
            // is a zezurezez one, which the old filter would have hidden had it been kept.
            world.account = QStringLiteral("B");
            world.history = {entryOf({ToolMode::zezurezez, "b1", "Other account", minutesAgo(1)})};
        });
        QCOMPARE(view.query, QString());
        QCOMPARE(view.filter, HistoryFilter::all);
        QVERIFY(!view.copied);
        // Reads the shown id and not the selection, since the first row is shown even while
        // nothing is chosen.
        QCOMPARE(watch(view).shownId, std::optional<QString>("zezurezez:b1"));

        // Signing out empties the list and the selection.
        apply([&] { world.account.reset(); });
        // The history still holds an entry; the missing account alone empties the list and with it
        // the selection.
        QCOMPARE(view.selection, std::nullopt);
    }

    // The order of the questions matters: being signed out comes first, then whether an entry is
    // shown, and only then whether the stored history is empty.
    void contentPane_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("historyEmpty");
        QTest::addColumn<Content>("content");
        QTest::newRow("signed out") << false << false << false << Content::signIn;
        QTest::newRow("an entry shown") << true << true << false << Content::detail;
        QTest::newRow("no history") << true << false << true << Content::noHistory;
        // Aged out or hidden entries still count as history.
        QTest::newRow("nothing listed of some history") << true << false << false << Content::noMatches;
    }

    void contentPane()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, shown);
        QFETCH(bool, historyEmpty);
        QFETCH(Content, content);
        QCOMPARE(HistoryRules::content(signedIn, shown, historyEmpty), content);
    }

    void buttons()
    {
        QCOMPARE(HistoryRules::signInTitle(true), QStringLiteral("Opening browser…"));
        QCOMPARE(HistoryRules::signInTitle(false), QStringLiteral("Sign in with browser"));
        // The two flags block the button independently: either one alone disables it.
        QVERIFY(HistoryRules::newCheckEnabled(false, false));
        QVERIFY(!HistoryRules::newCheckEnabled(true, false));
        QVERIFY(!HistoryRules::newCheckEnabled(false, true));
        // A single space counts as something to clear, although the search trims it and lists
        // everything.
        QVERIFY(HistoryRules::clearSearchShown(QStringLiteral(" ")));
        QVERIFY(!HistoryRules::clearSearchShown(QString()));
        QCOMPARE(HistoryRules::copyButton(false).title, QStringLiteral("Copy text"));
        QCOMPARE(HistoryRules::copyButton(true).title, QStringLiteral("Copied"));
        QCOMPARE(HistoryRules::copyButton(true).symbol, QStringLiteral("checkmark"));
    }

    void statusMarks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("rowSymbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("green");
        // A completed entry has no symbol in its row; the empty optional says so. The detail still
        // gives it a green title.
        QTest::newRow("completed") << "completed" << std::optional<QString>() << "Completed" << true;
        QTest::newRow("cancelled") << "cancelled" << std::optional<QString>("minus.circle") << "Cancelled" << false;
        QTest::newRow("failed") << "failed" << std::optional<QString>("exclamationmark.circle") << "Processing failed"
                                << false;
        // The status is compared exactly. A capital letter and a trailing space make it unknown,
        // and an unknown status reads as a failure.
        QTest::newRow("unknown status") << "Completed " << std::optional<QString>("exclamationmark.circle")
                                        << "Processing failed" << false;
        QTest::newRow("empty status") << "" << std::optional<QString>("exclamationmark.circle") << "Processing failed"
                                      << false;
    }

    void statusMarks()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, rowSymbol);
        QFETCH(QString, title);
        QFETCH(bool, green);
        QCOMPARE(HistoryRules::rowStatusSymbol(status), rowSymbol);
        QCOMPARE(HistoryRules::statusLabel(status).title, title);
        QCOMPARE(HistoryRules::statusLabel(status).green, green);
    }

    void detailPane_data()
    {
        QTest::addColumn<EntryFields>("fields");
        QTest::addColumn<bool>("showOriginal");
        QTest::addColumn<bool>("switchShown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("shortNote");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<qint64>("words");
        // Fifty and forty-nine words stand on the two sides of the limit for the short text note.
        const QString fifty = wordsOf(50);
        const QString fortyNine = wordsOf(49);
        QTest::newRow("detector, 49 words: short note")
            << EntryFields{ToolMode::ravizezu, "r", fortyNine, kNow, "completed", {}, 0.4} << false << false << "Original"
            << true << true << qint64(49);
        QTest::newRow("detector, 50 words: no note")
            << EntryFields{ToolMode::ravizezu, "r", fifty, kNow, "completed", {}, 0.4} << false << false << "Original"
            << false << true << qint64(50);
        // Asking for the original side changes nothing for a ravizezu entry: it has no rewrite to
        // switch from, so the summary stays.
        QTest::newRow("detector keeps its summary on the original side")
            << EntryFields{ToolMode::ravizezu, "r", fifty, kNow, "completed", {}, 0.4} << true << false << "Original"
            << false << true << qint64(50);
        QTest::newRow("detector without score: no summary")
            << EntryFields{ToolMode::ravizezu, "r", fifty, kNow, "failed"} << false << false << "Original" << false
            << false << qint64(50);
        // The count follows the side that is shown: 7 words of the rewrite, not the 10 submitted.
        // Neither side of this entry gets the short text note, though both are under 50 words.
        QTest::newRow("humanizer result side")
            << EntryFields{ToolMode::zezurezez, "z", wordsOf(10), kNow, "completed", wordsOf(7), 0.2} << false << true
            << "Result" << false << true << qint64(7);
        QTest::newRow("humanizer original side hides the summary")
            << EntryFields{ToolMode::zezurezez, "z", wordsOf(10), kNow, "completed", wordsOf(7), 0.2} << true << true
            << "Original" << false << false << qint64(10);
        // Without a rewrite the submitted text is shown even though the result side was asked for,
        // and the label says so.
        QTest::newRow("humanizer without rewrite: no switch, the original")
            << EntryFields{ToolMode::zezurezez, "z", wordsOf(10), kNow, "failed"} << false << false << "Original" << false
            << false << qint64(10);
    }

    void detailPane()
    {
        QFETCH(EntryFields, fields);
        QFETCH(bool, showOriginal);
        QFETCH(bool, switchShown);
        QFETCH(QString, label);
        QFETCH(bool, shortNote);
        QFETCH(bool, summary);
        QFETCH(qint64, words);
        const HistoryEntry entry = entryOf(fields);
        const HistoryRules::Detail detail = HistoryRules::detail(entry, showOriginal);
        QCOMPARE(detail.showsSwitch, switchShown);
        QCOMPARE(detail.editorLabel, label);
        QCOMPARE(detail.shortTextNote, shortNote);
        QCOMPARE(detail.summary, summary);
        QCOMPARE(detail.words, words);
        // Counts the shown document separately, so the number in the detail is tied to the text
        // the editor receives.
        QCOMPARE(WordCount::ravizezu(HistoryRules::shownDocument(entry, showOriginal).text()), words);
    }

    void detailShowsTheError()
    {
        // The two empty fields before the message are the rewrite and the score.
        const HistoryEntry entry =
            entryOf({ToolMode::ravizezu, "r", "text", kNow, "failed", {}, {}, QStringLiteral("Server unavailable.")});
        QCOMPARE(HistoryRules::detail(entry, false).error, std::optional<QString>("Server unavailable."));
    }

    void excerptReadsLineBreaksAsSpaces()
    {
        // Each line break becomes one space and runs are not collapsed, so the two breaks before
        // "three" leave two spaces.
        QCOMPARE(HistoryRules::excerpt(QStringLiteral("one\ntwo\n\nthree")), QStringLiteral("one two  three"));
        QCOMPARE(HistoryRules::excerpt(QString(5000, QLatin1Char('x'))).size(), HistoryRules::kExcerptLength);
    }

    void datesInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("detail");
        QTest::newRow("en") << "en"
                            << "Mar 3, 9:05 PM"
                            << "March 3, 2026 at 9:05 PM";
        QTest::newRow("de") << "de"
                            << "3. März, 21:05"
                            << "3. März 2026 um 21:05";
        // The row text is left empty because only the long form is checked here: after a day
        // number the month stands in the genitive.
        QTest::newRow("uk declines the month") << "uk" << QString() << QStringLiteral("3 березня 2026 р. о 21:05");
        QTest::newRow("unknown language reads as English") << "xx"
                                                           << "Mar 3, 9:05 PM"
                                                           << "March 3, 2026 at 9:05 PM";
    }

    void datesInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, row);
        QFETCH(QString, detail);
        // Built in local time, so the expected 21:05 holds in whatever time zone the test runs.
        const QDateTime savedAt(QDate(2026, 3, 3), QTime(21, 5), Qt::LocalTime);
        if (!row.isEmpty())
            QCOMPARE(HistoryRules::rowDate(savedAt, language), row);
        QCOMPARE(HistoryRules::detailDate(savedAt, language), detail);
    }

    void wordCountInTheInterfaceLanguage()
    {
        QTemporaryDir home;
        // A file in a temporary directory takes the language setting, so the user's own
        // preferences are not touched.
        Preferences::useFile(home.filePath(QStringLiteral("preferences.ini")));
        Preferences::setUiLanguage(QStringLiteral("de"));
        // The function takes no language and follows the preference. German groups thousands with
        // a dot, and a count of 1 takes the singular.
        QCOMPARE(HistoryRules::wordCountText(12345), QStringLiteral("12.345 Wörter"));
        QCOMPARE(HistoryRules::wordCountText(1), QStringLiteral("1 Wort"));
        // Lets go of the file before the temporary directory is deleted at the end of the scope.
        Preferences::useFile({});
    }
};

LORVANE_TEST_GUILESS_MAIN(TestHistoryRules)
#include "tst_historyrules.moc"
