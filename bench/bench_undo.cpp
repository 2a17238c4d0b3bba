// Undo and redo after typing, in the editor screen as the program puts it together (the document editor on the
// tool's own text view with its reading colours, its word count and length notice, and the action row, all bound
// to the application state), beside a plain QTextEdit holding the same document, in the same run, at 10,000,
// 100,000 and 1,000,000 characters. A few words are typed in the middle of each, into a grey stretch that gets a
// reading colour, then the typing is undone with Ctrl+Z and redone with Ctrl+Shift+Z in turns, step by step in
// both editors. Reports per step the GUI thread's processor time and the time on the clock (medians), including
// the event processing that lays out and paints, each as a multiple of the plain editor's, and the share of the
// viewport repainted per step. Target: undo and redo at most 1.5 times the plain editor's processor time at every
// size.
#include "EditorBench.h"
#include "session/state/AppState.h"
#include "text/editor/DocumentTextView.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdio>
#include <tuple>
#include <vector>

using namespace lorvane;
using bench::documentOf;
using bench::Times;

namespace {

struct Steps
{
    Times undo;
    Times redo;
    double painted = 0;
    int paints = 0;
    /// Steps after which the text was another than before.
    int changes = 0;
};

/// Adds up the area a viewport repaints, as a share of the viewport.
class PaintMeter : public QObject
{
public:
    explicit PaintMeter(QWidget* viewport, Steps* steps) : m_viewport(viewport), m_steps(steps)
    {
        viewport->installEventFilter(this);
    }
    bool counting = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (counting && event->type() == QEvent::Paint) {
            qint64 area = 0;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                area += qint64(rect.width()) * rect.height();
            const qint64 whole = qint64(m_viewport->width()) * m_viewport->height();
            m_steps->painted += whole > 0 ? double(area) / double(whole) : 0;
        }
        return false;
    }

private:
    QWidget* m_viewport;
    Steps* m_steps;
};

void typeInTheMiddle(QTextEdit* view)
{
    // Inside the grey stretch of a paragraph in the middle, whose reading colour every edit there changes.
    const int paragraph = view->document()->blockCount() / 2 / 10 * 10;
    QTextCursor cursor(view->document());
    cursor.setPosition(view->document()->findBlockByNumber(paragraph).position() + 50);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    QCoreApplication::processEvents();
    for (const QChar key : QStringLiteral("some typed words")) {
        bench::typeKey(view, key);
        QCoreApplication::processEvents();
    }
}

/// Ctrl+Z or Ctrl+Shift+Z, pressed and released.
void step(QTextEdit* view, bool undo)
{
    const Qt::KeyboardModifiers modifiers = undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, modifiers);
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, modifiers);
    QCoreApplication::sendEvent(view, &release);
}

// Undoes and redoes in both views, taking turns step by step, so a busy machine slows both alike.
void undoAndRedo(QTextEdit* ours, Steps* ourSteps, QTextEdit* reference, Steps* referenceSteps, int rounds)
{
    PaintMeter ourMeter(ours->viewport(), ourSteps);
    PaintMeter referenceMeter(reference->viewport(), referenceSteps);
    for (int round = 0; round < rounds; ++round) {
        for (const bool undo : {true, false}) {
            for (QTextEdit* view : {ours, reference}) {
                Steps* steps = view == ours ? ourSteps : referenceSteps;
                PaintMeter& meter = view == ours ? ourMeter : referenceMeter;
                Times& times = undo ? steps->undo : steps->redo;
                const QString before = view->toPlainText();
                meter.counting = true;
                times.measure([&] { step(view, undo); });
                meter.counting = false;
                ++steps->paints;
                if (view->toPlainText() != before)
                    ++steps->changes;
            }
        }
    }
}

struct Ratio
{
    double processor;
    double wall;
};

Ratio ratioOf(const Times& ours, const Times& plain)
{
    return {bench::median(ours.processor) / bench::median(plain.processor),
            bench::median(ours.wall) / bench::median(plain.wall)};
}

} // namespace

int main(int argc, char** argv)
{
    bench::EditorBenchApplication application(argc, argv);

    constexpr int kRounds = 40;
    bool ok = true;
    for (const int paragraphs : {167, 1667, 16667}) {
        const RichDocument document = documentOf(paragraphs);
        bench::WiredEditor editor(document);
        DocumentTextView* view = editor.view();

        QTextEdit reference;
        bench::fillPlain(reference, document);
        bench::waitUntilExposed(reference);

        typeInTheMiddle(view);
        typeInTheMiddle(&reference);
        const QString typed = editor.state.input().toPlainText();
        const QString typedPlain = reference.toPlainText();
        Steps ours;
        Steps plain;
        undoAndRedo(view, &ours, &reference, &plain, kRounds);
        if (editor.state.input().toPlainText() != typed || reference.toPlainText() != typedPlain ||
            ours.changes != 2 * kRounds || plain.changes != 2 * kRounds)
            std::printf("  (not every step undid or redid the typing: %d and %d of %d)\n", ours.changes, plain.changes,
                        2 * kRounds);
        const Ratio undo = ratioOf(ours.undo, plain.undo);
        const Ratio redo = ratioOf(ours.redo, plain.redo);
        const bool fast = undo.processor <= 1.5 && redo.processor <= 1.5;
        ok = ok && fast;
        std::printf("document: %d characters\n", paragraphs * 60);
        for (const auto& [name, ourTimes, plainTimes, ratio] :
             {std::tuple{"undo", &ours.undo, &plain.undo, undo}, std::tuple{"redo", &ours.redo, &plain.redo, redo}})
            std::printf("  %s: editor processor median %.3f ms, clock %.3f ms; plain QTextEdit processor %.3f ms, "
                        "clock %.3f ms; editor / plain: processor %.2fx, clock %.2fx\n",
                        name, bench::median(ourTimes->processor), bench::median(ourTimes->wall),
                        bench::median(plainTimes->processor), bench::median(plainTimes->wall), ratio.processor,
                        ratio.wall);
        std::printf("  target: undo and redo processor <= 1.5x -> %s\n", fast ? "OK" : "TOO SLOW");
        std::printf("  viewport repainted per step: editor %.2f, plain %.2f\n", ours.painted / ours.paints,
                    plain.painted / plain.paints);
    }
    return ok ? 0 : 1;
}
