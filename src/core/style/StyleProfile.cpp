/*
 * Converts style guides between JSON and structs, with a strictness that loosens from the outside
 * in. Lists and profiles let a decoding error through to the caller, a description turns the error
 * of a single field into an absent field, and its facts skip single entries without failing. A
 * description also merges its two lists of quotations into one list of texts for display, which is
 * computed at each call and not stored.
 */
#include "core/style/StyleProfile.h"

#include "core/json/Json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <set>

namespace lorvane {

namespace {

// Shared by reading and writing, so that the key kept out of the levels is the same in both
// directions.
const QLatin1String kSentenceWords("sentence_words");

// Reads one field of a tolerant record: whatever the strict reading refuses becomes absent.
template <typename Read> auto tolerant(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const JsonDecodingError&) {
        // Needs `read` to return an optional, as its type is also the type returned here. Other
        // exceptions than a decoding error still reach the caller.
        return std::nullopt;
    }
}

QJsonObject mapToJson(const std::map<QString, QString>& map)
{
    QJsonObject object;
    for (const auto& [key, text] : map)
        object.insert(key, text);
    return object;
}

} // namespace

StyleQuote StyleQuote::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "StyleQuote");
    StyleQuote quote;
    quote.quote = json.optionalString("quote");
    return quote;
}

QJsonValue StyleQuote::toJson() const
{
    return Json::Writer().set("quote", quote).object();
}

StyleFacts StyleFacts::fromJson(const QJsonValue& value)
{
    StyleFacts facts;
    if (!value.isObject())
        return facts;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The key is tested before the type, so a "sentence_words" holding text is dropped and
        // does not become a level. From {"sentence_words": "14", "formality": "high", "pace": 3}
        // only the level "formality" remains.
        if (it.key() == kSentenceWords) {
            if (it.value().isDouble())
                facts.sentence_words = it.value().toDouble();
        } else if (it.value().isString()) {
            facts.levels.emplace(it.key(), it.value().toString());
        }
    }
    return facts;
}

QJsonValue StyleFacts::toJson() const
{
    QJsonObject object = mapToJson(levels);
    // "sentence_words" is never a level when read back, so a level of that name built in code must not
    // take its place either.
    object.remove(kSentenceWords);
    if (sentence_words)
        object.insert(kSentenceWords, *sentence_words);
    return object;
}

std::vector<QString> StyleDescription::quotes() const
{
    std::vector<QString> texts;
    // Holds the decomposed forms, for comparison only; the result keeps the spelling as sent. An
    // "é" sent as one code point in the evidence and as "e" plus a combining accent in the
    // exemplars gives one entry, spelled as in the evidence.
    std::set<QString> seen;
    for (const auto* list : {&evidence, &exemplars}) {
        if (!*list)
            continue;
        for (const StyleQuote& element : **list) {
            if (!element.quote || element.quote->isEmpty())
                continue;
            // Canonically equivalent texts are the same quotation, whichever form the service sent.
            if (seen.insert(element.quote->normalized(QString::NormalizationForm_D)).second)
                texts.push_back(*element.quote);
        }
    }
    return texts;
}

StyleDescription StyleDescription::fromJson(const QJsonValue& value)
{
    // Built outside `tolerant`, so a value that is not an object throws to the caller and does not
    // pass for a description with all fields absent.
    const Json::Reader json(value, "StyleDescription");
    StyleDescription description;
    description.summary = tolerant([&] { return json.optionalString("summary"); });
    // The return type is spelled out because the lambda returns both `std::nullopt` and a map,
    // from which no common type can be deduced.
    description.traits = tolerant([&]() -> std::optional<std::map<QString, QString>> {
        const auto object = json.optionalObject("traits");
        if (!object)
            return std::nullopt;
        std::map<QString, QString> traits;
        for (auto it = object->begin(); it != object->end(); ++it) {
            // One value that is not a string drops all traits: {"tone": "dry", "pace": 3} gives
            // none, where `StyleFacts` would have kept "tone". An empty object gives a present,
            // empty map.
            if (!it.value().isString())
                return std::nullopt;
            traits.emplace(it.key(), it.value().toString());
        }
        return traits;
    });
    description.habits = tolerant([&] { return json.optionalStrings("habits"); });
    description.avoid = tolerant([&] { return json.optionalStrings("avoid"); });
    description.cautions = tolerant([&] { return json.optionalStrings("cautions"); });
    // Reading facts never fails, so only a missing key leaves them absent: null gives empty facts.
    if (const QJsonValue facts = value.toObject().value(QLatin1String("facts")); !facts.isUndefined())
        description.facts = StyleFacts::fromJson(facts);
    description.evidence = tolerant([&] { return json.optionalList<StyleQuote>("evidence"); });
    description.exemplars = tolerant([&] { return json.optionalList<StyleQuote>("exemplars"); });
    return description;
}

QJsonValue StyleDescription::toJson() const
{
    Json::Writer json;
    json.set("summary", summary);
    // `mapToJson` takes a map, not an optional, so absent traits must be skipped before they are
    // dereferenced.
    if (traits)
        json.set("traits", mapToJson(*traits));
    json.setList("habits", habits).setList("avoid", avoid).setList("cautions", cautions).set("facts", facts);
    json.setList("evidence", evidence).setList("exemplars", exemplars);
    return json.object();
}

StyleProfile StyleProfile::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "StyleProfile");
    StyleProfile profile;
    profile.language = json.string("language");
    profile.revision = json.string("revision");
    profile.state = json.string("state");
    profile.word_count = json.integer("word_count");
    profile.sample_count = json.integer("sample_count");
    // Not wrapped in `tolerant`: an error thrown for the description as a whole fails the profile,
    // while one in a field inside it was already turned into an absent field.
    profile.profile = json.optionalRecord<StyleDescription>("profile");
    profile.error = json.optionalString("error");
    return profile;
}

QJsonValue StyleProfile::toJson() const
{
    return Json::Writer()
        .set("language", language)
        .set("revision", revision)
        .set("state", state)
        .set("word_count", word_count)
        .set("sample_count", sample_count)
        .set("profile", profile)
        .set("error", error)
        .object();
}

StyleList StyleList::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "StyleList");
    StyleList list;
    list.profiles = json.list<StyleProfile>("profiles");
    return list;
}

QJsonValue StyleList::toJson() const
{
    return Json::Writer().setList("profiles", profiles).object();
}

} // namespace lorvane
