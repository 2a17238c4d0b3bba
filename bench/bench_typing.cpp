// Typing into a full-size editor: a document at the service limits (24,000 characters in 400 paragraphs,
// some formatted, some coloured) shown in an editor with its undo history and binding. Reports the median
// and 95th percentile time per keystroke, including the event processing that lays out and paints.
// Target: median under 2 ms.
#include "text/editor/EditorHistory.h"
#include "text/RichBridge.h"
#include "text/editor/RichEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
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
    editor.resize(700, 800);
    editor.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!editor.windowHandle()->isExposed() && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();

    DocumentTextView* view = history.textView();
    QTextCursor cursor(view->document());
    cursor.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(cursor);
    view->setFocus();
    view->ensureCursorVisible();
    QCoreApplication::processEvents();

    constexpr int keystrokes = 600;
    const QString typed = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    std::vector<double> times;
    times.reserve(keystrokes);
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
    const double median = times[times.size() / 2];
    const double p95 = times[times.size() * 95 / 100];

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
    return median < 2.0 ? 0 : 1;
}
