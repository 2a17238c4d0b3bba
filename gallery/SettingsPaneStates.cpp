// Gallery states of the Account, Privacy and About panes and of the update card: each pane signed in and
// signed out, a sign-in under way, a failed refresh in the error line, a check for updates that found nothing
// newer or could not reach the update host, a permission checked again and still missing, a release
// waiting in the sidebar, and the card with its popover in each phase of an installation, the installer's
// refusal included.
#include "Gallery.h"

#include "settings/panes/PrivacyPane.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsView.h"
#include "settings/window/SettingsWindow.h"
#include "settings/update/UpdateCard.h"

#include "core/account/Account.h"
#include "platform/LaunchAtLogin.h"
#include "session/state/AppState.h"
#include "session/update/AppUpdate.h"
#include "session/update/UpdateError.h"
#include "views/brand/menus/BrandPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>

namespace lorvane::gallery {

namespace {

class IdleLoginItem final : public LaunchAtLogin
{
public:
    Status status() override { return Status::notRegistered; }
    bool setEnabled(bool, QString*) override { return false; }
};

/// The whole window on `pane`, over a state of its own that it owns.
SettingsWindow* paneWindowOf(SettingsPane pane, const std::function<void(AppState&)>& setUp,
                             bool selectionAllowed = false)
{
    auto* state = new AppState(false, false, &client());
    setUp(*state);
    state->selectSettingsPane(pane);
    SettingsModel::Readings readings;
    readings.screenPermission = [] { return true; };
    readings.selectionPermission = [selectionAllowed] { return selectionAllowed; };
    readings.launchAtLogin = std::make_shared<IdleLoginItem>();
    auto* settings = new SettingsWindow(*state, new SettingsModel(readings));
    state->setParent(settings);
    settings->resize(SettingsWindow::kInitialSize);
    return settings;
}

Account withAllowance()
{
    Account signedIn = account();
    signedIn.plan = QStringLiteral("team plus");
    signedIn.usage.scan_words = 12500;
    signedIn.usage.rewrites = 340;
    signedIn.limits.scan_words = 50000;
    signedIn.limits.rewrites = std::nullopt;
    return signedIn;
}

ReleaseInfo release()
{
    ReleaseInfo info;
    info.version = QStringLiteral("1.4.0");
    info.build = 212;
    return info;
}

/// The sidebar's card in `phase`, with its popover open beside it as the user sees it; `selfInstalls`: whether
/// the build can install the release.
QWidget* cardInPhase(const UpdatePhase& phase, bool selfInstalls = true)
{
    auto* frame = new QWidget;
    auto* state = new AppState(false, false, &client());
    state->setParent(frame);
    state->setUpdate(release());
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(PopupPlacement::kGap);
    auto* model =
        new SettingsModel({[] { return true; }, [] { return true; }, std::make_shared<IdleLoginItem>(), {}}, frame);
    auto* card = new UpdateCard(*state, *model, frame);
    card->setFixedWidth(184);
    card->present(release(), phase, selfInstalls);
    row->addWidget(card, 0, Qt::AlignTop);
    auto* popup = new BrandPopup(card);
    auto* content = new UpdatePopover(*state, popup);
    content->present(release().version, phase, selfInstalls);
    popup->setContent(content);
    popup->open(PopupPlacement::Edge::right);
    auto* picture = new QLabel(frame);
    picture->setPixmap(shaped(popup));
    popup->close();
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addStretch(1);
    return frame;
}

/// The About pane after the user's check for updates: against a local update host that has no newer release
/// (it answers 404), or against one that cannot be reached (a closed port).
SettingsWindow* aboutAfterCheck(bool hostAnswers)
{
    AppState* shown = nullptr;
    SettingsWindow* settings = paneWindowOf(SettingsPane::about, [&shown](AppState& state) { shown = &state; });
    QTcpServer host;
    host.listen(QHostAddress::LocalHost);
    QObject::connect(&host, &QTcpServer::newConnection, &host, [&host] {
        while (QTcpSocket* socket = host.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    const quint16 port = host.serverPort();
    if (!hostAnswers)
        host.close();
    qputenv(AppUpdate::kOriginVariable, "http://127.0.0.1:" + QByteArray::number(port));
    QCoro::Task<void> checking = shown->checkForUpdate(true);
    Q_UNUSED(checking);
    // A check that has not ended by then is pictured as running.
    (void)QTest::qWaitFor([shown] { return !shown->checkingUpdate(); }, 20000);
    qunsetenv(AppUpdate::kOriginVariable);
    return settings;
}

/// The About pane while the user's check for updates runs: the update host takes the request and never
/// answers while the picture is taken. The host goes with the window, and the check then ends unseen.
SettingsWindow* aboutWhileChecking()
{
    AppState* shown = nullptr;
    SettingsWindow* settings = paneWindowOf(SettingsPane::about, [&shown](AppState& state) { shown = &state; });
    auto* host = new QTcpServer(settings);
    host->listen(QHostAddress::LocalHost);
    bool asked = false;
    QObject::connect(host, &QTcpServer::newConnection, host, [&asked] { asked = true; });
    qputenv(AppUpdate::kOriginVariable, "http://127.0.0.1:" + QByteArray::number(host->serverPort()));
    QCoro::Task<void> checking = shown->checkForUpdate(true);
    Q_UNUSED(checking);
    (void)QTest::qWaitFor([&asked] { return asked; }, 20000);
    qunsetenv(AppUpdate::kOriginVariable);
    QObject::disconnect(host, &QTcpServer::newConnection, nullptr, nullptr);
    return settings;
}

} // namespace

LORVANE_GALLERY_STATE("settings/account-signed-in", [](const Context&) {
    return paneWindowOf(SettingsPane::account, [](AppState& state) { state.setAccount(withAllowance()); });
});

LORVANE_GALLERY_STATE("settings/account-signed-out",
                      [](const Context&) { return paneWindowOf(SettingsPane::account, [](AppState&) {}); });

// A sign-in under way: the button reads "Opening browser…" and takes no clicks.
LORVANE_GALLERY_STATE("settings/account-signing-in", [](const Context&) {
    return paneWindowOf(SettingsPane::account, [](AppState& state) { state.setBusy(true); });
});

LORVANE_GALLERY_STATE("settings/account-refresh-failed", [](const Context&) {
    SettingsWindow* settings = paneWindowOf(SettingsPane::account, [](AppState& state) {
        state.setAccount(withAllowance());
        state.setBusy(true);
        state.setError(QStringLiteral("Server unavailable."));
    });
    // Tall enough to show the error line under the pane.
    settings->resize(SettingsWindow::kInitialSize.width(), 860);
    return settings;
});

LORVANE_GALLERY_STATE("settings/privacy-signed-in", [](const Context&) {
    SettingsWindow* settings =
        paneWindowOf(SettingsPane::privacy, [](AppState& state) { state.setAccount(withAllowance()); });
    // Checked again and still missing: the row says what to look at.
    if (auto* selection = settings->findChild<PermissionRow*>(QStringLiteral("selectionPermissionRow")))
        selection->findChild<QPushButton*>(QStringLiteral("permissionCheckButton"))->click();
    settings->resize(SettingsWindow::kInitialSize.width(), 900);
    return settings;
});

LORVANE_GALLERY_STATE("settings/privacy-granted", [](const Context&) {
    return paneWindowOf(
        SettingsPane::privacy, [](AppState& state) { state.setAccount(withAllowance()); }, true);
});

LORVANE_GALLERY_STATE("settings/about",
                      [](const Context&) { return paneWindowOf(SettingsPane::about, [](AppState&) {}); });

LORVANE_GALLERY_STATE("settings/about-checking", [](const Context&) { return aboutWhileChecking(); });

LORVANE_GALLERY_STATE("settings/about-up-to-date", [](const Context&) { return aboutAfterCheck(true); });

LORVANE_GALLERY_STATE("settings/about-unreachable", [](const Context&) { return aboutAfterCheck(false); });

LORVANE_GALLERY_STATE("settings/about-update-available", [](const Context&) {
    return paneWindowOf(SettingsPane::about, [](AppState& state) {
        state.setAccount(withAllowance());
        state.setUpdate(release());
    });
});

LORVANE_GALLERY_STATE("settings/update-card-idle", [](const Context&) { return cardInPhase(UpdatePhase::idle()); });

LORVANE_GALLERY_STATE("settings/update-card-downloading",
                      [](const Context&) { return cardInPhase(UpdatePhase::downloading()); });

LORVANE_GALLERY_STATE("settings/update-card-installing",
                      [](const Context&) { return cardInPhase(UpdatePhase::installing()); });

LORVANE_GALLERY_STATE("settings/update-card-failed", [](const Context&) {
    return cardInPhase(UpdatePhase::failed(QStringLiteral("Finish or stop the current process before updating.")));
});

LORVANE_GALLERY_STATE("settings/update-card-refused", [](const Context&) {
    return cardInPhase(UpdatePhase::failed(UpdateError(UpdateError::Kind::location).description()));
});

// A build that cannot install a new version (the Linux build): the card announces it and says how to get it.
LORVANE_GALLERY_STATE("settings/update-card-manual",
                      [](const Context&) { return cardInPhase(UpdatePhase::idle(), false); });

} // namespace lorvane::gallery
