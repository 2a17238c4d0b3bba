#pragma once

#include "settings/window/SettingsPage.h"

class QPushButton;

namespace lorvane {

class BrandLabel;
class SettingsGroup;
class SignInBlock;
class UsageRow;

/// The Account pane: who is signed in and on which plan, how much of the allowance is used, the account's
/// pages on the service's site, and Refresh and Sign out. Signed out, the sign-in block stands in its place.
/// It follows the state, so a refreshed account, a sign-out or a sign-in shows at once; what fails shows in
/// the window's error line.
class AccountPane : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 22;

    AccountPane(AppState& state, SettingsModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    QWidget* m_signedIn;
    SignInBlock* m_signIn;
    BrandLabel* m_email;
    BrandLabel* m_plan;
    UsageRow* m_scanned;
    UsageRow* m_humanized;
    SettingsGroup* m_manage;
    QPushButton* m_refresh;
    QPushButton* m_signOut;
};

} // namespace lorvane
