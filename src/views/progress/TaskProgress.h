#pragma once

#include "core/jobs/JobResult.h"
#include "core/jobs/PendingJob.h"
#include "core/jobs/ProcessingActivity.h"
#include "core/jobs/ToolMode.h"

#include <QString>

#include <optional>

namespace lorvane {

struct FinishedWork;

/// The rules the task progress views follow, apart from their drawing.
namespace TaskProgress {

/// The English title of what runs now, for the inline progress card.
QString activityTitle(std::optional<ProcessingActivity> activity);

/// The English title of a running job of a tool, for the task popover.
QString runningTitle(ToolMode mode);

/// The share of the pending job done, 0 to 1, when the result is that job's and carries a progress; nothing
/// otherwise, and then no bar is drawn. The service's percentage is clamped, and one that is not a number
/// counts as 0.
std::optional<double> barValue(const std::optional<PendingJob>& pending, const std::optional<JobResult>& result);

/// What the task popover shows.
enum class PopoverContent { running, finished, empty };

/// Running while a job is pending, else finished when a job has ended, else empty.
PopoverContent popoverContent(bool pending, bool finished);

/// The popover's height: taller while a job is pending, whatever it shows.
int popoverHeight(bool pending);
inline constexpr int kPopoverWidth = 260;

/// The English hint both progress views show under a running job.
inline constexpr const char* kHideHint = "You can hide this window. Processing will continue.";

/// Whether "Stop process" can be pressed: not while a stop is already under way.
bool canStop(const QString& status);

/// Whether a finished job ended well: its result is "completed".
bool succeeded(const FinishedWork& finished);

} // namespace TaskProgress

} // namespace lorvane
