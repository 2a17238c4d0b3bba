// Gallery states of the "My style" page: empty, a guide being built, one waiting for review with its whole
// description and quotes open, a ready one, one that failed, the builder with samples and its counters, the
// samples on their way to a service on this machine, a guide just approved there, the delete confirmation, and
// the page inside the settings window.
#include "Gallery.h"

#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsView.h"
#include "settings/window/SettingsWindow.h"
#include "settings/style/StyleBuilder.h"
#include "settings/style/StyleCard.h"
#include "settings/style/StylePage.h"

#include "core/json/Json.h"
#include "core/account/Account.h"
#include "core/account/TokenSet.h"
#include "core/style/StyleProfile.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "session/service/APIClient.h"
#include "session/storage/Keychain.h"
#include "session/state/AppState.h"
#include "settings/controls/DestructiveButton.h"
#include "views/brand/menus/BrandConfirmation.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/palette/ColourPairs.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <functional>

namespace lorvane::gallery {

namespace {

/// The pane column's width in the settings window at its first size, less its padding.
constexpr int kPageWidth = 575;

SettingsModel* modelOf(bool selectionPermission)
{
    SettingsModel::Readings readings;
    readings.screenPermission = [] { return true; };
    readings.selectionPermission = [selectionPermission] { return selectionPermission; };
    readings.launchAtLogin = noLoginItem();
    return new SettingsModel(std::move(readings));
}

/// The pane column's background behind a page.
class Column : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::windowBackground(Brand::schemeOf(this)));
    }
};

QString words(int count)
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << QStringLiteral("word");
    return all.join(QLatin1Char(' '));
}

StyleDescription description()
{
    StyleDescription described;
    described.summary = QStringLiteral("Direct and warm: short sentences, plain words, a question now and then.");
    described.traits = std::map<QString, QString>{
        {QStringLiteral("tone"), QStringLiteral("Friendly but brief; you address the reader directly.")},
        {QStringLiteral("rhythm"), QStringLiteral("Short sentences, with a longer one to close a thought.")},
        {QStringLiteral("vocabulary"), QStringLiteral("Everyday words; few adjectives.")},
        {QStringLiteral("structure"), QStringLiteral("One idea per paragraph, the point first.")}};
    described.habits = std::vector<QString>{QStringLiteral("You open with the answer, then explain."),
                                            QStringLiteral("You end emails with a concrete next step.")};
    described.avoid = std::vector<QString>{QStringLiteral("Stacked qualifiers such as “very really quite”.")};
    described.cautions =
        std::vector<QString>{QStringLiteral("Based on emails only."), QStringLiteral("Formal letters may differ.")};
    StyleFacts facts;
    facts.sentence_words = 14.26;
    facts.levels = {{QStringLiteral("contraction"), QStringLiteral("often")},
                    {QStringLiteral("dash"), QStringLiteral("sometimes")},
                    {QStringLiteral("exclamation"), QStringLiteral("never")}};
    described.facts = facts;
    described.evidence = std::vector<StyleQuote>{{QStringLiteral("Short version: yes, let’s do it.")},
                                                 {QStringLiteral("I’ll send the draft by Friday.")}};
    return described;
}

StyleProfile profileOf(const QString& language, const QString& state, bool described)
{
    StyleProfile profile;
    profile.language = language;
    profile.revision = QStringLiteral("rev-") + language + state;
    profile.state = state;
    profile.word_count = 4800;
    profile.sample_count = 12;
    if (described)
        profile.profile = description();
    return profile;
}

/// Holds the one session a signed-in client reads when it is made.
class OneSession final : public SecretStore
{
public:
    Status read(const QString&, const QString& account, QByteArray* value) override
    {
        if (account != QLatin1String(Keychain::kSessionAccount))
            return Status::NotFound;
        TokenSet tokens;
        tokens.access_token = QStringLiteral("gallery");
        tokens.refresh_token = QStringLiteral("gallery");
        tokens.expires_in = 24 * 3600;
        tokens.receivedAt = QDateTime::currentDateTimeUtc();
        *value = Json::compact(tokens.toJson());
        return Status::Success;
    }
    Status update(const QString&, const QString&, const QByteArray&) override { return Status::Unavailable; }
    Status add(const QString&, const QString&, const QByteArray&) override { return Status::Unavailable; }
    Status remove(const QString&, const QString&) override { return Status::NotFound; }
};

/// A signed-in client of a service on this machine that lives as long as `owner`: it answers every request
/// with an empty JSON object once it has the whole request when `answers`, and otherwise takes the requests and never answers them.
APIClient* localService(QObject* owner, bool answers)
{
    auto* host = new QTcpServer(owner);
    host->listen(QHostAddress::LocalHost);
    if (answers) {
        QObject::connect(host, &QTcpServer::newConnection, host, [host] {
            while (QTcpSocket* socket = host->nextPendingConnection()) {
                // Answered once the whole request, headers and body, has come in.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                    socket->setProperty("request", request);
                    const qsizetype end = request.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    qsizetype length = 0;
                    for (const QByteArray& line : request.left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    if (request.size() < end + 4 + length)
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                  "Connection: close\r\n\r\n{}");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Made while the session is there to read; the gallery's own store holds nothing.
    const Platform gallery = Platform::current();
    Platform signedIn = gallery;
    signedIn.secretStore = std::make_shared<OneSession>();
    Platform::install(signedIn);
    auto* client = new APIClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(host->serverPort())), owner);
    // The client reads its session when first asked for it, not as it is made: asked now, while the session
    // is there to read.
    const bool hasSession = client->tokens().has_value();
    Platform::install(gallery);
    if (!hasSession)
        gallery::misses(QStringLiteral("style"), QStringLiteral("the page's client is not signed in"));
    return client;
}

struct StyleSetup
{
    std::vector<StyleProfile> guides;
    std::function<void(StyleDraft&)> draft = [](StyleDraft&) {};
    std::function<void(StylePage&)> page = [](StylePage&) {};
    /// The service the page reaches, owned by the picture; none reaches none.
    std::function<APIClient*(QObject* owner)> service = nullptr;
    /// Runs last, with the page's state.
    std::function<void(StylePage&, AppState&)> then = [](StylePage&, AppState&) {};
};

/// The page alone on the pane column, at its whole height, over a state and a model of its own.
QWidget* page(const StyleSetup& setup)
{
    auto* frame = new Column;
    APIClient* service = setup.service ? setup.service(frame) : &client();
    auto* state = new AppState(false, false, service);
    state->setParent(frame);
    state->setAccount(account());
    state->setStylePage(setup.guides);
    SettingsModel* model = modelOf(true);
    model->setParent(frame);
    setup.draft(model->styleDraft());
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(28, 28, 28, 28);
    auto* shown = new StylePage(*state, *model, frame);
    // Pictures never reach the service.
    shown->setRefresh([]() -> QCoro::Task<void> { co_return; });
    shown->setFixedWidth(kPageWidth);
    layout->addWidget(shown);
    setup.page(*shown);
    shown->builder()->refresh();
    setup.then(*shown, *state);
    // The page's texts wrap: its height follows from its width, as in the pane's scroll area.
    const int width = kPageWidth + 2 * 28;
    frame->resize(width, frame->layout()->totalHeightForWidth(width));
    return frame;
}

} // namespace

LORVANE_GALLERY_STATE("style/page-empty", [](const Context&) { return page({}); });

LORVANE_GALLERY_STATE("style/page-building", [](const Context&) {
    return page({{profileOf(QStringLiteral("en"), QStringLiteral("building"), false)}});
});

LORVANE_GALLERY_STATE("style/page-review", [](const Context&) {
    StyleSetup setup{{profileOf(QStringLiteral("en"), QStringLiteral("review"), true)}};
    setup.page = [](StylePage& shown) {
        for (StyleCard* card : shown.cards())
            card->setQuotesOpen(true);
    };
    return page(setup);
});

LORVANE_GALLERY_STATE("style/page-ready", [](const Context&) {
    StyleSetup setup{{profileOf(QStringLiteral("en"), QStringLiteral("ready"), true),
                      profileOf(QStringLiteral("uk"), QStringLiteral("building"), false)}};
    return page(setup);
});

LORVANE_GALLERY_STATE("style/page-failed", [](const Context&) {
    StyleProfile failed = profileOf(QStringLiteral("uk"), QStringLiteral("failed"), false);
    failed.error = QStringLiteral("The examples were too similar to analyse. Add texts from different days.");
    return page({{failed}});
});

LORVANE_GALLERY_STATE("style/builder-counters", [](const Context&) {
    StyleSetup setup;
    setup.draft = [](StyleDraft& draft) {
        draft.language = QStringLiteral("uk");
        draft.samples.push_back({QUuid::createUuid(), QStringLiteral("newsletter-march.md"), words(640)});
        draft.samples.push_back({QUuid::createUuid(),
                                 QStringLiteral("a-very-long-file-name-of-an-exported-blog-post-about-travel.txt"),
                                 words(212)});
        draft.paste = QStringLiteral("Dear team, a short note about the new schedule.");
        draft.consent = true;
    };
    setup.page = [](StylePage& shown) { shown.add(QString(), QStringLiteral("empty")); };
    return page(setup);
});

// The samples on their way to the service: the build button waits for its answer.
LORVANE_GALLERY_STATE("style/page-submitting", [](const Context&) {
    StyleSetup setup;
    setup.service = [](QObject* owner) { return localService(owner, false); };
    setup.draft = [](StyleDraft& draft) {
        draft.language = QStringLiteral("en");
        for (const char* name : {"newsletter-march.md", "blog-travel.txt", "letters.md"})
            draft.samples.push_back({QUuid::createUuid(), QString::fromLatin1(name), words(420)});
        draft.consent = true;
    };
    setup.then = [](StylePage& shown, AppState&) {
        QCoro::Task<void> building = shown.build();
        Q_UNUSED(building);
        // Until the samples reach the service, or the client refuses to send them, which would end the
        // submitting and show its refusal instead.
        auto* service = shown.parentWidget()->findChild<QTcpServer*>();
        (void)QTest::qWaitFor([&] { return service->hasPendingConnections() || !shown.submitting(); }, 20000);
        if (!shown.submitting() || !shown.notice().isEmpty())
            gallery::misses(QStringLiteral("style/page-submitting"), QStringLiteral("ended: ") + shown.notice());
    };
    return page(setup);
});

// "This sounds like me" answered: the page says the style is ready, and the guide reads as ready.
LORVANE_GALLERY_STATE("style/page-approved", [](const Context&) {
    const StyleProfile review = profileOf(QStringLiteral("en"), QStringLiteral("review"), true);
    StyleSetup setup{{review}};
    setup.service = [](QObject* owner) { return localService(owner, true); };
    setup.then = [review](StylePage& shown, AppState& state) {
        StyleProfile ready = review;
        ready.state = QStringLiteral("ready");
        shown.setRefresh([&state, ready]() -> QCoro::Task<void> {
            state.setStylePage({ready});
            co_return;
        });
        QCoro::Task<void> approving = shown.approve(review);
        Q_UNUSED(approving);
        (void)QTest::qWaitFor([&shown] { return !shown.notice().isEmpty(); }, 20000);
        QCoreApplication::processEvents();
        if (shown.notice() != QLatin1String("Your style is ready. Select it in the Zezurezez."))
            gallery::misses(QStringLiteral("style/page-approved"), QStringLiteral("says: ") + shown.notice());
    };
    return page(setup);
});

/// The confirmation in its popover under the card's "Delete this style", arrow and all, as the user sees it.
LORVANE_GALLERY_STATE("style/delete-confirmation", [](const Context&) {
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(PopupPlacement::kGap);
    auto* anchor = new DestructiveButton(QStringLiteral("Delete this style"), frame);
    column->addWidget(anchor, 0, Qt::AlignLeft);
    frame->show();
    BrandPopup* popup = BrandConfirmation::popover(anchor, QStringLiteral("Delete this style guide and its evidence excerpts?"),
                                                   QStringLiteral("Delete this style"));
    popup->open(PopupPlacement::Edge::below);
    auto* picture = new QLabel(frame);
    picture->setPixmap(shaped(popup));
    popup->close();
    column->addWidget(picture, 0, Qt::AlignLeft);
    column->addStretch(1);
    frame->hide();
    return frame;
});

namespace {

/// The Settings window on the style pane, for `account` or nobody signed in, its page never asking the service.
SettingsWindow* styleSettings(std::optional<Account> signedIn, SettingsModel* model,
                              const std::vector<StyleProfile>& profiles = {})
{
    auto* state = new AppState(false, false, &client());
    if (signedIn)
        state->setAccount(*signedIn);
    if (!profiles.empty())
        state->setStylePage(profiles);
    state->selectSettingsPane(SettingsPane::style);
    auto* window = new SettingsWindow(*state, model);
    state->setParent(window);
    window->resize(SettingsWindow::kInitialSize);
    if (auto* shown = qobject_cast<StylePage*>(window->view()->page()))
        shown->setRefresh([]() -> QCoro::Task<void> { co_return; });
    return window;
}

} // namespace

LORVANE_GALLERY_STATE("settings/style", [](const Context&) -> QWidget* {
    return styleSettings(account(), modelOf(false), {profileOf(QStringLiteral("en"), QStringLiteral("review"), true)});
});

// Nobody signed in: the pane asks for a sign-in instead of showing guides.
LORVANE_GALLERY_STATE("settings/style-signed-out",
                      [](const Context&) -> QWidget* { return styleSettings(std::nullopt, modelOf(false)); });

// Scrolled down to the builder, "Add example" with too short a text: the page scrolls up to its answer.
LORVANE_GALLERY_STATE("settings/style-notice-in-view", [](const Context&) -> QWidget* {
    SettingsModel* model = modelOf(false);
    model->styleDraft().paste = QStringLiteral("Only a few words.");
    SettingsWindow* window = styleSettings(account(), model);
    auto* shown = qobject_cast<StylePage*>(window->view()->page());
    if (!shown)
        return window;
    shown->builder()->refresh();
    window->show();
    QApplication::processEvents();
    if (auto* scroll = window->view()->findChild<QScrollArea*>(QStringLiteral("paneScroll")))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Pressed as a person presses it: the answer stands beside the button.
    QTest::mouseClick(shown->builder()->addExampleButton(), Qt::LeftButton);
    return window;
});

} // namespace lorvane::gallery
