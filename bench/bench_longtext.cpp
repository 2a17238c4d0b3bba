// Long texts in the editor screen as the program builds it, each beside a plain reference in the same run.
//
// Setting a text of a million characters (a large paste or a restored draft) through the state into the shown
// editor, against a shown plain QTextEdit's setHtml of the same text: the GUI thread's processor time for the
// call and the longest turn of the event loop until the text has settled. Target: at most twice the
// reference's.
//
// Switching tools with 200,000 characters in each, the first switch showing the other tool's editor for the
// first time, against a plain stack of two QTextEdits holding the same texts: the longest turn of the event loop
// from the switch until the editor has settled. Target: no turn over 50 ms. The first switch is also told apart
// into the call and the turns after it (the text written in steps, the first show and the layout's steps).
//
// The longest turn is measured with a timer that beats on every pass of the event loop; the load average is
// printed before and after, as the figures are only read beside it.
#include "BenchSupport.h"
#include "EditorBench.h"
#include "platform/Platform.h"
#include "session/state/AppState.h"
#include "session/storage/StoredWorkspace.h"
#include "text/RichBridge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTimer>
#include <QTextEdit>

#include <cstdio>
#include <vector>

using namespace lorvane;
using bench::documentOf;

namespace {

struct Cost
{
    double processor = 0;
    double longestTurn = 0;
    /// The call alone, and the longest turn of the event loop after it: what the call did at once, and what it
    /// left for later (the layout's steps among it).
    double call = 0;
    double longestLater = 0;
};

/// The machine's load over the last minute, as /proc/loadavg gives it: the figures are read beside it.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0);
}

/// Runs the event loop for `milliseconds` beside a timer that fires on every pass of the loop, and answers the
/// longest time between two of its beats: how long input waited at most. (The dispatcher's awake and aboutToBlock
/// signals come around the glib iteration that dispatches the events and timers, so they leave out the work.)
double longestTurnWithin(int milliseconds)
{
    QEventLoop loop;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(0);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double longest = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - last) / 1e6);
        last = now;
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    beat.start();
    loop.exec();
    return longest;
}

/// Runs `call`, then the event loop until what it left for later is done: its processor time, and the longest
/// turn, the call counting as one.
template <typename Call> Cost measure(Call call)
{
    QElapsedTimer clock;
    const double processor = bench::threadMilliseconds();
    clock.start();
    call();
    Cost cost;
    cost.call = double(clock.nsecsElapsed()) / 1e6;
    cost.processor = bench::threadMilliseconds() - processor;
    cost.longestLater = longestTurnWithin(1500);
    cost.longestTurn = std::max(cost.call, cost.longestLater);
    return cost;
}

QString htmlOf(const RichDocument& document)
{
    return RichBridge::attributed(document)->toHtml();
}

void settingALongText(bool* ok)
{
    const RichDocument small = documentOf(10);
    const RichDocument megabyte = documentOf(16667);
    const QString html = htmlOf(megabyte);
    std::vector<double> ours;
    std::vector<double> oursTurn;
    std::vector<double> plain;
    std::vector<double> plainTurn;
    std::vector<double> oursLater;
    std::vector<double> plainLater;
    for (int round = 0; round < 3; ++round) {
        bench::WiredEditor editor(small);
        // An editor that shows its text makes each new text a step the user can undo, as a paste does.
        editor.state.editorHistory().setInitialized(true);
        QTextEdit reference;
        bench::waitUntilExposed(reference);

        const Cost our = measure([&] { editor.state.setInput(megabyte); });
        const Cost their = measure([&] { reference.setHtml(html); });
        ours.push_back(our.processor);
        oursTurn.push_back(our.longestTurn);
        plain.push_back(their.processor);
        plainTurn.push_back(their.longestTurn);
        oursLater.push_back(our.longestLater);
        plainLater.push_back(their.longestLater);
        if (editor.state.input().characterCount() != reference.document()->characterCount())
            std::printf("  (the texts differ: %d and %d characters)\n", editor.state.input().characterCount(),
                        reference.document()->characterCount());
    }
    std::printf("  longest turn after the call: editor %.1f ms, plain %.1f ms\n", bench::median(oursLater),
                bench::median(plainLater));
    const double ratio = bench::median(ours) / bench::median(plain);
    const double turnRatio = bench::median(oursTurn) / bench::median(plainTurn);
    const bool fast = ratio <= 2.0;
    *ok = *ok && fast;
    std::printf("setting 1,000,000 characters: editor %.1f ms processor (longest turn %.1f ms), plain setHtml %.1f ms "
                "(longest turn %.1f ms); editor / plain: processor %.2fx, longest turn %.2fx (target: <= 2x) -> %s\n",
                bench::median(ours), bench::median(oursTurn), bench::median(plain), bench::median(plainTurn), ratio,
                turnRatio, fast ? "OK" : "TOO SLOW");
}

void switchingTools(bool* ok)
{
    const RichDocument first = documentOf(3334);
    const RichDocument second = documentOf(3333);
    // Both texts come back with the saved workspace: the other tool's editor is made at the first switch.
    bench::WiredEditor editor(RichDocument{});
    {
        // Gone once restored, as the program's read of the saved file is: the state then owns its texts alone.
        StoredWorkspace workspace;
        workspace.accountID = QStringLiteral("bench");
        workspace.savedAt = QDateTime::currentDateTimeUtc();
        workspace.mode = ToolMode::ravizezu;
        workspace.documents.insert(toRaw(ToolMode::ravizezu), first);
        workspace.documents.insert(toRaw(ToolMode::zezurezez), second);
        editor.state.restoreWorkspace(workspace);
    }
    longestTurnWithin(3000);

    QStackedWidget reference;
    for (const RichDocument* document : {&first, &second}) {
        auto* edit = new QTextEdit(&reference);
        bench::fillPlain(*edit, *document);
        reference.addWidget(edit);
    }
    bench::waitUntilExposed(reference);

    std::vector<double> ours;
    std::vector<double> plain;
    Cost firstSwitch;
    for (int round = 0; round < 6; ++round) {
        const ToolMode mode = round % 2 == 0 ? ToolMode::zezurezez : ToolMode::ravizezu;
        const Cost our = measure([&] { editor.state.choose(mode); });
        if (round == 0)
            firstSwitch = our;
        ours.push_back(our.longestTurn);
        plain.push_back(measure([&] { reference.setCurrentIndex(round % 2 == 0 ? 1 : 0); }).longestTurn);
    }
    const double worst = *std::max_element(ours.begin(), ours.end());
    const bool fast = worst <= 50.0;
    *ok = *ok && fast;
    std::printf("switching tools, 200,000 characters each: longest turn first %.1f ms, worst %.1f ms, median %.1f ms; "
                "plain stack: first %.1f ms, worst %.1f ms, median %.1f ms; editor / plain (worst) %.2fx "
                "(target: no turn over 50 ms) -> %s\n",
                ours.front(), worst, bench::median(ours), plain.front(), *std::max_element(plain.begin(), plain.end()),
                bench::median(plain), worst / *std::max_element(plain.begin(), plain.end()), fast ? "OK" : "TOO SLOW");
    std::printf("  first switch: longest turn %.1f ms, plain stack %.1f ms, editor / plain %.2fx; the call %.1f ms "
                "(%.1f ms processor), the longest turn after it %.1f ms (the text's later parts written, the first "
                "show and the layout)\n",
                ours.front(), plain.front(), ours.front() / plain.front(), firstSwitch.call, firstSwitch.processor,
                firstSwitch.longestLater);
}

} // namespace

int main(int argc, char** argv)
{
    bench::EditorBenchApplication application(argc, argv);

    // "setting" or "switching" measures that part alone, for a profiler.
    const QString only = QCoreApplication::arguments().value(1);
    bool ok = true;
    std::printf("load average %s\n", qPrintable(loadAverage()));
    if (only != QLatin1String("switching"))
        settingALongText(&ok);
    if (only != QLatin1String("setting"))
        switchingTools(&ok);
    std::printf("load average %s\n", qPrintable(loadAverage()));
    return ok ? 0 : 1;
}
