// Typing into the editor over the application state: the editor on the state's own text view, bound as the
// document editor binds it, so that every keystroke runs the state's change rule, its word count and the
// editor's reading colours. Two documents: 24,000 characters (the service limit) and 200,000 (a long text
// pasted or typed before it is trimmed), some paragraphs formatted, some coloured, some list items. The same
// document in a plain QTextEdit of the same size is the reference, in the same run. Reports the median and
// 95th percentile time per keystroke, including the event processing that lays out and paints, and the
// editor's median as a multiple of the reference's. Targets: at both sizes at most 1.3 times the reference,
// so a keystroke costs no more in a long text than Qt's own editor does; a median under 2 ms at 24,000.
#include "BenchSupport.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "session/state/AppState.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextEdit>
#include <QWindow>
#include <QTextCursor>

#include <algorithm>
#include <tuple>
#include <utility>
#include <cstdio>
#include <vector>

using namespace lorvane;
using bench::NoSecrets;
using bench::documentOf;

namespace {

struct Timing
{
    double median = 0;
    double p95 = 0;
};

void waitUntilExposed(QWidget& window)
{
    window.resize(700, 800);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!window.windowHandle()->isExposed() && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

Timing timingOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 95 / 100]};
}

void placeCaretInTheMiddle(QTextEdit* view)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
}

// Types into the middle of both views' documents, taking turns key by key, so a busy machine slows both
// alike: one key event pair and one turn of the event loop each.
std::pair<Timing, Timing> typeInto(QTextEdit* ours, QTextEdit* reference, int keystrokes)
{
    placeCaretInTheMiddle(ours);
    placeCaretInTheMiddle(reference);
    QCoreApplication::processEvents();

    const QString typed = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    QElapsedTimer timer;
    for (int i = 0; i < 2 * keystrokes; ++i) {
        QTextEdit* view = i % 2 == 0 ? ours : reference;
        const QChar key = typed.at((i / 2) % typed.size());
        timer.start();
        const int code = key == QLatin1Char(' ') ? int(Qt::Key_Space) : Qt::Key_A + (key.unicode() - 'a');
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(view, &release);
        QCoreApplication::processEvents();
        (view == ours ? ourTimes : referenceTimes).push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return {timingOf(ourTimes), timingOf(referenceTimes)};
}

struct Result
{
    Timing ours;
    Timing plain;
    qint64 wordsBefore = 0;
    qint64 wordsAfter = 0;
};

Result measure(const RichDocument& document, int keystrokes)
{
    Result result;
    AppState state(false, false);
    Account account;
    account.id = QStringLiteral("bench");
    account.email = QStringLiteral("bench@lorvane.example");
    state.setAccount(account);
    state.setInput(document);
    result.wordsBefore = state.wordCount();
    // The editor on the state's text view, bound as the document editor binds it: the state sees every
    // edit itself, runs its change rule and counts the words.
    RichEditor editor(&state.editorHistory());
    const QTextDocument* own = state.editorHistory().textView()->document();
    editor.updateView({[own] { return own; }, {}}, true, QStringLiteral("Text to review"));
    waitUntilExposed(editor);
    DocumentTextView* view = state.editorHistory().textView();

    // The reference: Qt's own editor with the same document, nothing else.
    QTextEdit reference;
    std::unique_ptr<QTextDocument> referenceText = RichBridge::attributed(document);
    reference.setDocument(referenceText.get());
    waitUntilExposed(reference);

    std::tie(result.ours, result.plain) = typeInto(view, &reference, keystrokes);
    result.wordsAfter = state.wordCount();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Platform platform;
    platform.secretStore = std::make_shared<NoSecrets>();
    Platform::install(platform);

    constexpr int keystrokes = 600;
    bool ok = true;
    for (const int paragraphs : {400, 3334}) {
        const RichDocument document = documentOf(paragraphs);
        qsizetype characters = 0;
        for (const RichBlock& block : document.blocks) {
            for (const RichRun& run : block.runs)
                characters += run.text.size();
        }
        const Result result = measure(document, keystrokes);
        const double ratio = result.ours.median / result.plain.median;
        const bool fast = ratio <= 1.3 && (characters > 24000 || result.ours.median < 2.0);
        ok = ok && fast;
        std::printf("document: %zu blocks, %lld characters in runs; words counted %lld before typing, %lld after\n",
                    document.blocks.size(), static_cast<long long>(characters),
                    static_cast<long long>(result.wordsBefore), static_cast<long long>(result.wordsAfter));
        std::printf("  editor: median %.3f ms, 95th percentile %.3f ms (target at 24,000 characters: median < 2 ms)\n",
                    result.ours.median, result.ours.p95);
        std::printf("  plain QTextEdit: median %.3f ms, 95th percentile %.3f ms; editor / plain: %.2fx "
                    "(target: <= 1.3x) -> %s\n",
                    result.plain.median, result.plain.p95, ratio, fast ? "OK" : "TOO SLOW");
    }
    Platform::install({});
    return ok ? 0 : 1;
}
