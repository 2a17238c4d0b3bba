#include "session/state/FinishedWork.h"

#include "core/json/Json.h"
#include "core/json/RawValue.h"
#include "core/document/Unicode.h"

namespace lorvane {

QString FinishedWork::title() const
{
    if (result.status == QLatin1String("cancelled"))
        return QStringLiteral("Process stopped");
    if (result.status == QLatin1String("failed"))
        return QStringLiteral("Processing failed");
    if (mode == ToolMode::zezurezez)
        return QStringLiteral("Humanization complete");
    return QStringLiteral("Text check complete");
}

FinishedWork FinishedWork::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "FinishedWork");
    FinishedWork work;
    work.mode = rawFromJson<ToolMode>(json.required("mode"), "FinishedWork.mode");
    work.document = json.record<RichDocument>("document");
    work.language = json.string("language");
    // Saved by earlier versions as the service sent it: a huge or reordering error, or a result over the
    // document limits, would freeze or mislead every window that shows it.
    work.result = JobResultLimits::bounded(json.record<JobResult>("result"));
    return work;
}

QJsonValue FinishedWork::toJson() const
{
    return Json::Writer()
        .set("mode", toRaw(mode))
        .set("document", document.toJson())
        .set("language", language)
        .set("result", result.toJson())
        .object();
}

bool FinishedWork::operator==(const FinishedWork& other) const
{
    return mode == other.mode && document == other.document && result == other.result &&
           Unicode::canonicallyEqual(language, other.language);
}

} // namespace lorvane
