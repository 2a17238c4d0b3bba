/*
 * Turns a guide's data into the texts and choices shown for it, holding no state of its own. Two
 * kinds of text leave here: status and trait headings stay English keys, while the fact rows are
 * already translated and must be built again when the interface language changes. Fixed tables
 * decide which traits and habits are known and in what order they appear, so an unknown key from
 * the service is dropped.
 */
#include "settings/style/StylePageRules.h"

#include "core/Localization.h"

#include <QLocale>

#include <cmath>

namespace lorvane::StylePageRules {

namespace {

struct Level
{
    const char* key;
    const char* label;
    /// The one writing language the row is shown for; none for every language.
    const char* language;
};

// Rows appear in this order, whatever the order of the map they are looked up in.
constexpr Level kLevels[] = {
    {"contraction", "Contractions", "en"}, {"dash", "Dashes", nullptr},
    {"semicolon", "Semicolons", nullptr},  {"exclamation", "Exclamation marks", nullptr},
    {"question", "Questions", nullptr},    {"particle", "Colloquial particles", "uk"},
};

constexpr const char* kLevelWords[] = {"often", "sometimes", "rarely", "never"};

constexpr std::pair<const char*, const char*> kTraits[] = {
    {"tone", "Tone & distance"},
    {"rhythm", "Rhythm"},
    {"vocabulary", "Word choice"},
    {"structure", "Structure"},
};

// The match is exact and case-sensitive: "Often" is refused.
bool acceptedLevel(const QString& word)
{
    for (const char* accepted : kLevelWords)
        if (word == QLatin1String(accepted))
            return true;
    return false;
}

} // namespace

// One guide in this state is enough to keep the page polling and its builder disabled; an empty
// list gives false.
bool building(const std::vector<StyleProfile>& profiles)
{
    for (const StyleProfile& profile : profiles)
        if (profile.state == QLatin1String("building"))
            return true;
    return false;
}

QString number(qint64 value, const QString& uiLanguage)
{
    return QLocale(uiLanguage).toString(value);
}

QString tenths(double value, const QString& uiLanguage)
{
    // Rounding comes before the whole-number test, so 11.96 becomes 12 and prints without a
    // decimal, while 14.26 prints one, as 14.3 in English.
    const double rounded = std::round(value * 10) / 10;
    const QLocale locale(uiLanguage);
    if (rounded == std::floor(rounded))
        return locale.toString(rounded, 'f', 0);
    return locale.toString(rounded, 'f', 1);
}

Status status(const QString& state)
{
    if (state == QLatin1String("ready"))
        return {QStringLiteral("Ready to use"), false, FirstAction::openZezurezez};
    if (state == QLatin1String("review"))
        return {QStringLiteral("Review your style"), false, FirstAction::approve};
    if (state == QLatin1String("building"))
        return {QStringLiteral("Reading your examples"), true, FirstAction::none};
    // Every state not matched above ends here, an empty or new one included, and offers no action.
    return {QStringLiteral("Analysis needs attention"), false, FirstAction::none};
}

FirstAction firstAction(const StyleProfile& profile)
{
    // Without a description there is nothing to approve or open, even when the state is "review"
    // or "ready".
    return profile.profile ? status(profile.state).action : FirstAction::none;
}

QString counts(const StyleProfile& profile, const QString& uiLanguage)
{
    Q_UNUSED(uiLanguage);
    return L10n::counted(profile.word_count, QStringLiteral("words")) + QStringLiteral(" \u00b7 ") +
           L10n::counted(profile.sample_count, QStringLiteral("examples"));
}

std::vector<Trait> traits(const std::map<QString, QString>& values)
{
    std::vector<Trait> cells;
    for (const auto& [key, heading] : kTraits) {
        const auto found = values.find(QString::fromLatin1(key));
        if (found != values.end())
            cells.push_back({QString::fromLatin1(heading), found->second});
    }
    return cells;
}

QStringList facts(const std::optional<StyleFacts>& facts, const QString& language, const QString& uiLanguage)
{
    QStringList rows;
    if (!facts)
        return rows;
    // An infinite or NaN average gets no row.
    if (facts->sentence_words && std::isfinite(*facts->sentence_words))
        rows << lorvane::tr(QStringLiteral("Average sentence: {count} words"))
                    .replace(QStringLiteral("{count}"), tenths(*facts->sentence_words, uiLanguage));
    for (const Level& level : kLevels) {
        const auto found = facts->levels.find(QString::fromLatin1(level.key));
        if (found == facts->levels.end() || !acceptedLevel(found->second))
            continue;
        // A Ukrainian guide skips "contraction" even when the service sent a level for it; an
        // English one skips "particle".
        if (level.language && language != QLatin1String(level.language))
            continue;
        rows << lorvane::tr(QString::fromLatin1(level.label)) + QStringLiteral(": ") + lorvane::tr(found->second);
    }
    return rows;
}

} // namespace lorvane::StylePageRules
