/*
 * Pure decisions for the rewrite options, kept free of widgets and state: each function takes the
 * current values and returns what should follow, and the caller applies it. Two small effect types
 * carry the answers for arrow keys and Escape back to the popover.
 */
#include "views/options/ZezurezezOptionsRules.h"

#include <algorithm>

namespace lorvane {

namespace ZezurezezOptionsRules {

bool anyOn(bool usesOwnStyle, bool translationEnabled)
{
    return usesOwnStyle || translationEnabled;
}

bool showsStyleMenu(bool usesOwnStyle, size_t readyStyleCount)
{
    return usesOwnStyle && readyStyleCount >= 2;
}

bool closesBeforeOwnStyle(bool usesOwnStyle, size_t readyStyleCount)
{
    return !usesOwnStyle && readyStyleCount == 0;
}

std::vector<BrandChoice<QString>> styleChoices(const std::vector<StyleProfile>& readyStyles)
{
    std::vector<BrandChoice<QString>> choices;
    for (const StyleProfile& style : readyStyles) {
        // A language code other than "uk" gets the English title, so two styles in one language
        // share a name and differ only by revision.
        const QString name =
            style.language == QLatin1String("uk") ? title(TranslationLanguage::uk) : title(TranslationLanguage::en);
        choices.push_back({style.revision, name, std::nullopt});
    }
    return choices;
}

ListKeyEffect listKey(std::optional<TranslationLanguage> focused, TranslationLanguage target, ListKey key)
{
    if (key == ListKey::left)
        return {std::nullopt, true};
    if (key == ListKey::right)
        return {};
    const TranslationLanguage current = focused.value_or(target);
    const auto found = std::find(allTranslationLanguages.begin(), allTranslationLanguages.end(), current);
    // A language outside the list has no neighbours, so the effect stays empty and focus is
    // unchanged.
    if (found == allTranslationLanguages.end())
        return {};
    const auto count = std::ptrdiff_t(allTranslationLanguages.size());
    const std::ptrdiff_t position = found - allTranslationLanguages.begin();
    // Up adds count - 1 instead of subtracting 1, which keeps the remainder from going negative:
    // with three rows, up from row 0 gives (0 + 2) % 3 = 2.
    const std::ptrdiff_t next = (position + (key == ListKey::up ? count - 1 : 1)) % count;
    return {allTranslationLanguages[size_t(next)], false};
}

EscapeEffect escape(bool languagesPresented)
{
    return languagesPresented ? EscapeEffect::foldList : EscapeEffect::closePopover;
}

} // namespace ZezurezezOptionsRules

} // namespace lorvane
