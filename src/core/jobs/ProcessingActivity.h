#pragma once

#include "core/jobs/ToolMode.h"

#include <QHashFunctions>

#include <optional>

namespace lorvane {

/// What is running now, for the indicators of the panel and the menu-bar item.
enum class ProcessingActivity { ravizezu, zezurezez, recognition };

inline size_t qHash(ProcessingActivity activity, size_t salt = 0) noexcept
{
    return ::qHash(static_cast<int>(activity), salt);
}

/// Recognition wins over a job; a busy state without a tool shows nothing.
constexpr std::optional<ProcessingActivity> currentProcessingActivity(bool busy, std::optional<ToolMode> mode,
                                                                      bool recognizing)
{
    if (recognizing)
        return ProcessingActivity::recognition;
    if (!busy || !mode)
        return std::nullopt;
    return *mode == ToolMode::ravizezu ? ProcessingActivity::ravizezu : ProcessingActivity::zezurezez;
}

} // namespace lorvane
