#include "platform/ProcessToolRunner.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QProcess>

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
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return {};
    // Reading as the output arrives keeps a talkative tool from blocking on a full pipe.
    QByteArray output;
    while (!deadline.hasExpired() && process.waitForReadyRead(int(deadline.remainingTime())))
        output += process.readAllStandardOutput();
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(int(deadline.remainingTime()))) {
        // A hung tool (an image that never finishes attaching, say) would otherwise hold the install and
        // its worker thread forever.
        qCWarning(lcTools) << "stopped" << tool << "after its time limit";
        process.kill();
        process.waitForFinished(-1);
        return {-1, output + process.readAllStandardOutput()};
    }
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit)
        return {-1, output};
    return {process.exitCode(), output};
}

} // namespace lorvane
