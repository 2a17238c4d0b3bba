/*
 * Stateless rules that turn the job data handed to them into titles, sizes and yes-or-no answers
 * for the progress views. Titles come back untranslated, so the caller translates them.
 */
#include "views/progress/TaskProgress.h"

#include "session/state/FinishedWork.h"
#include "session/state/StateTexts.h"

#include <algorithm>
#include <cmath>

namespace lorvane::TaskProgress {

QString activityTitle(std::optional<ProcessingActivity> activity)
{
    if (!activity)
        return QStringLiteral("Processing…");
    switch (*activity) {
    case ProcessingActivity::ravizezu:
        return QStringLiteral("Checking your text…");
    case ProcessingActivity::zezurezez:
        return QStringLiteral("Humanizing your text…");
    case ProcessingActivity::recognition:
        return QStringLiteral("Recognizing text…");
    }
    return QStringLiteral("Processing…");
}

QString runningTitle(ToolMode mode)
{
    return mode == ToolMode::ravizezu ? QStringLiteral("Checking your text…") : QStringLiteral("Humanizing your text…");
}

std::optional<double> barValue(const std::optional<PendingJob>& pending, const std::optional<JobResult>& result)
{
    // A pending job without an identifier matches no result, so an earlier job's progress is not
    // shown for it.
    if (!result || !result->progress || !pending || !pending->id || *pending->id != result->id)
        return std::nullopt;
    // A progress of 45 gives 0.45, and one of 130 is cut to 1.
    const double share = *result->progress / 100;
    // `std::clamp` would pass NaN through, since comparisons with it are false.
    if (std::isnan(share))
        return 0.0;
    return std::clamp(share, 0.0, 1.0);
}

PopoverContent popoverContent(bool pending, bool finished)
{
    if (pending)
        return PopoverContent::running;
    return finished ? PopoverContent::finished : PopoverContent::empty;
}

int popoverHeight(bool pending)
{
    return pending ? 120 : 94;
}

bool canStop(const QString& status)
{
    return status != StateTexts::kCancelling;
}

bool succeeded(const FinishedWork& finished)
{
    return finished.result.status == QLatin1String("completed");
}

} // namespace lorvane::TaskProgress
