#pragma once

#include "platform/ToolRunner.h"

#include <chrono>

namespace lorvane {

/// Runs tools as child processes. Blocking: call it from a worker thread, never from the GUI thread.
class ProcessToolRunner final : public ToolRunner
{
public:
    /// Long enough for the disk-image tool to check and attach a large image on a slow disk; a tool
    /// still running after that is taken to hang.
    static constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::minutes(5);

    /// The most of a tool's output that is kept; the tools run here print a few lines.
    static constexpr qsizetype kOutputLimit = 1024 * 1024;

    explicit ProcessToolRunner(std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

    /// A tool that runs past the time limit is killed, with every process it started, and reports status -1
    /// with what it wrote so far. Output past `kOutputLimit` is dropped.
    Result run(const QString& tool, const QStringList& arguments) override;

private:
    std::chrono::milliseconds m_timeLimit;
};

} // namespace lorvane
