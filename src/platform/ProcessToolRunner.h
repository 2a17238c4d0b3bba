#pragma once

#include "platform/ToolRunner.h"

namespace lorvane {

/// Runs tools as child processes. Blocking: call it from a worker thread, never from the GUI thread.
class ProcessToolRunner final : public ToolRunner
{
public:
    Result run(const QString& tool, const QStringList& arguments) override;
};

} // namespace lorvane
