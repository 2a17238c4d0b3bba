#pragma once

// What the editor's benchmarks stand on: the editor screen over the application state, put together as the
// program puts it together, the processor time of the GUI thread, and a watch of the event loop's turns.
#include "BenchSupport.h"
#include "core/account/Account.h"
#include "platform/Platform.h"
#include "session/state/AppState.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "views/editor/EditorColumn.h"
#include "views/editor/EditorScreen.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace lorvane::bench {

/// Offscreen unless a display is given, so that the benchmarks run the same from a terminal and from a script.
inline int& offscreenUnlessShown(int& argc)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

/// What the editor's benchmarks run in: the application, and the platform the state reaches the secret store
/// through, with a store that holds nothing.
class EditorBenchApplication
{
public:
    EditorBenchApplication(int& argc, char** argv) : m_application(offscreenUnlessShown(argc), argv)
    {
        Platform platform;
        platform.secretStore = std::make_shared<NoSecrets>();
        Platform::install(platform);
    }
    ~EditorBenchApplication() { Platform::install({}); }
    EditorBenchApplication(const EditorBenchApplication&) = delete;
    EditorBenchApplication& operator=(const EditorBenchApplication&) = delete;

private:
    QApplication m_application;
};

/// The window size of every editor the benchmarks compare.
inline constexpr QSize kEditorWindow{700, 800};

inline void waitUntilExposed(QWidget& window)
{
    window.resize(kEditorWindow);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!window.windowHandle()->isExposed() && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

/// One key pressed and released in `view`, as the keyboard delivers it: a lower-case letter or a space.
inline void typeKey(QWidget* view, QChar key)
{
    const int code = key == QLatin1Char(' ') ? int(Qt::Key_Space) : Qt::Key_A + (key.unicode() - 'a');
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(view, &release);
}

/// Processor time of the calling thread, in milliseconds: unlike the clock on the wall, it does not grow with
/// what other processes of a busy machine take.
inline double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() * 95 / 100];
}

/// The times a kind of step took, each on the GUI thread's processor and on the clock.
struct Times
{
    std::vector<double> processor;
    std::vector<double> wall;

    /// Runs `step` and the event processing it leaves (layout, bindings, paint), and records how long they took.
    template <typename Step> void measure(Step step)
    {
        QElapsedTimer clock;
        const double start = threadMilliseconds();
        clock.start();
        step();
        QCoreApplication::processEvents();
        wall.push_back(double(clock.nsecsElapsed()) / 1e6);
        processor.push_back(threadMilliseconds() - start);
    }
};

/// Gives a plain QTextEdit the editor's text of `document`, in the editor's own document as Qt makes it (a
/// document set from outside would be laid out without the widget's screen metrics, which is cheaper and not
/// what either editor does).
inline void fillPlain(QTextEdit& reference, const RichDocument& document)
{
    const std::unique_ptr<QTextDocument> text = RichBridge::attributed(document);
    reference.document()->setDefaultFont(text->defaultFont());
    QTextCursor(reference.document()).insertFragment(QTextDocumentFragment(text.get()));
    reference.document()->clearUndoRedoStacks();
}

/// A signed-in state with its editor screen on screen, as the program shows it: the document editor with the
/// tool's own text view, the action row, the word count and the length notice, all bound to the state.
struct WiredEditor
{
    explicit WiredEditor(const RichDocument& document)
    {
        Account account;
        account.id = QStringLiteral("bench");
        account.email = QStringLiteral("bench@lorvane.example");
        state.setAccount(account);
        state.setInput(document);
        screen.reset(EditorColumn::editorScreen(state));
        waitUntilExposed(*screen);
    }
    DocumentTextView* view() const { return state.editorHistory().textView(); }

    AppState state{false, false};
    std::unique_ptr<EditorScreen> screen;
};

/// The longest turns of the event loop while it is watched: from the moment the loop wakes to the moment it
/// is about to wait again, which is how long a person's input waits at most.
class TurnWatch : public QObject
{
public:
    TurnWatch()
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            if (!m_inTurn) {
                m_inTurn = true;
                m_turn.start();
            }
        });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { endTurn(); });
    }

    /// Runs the event loop for `milliseconds`, so that whatever work an operation left for later (lazy layout,
    /// bindings, timers) happens and is measured.
    void settle(int milliseconds)
    {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        endTurn();
    }

    /// Counts a call made outside the event loop as a turn: it holds the loop all the same.
    void measureCall(double milliseconds) { m_longest = std::max(m_longest, milliseconds); }

    double longest() const { return m_longest; }
    void reset() { m_longest = 0; }

private:
    void endTurn()
    {
        if (!m_inTurn)
            return;
        m_inTurn = false;
        m_longest = std::max(m_longest, double(m_turn.nsecsElapsed()) / 1e6);
    }

    QElapsedTimer m_turn;
    bool m_inTurn = false;
    double m_longest = 0;
};

} // namespace lorvane::bench
