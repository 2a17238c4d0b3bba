#include "platform/ProcessToolRunner.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTools, "app.lorvane.desktop.tools")

namespace lorvane {

ProcessToolRunner::ProcessToolRunner(std::chrono::milliseconds timeLimit) : m_timeLimit(timeLimit) {}

ToolRunner::Result ProcessToolRunner::run(const QString& tool, const QStringList& arguments)
{
    const QDeadlineTimer deadline(m_timeLimit);
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A process group of its own, so that stopping the tool also stops whatever it started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return {};
    const auto pid = pid_t(process.processId());
    // Reading as the output arrives keeps a talkative tool from blocking on a full pipe; past the limit it is
    // read and dropped.
    QByteArray output;
    const auto take = [&output, &process] {
        const QByteArray more = process.readAllStandardOutput();
        output += more.left(std::max<qsizetype>(0, kOutputLimit - output.size()));
    };
    while (!deadline.hasExpired() && process.waitForReadyRead(int(deadline.remainingTime())))
        take();
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(int(deadline.remainingTime()))) {
        // A hung tool (an image that never finishes attaching, say) would otherwise hold the install and
        // its worker thread forever.
        qCWarning(lcTools) << "stopped" << tool << "after its time limit";
        ::kill(-pid, SIGKILL);
        process.kill();
        process.waitForFinished(-1);
        take();
        return {-1, output};
    }
    take();
    if (process.exitStatus() != QProcess::NormalExit)
        return {-1, output};
    return {process.exitCode(), output};
}

} // namespace lorvane
