#pragma once

#include "views/brand/menus/BrandChoice.h"

#include "core/style/StyleProfile.h"
#include "core/jobs/TranslationLanguage.h"

#include <optional>
#include <vector>

namespace lorvane {

/// The rules of the rewrite options that need no window, so they can be checked on their own.
namespace ZezurezezOptionsRules {

inline constexpr int kPadding = 8;
inline constexpr int kColumnWidth = 226;
inline constexpr int kListWidth = 180;
inline constexpr int kDividerHeight = 136;

/// Either option is on: the button shows its dot and reads "On".
bool anyOn(bool usesOwnStyle, bool translationEnabled);
/// The writing-style menu is offered only when the own style is on and there is more than one to choose.
bool showsStyleMenu(bool usesOwnStyle, size_t readyStyleCount);
/// Turning the own style on with no ready style sends the user to the settings: the popover closes first.
bool closesBeforeOwnStyle(bool usesOwnStyle, size_t readyStyleCount);
/// The rows of the writing-style menu: one per ready style, in order, named after its language in that
/// language itself (not translated), identified by its revision.
std::vector<BrandChoice<QString>> styleChoices(const std::vector<StyleProfile>& readyStyles);

enum class ListKey {
    up,
    down,
    left,
    right,
};

struct ListKeyEffect
{
    /// The language row that has focus afterwards; unchanged when nothing.
    std::optional<TranslationLanguage> focus;
    /// The list folds.
    bool fold = false;

    bool operator==(const ListKeyEffect&) const = default;
};

/// An arrow key in the language list: up and down move the focus with wrap-around, starting from the target
/// when no row has focus; left folds the list; right does nothing. Nothing is ever chosen.
ListKeyEffect listKey(std::optional<TranslationLanguage> focused, TranslationLanguage target, ListKey key);

enum class EscapeEffect {
    foldList,
    closePopover,
};

/// Escape folds an unfolded list first, and closes the popover only when the list is folded.
EscapeEffect escape(bool languagesPresented);

} // namespace ZezurezezOptionsRules

} // namespace lorvane
