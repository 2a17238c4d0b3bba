/*
 * Drives whole browser sign-ins from end to end: BrowserAuthentication asks FakeService for a
 * page, TestBrowser loads it, and the redirect comes back through a second process and
 * SingleInstance to receiveCallback(), after which the code is exchanged for tokens. Tests
 * interfere at one point of this path, by rewriting the callback, holding the browser back or
 * scripting a reply. They then check the outcome, the requests the service saw and the tokens in
 * client and store. The instance must be listening before a launch can hand anything over.
 */
#include "core/Bundle.h"
#include "core/json/Json.h"
#include "session/service/APIClient.h"
#include "session/signin/BrowserAuthentication.h"
#include "session/storage/Keychain.h"
#include "session/signin/SingleInstance.h"
#include "support/Await.h"
#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrlQuery>

using namespace lorvane;
using namespace lorvane::test;

namespace {
using test::kSessionItem;

/// A stand-in for the user's browser: it loads the sign-in page, and where the page redirects to the
/// application it starts a second launch with that URL, as the desktop's URL handler would. `rewrite`
/// turns the page's callback into the one delivered, with %STATE% and %CODE% standing for the page's.
class TestBrowser : public QObject
{
public:
    // Filled even when `follow` is off, so a test can count the openings or load the page later by
    // hand.
    QList<QUrl> opened;
    // Off, the page is only recorded and the sign-in stays waiting until the test acts.
    bool follow = true;
    bool launches = true;
    // Null delivers the page's callback untouched. The test is isNull(), so an empty but non-null
    // string would count as a rewrite.
    QString rewrite;
    // Must be the name m_instance listens on, or the second launch finds nobody to hand its URL
    // to.
    QString instanceName;
    // Grows when a launched process ends, which can be after the sign-in has finished; tests
    // therefore wait for it with QTRY_COMPARE.
    QList<int> launchExitCodes;

    // Reports success at once and loads the page from the event loop afterwards. A callback that
    // came before the sign-in waits would be dropped, as callbackBeforeTheBrowserOpensIsDropped()
    // shows.
    BrowserAuthentication::Opener opener()
    {
        return [this](const QUrl& url) {
            opened.append(url);
            if (follow)
                QTimer::singleShot(0, this, [this, url] { load(url); });
            return true;
        };
    }

    void load(const QUrl& url)
    {
        QNetworkRequest request(url);
        // The redirect must not be followed: its target is a lorvane: address, which the network
        // manager cannot load, and the test needs the header itself.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
            // An error page has no such Location, so nothing is launched and the sign-in goes on
            // waiting.
            if (location.scheme() != QLatin1String("lorvane"))
                return;
            // Fully encoded, because the URL travels as a plain command-line argument.
            QString delivered = location.toString(QUrl::FullyEncoded);
            if (!rewrite.isNull()) {
                const QUrlQuery query(location);
                delivered = rewrite;
                delivered.replace(QLatin1String("%STATE%"), query.queryItemValue(QStringLiteral("state")));
                delivered.replace(QLatin1String("%CODE%"), query.queryItemValue(QStringLiteral("code")));
            }
            if (launches)
                launch(delivered);
        });
    }

    // Uses a real process, so that the handover between two running programs is tested too. A
    // helper that cannot start never emits finished(); its exit code is then missing and the
    // waiting test times out.
    void launch(const QString& url)
    {
        auto* process = new QProcess(this);
        connect(process, &QProcess::finished, this, [this, process](int code) {
            launchExitCodes.append(code);
            process->deleteLater();
        });
        process->start(QCoreApplication::applicationDirPath() + QLatin1String("/lorvane_launch_helper"),
                       {instanceName, url});
    }

private:
    QNetworkAccessManager m_network;
};

} // namespace

class TestBrowserAuthentication : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemorySecretStore> m_store;
    std::unique_ptr<QTemporaryDir> m_directory;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<BrowserAuthentication> m_auth;
    std::unique_ptr<TestBrowser> m_browser;

    // Reads the store itself and not the client, to show what would survive a restart. Empty when
    // no session was saved.
    std::optional<TokenSet> storedTokens() const
    {
        if (!m_store->items.contains(kSessionItem))
            return std::nullopt;
        return TokenSet::fromJson(Json::parse(m_store->items.value(kSessionItem)));
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_shared<MemorySecretStore>();
        Platform::install(testPlatform(m_store));
        m_directory = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->isListening());
        m_client = std::make_unique<APIClient>(m_service->origin());
        // The name lies in a temporary directory of this test, so parallel runs and a running
        // application do not receive each other's callbacks.
        m_instance = std::make_unique<SingleInstance>(m_directory->filePath(QStringLiteral("instance")));
        QVERIFY(m_instance->listen());
        m_auth = std::make_unique<BrowserAuthentication>(m_client.get());
        // The way a callback takes from the second launch into the waiting sign-in.
        connect(m_instance.get(), &SingleInstance::callbackReceived, m_auth.get(),
                &BrowserAuthentication::receiveCallback);
        m_browser = std::make_unique<TestBrowser>();
        m_browser->instanceName = m_directory->filePath(QStringLiteral("instance"));
        m_auth->setOpener(m_browser->opener());
    }

    // The authentication goes first: it was given a plain pointer to the client, and its opener
    // captures the browser. Both must outlive it.
    void cleanup()
    {
        m_auth.reset();
        m_browser.reset();
        m_instance.reset();
        m_client.reset();
        m_service.reset();
        Platform::install({});
    }

    void randomValuesAndChallenge()
    {
        // 43 characters are what 32 bytes give in base64url without padding: 256 bits at 6 per
        // character, rounded up.
        static const QRegularExpression base64Url(
            QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{43}")));
        const QString first = BrowserAuthentication::randomValue();
        const QString second = BrowserAuthentication::randomValue();
        QVERIFY(base64Url.match(first).hasMatch());
        QVERIFY(base64Url.match(second).hasMatch());
        QVERIFY(first != second);
        // The example of the PKCE standard.
        QCOMPARE(BrowserAuthentication::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void callbackEndsTheSignIn_data()
    {
        QTest::addColumn<QString>("rewrite");
        // -1 stands for a sign-in that succeeds; other values are the status of the expected
        // APIError.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // How many token requests the service must have seen. 0 means that the callback was turned
        // down before any code was sent.
        QTest::addColumn<int>("exchanges");

        const QString cancelled = QStringLiteral("Sign-in cancelled.");
        const QString invalid = QStringLiteral("Invalid sign-in response.");
        QTest::newRow("page's own callback") << QString() << -1 << QString() << 1;
        QTest::newRow("further items ignored")
            << QStringLiteral("lorvane://auth/callback?state=%STATE%&code=%CODE%&lang=en") << -1 << QString() << 1;
        // The state is right, so this callback does end the wait. Without exactly one code that
        // has a value it counts as a refusal, with status 401.
        QTest::newRow("no code") << QStringLiteral("lorvane://auth/callback?state=%STATE%") << 401 << cancelled << 0;
        QTest::newRow("code twice") << QStringLiteral("lorvane://auth/callback?state=%STATE%&code=%CODE%&code=%CODE%")
                                    << 401 << cancelled << 0;
        // Without "=" the item has no value at all, which differs from the empty value in the next
        // row.
        QTest::newRow("code without value")
            << QStringLiteral("lorvane://auth/callback?state=%STATE%&code") << 401 << cancelled << 0;
        // An empty code passes the checks and is exchanged; the service refuses it.
        QTest::newRow("empty code exchanged") << QStringLiteral("lorvane://auth/callback?state=%STATE%&code=&x=1")
                                              << 400 << QStringLiteral("Invalid authorization code.") << 1;
        // Host and path are compared as a whole: a trailing slash is already another path. As the
        // state matches, the sign-in ends with an error instead of waiting on.
        QTest::newRow("other host") << QStringLiteral("lorvane://elsewhere/callback?state=%STATE%&code=%CODE%") << 401
                                    << invalid << 0;
        QTest::newRow("other path") << QStringLiteral("lorvane://auth/callback/?state=%STATE%&code=%CODE%") << 401
                                    << invalid << 0;
    }

    void callbackEndsTheSignIn()
    {
        QFETCH(QString, rewrite);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, exchanges);

        m_browser->rewrite = rewrite;
        // One await covers the whole path: request, page, second launch, callback and, where the
        // code is accepted for it, the exchange.
        const auto outcome = await(m_auth->signIn());
        QCOMPARE(m_browser->opened.size(), 1);
        // The second launch handed the callback over and exited, as a launch from the browser would.
        QTRY_COMPARE(m_browser->launchExitCodes, QList<int>{0});
        QCOMPARE(m_service->requestsTo("POST", QStringLiteral("/auth/token")).size(), exchanges);
        QVERIFY(!m_auth->isWaiting());

        const RecordedRequest signInRequest = m_service->requestsTo("POST", QStringLiteral("/auth/requests")).first();
        QVERIFY(!signInRequest.hasHeader("Authorization"));
        const QJsonObject body = signInRequest.json();
        // Exactly four items: the three below and the challenge. A verifier sent along by mistake
        // would make it five.
        QCOMPARE(body.size(), 4);
        QCOMPARE(body.value("code_challenge_method").toString(), QStringLiteral("S256"));
        QCOMPARE(body.value("device_name").toString(), QStringLiteral("Lorvane for Mac"));
        QCOMPARE(body.value("state").toString().size(), 43);

        if (status < 0) {
            QVERIFY(!outcome.error);
            // The service checked the verifier against the challenge before it issued these.
            const RecordedRequest exchange = m_service->requestsTo("POST", QStringLiteral("/auth/token")).first();
            QCOMPARE(exchange.json().value("grant_type").toString(), QStringLiteral("authorization_code"));
            // Ties the two requests together: hashing the verifier of the second must give the
            // challenge sent in the first.
            QCOMPARE(BrowserAuthentication::challenge(exchange.json().value("code_verifier").toString()),
                     body.value("code_challenge").toString());
            QVERIFY(m_client->tokens());
            QVERIFY(m_service->isValidAccessToken(m_client->tokens()->access_token));
            // The saved session equals the one in memory, including the time of receipt checked
            // next.
            QCOMPARE(storedTokens(), m_client->tokens());
            QVERIFY(m_client->tokens()->receivedAt);
            return;
        }
        QCOMPARE(outcome.errorAs<APIError>(), APIError(status, message, 5));
        // A failed first sign-in leaves no tokens, neither in memory nor in the store.
        QVERIFY(!m_client->tokens());
        QVERIFY(!m_store->items.contains(kSessionItem));
    }

    // Any program can open a "lorvane:" URL while a sign-in waits. Without the sign-in's state it must not
    // end the wait, and above all not as a refusal that signs the user out: the real callback still comes.
    void callbacksWithoutTheStateAreIgnored_data()
    {
        QTest::addColumn<QString>("forged");
        QTest::newRow("wrong state") << QStringLiteral("lorvane://auth/callback?state=forged&code=x");
        QTest::newRow("state twice") << QStringLiteral("lorvane://auth/callback?state=%STATE%&state=%STATE%&code=x");
        QTest::newRow("no state") << QStringLiteral("lorvane://auth/callback?code=x");
        QTest::newRow("no query") << QStringLiteral("lorvane://auth/callback");
        QTest::newRow("other URL") << QStringLiteral("lorvane://open?file=/tmp/x");
    }
    void callbacksWithoutTheStateAreIgnored()
    {
        QFETCH(QString, forged);
        // The browser is held back, so that the forged callback arrives first and the real one
        // only when the test loads the page.
        m_browser->follow = false;
        bool ended = false;
        std::optional<APIError> error;
        // Runs the sign-in beside the test, which has to look at it while it waits. Everything
        // comes in as parameters, because a coroutine does not keep the captures of a temporary
        // lambda alive past this statement. `ended` is set after success and after an APIError
        // alike, and `error` tells which it was.
        [](BrowserAuthentication* auth, bool& ended, std::optional<APIError>& error) -> QCoro::Task<void> {
            try {
                co_await auth->signIn();
            } catch (const APIError& refused) {
                error = refused;
            }
            ended = true;
        }(m_auth.get(), ended, error);
        QTRY_VERIFY(m_auth->isWaiting());
        const QUrl page = m_browser->opened.value(0);
        // Read from the recorded request, so that the "state twice" row repeats the genuine value
        // and is still ignored.
        const QString state =
            m_service->requestsTo("POST", QStringLiteral("/auth/requests")).first().json().value("state").toString();
        QVERIFY(!state.isEmpty());

        // Through the second launch, as the desktop's URL handler delivers it.
        m_browser->launch(QString(forged).replace(QLatin1String("%STATE%"), state));
        // Exit code 0 only says that the launch went through, not that the sign-in took the
        // callback.
        QTRY_COMPARE(m_browser->launchExitCodes, QList<int>{0});
        // Delivered once more directly, to see the return value: false means that no sign-in took
        // it.
        QVERIFY(!m_auth->receiveCallback(QUrl(QString(forged).replace(QLatin1String("%STATE%"), state))));
        QVERIFY(m_auth->isWaiting());
        QVERIFY(!ended);

        // Now the real page is loaded. Its callback must still find the sign-in waiting and
        // complete it without an error.
        m_browser->load(page);
        QTRY_VERIFY(ended);
        QVERIFY(!error);
        QVERIFY(m_client->tokens());
    }

    void authorizationPageMustBeTheService_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("other host") << QStringLiteral("http://elsewhere.example/desktop/authorize/x") << false;
        // The service's origin is plain http, so even https on the same host is another scheme.
        QTest::newRow("other scheme") << QStringLiteral("https://127.0.0.1/desktop/authorize/x") << false;
        // The path has to begin with /desktop/authorize/ including the last slash; the next row
        // has that text, but not at the start.
        QTest::newRow("no trailing slash") << QStringLiteral("http://127.0.0.1/desktop/authorize") << false;
        QTest::newRow("other path") << QStringLiteral("http://127.0.0.1/login/desktop/authorize/x") << false;
        QTest::newRow("not a URL") << QStringLiteral("http://[bad/desktop/authorize/x") << false;
        // Scheme and host must match the service and the port need not: port 1 is not the one the
        // service listens on.
        QTest::newRow("other port accepted") << QStringLiteral("http://127.0.0.1:1/desktop/authorize/x") << true;
    }

    void authorizationPageMustBeTheService()
    {
        QFETCH(QString, page);
        QFETCH(bool, accepted);

        m_browser->follow = false;
        m_service->script("POST", QStringLiteral("/auth/requests"),
                          {FakeReply::json(QJsonObject{{"authorization_url", page}})});
        // Not awaited yet: in the accepted case the sign-in would wait for a callback that never
        // comes, so the test has to cancel it first.
        auto signIn = m_auth->signIn();
        if (accepted) {
            QTRY_COMPARE(m_browser->opened.size(), 1);
            QCOMPARE(m_browser->opened.first(), QUrl(page));
            m_auth->cancel();
        }
        // A task can only be moved, and `signIn` is not used again after this.
        const auto outcome = await(std::move(signIn));
        if (accepted)
            QCOMPARE(outcome.errorAs<APIError>(), APIError(0, QStringLiteral("Sign-in cancelled."), 5));
        else
            QCOMPARE(outcome.errorAs<APIError>(), APIError(0, QStringLiteral("Invalid sign-in response."), 5));
        // A refused page must not even reach the browser.
        QCOMPARE(m_browser->opened.size(), accepted ? 1 : 0);
        QVERIFY(m_service->requestsTo("POST", QStringLiteral("/auth/token")).isEmpty());
    }

    void refusedRequestsEndTheSignIn_data()
    {
        QTest::addColumn<QString>("route");
        // Counts openings and launches alike. A refused first request ends before the browser, a
        // refused exchange only after one page and one launch.
        QTest::addColumn<int>("opened");

        QTest::newRow("sign-in request") << QStringLiteral("/auth/requests") << 0;
        QTest::newRow("token request") << QStringLiteral("/auth/token") << 1;
    }

    void refusedRequestsEndTheSignIn()
    {
        QFETCH(QString, route);
        QFETCH(int, opened);

        // An earlier sign-in stays as it was.
        const TokenSet earlier = TokenSet::fromJson(m_service->issueTokens());
        m_client->store(earlier);
        // Read back from the client and not taken from `earlier`, so the comparisons below use the
        // form in which the client holds the tokens.
        const TokenSet kept = *m_client->tokens();

        m_service->script("POST", route, {FakeReply::detail(503, QStringLiteral("Down for maintenance."), "30")});
        const auto outcome = await(m_auth->signIn());
        // The "30" given with the scripted reply comes back as the error's last value; the errors
        // in the other tests carry 5 there.
        QCOMPARE(outcome.errorAs<APIError>(), APIError(503, QStringLiteral("Down for maintenance."), 30));
        QCOMPARE(m_browser->opened.size(), opened);
        QTRY_COMPARE(m_browser->launchExitCodes.size(), opened);
        QCOMPARE(m_client->tokens(), kept);
        QCOMPARE(storedTokens(), kept);
    }

    // When the opener returns false the sign-in ends at once instead of waiting for a callback
    // that cannot come. Status 0 marks an error without an HTTP reply behind it.
    void browserThatCannotOpen()
    {
        m_auth->setOpener([](const QUrl&) { return false; });
        const auto outcome = await(m_auth->signIn());
        QCOMPARE(outcome.errorAs<APIError>(), APIError(0, QStringLiteral("Could not open the browser."), 5));
        QVERIFY(m_service->requestsTo("POST", QStringLiteral("/auth/token")).isEmpty());
        QVERIFY(!m_auth->isWaiting());
    }

    void waitingEndsAsCancelled_data()
    {
        QTest::addColumn<bool>("byCaller");
        QTest::newRow("caller cancels") << true;
        QTest::newRow("time limit") << false;
    }

    void waitingEndsAsCancelled()
    {
        QFETCH(bool, byCaller);
        m_browser->follow = false;
        // Set before signIn(), so that the limit already holds when the waiting begins.
        if (!byCaller)
            m_auth->setTimeLimit(100);
        auto signIn = m_auth->signIn();
        QTRY_VERIFY(m_auth->isWaiting());
        if (byCaller)
            m_auth->cancel();
        const auto outcome = await(std::move(signIn));
        // Both rows expect the same error, so a caller cannot tell a time limit from a cancel.
        QCOMPARE(outcome.errorAs<APIError>(), APIError(0, QStringLiteral("Sign-in cancelled."), 5));
        // A callback that comes late finds nobody waiting.
        QVERIFY(!m_auth->receiveCallback(QUrl(QStringLiteral("lorvane://auth/callback?state=a&code=b"))));
        QVERIFY(m_service->requestsTo("POST", QStringLiteral("/auth/token")).isEmpty());
    }

    void callbackBeforeTheBrowserOpensIsDropped()
    {
        // The held reply stops the sign-in between its request and the opening of the browser. The
        // page's address has the right host and path, so it passes the check once released.
        m_service->script("POST", QStringLiteral("/auth/requests"),
                          {FakeReply::json(QJsonObject{{"authorization_url",
                                                        m_service->origin().toString() + "/desktop/authorize/unknown"}})
                               .held()});
        m_browser->follow = false;
        auto signIn = m_auth->signIn();
        // Only when the reply is held is it certain that the sign-in has started and is not
        // waiting for a callback yet.
        QTRY_COMPARE(m_service->heldCount(), 1);
        QVERIFY(!m_auth->receiveCallback(QUrl(QStringLiteral("lorvane://auth/callback?state=a&code=b"))));
        m_service->releaseHeld();
        // The early callback left no trace: the sign-in carries on and reaches its wait as usual.
        QTRY_VERIFY(m_auth->isWaiting());
        m_auth->cancel();
        QCOMPARE(await(std::move(signIn)).errorAs<APIError>(), APIError(0, QStringLiteral("Sign-in cancelled."), 5));
        QVERIFY(m_service->requestsTo("POST", QStringLiteral("/auth/token")).isEmpty());
    }

    // There is one wait at a time: starting a second sign-in cancels the first, which gets the
    // same error as a cancel by the caller.
    void newerSignInEndsTheOlder()
    {
        m_browser->follow = false;
        auto older = m_auth->signIn();
        // The older one must have opened its page before the newer starts, so that it is ended in
        // the middle of its wait.
        QTRY_COMPARE(m_browser->opened.size(), 1);

        // Looked up when the opener is called, so only the newer page is loaded; the older page
        // was recorded and nothing more.
        m_browser->follow = true;
        auto newer = m_auth->signIn();
        const auto olderOutcome = await(std::move(older));
        QCOMPARE(olderOutcome.errorAs<APIError>(), APIError(0, QStringLiteral("Sign-in cancelled."), 5));

        const auto newerOutcome = await(std::move(newer));
        QVERIFY(!newerOutcome.error);
        QCOMPARE(m_browser->opened.size(), 2);
        QTRY_COMPARE(m_browser->launchExitCodes, QList<int>{0});
        // A single exchange: the older sign-in ended without sending a code.
        QCOMPARE(m_service->requestsTo("POST", QStringLiteral("/auth/token")).size(), 1);
        QVERIFY(m_client->tokens());
    }
};

LORVANE_TEST_GUILESS_MAIN(TestBrowserAuthentication)
#include "tst_browserauthentication.moc"
