#pragma once

#include "core/jobs/JobResult.h"
#include "core/jobs/PendingJob.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace lorvane {

/// Where one step of a rewrite stands.
enum class WorkStepState { waiting, active, complete };

/// One of the three steps a running rewrite shows: the text reaching the service, the rewriting with its
/// checks, and the result.
struct HumanizationStep
{
    /// The step's position, 0 to 2.
    int id = 0;
    /// In English; translated when drawn.
    QString title;
    WorkStepState state = WorkStepState::waiting;

    bool operator==(const HumanizationStep& other) const = default;

    /// The three steps, in order, for the pending job and the last result. A result counts only when it is the
    /// completed result of the pending job, or, with no job pending, of the job that just ended: a result of an
    /// earlier job must not mark the new job's steps as done.
    static std::vector<HumanizationStep> steps(const std::optional<PendingJob>& pending,
                                               const std::optional<JobResult>& result);
};

} // namespace lorvane

Q_DECLARE_METATYPE(lorvane::WorkStepState)
