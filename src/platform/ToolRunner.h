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
        /// The tool's exit status; -1 when it could not be started or did not exit normally.
        int status = -1;
        /// Everything the tool wrote to its standard output.
        QByteArray output;
    };

    virtual ~ToolRunner() = default;

    /// Starts `tool` with `arguments`, reads its standard output to the end (standard error is discarded)
    /// and then waits for it to exit.
    virtual Result run(const QString& tool, const QStringList& arguments) = 0;
};

} // namespace lorvane
