#pragma once

// What the benchmarks of the program's windows stand on: the first opening of a window, measured as a person
// waits for it (from the click to the window's first frame, and every turn of the event loop until whatever the
// opening left for later is done), the same way for the program's window and for its plain reference.
#include "EditorBench.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <vector>

namespace lorvane::bench {

/// The end of the first turn of the event loop in which a widget of the watched window was painted: the
/// window's first frame is on screen then.
class FirstFrame : public QObject
{
public:
    FirstFrame(std::function<bool(const QWidget*)> inWindow, const QElapsedTimer& clock, double processorStart)
        : m_inWindow(std::move(inWindow)), m_clock(clock), m_processorStart(processorStart)
    {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { finish(); });
    }

    /// A call that painted the window itself ends the frame when it returns.
    void finish()
    {
        if (!m_painted || m_done)
            return;
        m_done = true;
        wall = double(m_clock.nsecsElapsed()) / 1e6;
        processor = threadMilliseconds() - m_processorStart;
    }

    bool done() const { return m_done; }

    double wall = 0;
    double processor = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
            m_inWindow(static_cast<const QWidget*>(watched)))
            m_painted = true;
        return false;
    }

private:
    std::function<bool(const QWidget*)> m_inWindow;
    const QElapsedTimer& m_clock;
    double m_processorStart = 0;
    bool m_painted = false;
    bool m_done = false;
};

/// What one opening cost the GUI thread.
struct Opening
{
    /// Processor time from the click to the first frame.
    double processor = 0;
    /// Time on the wall from the click to the first frame.
    double firstFrame = 0;
    /// The longest turn of the event loop from the click until the opening has settled, the click's own call
    /// counting as one.
    double longestTurn = 0;
};

/// Runs `open` (the click), then the event loop until a widget `inWindow` accepts has been painted and
/// `settleMs` more have passed.
inline Opening measureOpening(const std::function<void()>& open, const std::function<bool(const QWidget*)>& inWindow,
                              int settleMs)
{
    TurnWatch watch;
    QElapsedTimer clock;
    const double processorStart = threadMilliseconds();
    clock.start();
    FirstFrame frame(inWindow, clock, processorStart);
    open();
    frame.finish();
    watch.measureCall(double(clock.nsecsElapsed()) / 1e6);
    while (!frame.done() && clock.elapsed() < 20000)
        watch.settle(10);
    watch.settle(settleMs);
    return {frame.processor, frame.wall, watch.longest()};
}

/// The median of each figure over several openings.
inline Opening medianOf(const std::vector<Opening>& openings)
{
    std::vector<double> processor;
    std::vector<double> firstFrame;
    std::vector<double> longestTurn;
    for (const Opening& opening : openings) {
        processor.push_back(opening.processor);
        firstFrame.push_back(opening.firstFrame);
        longestTurn.push_back(opening.longestTurn);
    }
    return {median(processor), median(firstFrame), median(longestTurn)};
}

inline double ratio(double ours, double plain)
{
    return plain > 0 ? ours / plain : 0;
}

/// Prints one line of the program's figures beside the reference's, as a ratio.
inline void printOpening(const char* what, const Opening& ours, const Opening& plain)
{
    std::printf("%s:\n", what);
    std::printf("  processor to first frame  %7.1f ms, plain %7.1f ms, ratio %5.2f\n", ours.processor, plain.processor,
                ratio(ours.processor, plain.processor));
    std::printf("  wall to first frame       %7.1f ms, plain %7.1f ms, ratio %5.2f\n", ours.firstFrame,
                plain.firstFrame, ratio(ours.firstFrame, plain.firstFrame));
    std::printf("  longest GUI-thread turn   %7.1f ms, plain %7.1f ms, ratio %5.2f\n", ours.longestTurn,
                plain.longestTurn, ratio(ours.longestTurn, plain.longestTurn));
}

/// Figures on a machine busy with other work are worth little: says how busy it was.
inline void printLoad(const char* when)
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s", when, load.readLine().constData());
}

/// Whether `widget` lies in the window of that object name.
inline bool inWindowNamed(const QWidget* widget, const QString& name)
{
    return widget->window()->objectName() == name;
}

/// Whichever goes first in a round finds less of the process warmed up: the order changes every round.
inline void inTurns(int round, const std::function<void()>& ours, const std::function<void()>& plain)
{
    if (round % 2 == 0) {
        ours();
        plain();
    } else {
        plain();
        ours();
    }
}

/// The offscreen platform warns at every window it cannot raise or shape; only what is serious is told.
inline void tellOnlySerious()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

} // namespace lorvane::bench
