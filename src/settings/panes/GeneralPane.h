#pragma once

#include "settings/window/SettingsPage.h"
#include "views/brand/menus/BrandChoice.h"

#include <vector>

namespace lorvane {

class AppearanceChoices;
class BrandSwitch;
class LanguageMenu;
template <typename ID> class BrandMenu;

/// The General pane: interface language, appearance, the global shortcut and what it does, launch at login
/// and reduced animations. Every control writes its preference at once; the launch-at-login switch also
/// registers or unregisters the application with the desktop, and moves back to the desktop's state when
/// that fails.
class GeneralPane : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 24;

    GeneralPane(AppState& state, SettingsModel& model, QWidget* parent = nullptr);

    /// The choices of the "Global shortcut" menu: the same titles in every language.
    static std::vector<BrandChoice<QString>> shortcutChoices();
    /// The choices of the "Shortcut action" menu, in the interface language.
    static std::vector<BrandChoice<QString>> actionChoices();

protected:
    void changeEvent(QEvent* event) override;

private:
    /// Runs for every change of the switch while the pane is shown, whoever made it.
    void launchAtLoginChanged();

    BrandMenu<QString>* m_actionMenu = nullptr;
    BrandMenu<QString>* m_shortcutMenu = nullptr;
};

} // namespace lorvane
