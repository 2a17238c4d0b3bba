#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lorvane {

/// Runs a system tool and waits for it to end.
class ToolRunner
{
public:
    struct Result
    {
        /// The tool's exit status; -1 when it could not be started, did not exit normally or was stopped
        /// for running past the runner's time limit.
        int status = -1;
        /// Everything the tool wrote to its standard output.
        QByteArray output;
    };

    virtual ~ToolRunner() = default;

    /// Starts `tool` with `arguments`, reads its standard output to the end (standard error is discarded)
    /// and then waits for it to exit, never longer than the runner's time limit.
    virtual Result run(const QString& tool, const QStringList& arguments) = 0;
};

} // namespace lorvane
