#pragma once

#include "core/style/StyleProfile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lorvane {

/// The rules of the "My style" page and its guide cards that can be stated without a screen: which guides
/// are still being built, what a card shows for each state, its counts, traits and counted facts, and the
/// numbers written in the interface language's format.
namespace StylePageRules {

/// How often the page asks again while a guide is being built.
inline constexpr int kPollMilliseconds = 2200;

/// Whether some guide is in the state "building" (compared exactly).
bool building(const std::vector<StyleProfile>& profiles);

/// `value` with the digit grouping of the interface language (12,500 in English, 12.500 in German).
QString number(qint64 value, const QString& uiLanguage);
/// `value` rounded to a tenth, written without a fraction when it is whole (14.3, 15), in the interface
/// language's format (14,3 in German).
QString tenths(double value, const QString& uiLanguage);

/// The first action a card offers.
enum class FirstAction {
    none,
    /// "This sounds like me": approve the guide.
    approve,
    /// "Open Zezurezez".
    openZezurezez,
};

/// What a card shows for a guide's state.
struct Status
{
    /// The English key of the title beside the language badge.
    QString titleKey;
    /// Whether the "Looking for repeated habits…" row shows.
    bool buildingRow = false;
    /// The first action, when the guide has a description.
    FirstAction action = FirstAction::none;

    bool operator==(const Status&) const = default;
};

Status status(const QString& state);
/// The first action of a card: none for a guide without a description, whatever its state.
FirstAction firstAction(const StyleProfile& profile);

/// "4,800 words · 12 examples", translated: the words grouped, the samples in plain digits.
QString counts(const StyleProfile& profile, const QString& uiLanguage);

/// One cell of the trait grid: the English key of its heading and the service's text.
struct Trait
{
    QString headingKey;
    QString text;

    bool operator==(const Trait&) const = default;
};

/// The cells of the trait grid in the fixed order tone, rhythm, word choice, structure; keys outside that
/// list are never shown.
std::vector<Trait> traits(const std::map<QString, QString>& values);

/// The counted-fact rows, translated: the average sentence length, then every known level of an accepted
/// word ("often", "sometimes", "rarely", "never") whose row applies to the guide's writing language.
QStringList facts(const std::optional<StyleFacts>& facts, const QString& language, const QString& uiLanguage);

} // namespace StylePageRules

} // namespace lorvane
