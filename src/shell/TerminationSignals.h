#pragma once

#include <QObject>

class QSocketNotifier;

namespace lorvane {

/// Turns SIGTERM, SIGINT and SIGHUP into a signal on the GUI thread, so that a termination from outside (a
/// logout, `kill`, Ctrl+C in a terminal, the terminal closed) quits the way the Quit command does, workspace saved. The
/// handler itself only writes one byte to a pipe; everything else happens in the event loop. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    /// Whether the handlers are in place.
    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    /// SIGTERM, SIGINT or SIGHUP arrived.
    void terminationRequested(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lorvane
