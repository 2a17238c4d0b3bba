// Typing into a full-size editor: a document at the service limits (24,000 characters in 400 paragraphs,
// some formatted, some coloured) shown in an editor with its undo history and binding, and the same
// document in a plain QTextEdit of the same size as the reference, in the same run. Reports the median and
// 95th percentile time per keystroke, including the event processing that lays out and paints, and the
// editor's median as a multiple of the reference's. Targets: median under 2 ms, at most 1.3 times the
// reference.
#include "text/RichBridge.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextEdit>
#include <QWindow>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lorvane;

namespace {

RichDocument fullDocument()
{
    std::vector<RichBlock> blocks;
    for (int i = 0; i < 400; ++i) {
        // 60 characters per paragraph: 400 × 60 = 24,000.
        RichRun start(QStringLiteral("Paragraph %1 opens with plain words, ").arg(i, 3, 10, QLatin1Char('0')));
        RichRun rest(QString(60 - start.text.size(), QLatin1Char('x')));
        if (i % 3 == 0)
            rest.bold = true;
        if (i % 10 == 0)
            rest.color = QStringLiteral("#999999");
        RichBlock block({start, rest});
        if (i % 7 == 0) {
            block.type = QStringLiteral("li");
            block.list = QStringLiteral("ol");
            block.depth = i % 2;
        }
        blocks.push_back(block);
    }
    return RichDocument(std::move(blocks));
}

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

// Types into the middle of the view's document, one key event pair and one turn of the event loop each.
Timing typeInto(QTextEdit* view, int keystrokes)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(cursor);
    view->setFocus();
    view->ensureCursorVisible();
    QCoreApplication::processEvents();

    const QString typed = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    std::vector<double> times;
    times.reserve(size_t(keystrokes));
    QElapsedTimer timer;
    for (int i = 0; i < keystrokes; ++i) {
        const QChar key = typed.at(i % typed.size());
        timer.start();
        const int code = key == QLatin1Char(' ') ? int(Qt::Key_Space) : Qt::Key_A + (key.unicode() - 'a');
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(view, &release);
        QCoreApplication::processEvents();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 95 / 100]};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const RichDocument document = fullDocument();
    std::unique_ptr<QTextDocument> input = RichBridge::attributed(document);
    const QTextDocument* bound = input.get();
    bool changed = false;
    EditorHistory history;
    RichEditor editor(&history);
    // Like the application state: keep the live text and convert only when it is needed.
    editor.updateView({[&] { return bound; },
                       [&](const QTextDocument& text) {
                           bound = &text;
                           changed = true;
                       }},
                      true, QStringLiteral("Text to review"));
    waitUntilExposed(editor);
    constexpr int keystrokes = 600;
    const Timing ours = typeInto(history.textView(), keystrokes);

    // The reference: Qt's own editor with the same document, nothing else.
    QTextEdit reference;
    std::unique_ptr<QTextDocument> referenceText = RichBridge::attributed(document);
    reference.setDocument(referenceText.get());
    waitUntilExposed(reference);
    const Timing plain = typeInto(&reference, keystrokes);
    const double ratio = ours.median / plain.median;
    const double median = ours.median;
    const double p95 = ours.p95;

    const RichDocument typedDocument = RichBridge::document(*bound);
    qsizetype characters = 0;
    for (const RichBlock& block : document.blocks) {
        for (const RichRun& run : block.runs)
            characters += run.text.size();
    }
    std::printf("document: %zu blocks, %lld characters in runs before typing\n", document.blocks.size(),
                static_cast<long long>(characters));
    std::printf("keystrokes: %d, binding told of changes: %s, text after typing: %lld characters\n", keystrokes,
                changed ? "yes" : "no", static_cast<long long>(typedDocument.text().size()));
    std::printf("median per keystroke: %.3f ms, 95th percentile: %.3f ms (target: median < 2 ms) -> %s\n", median, p95,
                median < 2.0 ? "OK" : "TOO SLOW");
    std::printf(
        "plain QTextEdit: median %.3f ms, 95th percentile %.3f ms; editor / plain: %.2fx (target: <= 1.3x) -> %s\n",
        plain.median, plain.p95, ratio, ratio <= 1.3 ? "OK" : "TOO SLOW");
    return median < 2.0 && ratio <= 1.3 ? 0 : 1;
}
