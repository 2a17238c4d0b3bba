// Decodes every stored or received record from arbitrary bytes. A record that decodes must encode to JSON
// that decodes to an equal record, and the rules over it must not crash.
#include "core/account/Account.h"
#include "core/jobs/JobResult.h"
#include "core/json/Json.h"
#include "core/jobs/PendingJob.h"
#include "core/style/StyleProfile.h"
#include "core/style/StyleSamples.h"
#include "core/account/TokenSet.h"
#include "core/document/WordCount.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

using namespace lorvane;

namespace {

// Decodes the value as one record type, runs that type's rules over it through exercise, then
// compares the record with its re-decoded self. A refusal of the first decoding is a normal
// outcome and ends the check quietly. The second decoding stands outside the try: if a record's
// own JSON is refused, the exception leaves the target and ends the run, as a failed comparison
// does.
template <typename Record> void check(const QJsonValue& value, void (*exercise)(const Record&))
{
    std::optional<Record> record;
    try {
        record = Record::fromJson(value);
    } catch (const JsonDecodingError&) {
        return;
    }
    exercise(*record);
    // Goes through compact text and the parser, not just the value, so anything lost in writing or
    // reading the text shows too.
    const Record again = Record::fromJson(Json::parse(Json::compact(record->toJson())));
    if (!(again == *record)) {
        std::fprintf(stderr, "record changed on its way through JSON: %s\n", Json::compact(value).constData());
        std::abort();
    }
}

// A fixed moment instead of the clock, so the same input takes the same path through the expiry
// rule on every run.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1714564800000LL, Qt::UTC);

void exerciseJob(const JobResult& result)
{
    (void)result.terminal();
    // A result can decode without holding any draft.
    if (const auto draft = result.bestDraft())
        (void)WordCount::zezurezez(draft->text);
}

void exerciseTokens(const TokenSet& tokens)
{
    (void)tokens.expired(kNow);
}

void exerciseAccount(const Account& account)
{
    (void)account.isAdministrator();
}

void exercisePending(const PendingJob& job)
{
    (void)job.document.text();
    (void)endpoint(job.mode);
}

void exerciseList(const StyleList& list)
{
    // The inner profile is optional, so a list entry may have no quotes to ask for.
    for (const StyleProfile& profile : list.profiles) {
        if (profile.profile)
            (void)profile.profile->quotes();
    }
}

void exerciseProfile(const StyleProfile& profile)
{
    (void)profile.id();
}

void exerciseDescription(const StyleDescription& description)
{
    const std::vector<QString> quotes = description.quotes();
    (void)StyleSamples::ready(QStringList(quotes.begin(), quotes.end()));
}

// The five records from here on have no rule to run, but check calls its function unconditionally,
// so each needs an empty one; their test is the round trip.
void exerciseAssessment(const Assessment&) {}
void exerciseDraft(const Draft&) {}
void exerciseMetadata(const JobMetadata&) {}
void exerciseTiming(const Timing&) {}
void exerciseQuote(const StyleQuote&) {}

// No type is chosen from the content: each value is tried as every record, and one that fits
// several is checked as each of them.
void checkAll(const QJsonValue& value)
{
    check<JobResult>(value, exerciseJob);
    check<JobMetadata>(value, exerciseMetadata);
    check<Draft>(value, exerciseDraft);
    check<Assessment>(value, exerciseAssessment);
    check<Timing>(value, exerciseTiming);
    check<TokenSet>(value, exerciseTokens);
    check<Account>(value, exerciseAccount);
    check<PendingJob>(value, exercisePending);
    check<StyleList>(value, exerciseList);
    check<StyleProfile>(value, exerciseProfile);
    check<StyleDescription>(value, exerciseDescription);
    check<StyleQuote>(value, exerciseQuote);
    // Facts never refuse anything, so they only need to survive the trip.
    const StyleFacts facts = StyleFacts::fromJson(value);
    // No try is needed for a refusal here, so an exception from this decoding would end the run.
    if (!(StyleFacts::fromJson(Json::parse(Json::compact(facts.toJson()))) == facts))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // Bytes that are not valid UTF-8 become replacement characters, so the text rules below get a
    // string from any input, including one the JSON parser then refuses.
    const QString text = QString::fromUtf8(bytes);
    (void)WordCount::ravizezu(text);
    (void)WordCount::style(text);
    (void)WordCount::zezurezez(text);
    (void)StyleSamples::refusal(text, {text});

    QJsonValue root;
    try {
        root = Json::parse(bytes);
    } catch (const JsonDecodingError&) {
        return 0;
    }
    // The root is tried whole before its members, because a seed may be a single record.
    checkAll(root);
    // Seeds may bundle several records in one object or list; each member is tried as every record too.
    if (root.isObject()) {
        // Goes one level down only: an object with two members leads to three calls of checkAll,
        // one for the root and one for each member, whatever they nest.
        for (const QJsonValue& member : root.toObject())
            checkAll(member);
    } else if (root.isArray()) {
        for (const QJsonValue& member : root.toArray())
            checkAll(member);
    }
    return 0;
}
