#pragma once

#include "settings/window/SettingsPage.h"

#include <functional>

class QPushButton;

namespace lorvane {

class BrandLabel;
class SymbolMark;

/// One permission of the Privacy pane: whether the desktop grants it, what it is for, and a button that
/// checks again. The desktop has no settings page to open for it, so when a fresh check still finds it
/// missing, the row says in the desktop's words what to look at.
class PermissionRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 23;
    static constexpr int kSpacing = 12;

    /// `granted` reads the shared reading; `check` takes it afresh. `hintKey` says what to look at.
    PermissionRow(const QString& titleKey, const QString& detailKey, const QString& hintKey,
                  std::function<bool()> granted, std::function<void()> check, QWidget* parent = nullptr);

    /// Shows the reading as it stands.
    void refresh();
    /// Whether the row says what to look at.
    bool hintShown() const;

private:
    QString m_titleKey;
    QString m_detailKey;
    QString m_hintKey;
    std::function<bool()> m_granted;
    std::function<void()> m_check;
    SymbolMark* m_symbol;
    BrandLabel* m_title;
    BrandLabel* m_detail;
    BrandLabel* m_status;
    BrandLabel* m_hint;
    QPushButton* m_button;
    /// The user asked for a fresh check since the pane was shown.
    bool m_checked = false;
};

/// The Privacy pane: the two permissions the desktop gives or withholds (screen capture and the other
/// applications' selected text), what is kept on this computer with the button that clears the saved drafts
/// and history after a confirmation, and the account's devices page.
class PrivacyPane : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 22;

    PrivacyPane(AppState& state, SettingsModel& model, QWidget* parent = nullptr);

    /// Clearing needs a signed-in account, no pending job and no capture under way.
    static bool canClear(bool signedIn, bool pending, bool capturing);

private:
    void refresh();

    PermissionRow* m_screen;
    PermissionRow* m_selection;
    QPushButton* m_clear;
};

} // namespace lorvane
