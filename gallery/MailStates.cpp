// Gallery states of the Mail pane: an administrator's connection that is active (with moves to restore and a
// moving action waiting for the permission), one that is paused, and one that is disconnected. The pane is
// drawn in the pane column's colours under its header, as the settings window shows it; its connections are
// set by hand, as the gallery reaches no service.
#include "Gallery.h"

#include "settings/mail/MailPane.h"
#include "settings/mail/NativeMailSettings.h"
#include "settings/controls/SettingsLabel.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsRules.h"

#include "core/account/Account.h"
#include "session/state/AppState.h"
#include "views/brand/palette/ColourPairs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace lorvane::gallery {

namespace {

constexpr int kColumnWidth = 631;

class PaneColumn : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::windowBackground(Brand::schemeOf(this)));
    }
};

MailConnection connectionOf(const QString& state)
{
    MailConnection connection;
    connection.provider = QStringLiteral("gmail");
    connection.available = true;
    connection.state = state;
    connection.email = QStringLiteral("office@example.com");
    connection.rules.senders = {QStringLiteral("newsletter@example.com"), QStringLiteral("billing@example.org")};
    connection.rules.domains = {QStringLiteral("partner.example")};
    connection.rules.labels = {QStringLiteral("Label_42")};
    connection.action = QStringLiteral("label");
    connection.actions_available = true;
    connection.stats = {{QStringLiteral("1"), {{QStringLiteral("ai_signal"), 3}, {QStringLiteral("inconclusive"), 1}}},
                        {QStringLiteral("7"), {{QStringLiteral("ai_signal"), 18}, {QStringLiteral("inconclusive"), 6}}},
                        {QStringLiteral("30"), {{QStringLiteral("ai_signal"), 1204}}}};
    return connection;
}

/// The pane column with the Mail pane showing `connection`, over a state and model of its own.
/// The pane over the one connection; `selected` names another provider to show instead.
QWidget* mailColumn(const MailConnection& connection, const QString& selected = QString())
{
    auto* frame = new PaneColumn;
    frame->setFixedWidth(kColumnWidth);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(28, 25, 28, 28);
    layout->setSpacing(7);
    layout->addWidget(new SettingsLabel(toRaw(SettingsPane::mail), Brand::font(26, QFont::DemiBold),
                                        [](ColorScheme scheme) { return Brand::lineInk(scheme); }));
    auto* subtitle = new SettingsLabel(SettingsRules::subtitleKey(SettingsPane::mail), Brand::font(13),
                                       [](ColorScheme scheme) { return Brand::mutedInk(scheme); });
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    layout->addSpacing(4 + 28 - 7);

    auto* state = new AppState(false, false, &client(), frame);
    Account admin = account();
    admin.account_type = QStringLiteral("admin");
    state->setAccount(admin);
    SettingsModel::Readings readings;
    readings.screenPermission = [] { return true; };
    readings.selectionPermission = [] { return true; };
    readings.launchAtLogin = noLoginItem();
    auto* model = new SettingsModel(readings, frame);
    auto* pane = new MailPane(*state, *model);
    layout->addWidget(pane);
    layout->addStretch(1);
    pane->settings()->showConnections({connection});
    if (!selected.isEmpty())
        pane->settings()->setSelected(selected);
    // The pane lays itself out a turn after the list came; the picture shows it laid out.
    QCoreApplication::processEvents();
    // And the layouts take in the rows that came with it before the gallery sizes the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Tall enough for the wrapped notes at any of the languages' lengths.
    frame->resize(kColumnWidth, frame->sizeHint().height());
    return frame;
}

} // namespace

LORVANE_GALLERY_STATE("settings/mail-active", [](const Context&) {
    MailConnection connection = connectionOf(QStringLiteral("active"));
    connection.action = QStringLiteral("archive");
    connection.recent_moves =
        std::vector<MailMove>{{QStringLiteral("m1"), QStringLiteral("archive"), QStringLiteral("moved"), 1765000000},
                              {QStringLiteral("m2"), QStringLiteral("spam"), QStringLiteral("moved"), 1765400000}};
    return mailColumn(connection);
});

LORVANE_GALLERY_STATE("settings/mail-many-moves", [](const Context&) {
    MailConnection connection = connectionOf(QStringLiteral("active"));
    connection.action = QStringLiteral("archive");
    connection.recent_moves = std::vector<MailMove>(
        MailConnection::kMovesRead, {QStringLiteral("m"), QStringLiteral("archive"), QStringLiteral("moved"), 1765000000});
    connection.more_moves = 99'980;
    return mailColumn(connection);
});

LORVANE_GALLERY_STATE("settings/mail-paused", [](const Context&) {
    MailConnection connection = connectionOf(QStringLiteral("paused"));
    connection.actions_available = false;
    connection.error = QStringLiteral("Mailbox access was revoked.");
    return mailColumn(connection);
});

LORVANE_GALLERY_STATE("settings/mail-disconnected", [](const Context&) {
    MailConnection connection = connectionOf(QStringLiteral("disconnected"));
    connection.available = false;
    connection.email.reset();
    return mailColumn(connection);
});

// The other provider chosen, for which the service keeps no connection yet.
LORVANE_GALLERY_STATE("settings/mail-provider-without-record", [](const Context&) {
    return mailColumn(connectionOf(QStringLiteral("active")), QStringLiteral("outlook"));
});

} // namespace lorvane::gallery
