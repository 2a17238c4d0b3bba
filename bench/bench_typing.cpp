// Typing into the editor as the program puts it together: the editor screen over the application state, with
// the document editor on the tool's own text view, its word count and length notice, and the action row, so
// that every keystroke runs the state's change rule, its counts, the bound views' refresh and the editor's
// reading colours. Three documents: 24,000 characters (the service limit), 200,000 (a long text pasted before
// it is trimmed) and 1,000,000, some paragraphs formatted, some coloured, some list items. The same document in
// a plain QTextEdit of the same size is the reference, typed into key by key in turns in the same run. Reports
// per keystroke the GUI thread's processor time and the time on the clock (median and 95th percentile),
// including the event processing that lays out and paints, and the editor's medians as multiples of the
// reference's. Targets: at every size at most 1.3 times the reference's processor time, so a keystroke costs
// no more in a long text than Qt's own editor does; a median under 2 ms at 24,000. Arguments: a number of
// characters and of keystrokes measure that document alone; a third, "editor" or "plain", types into that side
// alone (for a profiler: the figures then compare nothing).
#include "EditorBench.h"
#include "session/state/AppState.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdio>
#include <vector>

using namespace lorvane;
using bench::documentOf;
using bench::Times;

namespace {

void placeCaretInTheMiddle(QTextEdit* view)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
}

// Types into the middle of both views' documents, taking turns key by key, so a busy machine slows both
// alike: one key event pair and one turn of the event loop each.
// Kept apart, so that a profiler can count it alone.
[[gnu::noinline]] void typeInto(QTextEdit* ours, Times* ourTimes, QTextEdit* reference, Times* referenceTimes,
                                int keystrokes)
{
    placeCaretInTheMiddle(ours);
    placeCaretInTheMiddle(reference);
    // The whole text is laid out first, as it is by the time a person types into a text pasted a moment ago:
    // the keystrokes are measured, not what remains of the first layout.
    for (QTextEdit* view : {ours, reference})
        view->document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();

    const QString typed = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    // Under a profiler one side may be typed into alone.
    const QString only = QCoreApplication::arguments().value(3);
    for (int i = 0; i < 2 * keystrokes; ++i) {
        QTextEdit* view = i % 2 == 0 ? ours : reference;
        if ((only == QLatin1String("editor") && view != ours) || (only == QLatin1String("plain") && view == ours))
            continue;
        Times* times = view == ours ? ourTimes : referenceTimes;
        const QChar key = typed.at((i / 2) % typed.size());
        times->measure([&] { bench::typeKey(view, key); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::EditorBenchApplication application(argc, argv);

    // A size and a number of keystrokes may be given, to look at one document under a profiler.
    const QStringList arguments = QCoreApplication::arguments();
    const int keystrokes = arguments.size() > 2 ? arguments.at(2).toInt() : 300;
    const std::vector<int> sizes =
        arguments.size() > 1 ? std::vector<int>{arguments.at(1).toInt() / 60} : std::vector<int>{400, 3334, 16667};
    bool ok = true;
    for (const int paragraphs : sizes) {
        const RichDocument document = documentOf(paragraphs);
        bench::WiredEditor editor(document);
        const qint64 wordsBefore = editor.state.wordCount();

        // The reference: Qt's own editor with the same document, nothing else.
        QTextEdit reference;
        bench::fillPlain(reference, document);
        bench::waitUntilExposed(reference);

        Times ours;
        Times plain;
        typeInto(editor.view(), &ours, &reference, &plain, keystrokes);
        if (ours.processor.empty() || plain.processor.empty())
            continue;
        const double ratio = bench::median(ours.processor) / bench::median(plain.processor);
        const double wallRatio = bench::median(ours.wall) / bench::median(plain.wall);
        const bool fast = ratio <= 1.3 && (paragraphs > 400 || bench::median(ours.wall) < 2.0);
        ok = ok && fast;
        std::printf("document: %d characters; words counted %lld before typing, %lld after; %s\n", paragraphs * 60,
                    static_cast<long long>(wordsBefore), static_cast<long long>(editor.state.wordCount()),
                    editor.state.lengthNotice() ? "over the length limit" : "within the length limit");
        std::printf("  editor: processor median %.3f ms (95th %.3f), clock median %.3f ms (95th %.3f)\n",
                    bench::median(ours.processor), bench::percentile95(ours.processor), bench::median(ours.wall),
                    bench::percentile95(ours.wall));
        std::printf("  plain QTextEdit: processor median %.3f ms (95th %.3f), clock median %.3f ms (95th %.3f)\n",
                    bench::median(plain.processor), bench::percentile95(plain.processor), bench::median(plain.wall),
                    bench::percentile95(plain.wall));
        std::printf("  editor / plain: processor %.2fx, clock %.2fx (target: processor <= 1.3x%s) -> %s\n", ratio,
                    wallRatio, paragraphs == 400 ? ", clock median < 2 ms" : "", fast ? "OK" : "TOO SLOW");
    }
    return ok ? 0 : 1;
}
