#include "views/progress/HumanizationStep.h"

namespace lorvane {

std::vector<HumanizationStep> HumanizationStep::steps(const std::optional<PendingJob>& pending,
                                                      const std::optional<JobResult>& result)
{
    const bool submitted = pending && pending->id.has_value();
    // A job the service has not accepted yet has no identifier, so no result can be its own.
    const bool done = result && result->status == QLatin1String("completed") &&
                      (!pending || (pending->id && *pending->id == result->id));
    using enum WorkStepState;
    return {
        {0, QStringLiteral("Text received"), submitted || done ? complete : active},
        {1, QStringLiteral("Humanizing and checking"), done ? complete : (submitted ? active : waiting)},
        {2, QStringLiteral("Result ready"), done ? complete : waiting},
    };
}

} // namespace lorvane
