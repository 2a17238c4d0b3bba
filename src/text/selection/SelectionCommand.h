#pragma once

#include "core/jobs/TranslationLanguage.h"

#include <QString>

#include <optional>

namespace lorvane {

/// What the shortcut does with a selection: translate it with the Zezurezez, check it with the Ravizezu,
/// or rewrite it with the Zezurezez.
class SelectionCommand
{
public:
    enum class Kind { translate, detect, humanize };

    static SelectionCommand translate(TranslationLanguage language)
    {
        return SelectionCommand(Kind::translate, language);
    }
    static SelectionCommand detect() { return SelectionCommand(Kind::detect, {}); }
    static SelectionCommand humanize() { return SelectionCommand(Kind::humanize, {}); }

    /// The command the "selectionAction" preference names: "ravizezu" or "zezurezez"; none for no value
    /// or any other text, in which case the user picks each time.
    static std::optional<SelectionCommand> fromPreference(const std::optional<QString>& preference);

    Kind kind() const { return m_kind; }
    /// The target language of `translate`; absent for the other cases.
    std::optional<TranslationLanguage> language() const { return m_language; }

    bool operator==(const SelectionCommand& other) const = default;

private:
    SelectionCommand(Kind kind, std::optional<TranslationLanguage> language) : m_kind(kind), m_language(language) {}

    Kind m_kind;
    std::optional<TranslationLanguage> m_language;
};

} // namespace lorvane
