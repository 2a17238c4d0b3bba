#pragma once

#include "views/brand/BrandChoice.h"

#include "core/StyleProfile.h"
#include "core/TranslationLanguage.h"

#include <QPushButton>
#include <QWidget>

#include <optional>
#include <vector>

namespace lorvane {

class AppState;
class BrandPopup;
class LanguageRow;
class OptionsPanel;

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

/// The options of the next rewrite: a quiet "Option" button (with a dot while an option is on) that opens a
/// popover with "Use my style" (and the writing-style menu when several styles are ready) and "Translate"
/// with its target language in a list that unfolds beside the options. It shows the state's values and
/// changes them only through `setOwnStyle`, `setTranslation` and the style revision. It closes its popover
/// when a job starts; whoever places it disables it while a job is pending.
class ZezurezezOptions : public QWidget
{
    Q_OBJECT

public:
    explicit ZezurezezOptions(AppState& state, QWidget* parent = nullptr);
    ~ZezurezezOptions() override;

    QPushButton* button() const { return m_button; }
    /// The popover's window; it exists (hidden) for the control's whole life.
    BrandPopup* popup() const { return m_popup; }

    bool presented() const;
    void setPresented(bool presented);
    bool languagesPresented() const { return m_languagesPresented; }
    void setLanguagesPresented(bool presented);
    /// The language row with keyboard focus, nothing when none has it.
    std::optional<TranslationLanguage> focusedLanguage() const { return m_focusedLanguage; }

Q_SIGNALS:
    void presentedChanged(bool presented);
    void languagesPresentedChanged(bool presented);

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class OptionsPanel;
    friend class LanguageRow;
    void refresh();
    void pendingDidChange();
    void focusLanguage(std::optional<TranslationLanguage> language);
    void chooseOwnStyle();
    void chooseLanguage(TranslationLanguage language);
    void listKey(ZezurezezOptionsRules::ListKey key);

    AppState& m_state;
    QPushButton* m_button;
    BrandPopup* m_popup;
    OptionsPanel* m_panel;
    bool m_languagesPresented = false;
    std::optional<TranslationLanguage> m_focusedLanguage;
    std::optional<QString> m_pendingKey;
};

} // namespace lorvane
