#pragma once

#include <QObject>

#include <chrono>

class QSocketNotifier;

namespace lorvane {

/// Turns SIGTERM, SIGINT and SIGHUP into a signal on the GUI thread, so that a termination from outside (a
/// logout, `kill`, Ctrl+C in a terminal, the terminal closed) quits the way the Quit command does, workspace saved. The
/// handler itself only writes one byte to a pipe; everything else happens in the event loop. One instance per process.
/// A window too busy or hung to quit within `kGracePeriod` of the signal does not keep the process alive: a
/// thread outside the event loop then ends it by the signal. The limit holds until the process has ended, past
/// this object's end: whatever is destroyed after it (a thread the program waits for) cannot hold the process
/// either.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    /// How long the window has to quit after a termination signal; saving the workspace takes far less.
    static constexpr std::chrono::seconds kGracePeriod{8};

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    /// Whether the handlers are in place.
    bool isInstalled() const { return m_notifier != nullptr; }

    /// Lifts the limit of a termination signal that came: for a process that goes on after answering one, as a
    /// test does. The program never does: once asked to end, it ends.
    static void disarm();

Q_SIGNALS:
    /// SIGTERM, SIGINT or SIGHUP arrived.
    void terminationRequested(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lorvane
