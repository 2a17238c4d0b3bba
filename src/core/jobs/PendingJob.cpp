/*
 * Builds a job from its inputs, or restores one from JSON, and writes it back for storage. A new
 * job starts in `fromMode` with a key but no `id`; `toJson` then leaves out whatever is absent,
 * and `fromJson` reads a missing optional key as absent again, so both kinds of job survive the
 * round trip. The key names in these two methods must stay identical.
 */
#include "core/jobs/PendingJob.h"

#include "core/json/Json.h"
#include "core/document/Unicode.h"

#include <QUuid>

namespace lorvane {

PendingJob PendingJob::fromMode(ToolMode mode, RichDocument document, QString language,
                                std::optional<QString> styleRevision, QString accountID,
                                std::optional<TranslationLanguage> translationTarget)
{
    PendingJob job;
    // The service expects the conventional upper-case form; Qt writes UUIDs in lower case.
    job.key = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    job.mode = mode;
    job.document = std::move(document);
    job.language = std::move(language);
    job.styleRevision = std::move(styleRevision);
    job.accountID = std::move(accountID);
    // A target passed with another mode is dropped here, so that job is stored without a
    // `translationTarget` key.
    if (mode == ToolMode::zezurezez)
        job.translationTarget = translationTarget;
    return job;
}

PendingJob PendingJob::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "PendingJob");
    PendingJob job;
    job.id = json.optionalString("id");
    job.key = json.string("key");
    job.mode = rawFromJson<ToolMode>(json.required("mode"), "PendingJob.mode");
    job.document = json.record<RichDocument>("document");
    job.language = json.string("language");
    job.styleRevision = json.optionalString("styleRevision");
    job.accountID = json.string("accountID");
    const QJsonValue target = json.optional("translationTarget");
    // `optional` turns null into undefined, so this one check covers both an absent and a null
    // target.
    if (!target.isUndefined())
        job.translationTarget = rawFromJson<TranslationLanguage>(target, "PendingJob.translationTarget");
    return job;
}

QJsonValue PendingJob::toJson() const
{
    Json::Writer json;
    json.set("id", id)
        .set("key", key)
        .set("mode", toRaw(mode))
        .set("document", document.toJson())
        .set("language", language)
        .set("styleRevision", styleRevision)
        .set("accountID", accountID);
    // The writer's optional overload would call `toJson` on the value, which an enum does not
    // have, so the target is unwrapped and converted by hand.
    if (translationTarget)
        json.set("translationTarget", toRaw(*translationTarget));
    return json.object();
}

bool PendingJob::operator==(const PendingJob& other) const
{
    // Text fields go through `canonicallyEqual` because QString's own comparison works code unit
    // by code unit.
    return mode == other.mode && document == other.document && translationTarget == other.translationTarget &&
           Unicode::canonicallyEqual(id, other.id) && Unicode::canonicallyEqual(key, other.key) &&
           Unicode::canonicallyEqual(language, other.language) &&
           Unicode::canonicallyEqual(styleRevision, other.styleRevision) &&
           Unicode::canonicallyEqual(accountID, other.accountID);
}

} // namespace lorvane
