// Long texts in the editor screen as the program builds it, each beside a plain reference in the same run.
//
// Setting a text of a million characters (a large paste or a restored draft) through the state into the shown
// editor, against a shown plain QTextEdit's setHtml of the same text: the GUI thread's processor time for the
// call and the longest turn of the event loop until the text has settled. Target: at most twice the
// reference's.
//
// Switching tools with 200,000 characters in each, the first switch showing the other tool's editor for the
// first time, against a plain stack of two QTextEdits holding the same texts: the longest turn of the event loop
// from the switch until the editor has settled. Target: no turn over 50 ms.
#include "BenchSupport.h"
#include "EditorBench.h"
#include "platform/Platform.h"
#include "session/state/AppState.h"
#include "session/storage/StoredWorkspace.h"
#include "text/RichBridge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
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
};

/// Runs `call`, then the event loop until what it left for later is done: its processor time, and the longest
/// turn, the call counting as one.
template <typename Call> Cost measure(Call call)
{
    bench::TurnWatch watch;
    QElapsedTimer clock;
    const double processor = bench::threadMilliseconds();
    clock.start();
    call();
    const double callTime = double(clock.nsecsElapsed()) / 1e6;
    Cost cost;
    cost.processor = bench::threadMilliseconds() - processor;
    watch.measureCall(callTime);
    watch.settle(1500);
    cost.longestTurn = watch.longest();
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
        if (editor.state.input().characterCount() != reference.document()->characterCount())
            std::printf("  (the texts differ: %d and %d characters)\n", editor.state.input().characterCount(),
                        reference.document()->characterCount());
    }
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
    StoredWorkspace workspace;
    workspace.accountID = QStringLiteral("bench");
    workspace.savedAt = QDateTime::currentDateTimeUtc();
    workspace.mode = ToolMode::ravizezu;
    workspace.documents.insert(toRaw(ToolMode::ravizezu), first);
    workspace.documents.insert(toRaw(ToolMode::zezurezez), second);
    editor.state.restoreWorkspace(workspace);
    bench::TurnWatch().settle(1500);

    QStackedWidget reference;
    for (const RichDocument* document : {&first, &second}) {
        auto* edit = new QTextEdit(&reference);
        bench::fillPlain(*edit, *document);
        reference.addWidget(edit);
    }
    bench::waitUntilExposed(reference);

    std::vector<double> ours;
    std::vector<double> plain;
    for (int round = 0; round < 6; ++round) {
        const ToolMode mode = round % 2 == 0 ? ToolMode::zezurezez : ToolMode::ravizezu;
        ours.push_back(measure([&] { editor.state.choose(mode); }).longestTurn);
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
}

} // namespace

int main(int argc, char** argv)
{
    bench::EditorBenchApplication application(argc, argv);

    // "setting" or "switching" measures that part alone, for a profiler.
    const QString only = QCoreApplication::arguments().value(1);
    bool ok = true;
    if (only != QLatin1String("switching"))
        settingALongText(&ok);
    if (only != QLatin1String("setting"))
        switchingTools(&ok);
    return ok ? 0 : 1;
}
