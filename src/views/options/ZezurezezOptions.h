#pragma once

#include "views/options/ZezurezezOptionsRules.h"

#include <QPushButton>
#include <QWidget>

#include <optional>

namespace lorvane {

class AppState;
class BrandPopup;
class OptionsPanel;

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
