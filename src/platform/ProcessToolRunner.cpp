#include "platform/ProcessToolRunner.h"

#include <QProcess>

namespace lorvane {

ToolRunner::Result ProcessToolRunner::run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return {};
    // Reading as the output arrives keeps a talkative tool from blocking on a full pipe.
    QByteArray output;
    while (process.waitForReadyRead(-1))
        output += process.readAllStandardOutput();
    process.waitForFinished(-1);
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit)
        return {-1, output};
    return {process.exitCode(), output};
}

} // namespace lorvane
