// Undo and redo after typing, in the editor over the application state (bound as the document editor binds
// it, with its reading colours and word count) beside a plain QTextEdit holding the same document, in the same
// run, at 10,000, 100,000 and 1,000,000 characters. A few words are typed in the middle of each, into a grey
// stretch that gets a reading colour, then the typing is undone and redone in turns. Reports the median time per undo and per redo, including the event processing
// that lays out and paints, and the share of the viewport repainted per step. Target: undo and redo at most
// 1.5 times the plain editor's at every size.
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
#include <QPaintEvent>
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

struct Steps
{
    std::vector<double> undo;
    std::vector<double> redo;
    double painted = 0;
    int paints = 0;
};

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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
        const int code = key == QLatin1Char(' ') ? int(Qt::Key_Space) : Qt::Key_A + (key.unicode() - 'a');
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(view, &release);
        QCoreApplication::processEvents();
    }
}

// Undoes and redoes in both views, taking turns step by step, so a busy machine slows both alike.
void undoAndRedo(QTextEdit* ours, Steps* ourSteps, QTextEdit* reference, Steps* referenceSteps, int rounds)
{
    PaintMeter ourMeter(ours->viewport(), ourSteps);
    PaintMeter referenceMeter(reference->viewport(), referenceSteps);
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        for (const bool undo : {true, false}) {
            for (QTextEdit* view : {ours, reference}) {
                Steps* steps = view == ours ? ourSteps : referenceSteps;
                PaintMeter& meter = view == ours ? ourMeter : referenceMeter;
                meter.counting = true;
                timer.start();
                if (undo)
                    view->undo();
                else
                    view->redo();
                QCoreApplication::processEvents();
                (undo ? steps->undo : steps->redo).push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
                meter.counting = false;
                ++steps->paints;
            }
        }
    }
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

    constexpr int kRounds = 40;
    bool ok = true;
    for (const int paragraphs : {167, 1667, 16667}) {
        const RichDocument document = documentOf(paragraphs);
        AppState state(false, false);
        Account account;
        account.id = QStringLiteral("bench");
        state.setAccount(account);
        state.setInput(document);
        RichEditor editor(&state.editorHistory());
        const QTextDocument* own = state.editorHistory().textView()->document();
        editor.updateView({[own] { return own; }, {}}, true, QStringLiteral("Text to review"));
        waitUntilExposed(editor);
        DocumentTextView* view = state.editorHistory().textView();

        QTextEdit reference;
        std::unique_ptr<QTextDocument> referenceText = RichBridge::attributed(document);
        referenceText->setUndoRedoEnabled(true);
        reference.setDocument(referenceText.get());
        waitUntilExposed(reference);

        typeInTheMiddle(view);
        typeInTheMiddle(&reference);
        Steps ours;
        Steps plain;
        undoAndRedo(view, &ours, &reference, &plain, kRounds);
        const double undoRatio = median(ours.undo) / median(plain.undo);
        const double redoRatio = median(ours.redo) / median(plain.redo);
        const bool fast = undoRatio <= 1.5 && redoRatio <= 1.5;
        ok = ok && fast;
        std::printf("document: %d characters\n", paragraphs * 60);
        std::printf("  undo: editor %.3f ms, plain QTextEdit %.3f ms, %.2fx; redo: editor %.3f ms, plain %.3f ms, "
                    "%.2fx (target: <= 1.5x) -> %s\n",
                    median(ours.undo), median(plain.undo), undoRatio, median(ours.redo), median(plain.redo),
                    redoRatio, fast ? "OK" : "TOO SLOW");
        std::printf("  viewport repainted per step: editor %.2f, plain %.2f\n", ours.painted / ours.paints,
                    plain.painted / plain.paints);
    }
    Platform::install({});
    return ok ? 0 : 1;
}
