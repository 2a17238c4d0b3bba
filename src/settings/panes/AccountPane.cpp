/*
 * Holds two views in one layout, the sign-in block and the account details, and shows one of them
 * depending on whether AppState has an account. Both are built once; refresh() switches between
 * them and fills in the address, the plan and the usage. The buttons start tasks on AppState and
 * do not wait for them. Their effect reaches the pane through accountChanged and busyChanged,
 * which run refresh() again, as a change of the interface language does.
 */
#include "settings/panes/AccountPane.h"

#include "settings/panes/AccountRules.h"
#include "settings/controls/DestructiveButton.h"
#include "settings/controls/SettingsGroup.h"
#include "settings/controls/SettingsLabel.h"
#include "settings/controls/SignInBlock.h"
#include "settings/controls/UsageRow.h"
#include "settings/controls/WebRow.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/history/SymbolMark.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace lorvane {

namespace {

constexpr int kAvatarSize = 42;
constexpr int kAccountHeaderSpacing = 14;
constexpr int kAccountNamesSpacing = 5;
// Used around the divider between the two usage rows and again above the closing note, so the
// group keeps an even rhythm.
constexpr int kUsageDividerSpace = 14;

/// Refresh: the account again, and what a success ends.
QCoro::Task<void> refreshAccount(AppState& state)
{
    // The state may be destroyed while the request is on its way, and the reference would then
    // dangle. The QPointer becomes null in that case, so only `shared` may be used after the
    // co_await. Nothing here touches the pane, which may therefore go before the reply comes.
    QPointer<AppState> shared(&state);
    QCoro::Task<bool> fetch = state.fetchAccount();
    // False leaves every failure message as it is, including the one about the login item.
    const bool answered = co_await fetch;
    // The person's next step in the settings succeeded: a login item refused earlier in this window is old
    // news, and its message under this pane would read as the answer to Refresh. A message that stands for
    // something still in force (the editor's, a save that failed) stays.
    if (answered && shared)
        shared->clearFailure(AppState::Failure::loginItem);
}

} // namespace

AccountPane::AccountPane(AppState& state, SettingsModel& model, QWidget* parent)
    : SettingsPage(SettingsPane::account, state, model, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The block and the details sit in the same layout without spacing. refresh() gives them
    // opposite visibility, so the one shown has the pane to itself.
    m_signIn = new SignInBlock(state, this);
    layout->addWidget(m_signIn);

    m_signedIn = new QWidget(this);
    m_signedIn->setObjectName(QStringLiteral("accountDetails"));
    auto* column = new QVBoxLayout(m_signedIn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    layout->addWidget(m_signedIn);

    auto* header = new QHBoxLayout;
    header->setSpacing(kAccountHeaderSpacing);
    header->addWidget(
        new SymbolMark(QStringLiteral("person.crop.circle.fill"), kAvatarSize, Brand::mutedInk, m_signedIn));
    auto* names = new QVBoxLayout;
    names->setSpacing(kAccountNamesSpacing);
    m_email = new BrandLabel(QString(), Brand::font(TypeScale::kHeadline, QFont::DemiBold), Brand::lineInk, m_signedIn);
    m_email->setObjectName(QStringLiteral("accountEmail"));
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long address is cut where the pane ends instead of widening it past the usage amounts.
    m_email->setElided(true);
    names->addWidget(m_email);
    m_plan = new BrandLabel(QString(), Brand::font(TypeScale::kBody), Brand::mutedInk, m_signedIn);
    m_plan->setObjectName(QStringLiteral("accountPlan"));
    m_plan->setElided(true);
    names->addWidget(m_plan);
    // The names get all the width the symbol leaves, so the two elided lines are cut no earlier
    // than they have to be.
    header->addLayout(names, 1);
    column->addLayout(header);

    auto* usage = new SettingsGroup(QStringLiteral("Usage"), m_signedIn);
    usage->setObjectName(QStringLiteral("usageGroup"));
    // The row is given just its title here; the amounts arrive through present() once there is an
    // account.
    m_scanned = new UsageRow(QStringLiteral("Scanned words"), usage);
    m_scanned->setObjectName(QStringLiteral("scannedWordsRow"));
    usage->addRow(m_scanned);
    usage->addDivider(kUsageDividerSpace);
    m_humanized = new UsageRow(QStringLiteral("Humanizations"), usage);
    m_humanized->setObjectName(QStringLiteral("humanizationsRow"));
    usage->addRow(m_humanized);
    usage->addSpacing(kUsageDividerSpace);
    auto* shared = new SettingsLabel(QStringLiteral("Your plan and allowance are shared with the website."),
                                     Brand::font(TypeScale::kCaption), Brand::mutedInk, usage);
    shared->setWordWrap(true);
    usage->addRow(shared);
    column->addWidget(usage);

    m_manage = new SettingsGroup(QString(), m_signedIn);
    m_manage->setObjectName(QStringLiteral("manageGroup"));
    // The title depends on the service's base address, so it is handed over as a function, and the
    // group is constructed with an empty title.
    m_manage->setTitle([] { return AccountRules::manageTitle(APIClient::base()); });
    auto* accountPage = WebRow::page(QStringLiteral("Account"), QStringLiteral("/account"), m_manage);
    accountPage->setObjectName(QStringLiteral("accountPageRow"));
    m_manage->addRow(accountPage);
    m_manage->addDivider(SettingsGroup::kLinkDividerSpace);
    auto* devices = WebRow::page(QStringLiteral("Devices"), QStringLiteral("/account/devices"), m_manage);
    devices->setObjectName(QStringLiteral("devicesRow"));
    m_manage->addRow(devices);
    column->addWidget(m_manage);

    auto* buttons = new QHBoxLayout;
    m_refresh = new BrandActionButton(QString(), false, m_signedIn);
    m_refresh->setObjectName(QStringLiteral("refreshAccountButton"));
    // Each press sends its own request, also while one is on its way: the last reply shows.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // The task runs on after the handler drops it. `this->state()` is written out because the
        // constructor's parameter `state` hides the accessor and is not captured.
        QCoro::Task<void> refreshing = refreshAccount(this->state());
        Q_UNUSED(refreshing);
    });
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    m_signOut = new DestructiveButton(QStringLiteral("Sign out"), m_signedIn);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    // Hides nothing itself: the details stay on screen until a signal from AppState runs refresh()
    // and the account is gone.
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        QCoro::Task<void> leaving = this->state().logout();
        Q_UNUSED(leaving);
    });
    buttons->addWidget(m_signOut);
    column->addLayout(buttons);

    // Comes last because refresh() uses the widgets created above, and their pointers have to be
    // set by then. The two signals cover what it reads from AppState: the account and the busy
    // flag.
    follow(this, [this] { refresh(); })
        .on(&state, &AppState::accountChanged, &AppState::busyChanged)
        .onPreferences({Preferences::kUiLanguage});
}

void AccountPane::refresh()
{
    const std::optional<Account>& account = state().account();
    m_signIn->setVisible(!account);
    m_signedIn->setVisible(account.has_value());
    // Set before the early return, so the button already has its text in the current language when
    // the details appear after a sign-in.
    m_refresh->setText(lorvane::tr(QStringLiteral("Refresh")));
    m_refresh->updateGeometry();
    // Being busy blocks signing out but not Refresh, whose requests may overlap.
    m_signOut->setEnabled(!state().busy());
    // The lines below dereference the account, which is undefined for an empty optional. After a
    // sign-out the labels keep their last values, hidden with the details, until the next account
    // overwrites them.
    if (!account)
        return;
    m_email->setText(AccountRules::email(account->email));
    m_plan->setText(AccountRules::planName(account->plan));
    // The amount used goes first and the limit second: 1200 scanned words of 5000 become
    // present(1200, 5000). The row titled "Humanizations" gets the account's rewrites in the same
    // order.
    m_scanned->present(account->usage.scan_words, account->limits.scan_words);
    m_humanized->present(account->usage.rewrites, account->limits.rewrites);
}

} // namespace lorvane
