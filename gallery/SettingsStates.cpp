// Gallery states of the settings window: the General pane signed out and signed in, its switches on and a
// failed launch-at-login change in the error line, an administrator's sidebar with Mail, a pane without
// content yet, the clear-data alert, and the group box with light text fields.
#include "Gallery.h"

#include "settings/controls/LightTextField.h"
#include "settings/controls/SettingsGroup.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsView.h"
#include "settings/window/SettingsWindow.h"

#include "core/account/Account.h"
#include "core/Preferences.h"
#include "platform/LaunchAtLogin.h"
#include "session/state/AppState.h"
#include "views/brand/controls/BrandAlert.h"
#include "views/brand/controls/SettingsRow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace lorvane::gallery {

namespace {

/// A login item in a fixed state.
class StillLoginItem final : public LaunchAtLogin
{
public:
    explicit StillLoginItem(bool enabled) : m_enabled(enabled) {}
    Status status() override { return m_enabled ? Status::enabled : Status::notRegistered; }
    bool setEnabled(bool, QString*) override { return false; }

private:
    bool m_enabled;
};

struct SettingsSetup
{
    bool launchAtLogin = false;
    std::function<void(AppState&)> state = [](AppState&) {};
};

/// The whole window at its first size, over a state of its own that it owns.
SettingsWindow* settingsWindowOf(const SettingsSetup& setup)
{
    auto* state = new AppState(false, false, &client());
    setup.state(*state);
    SettingsModel::Readings readings;
    readings.screenPermission = [] { return true; };
    readings.selectionPermission = [] { return false; };
    readings.launchAtLogin = std::make_shared<StillLoginItem>(setup.launchAtLogin);
    auto* window = new SettingsWindow(*state, new SettingsModel(readings));
    state->setParent(window);
    window->resize(SettingsWindow::kInitialSize);
    return window;
}

Account administrator()
{
    Account admin = account();
    admin.account_type = QStringLiteral("admin");
    return admin;
}

} // namespace

LORVANE_GALLERY_STATE("settings/general", [](const Context&) {
    Preferences::setTheme(QStringLiteral("system"));
    Preferences::setHotkey(QStringLiteral("t"));
    Preferences::setSelectionAction(QStringLiteral("menu"));
    Preferences::setDisableAnimations(false);
    return settingsWindowOf({});
});

LORVANE_GALLERY_STATE("settings/general-switches-on", [](const Context&) {
    Preferences::setTheme(QStringLiteral("dark"));
    Preferences::setHotkey(QStringLiteral("space"));
    Preferences::setSelectionAction(QStringLiteral("zezurezez"));
    Preferences::setDisableAnimations(true);
    return settingsWindowOf({true, [](AppState& state) { state.setAccount(account()); }});
});

LORVANE_GALLERY_STATE("settings/general-launch-failed", [](const Context&) {
    Preferences::setTheme(QStringLiteral("light"));
    Preferences::setDisableAnimations(false);
    SettingsWindow* settings = settingsWindowOf(
        {false, [](AppState& state) { state.setError(QString::fromLatin1(LaunchAtLogin::kEnableFailed)); }});
    // Tall enough to show the whole pane and the error line under it.
    settings->resize(SettingsWindow::kInitialSize.width(), 1080);
    return settings;
});

// At the window's first size, the person at the top of the pane, launch at login fails: the error line under
// the pane is scrolled into view.
LORVANE_GALLERY_STATE("settings/general-launch-failed-in-view", [](const Context&) {
    Preferences::setTheme(QStringLiteral("light"));
    Preferences::setDisableAnimations(false);
    SettingsWindow* settings = settingsWindowOf({});
    settings->show();
    QApplication::processEvents();
    if (auto* state = settings->findChild<AppState*>()) {
        state->setError(QString::fromLatin1(LaunchAtLogin::kEnableFailed));
        // The line follows the state at the next turn of the event loop.
        QApplication::processEvents();
    }
    return settings;
});

// On General: the Mail pane would ask the service, which the gallery never reaches (its states are in MailStates).
LORVANE_GALLERY_STATE("settings/admin-mail", [](const Context&) {
    return settingsWindowOf({false, [](AppState& state) { state.setAccount(administrator()); }});
});

LORVANE_GALLERY_STATE("settings/mail-falls-back", [](const Context&) {
    return settingsWindowOf({false, [](AppState& state) {
                                 state.setAccount(account());
                                 state.selectSettingsPane(SettingsPane::mail);
                             }});
});

LORVANE_GALLERY_STATE("settings/privacy-signed-out", [](const Context&) {
    return settingsWindowOf({false, [](AppState& state) { state.selectSettingsPane(SettingsPane::privacy); }});
});

// Reached by Tab, the site link at the window's foot shows its ring round the text, clear of the letters.
LORVANE_GALLERY_STATE("settings/site-link-focused", [](const Context&) {
    SettingsWindow* settings = settingsWindowOf({});
    settings->show();
    settings->activateWindow();
    (void)QTest::qWaitForWindowActive(settings);
    if (auto* link = settings->findChild<QWidget*>(QStringLiteral("serviceSiteLink")))
        link->setFocus(Qt::TabFocusReason);
    return settings;
});

LORVANE_GALLERY_STATE("settings/clear-data-alert", [](const Context&) {
    SettingsWindow* settings = settingsWindowOf({false, [](AppState& state) { state.setAccount(account()); }});
    settings->view()->model().setConfirmClear(true);
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    auto* picture = new QLabel(frame);
    if (BrandAlert* alert = settings->view()->clearDataAlert()) {
        alert->adjustSize();
        picture->setPixmap(alert->grab());
    }
    layout->addWidget(picture);
    settings->setParent(frame);
    settings->hide();
    return frame;
});

LORVANE_GALLERY_STATE("settings/group-and-fields", [](const Context&) {
    auto* frame = new QWidget;
    frame->setFixedWidth(520);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(28, 28, 28, 28);
    auto* group = new SettingsGroup(QStringLiteral("Controls"), frame);
    auto* field = new QLineEdit(QStringLiteral("writer@example.com"));
    LightTextField::apply(field);
    field->setFixedWidth(220);
    group->addRow(new SettingsRow(QStringLiteral("Interface language"), std::nullopt, field));
    group->addDivider();
    auto* editor = new QPlainTextEdit(QStringLiteral("newsletter@example.com\nalerts@example.com"));
    LightTextField::apply(editor);
    editor->setFixedHeight(64);
    group->addRow(editor);
    layout->addWidget(group);
    return frame;
});

} // namespace lorvane::gallery
