// History in the running program: the program launched with its panel on screen and a signed-in account whose
// stored history holds 100 or 1,000 entries of 2,000 words each (half of them rewrites with a 2,000-word result),
// of which the archive keeps the newest 100.
//
// - The first opening: the toolbar's History button pressed in a program that has not shown History yet, the
//   window made and shown by the shell, until its first frame is painted and whatever it left for later is
//   done. The editor is open when the button is pressed, as after launch, so its card's fade-out runs beside
//   History's coming in and counts as well. Beside it, in the same run, a plain reference: a window of the same size
//   made and shown from the same kind of call, holding a QListWidget of uniform rows with one plain item per stored
//   entry (its first 400 characters) and a read-only QTextEdit with the newest entry's text. Figures: the GUI thread's
//   processor time and the time on the wall to the first frame, and the longest turn of the event loop, each as a ratio
//   to the reference's. Target: the longest turn within 100 ms with 1,000 stored.
// - A search keystroke in the window the program made: one character typed into the search field, the list
//   re-filtered and the window drawn again, over a sequence that narrows, widens, hides the shown entry and
//   clears the search. Target: within one frame (16 ms) for 100 stored, three times that for 1,000.
//
// Run it inside an X session (scripts/x11-session build/bench/bench_history) for the figures a person sees; it
// runs on the offscreen platform too. An argument of 100 or 1000 measures that size alone.
#include "WindowBench.h"

#include "shell/launch/AppDelegate.h"
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryView.h"

#include "core/account/Account.h"
#include "session/state/AppState.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lorvane;

namespace {

constexpr int kRounds = 5;

const QStringList kWords{"the",    "report",  "café",   "naïve",   "planning", "écrire",   "team",      "update",
                         "Straße", "measure", "résumé", "quickly", "between",  "document", "árvíztűrő", "signal"};

QString words(int count, int offset)
{
    QString text;
    text.reserve(count * 8);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += (i % 120 == 0) ? QStringLiteral("\n\n") : QStringLiteral(" ");
        text += kWords[(i * 7 + offset) % kWords.size()];
    }
    return text;
}

std::vector<HistoryEntry> archive(int count)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<HistoryEntry> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        FinishedWork work;
        work.mode = i % 2 ? ToolMode::zezurezez : ToolMode::ravizezu;
        // A distinctive word per entry, so a search can pick out one of them.
        work.document = RichDocument::fromText(QStringLiteral("entry%1 ").arg(i) + words(2000, i));
        work.language = QStringLiteral("auto");
        work.result.id = QStringLiteral("job-%1").arg(i);
        work.result.status = QStringLiteral("completed");
        if (work.mode == ToolMode::zezurezez)
            work.result.output = words(2000, i + 3);
        Assessment assessment;
        assessment.score = 0.3;
        assessment.word_count = 2000;
        work.result.analysis = assessment;
        entries.push_back(HistoryEntry::fromWork(std::move(work), now.addSecs(-60 * i)));
    }
    return entries;
}

QWidget* historyWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("history"))
            return window;
    }
    return nullptr;
}

/// The program, launched, its panel on screen and settled, with this stored history.
std::unique_ptr<test::ProgramFixture> launched(const std::vector<HistoryEntry>& history)
{
    Account account;
    account.id = QStringLiteral("bench");
    account.email = QStringLiteral("writer@example.com");
    auto program = std::make_unique<test::ProgramFixture>(account);
    program->delegate->state().setHistory(history);
    if (!program->launch() || !QTest::qWaitForWindowExposed(program->delegate->panel(), 20000)) {
        std::fputs("The program did not launch.\n", stderr);
        std::exit(1);
    }
    bench::TurnWatch().settle(500);
    return program;
}

/// The plain reference: a list of one plain item per stored entry and a text view of the newest, in a window of
/// the history window's size.
std::unique_ptr<QWidget> plainWindow(const std::vector<HistoryEntry>& history)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("plainHistory"));
    auto* row = new QHBoxLayout(window.get());
    auto* list = new QListWidget(window.get());
    list->setFixedWidth(HistoryView::kSidebarWidth);
    // Rows of one height, as the history's own list has: a plain list would otherwise measure every text.
    list->setUniformItemSizes(true);
    for (const HistoryEntry& entry : history)
        list->addItem(entry.work.document.text().left(400));
    list->setCurrentRow(0);
    row->addWidget(list);
    auto* text = new QTextEdit(window.get());
    text->setReadOnly(true);
    if (!history.empty())
        text->setPlainText(history.front().work.document.text());
    row->addWidget(text, 1);
    window->resize(880, 650);
    window->show();
    return window;
}

/// Draws what is pending now, as the next frame would.
void drawFrame(QWidget& window)
{
    QCoreApplication::processEvents();
    window.repaint();
}

void searchKeystrokes(HistoryView& view, double target)
{
    QLineEdit* field = view.searchField();
    field->setFocus();
    // Narrowing, a word in every text, a word in one text (which hides the shown entry), widening again.
    const QStringList keystrokes{"c", "a", "f", "e", "\b", "\b", "\b", "\b", "e",  "n",  "t",
                                 "r", "y", "5", "7", "\b", "\b", "\b", "\b", "\b", "\b", "\b"};
    std::vector<double> typing;
    double first = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString& key : keystrokes) {
            QElapsedTimer timer;
            timer.start();
            if (key == QLatin1String("\b"))
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClick(field, key.at(0).toLatin1());
            drawFrame(*view.window());
            const double elapsed = double(timer.nsecsElapsed()) / 1e6;
            if (typing.empty())
                first = elapsed;
            typing.push_back(elapsed);
        }
    }
    std::sort(typing.begin(), typing.end());
    std::printf("  search keystroke, %zu listed: median %.2f ms, 90%% %.2f ms, slowest %.2f ms, first %.2f ms "
                "(target %.0f) %s\n",
                size_t(view.model()->rowCount()), typing[typing.size() / 2], typing[typing.size() * 9 / 10],
                typing.back(), first, target, typing.back() <= target ? "ok" : "MISSED");
}

void measure(int stored, double keyTarget)
{
    const std::vector<HistoryEntry> history = archive(stored);
    std::vector<bench::Opening> ours;
    std::vector<bench::Opening> plain;
    std::unique_ptr<test::ProgramFixture> last;
    for (int round = 0; round < kRounds; ++round) {
        auto program = launched(history);
        AppState& state = program->delegate->state();
        const auto openOurs = [&] {
            ours.push_back(bench::measureOpening(
                [&] { state.historyClick(); },
                [](const QWidget* widget) { return bench::inWindowNamed(widget, QStringLiteral("history")); }, 800));
        };
        std::unique_ptr<QWidget> reference;
        const auto openPlain = [&] {
            plain.push_back(bench::measureOpening(
                [&] { reference = plainWindow(history); },
                [](const QWidget* widget) { return bench::inWindowNamed(widget, QStringLiteral("plainHistory")); },
                800));
            reference.reset();
        };
        bench::inTurns(round, openOurs, openPlain);
        if (!historyWindow() || !historyWindow()->isVisible()) {
            std::fputs("History did not open.\n", stderr);
            std::exit(1);
        }
        if (round == 0)
            bench::printOpening(qPrintable(QStringLiteral("%1 stored, first round (the program's window opened "
                                                          "first)")
                                               .arg(stored)),
                                ours.front(), plain.front());
        if (round + 1 == kRounds)
            last = std::move(program);
    }
    const bench::Opening median = bench::medianOf(ours);
    bench::printOpening(qPrintable(QStringLiteral("%1 stored, median of %2 rounds").arg(stored).arg(kRounds)), median,
                        bench::medianOf(plain));
    double slowest = 0;
    for (const bench::Opening& opening : ours)
        slowest = std::max(slowest, opening.longestTurn);
    std::printf("  longest turn over all rounds %.1f ms (target 100 ms with 1,000 stored)%s\n", slowest,
                stored < 1000    ? ""
                : slowest <= 100 ? " ok"
                                 : " MISSED");
    if (auto* view = historyWindow()->findChild<HistoryView*>())
        searchKeystrokes(*view, keyTarget);
    last.reset();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    bench::tellOnlySerious();
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    bench::printLoad("at the start");
    // One size alone when given (for a profiler), else both.
    const int only = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    if (only == 0 || only == 100)
        measure(100, 16);
    if (only == 0 || only == 1000)
        measure(1000, 48);
    bench::printLoad("at the end");
    return 0;
}
