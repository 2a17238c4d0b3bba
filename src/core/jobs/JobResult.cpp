/*
 * Reads and writes the result of a job with its drafts, assessments and timing, picks the draft to
 * prefer, and keeps oversized results out. Reading applies no limits: bounded() is the separate
 * step that shortens the error text and replaces a result that accepts() refuses. bestDraft()
 * works on whatever drafts the metadata holds and tolerates missing or unusable scores. Comparison
 * treats canonically equivalent texts as equal throughout.
 */
#include "core/jobs/JobResult.h"

#include "core/document/ServiceText.h"
#include "core/document/Unicode.h"
#include "core/json/Json.h"

#include <cmath>

namespace lorvane {

Assessment Assessment::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "Assessment");
    Assessment assessment;
    // The score is taken as it comes, with no check of its range; bestDraft() sorts out unusable
    // values when it compares drafts.
    assessment.score = json.optionalNumber("score");
    assessment.label = json.optionalString("label");
    assessment.language = json.optionalString("language");
    assessment.word_count = json.optionalInteger("word_count");
    assessment.short_text = json.optionalBoolean("short_text");
    assessment.experimental = json.optionalBoolean("experimental");
    assessment.beta = json.optionalBoolean("beta");
    return assessment;
}

QJsonValue Assessment::toJson() const
{
    return Json::Writer()
        .set("score", score)
        .set("label", label)
        .set("language", language)
        .set("word_count", word_count)
        .set("short_text", short_text)
        .set("experimental", experimental)
        .set("beta", beta)
        .object();
}

bool Assessment::operator==(const Assessment& other) const
{
    return score == other.score && word_count == other.word_count && short_text == other.short_text &&
           experimental == other.experimental && beta == other.beta && Unicode::canonicallyEqual(label, other.label) &&
           Unicode::canonicallyEqual(language, other.language);
}

Draft Draft::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "Draft");
    Draft draft;
    draft.id = json.string("id");
    // The plain text and the document are read independently and nothing here checks that they
    // agree. bestDraft() looks at the text alone.
    draft.text = json.string("text");
    draft.document = json.optionalRecord<RichDocument>("document");
    draft.analysis = json.optionalRecord<Assessment>("analysis");
    draft.assessment_status = json.optionalString("assessment_status");
    return draft;
}

QJsonValue Draft::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("text", text)
        .set("document", document)
        .set("analysis", analysis)
        .set("assessment_status", assessment_status)
        .object();
}

bool Draft::operator==(const Draft& other) const
{
    // The document and the analysis use their own comparison, so canonical equivalence holds for
    // the nested texts as well.
    return document == other.document && analysis == other.analysis && Unicode::canonicallyEqual(id, other.id) &&
           Unicode::canonicallyEqual(text, other.text) &&
           Unicode::canonicallyEqual(assessment_status, other.assessment_status);
}

Timing Timing::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "Timing");
    Timing timing;
    timing.generation_seconds = json.optionalNumber("generation_seconds");
    timing.queue_wait_seconds = json.optionalNumber("queue_wait_seconds");
    timing.total_seconds = json.optionalNumber("total_seconds");
    return timing;
}

QJsonValue Timing::toJson() const
{
    return Json::Writer()
        .set("generation_seconds", generation_seconds)
        .set("queue_wait_seconds", queue_wait_seconds)
        .set("total_seconds", total_seconds)
        .object();
}

JobMetadata JobMetadata::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "JobMetadata");
    JobMetadata metadata;
    // A missing list and an empty one stay distinct here, but bestDraft() ends with nullopt for
    // both.
    metadata.alternatives = json.optionalList<Draft>("alternatives");
    metadata.source_document = json.optionalRecord<RichDocument>("source_document");
    metadata.timing = json.optionalRecord<Timing>("timing");
    metadata.author_style = json.optionalBoolean("author_style");
    metadata.language = json.optionalString("language");
    metadata.source_language = json.optionalString("source_language");
    metadata.translation_target = json.optionalString("translation_target");
    return metadata;
}

QJsonValue JobMetadata::toJson() const
{
    return Json::Writer()
        .setList("alternatives", alternatives)
        .set("source_document", source_document)
        .set("timing", timing)
        .set("author_style", author_style)
        .set("language", language)
        .set("source_language", source_language)
        .set("translation_target", translation_target)
        .object();
}

bool JobMetadata::operator==(const JobMetadata& other) const
{
    return alternatives == other.alternatives && source_document == other.source_document && timing == other.timing &&
           author_style == other.author_style && Unicode::canonicallyEqual(language, other.language) &&
           Unicode::canonicallyEqual(source_language, other.source_language) &&
           Unicode::canonicallyEqual(translation_target, other.translation_target);
}

// The comparison is exact, and a status not listed here, even an unknown one, counts as not
// finished.
bool JobResult::terminal() const
{
    return status == QLatin1String("completed") || status == QLatin1String("failed") ||
           status == QLatin1String("cancelled");
}

// Chooses in three steps: the lowest usable score, then the draft whose text equals the output,
// then the first draft that is not blank. With scores 0.4, 0.2, 0.2 and 1.7 the second draft wins:
// the third only ties with it and the fourth is out of range.
std::optional<Draft> JobResult::bestDraft() const
{
    if (!metadata || !metadata->alternatives)
        return std::nullopt;

    // The pointers refer to the drafts inside the metadata, which does not change during this
    // call. The chosen draft is copied on return, so no pointer leaves the method.
    std::vector<const Draft*> candidates;
    for (const Draft& draft : *metadata->alternatives) {
        // A draft of nothing but white space is left out before scores are looked at, so it cannot
        // win even with the lowest one.
        if (!Unicode::trimmed(draft.text).isEmpty())
            candidates.push_back(&draft);
    }
    if (candidates.empty())
        return std::nullopt;

    // Scores outside 0...1 (or not numbers at all) are the service's noise, not a verdict: they take no part.
    const Draft* best = nullptr;
    for (const Draft* draft : candidates) {
        if (!draft->analysis || !draft->analysis->score)
            continue;
        const double score = *draft->analysis->score;
        // The finite test is needed for NaN, which is neither below 0 nor above 1 and would pass
        // the two range tests. Both ends, 0.0 and 1.0, are valid scores.
        if (!std::isfinite(score) || score < 0.0 || score > 1.0)
            continue;
        // Strictly lower only: on a tie the earlier draft stays.
        if (!best || score < *best->analysis->score)
            best = draft;
    }
    // A draft with a usable score wins over those without one, even when its score is 1.0.
    if (best)
        return *best;

    // Reached when no candidate has a usable score. The output then shows which draft to take, and
    // the first match in list order is returned.
    if (output) {
        for (const Draft* draft : candidates) {
            if (Unicode::canonicallyEqual(draft->text, *output))
                return *draft;
        }
    }
    // The list is known not to be empty here, because that case returned earlier.
    return *candidates.front();
}

JobResult JobResult::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "JobResult");
    JobResult result;
    result.id = json.string("id");
    result.status = json.string("status");
    result.error = json.optionalString("error");
    result.output = json.optionalString("output");
    result.score = json.optionalNumber("score");
    result.analysis = json.optionalRecord<Assessment>("analysis");
    result.metadata = json.optionalRecord<JobMetadata>("metadata");
    result.progress = json.optionalNumber("progress");
    result.stage = json.optionalString("stage");
    result.replayed = json.optionalBoolean("replayed");
    return result;
}

QJsonValue JobResult::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("status", status)
        .set("error", error)
        .set("output", output)
        .set("score", score)
        .set("analysis", analysis)
        .set("metadata", metadata)
        .set("progress", progress)
        .set("stage", stage)
        .set("replayed", replayed)
        .object();
}

bool JobResult::operator==(const JobResult& other) const
{
    // Numbers, flags and nested records are compared before the texts, which may have to be
    // normalized.
    return score == other.score && analysis == other.analysis && metadata == other.metadata &&
           progress == other.progress && replayed == other.replayed && Unicode::canonicallyEqual(id, other.id) &&
           Unicode::canonicallyEqual(status, other.status) && Unicode::canonicallyEqual(error, other.error) &&
           Unicode::canonicallyEqual(output, other.output) && Unicode::canonicallyEqual(stage, other.stage);
}

namespace JobResultLimits {

namespace {

// For example, 23000 units pass without a count, while 30000 units made of two-unit emoji are
// counted, come to 15000 characters and pass as well.
bool textFits(const QString& text)
{
    // A text has at least one code unit per character, so the count is needed only above the limit.
    return text.size() <= DocumentLimits::characters || Unicode::characterCount(text) <= DocumentLimits::characters;
}

// Checks sizes alone and answers with a bool, where validated() also checks types, colors and
// links and throws. An empty document fits.
bool documentFits(const RichDocument& document)
{
    if (static_cast<qint64>(document.blocks.size()) > DocumentLimits::blocks)
        return false;
    // The first pass adds up runs and code units, which needs no search for character boundaries.
    // The slower count follows only when the units exceed the character limit.
    qint64 runs = 0;
    qint64 units = 0;
    for (const RichBlock& block : document.blocks) {
        runs += static_cast<qint64>(block.runs.size());
        for (const RichRun& run : block.runs)
            units += run.text.size();
    }
    if (runs > DocumentLimits::runs)
        return false;
    if (units <= DocumentLimits::characters)
        return true;
    // Counted run by run, as validated() does, so both reach the same total for the same document.
    qint64 characters = 0;
    for (const RichBlock& block : document.blocks) {
        for (const RichRun& run : block.runs)
            characters += Unicode::characterCount(run.text);
    }
    return characters <= DocumentLimits::characters;
}

} // namespace

// Measures the output, the source document and the drafts. The error text takes no part, since
// bounded() shortens it before asking.
bool accepts(const JobResult& result)
{
    if (result.output && !textFits(*result.output))
        return false;
    if (!result.metadata)
        return true;
    if (result.metadata->source_document && !documentFits(*result.metadata->source_document))
        return false;
    if (!result.metadata->alternatives)
        return true;
    const std::vector<Draft>& drafts = *result.metadata->alternatives;
    // The number of drafts is checked first, so that an overlong list is refused before the text
    // of any draft is measured.
    if (static_cast<qsizetype>(drafts.size()) > kDrafts)
        return false;
    for (const Draft& draft : drafts) {
        if (!textFits(draft.text) || (draft.document && !documentFits(*draft.document)))
            return false;
    }
    return true;
}

// Takes the result by value, so a caller can move it in and an accepted one is handed back with
// only its error changed. A refused one is replaced as a whole and not cut down: the drafts,
// output and metadata are gone, and only the id remains to tell which job it was.
JobResult bounded(JobResult result)
{
    // Done before the size check, so the error is made fit to show in accepted results too.
    if (result.error)
        result.error = ServiceText::shown(*result.error);
    if (accepts(result))
        return result;
    JobResult refused;
    refused.id = std::move(result.id);
    // This status makes terminal() true, so the replacement counts as a finished job whatever the
    // status was before.
    refused.status = QStringLiteral("failed");
    refused.error = kTooLong;
    return refused;
}

} // namespace JobResultLimits

} // namespace lorvane
