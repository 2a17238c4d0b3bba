#pragma once

#include "core/jobs/JobResult.h"
#include "core/document/RichDocument.h"
#include "core/jobs/ToolMode.h"

#include <QJsonValue>
#include <QString>

namespace lorvane {

/// What was asked and what came back for one job that has ended.
struct FinishedWork
{
    ToolMode mode = ToolMode::ravizezu;
    /// The document that was submitted.
    RichDocument document;
    /// "auto" or a language code.
    QString language;
    /// The service's final result.
    JobResult result;

    /// The headline of the job, in English; callers pass it through `tr`.
    QString title() const;

    static FinishedWork fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FinishedWork& other) const;
};

} // namespace lorvane
