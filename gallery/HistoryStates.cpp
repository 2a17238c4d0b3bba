// Gallery states of the history window's content at its opening size: signed out, a new account without
// history, a search that hides everything, and a history of both tools with a failed and a short text,
// showing a rewrite, its original side, a failed check and a short check, a cancelled entry, the copy button
// once it has copied, "New check" unavailable while a capture runs, and the list reached by Tab.
#include "Gallery.h"

#include "core/account/Account.h"
#include "session/state/AppState.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <functional>

namespace lorvane::gallery {

namespace {

constexpr auto kCheck =
    "Remote work has changed how teams plan their week. Instead of meeting every morning, many groups now "
    "write short updates that colleagues read when it suits them. This saves time, but it also asks more of "
    "the writer: an update has to be clear without a conversation around it. Good updates name what was "
    "done, what is blocked and what comes next.";

// Holds a non-ASCII letter, so history() turns it into a QString with fromUtf8.
constexpr auto kOriginal =
    "Our café reopens on Monday with a new menu. We tested every dish with regulars over the summer and kept "
    "only what they asked for twice.";

constexpr auto kHistoryRewrite =
    "The café opens its doors again on Monday, with a fresh menu. Over the summer regulars tasted every dish, "
    "and only the ones they came back for made the cut.";

HistoryEntry entry(ToolMode mode, const QString& id, const QString& text, int minutesAgo, const QString& status,
                   std::optional<QString> rewrite = std::nullopt, std::optional<double> score = std::nullopt,
                   std::optional<QString> error = std::nullopt)
{
    FinishedWork work;
    work.mode = mode;
    work.document = RichDocument::fromText(text);
    work.language = QStringLiteral("auto");
    work.result.id = id;
    work.result.status = status;
    work.result.error = std::move(error);
    Assessment assessment;
    assessment.score = score;
    // The same count for every entry, whatever the length of its text.
    assessment.word_count = 60;
    if (rewrite) {
        Draft draft;
        draft.id = QStringLiteral("d1");
        draft.text = *rewrite;
        if (score)
            draft.analysis = assessment;
        JobMetadata metadata;
        // The rewrite is stored twice, as the only alternative and as the output, so both places
        // hold the same text.
        metadata.alternatives = std::vector<Draft>{draft};
        work.result.metadata = metadata;
        work.result.output = rewrite;
    } else if (score) {
        work.result.analysis = assessment;
        work.result.score = score;
    }
    // Fixed times of the day, so the pictures do not change from run to run.
    const QDateTime today(QDate::currentDate(), QTime(14, 30), Qt::LocalTime);
    // Counted back from 14:30 local time today: 5 minutes gives 14:25 and 300 gives 9:30, while
    // 1500 is 25 hours and so falls on the day before. The date itself still follows the day of
    // the run.
    return HistoryEntry::fromWork(std::move(work), today.addSecs(-60 * minutesAgo).toUTC());
}

// Listed from newest to oldest. Each call builds a new vector, so a state can move it into its
// AppState without affecting the others. The ids must stay distinct within a mode, since choose()
// finds entries by them.
std::vector<HistoryEntry> history()
{
    return {
        entry(ToolMode::zezurezez, QStringLiteral("z1"), QString::fromUtf8(kOriginal), 5, QStringLiteral("completed"),
              QString::fromUtf8(kHistoryRewrite), 0.12),
        entry(ToolMode::ravizezu, QStringLiteral("r1"), QString::fromUtf8(kCheck), 50, QStringLiteral("completed"),
              std::nullopt, 0.81),
        entry(ToolMode::ravizezu, QStringLiteral("r2"), QStringLiteral("A short note to check.\nSecond line."), 300,
              QStringLiteral("completed"), std::nullopt, 0.4),
        entry(ToolMode::zezurezez, QStringLiteral("z2"), QString::fromUtf8(kCheck), 1500, QStringLiteral("failed"),
              std::nullopt, std::nullopt, QStringLiteral("Server unavailable.")),
        entry(ToolMode::zezurezez, QStringLiteral("z3"), QStringLiteral("Stopped before it finished."), 3000,
              QStringLiteral("cancelled")),
    };
}

/// The window's content over a state of its own, which lives as long as the view.
QWidget* historyWindowOf(bool signedIn, std::vector<HistoryEntry> entries,
                         const std::function<void(HistoryView&)>& prepare = {},
                         const std::function<void(AppState&)>& prepareState = {})
{
    // Created without a parent, because the view that will own it needs the state in its
    // constructor.
    auto* state = new AppState(false, false, &client());
    if (signedIn)
        state->setAccount(account());
    // Runs before the view exists, so the view is built over a state that already has these
    // changes. An empty function tests as false and is skipped.
    if (prepareState)
        prepareState(*state);
    state->setHistory(std::move(entries));
    auto* view = new HistoryView(*state);
    // From here on, deleting the view deletes the state too. Qt removes child objects in the base
    // class destructor, after HistoryView's own destructor body has run, so the reference the view
    // was given stays valid until then.
    state->setParent(view);
    view->resize(880, 650);
    view->show();
    // Comes last, on a view that is filled, sized and shown, so that a preparation can click
    // buttons, move the selection or take the focus as a user would.
    if (prepare)
        prepare(*view);
    return view;
}

// Makes an entry current by its id instead of a fixed row, so the states keep working when
// history() is reordered. The id has the mode in front: the entry made as "r1" is looked up as
// "ravizezu:r1".
void choose(HistoryView& view, const QString& id)
{
    const int row = view.model()->rowOf(id);
    view.list()->setCurrentIndex(view.model()->index(row));
}

} // namespace

LORVANE_GALLERY_STATE("history/signed-out", [](const Context&) { return historyWindowOf(false, {}); });
LORVANE_GALLERY_STATE("history/empty", [](const Context&) { return historyWindowOf(true, {}); });
LORVANE_GALLERY_STATE("history/no-matches", [](const Context&) {
    // None of the sample texts contains the word "zebra".
    return historyWindowOf(true, history(),
                           [](HistoryView& view) { view.searchField()->setText(QStringLiteral("zebra")); });
});
// Chooses no row, so the picture shows what the view selects by itself. The newest entry, z1, is
// also the only one with a rewrite.
LORVANE_GALLERY_STATE("history/rewrite", [](const Context&) { return historyWindowOf(true, history()); });
LORVANE_GALLERY_STATE("history/rewrite-original", [](const Context&) {
    return historyWindowOf(true, history(), [](HistoryView& view) {
        // Found by type and object name together; both must match what HistoryView uses, as
        // findChild otherwise returns null.
        auto* side = view.findChild<BrandSegments<bool>*>(QStringLiteral("historyTextView"));
        side->setSelection(true);
        // Emitted by hand in place of a user's click, and only after the selection is set, so that
        // whoever listens reads the new value.
        Q_EMIT side->chosen();
    });
});
LORVANE_GALLERY_STATE("history/check", [](const Context&) {
    return historyWindowOf(true, history(), [](HistoryView& view) { choose(view, QStringLiteral("ravizezu:r1")); });
});
LORVANE_GALLERY_STATE("history/short-check", [](const Context&) {
    return historyWindowOf(true, history(), [](HistoryView& view) { choose(view, QStringLiteral("ravizezu:r2")); });
});
// z2 is the only entry with an error text; it has neither a rewrite nor a score.
LORVANE_GALLERY_STATE("history/failed", [](const Context&) {
    return historyWindowOf(true, history(), [](HistoryView& view) { choose(view, QStringLiteral("zezurezez:z2")); });
});
LORVANE_GALLERY_STATE("history/cancelled", [](const Context&) {
    return historyWindowOf(true, history(), [](HistoryView& view) { choose(view, QStringLiteral("zezurezez:z3")); });
});
LORVANE_GALLERY_STATE("history/copied", [](const Context&) {
    return historyWindowOf(true, history(), [](HistoryView& view) {
        // click() calls the connected slots before it returns; the turn of the event loop after it
        // delivers what they have queued.
        view.findChild<QAbstractButton*>(QStringLiteral("historyCopyButton"))->click();
        QCoreApplication::processEvents();
    });
});
// The capture is switched on through prepareState, before the view is built; the empty third
// argument leaves the view itself untouched.
LORVANE_GALLERY_STATE("history/empty-while-capturing", [](const Context&) {
    return historyWindowOf(true, {}, {}, [](AppState& state) { state.setCapturing(true); });
});
LORVANE_GALLERY_STATE("history/list-focused", [](const Context&) {
    return historyWindowOf(true, history(), [](HistoryView& view) {
        // Reached by Tab: the ring around the current entry says where the keyboard is.
        view.activateWindow();
        (void)QTest::qWaitForWindowActive(&view);
        // Follows the activation because Qt gives keyboard focus only within the active window.
        // The reason passed is the one a real press of Tab would give.
        view.list()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    });
});
// Filter and search together: the filter leaves r1 and r2, and of these two only the text of r2
// contains "check".
LORVANE_GALLERY_STATE("history/filtered", [](const Context&) {
    return historyWindowOf(true, history(), [](HistoryView& view) {
        auto* filter = view.findChild<BrandSegments<HistoryFilter>*>(QStringLiteral("historyFilter"));
        filter->setSelection(HistoryFilter::ravizezu);
        Q_EMIT filter->chosen();
        // Neither of the two remaining texts contains "cafe", so the search passes through a word
        // without a match before the next one replaces it.
        view.searchField()->setText(QStringLiteral("cafe"));
        view.searchField()->setText(QStringLiteral("check"));
    });
});

} // namespace lorvane::gallery
