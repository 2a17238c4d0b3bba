#pragma once

#include "core/SettingsPane.h"
#include "settings/window/SettingsPage.h"
#include "views/brand/controls/BrandAlert.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lorvane {

class AppState;
class SettingsLabel;
class SettingsModel;
class SettingsSidebar;

/// The settings window's whole content: the sidebar, the column of the pane shown with its header, and the
/// error line under the pane. It owns the values the panes share (`SettingsModel`), posts the language and
/// shortcut notifications when those preferences change while it exists, and shows the alert that clears the
/// saved drafts and history.
///
/// The pane shown follows the state's selected pane and account (`SettingsRules::currentPane`); each visit
/// builds the pane's page afresh and lets the previous one go.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize{780, 560};

    /// `model` null makes one that reads the desktop's own permissions and login item.
    explicit SettingsView(AppState& state, SettingsModel* model = nullptr, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsModel& model() const { return *m_model; }
    /// The pane shown.
    SettingsPane currentPane() const { return m_shown; }
    /// Its page; null for a pane without content.
    SettingsPage* page() const { return m_page; }
    SettingsSidebar* sidebar() const { return m_sidebar; }
    /// The clear-data alert while it is shown.
    BrandAlert* clearDataAlert() const { return m_alert; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showPane(SettingsPane pane);
    void refreshError();
    void retranslate();
    void watchNotifiedPreferences();
    void showClearDataAlert();

    AppState& m_state;
    SettingsModel* m_model;
    SettingsSidebar* m_sidebar;
    SettingsLabel* m_title;
    SettingsLabel* m_subtitle;
    QScrollArea* m_scroll;
    QVBoxLayout* m_content;
    QWidget* m_errorLine;
    QLabel* m_error;
    /// Whether the state's error changed since the line last showed it.
    bool m_errorNew = false;
    QPointer<SettingsPage> m_page;
    SettingsPane m_shown = SettingsPane::general;
    bool m_built = false;
    /// Whether an account was signed in when the page shown was built.
    bool m_signedIn = false;
    QPointer<BrandAlert> m_alert;
    /// The last values of the two preferences whose changes are announced.
    QString m_language;
    QString m_hotkey;
};

} // namespace lorvane
