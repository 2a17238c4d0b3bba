/*
 * Drives APIClient against a fake service on this machine and a secret store kept in memory. Most
 * tests sign in, script the reply of a route, await a call, and then check both its outcome and
 * the requests the fake recorded. Where timing matters, the reply is held back, the session is
 * changed or the call stopped meanwhile, and the reply is released afterwards. Replies too large
 * to script come from FloodingPeer, a raw socket server on its own thread. init builds store,
 * platform, service and client afresh for each test row, and cleanup takes them down with the
 * client first.
 */
#include "core/account/Account.h"
#include "core/Bundle.h"
#include "core/jobs/CancellationError.h"
#include "core/json/Json.h"
#include "core/Localization.h"
#include "core/style/StyleProfile.h"
#include "core/Teardown.h"
#include "session/service/APIClient.h"
#include "session/storage/Keychain.h"
#include "support/Await.h"
#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QFile>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stop_token>
#include <thread>

using namespace lorvane;
using namespace lorvane::test;

namespace {
using test::kSessionItem;

// Lets bodies be compared by content, whatever the order of their keys. Text that is not a JSON
// object comes out as an empty object, so a comparison with {} needs a look at the bytes as well.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

RichDocument document(const QString& text)
{
    return RichDocument::fromText(text);
}

// Makes a pending job with fixed text, source language and account, so that tests vary just the
// mode, style revision and translation target.
PendingJob job(ToolMode mode, std::optional<QString> styleRevision, std::optional<TranslationLanguage> target)
{
    PendingJob pending =
        PendingJob::fromMode(mode, document(QStringLiteral("A short text to look at.")), QStringLiteral("en"),
                             std::move(styleRevision), QStringLiteral("acct-1"), std::nullopt);
    // Set directly, so a Ravizezu job can carry a target too and prove the client leaves it out.
    pending.translationTarget = target;
    return pending;
}

/// A hostile service on 127.0.0.1: it answers the first request with a body announced as a gigabyte, or
/// with no length (the body then ends when the connection does), and sends as fast as the connection takes
/// it until the peer closes. It runs on a thread of its own with one fixed chunk, so the test process holds
/// nothing of what it sends.
class FloodingPeer
{
public:
    // Sets the socket up on the calling thread, so origin() is usable as soon as the constructor
    // returns. If a step fails, the port stays 0 and no thread is started; a test has to check
    // isListening() first.
    explicit FloodingPeer(bool announced) : m_announced(announced)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which asks the system for a free one; getsockname then fills in the
        // port that was chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Started last: the thread reads m_listener without a lock, which holds because it was
        // written before the thread began and does not change while the thread runs.
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters. The flag ends a wait within one poll round of 100 ms, the join lets the
    // thread finish, and the listener is closed after that, so the thread never polls a descriptor
    // that has been closed or reused.
    ~FloodingPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    bool isListening() const { return m_port != 0; }
    /// The connection was closed by the client and the peer has stopped sending.
    bool ended() const { return m_ended; }
    // Bytes the system accepted for sending, the reply's head included. Part of them may still sit
    // in buffers, unread by the client, which is why tests compare this with bufferedBetween().
    qint64 sent() const { return m_sent; }
    /// The most that the buffers of the connection can hold between what this peer has sent and what the client
    /// has taken: this peer's send buffer and the system's largest receive buffer, plus the client's own reading
    /// buffers (two of `kReadChunk`'s size, one in the socket and one in the reply, taken generously).
    qint64 bufferedBetween() const
    {
        QFile limits(QStringLiteral("/proc/sys/net/ipv4/tcp_rmem"));
        if (!limits.open(QIODevice::ReadOnly))
            return -1;
        // The file holds three figures: smallest, default and largest. The third is taken; a
        // missing or unreadable one becomes 0 and then -1.
        const qint64 receive = limits.readAll().simplified().split(' ').value(2).toLongLong();
        // With a largest receive buffer of 6291456 bytes and a send buffer of 4194304, the sum is
        // 6291456 + 4194304 + 4194304 = 14680064 bytes. The send buffer is known once serve() has
        // accepted a connection.
        return receive <= 0 ? -1 : receive + m_sendBuffer + 4 * 1024 * 1024;
    }

private:
    // Waits for the descriptor in rounds of 100 ms, so that the destructor's stop flag is noticed
    // even when nothing happens on the connection. False means stopped, or that poll itself
    // failed.
    bool wait(int fd, short events)
    {
        pollfd entry{fd, events, 0};
        while (!m_stop) {
            const int ready = ::poll(&entry, 1, 100);
            // A closed or broken connection also makes poll return a positive number; the recv or
            // send that follows then reports it.
            if (ready > 0)
                return true;
            if (ready < 0)
                return false;
        }
        return false;
    }

    // Body of the peer's thread: takes one connection, reads the request's head, then sends until
    // the client closes or the peer is stopped. Returning before a connection is accepted leaves
    // m_ended false.
    void serve()
    {
        if (!wait(m_listener, POLLIN))
            return;
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        // Read from the accepted connection, since that is the socket the reply goes through.
        int sendBuffer = 0;
        socklen_t size = sizeof sendBuffer;
        if (::getsockopt(connection, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &size) == 0)
            m_sendBuffer = sendBuffer;
        // The send buffer grows with the connection's use; its largest size counts.
        QFile limits(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
        // The third figure of tcp_wmem is the largest size the system lets a send buffer grow to.
        // If the file cannot be read, the connection's present size stands.
        if (limits.open(QIODevice::ReadOnly))
            m_sendBuffer =
                std::max<qint64>(m_sendBuffer, limits.readAll().simplified().split(' ').value(2).toLongLong());
        QByteArray request;
        char incoming[4096];
        // A blank line ends the head of an HTTP request. It may arrive split over several reads,
        // so the text is gathered and searched as a whole; these tests send a GET without a body.
        while (!request.contains("\r\n\r\n") && wait(connection, POLLIN)) {
            const ssize_t got = ::recv(connection, incoming, sizeof incoming, 0);
            if (got <= 0)
                break;
            request.append(incoming, got);
        }
        // The announced length is 1024 * 1024 * 1024 = 1073741824 bytes. The other head gives no
        // length, so the client cannot know the size before the bytes arrive.
        const QByteArray head = m_announced ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                              "Content-Length: 1073741824\r\n\r\n"
                                            : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                              "Connection: close\r\n\r\n";
        const QByteArray chunk(64 * 1024, ' ');
        bool headSent = false;
        while (wait(connection, POLLOUT)) {
            // The head goes out first and the same chunk repeats after it. As the chunk is nothing
            // but spaces, a partly written one can simply be started again.
            const QByteArray& piece = headSent ? chunk : head;
            // Without MSG_NOSIGNAL, sending to a connection the client has closed would raise
            // SIGPIPE and end the test process. With it, send returns an error and the loop stops.
            const ssize_t written = ::send(connection, piece.constData(), piece.size(), MSG_NOSIGNAL);
            if (written <= 0)
                break;
            headSent = true;
            m_sent += written;
        }
        ::close(connection);
        // Set after the connection is closed, so a test that sees ended() also sees the final
        // value of sent().
        m_ended = true;
    }

    bool m_announced;
    int m_listener = -1;
    quint16 m_port = 0;
    // The atomic members are shared by the peer's thread and the test's thread while both run.
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_ended = false;
    std::atomic<qint64> m_sent = 0;
    std::atomic<qint64> m_sendBuffer = 0;
    std::thread m_thread;
};

/// A figure of this process from /proc/self/status, in bytes; -1 when it cannot be read.
qint64 memoryFigure(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line reads like "VmRSS:   12345 kB". The name is matched with its colon, the padding
    // trimmed and the first word taken, so this one gives 12345 * 1024 = 12641280 bytes.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// Holds the store, service and client that the tests work on. The store is shared with the
// installed platform, so tests can inspect or alter what the client has saved. Clients that a test
// makes itself also find their session there.
class TestAPIClient : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemorySecretStore> m_store;
    // Declared before the client, so the client is destroyed first should cleanup not have run.
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<APIClient> m_client;

    /// Signs in with a fresh token set of the fake, received `age` seconds ago.
    TokenSet signIn(qint64 age = 0)
    {
        TokenSet tokens = TokenSet::fromJson(m_service->issueTokens());
        // Goes through the client's own store(), so the keychain is written and a new sign-in
        // begins just as in the program. An age of 7200 seconds makes the set due for a refresh
        // before its next use.
        m_client->store(tokens, QDateTime::currentDateTimeUtc().addSecs(-age));
        // The client's copy is returned, not the local one, because it carries the time of receipt
        // and so compares equal to what the client and store hold later.
        return *m_client->tokens();
    }

    // Reads the saved session straight from the store, past the client, so a test can tell what
    // was kept from what the client has in memory. An absent item gives nullopt, the same as a
    // client that is signed out.
    std::optional<TokenSet> storedTokens() const
    {
        if (!m_store->items.contains(kSessionItem))
            return std::nullopt;
        return TokenSet::fromJson(Json::parse(m_store->items.value(kSessionItem)));
    }

    /// Waits until the fake has received `count` requests in all.
    bool waitForRequests(int count)
    {
        return QTest::qWaitFor([&] { return m_service->requests().size() >= count; });
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_shared<MemorySecretStore>();
        // The platform gives the client its secret store, so it has to be in place before a client
        // touches its tokens.
        Platform::install(testPlatform(m_store));
        m_service = std::make_unique<FakeService>();
        // A failure here ends init, and the test itself is then not run.
        QVERIFY(m_service->isListening());
        m_client = std::make_unique<APIClient>(m_service->origin());
    }

    void cleanup()
    {
        // The client goes while the service and platform still stand, since its destruction ends
        // calls that are still waiting.
        m_client.reset();
        m_service.reset();
        Platform::install({});
    }

    // A call waiting for its reply ends, as cancelled, when the client goes: the network layer would delete
    // the reply without a word and leave the waiting coroutine suspended for good.
    void destroyingTheClientEndsItsCalls()
    {
        // A held reply is kept back after the request has arrived, which leaves the call suspended
        // at a known point.
        m_service->script("GET", QStringLiteral("/style"), {FakeReply::json(QJsonObject{}).held()});
        bool ended = false;
        bool cancelled = false;
        // The coroutine takes its inputs as parameters rather than captures: the lambda is a
        // temporary that is gone after this statement, and captures would dangle once the
        // coroutine resumed. The two flags outlive it as locals of the test.
        [](APIClient* client, bool& ended, bool& cancelled) -> QCoro::Task<void> {
            try {
                co_await client->requestData(QStringLiteral("/style"), QStringLiteral("GET"), std::nullopt,
                                             std::nullopt, false);
            } catch (const CancellationError&) {
                cancelled = true;
            } catch (...) {
            }
            ended = true;
        }(m_client.get(), ended, cancelled);
        // The call must have reached the service before the client goes, or the test would not
        // cover one that waits for its reply.
        QTRY_COMPARE(m_service->requests().size(), 1);
        QVERIFY(!ended);

        m_client.reset();
        // Checked without a turn of the event loop in between, so the call must have ended inside
        // the client's destructor.
        QVERIFY(ended);
        QVERIFY(cancelled);
    }

    void stoppedCallEndsAtOnceOnlyForAnOwnerThatGoes_data()
    {
        // The rows cross the two places where a call can wait, its own reply or a token refresh,
        // with the two ways of being stopped.
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<bool>("teardown");
        QTest::newRow("waiting for its reply, stopped") << false << false;
        QTest::newRow("waiting for its reply, its owner going") << false << true;
        QTest::newRow("waiting for a refresh, stopped") << true << false;
        QTest::newRow("waiting for a refresh, its owner going") << true << true;
    }

    // A stopped call goes on from the event loop, never inside whoever stopped it, except when the one who
    // stops it is being destroyed: then it ends inside the request, as the event loop may never turn again.
    void stoppedCallEndsAtOnceOnlyForAnOwnerThatGoes()
    {
        QFETCH(bool, refreshing);
        QFETCH(bool, teardown);
        if (refreshing) {
            // The old token set forces a refresh first, and its reply is held, so the call waits
            // there and has not yet sent its own request.
            signIn(7200);
            m_service->script("POST", QStringLiteral("/auth/refresh"),
                              {FakeReply::json(m_service->issueTokens()).held()});
        } else {
            signIn();
            m_service->script("GET", QStringLiteral("/style"), {FakeReply::json(QJsonObject{}).held()});
        }
        std::stop_source stop;
        bool ended = false;
        bool cancelled = false;
        [](APIClient* client, std::stop_token stop, bool& ended, bool& cancelled) -> QCoro::Task<void> {
            try {
                co_await client->requestData(QStringLiteral("/style"), QStringLiteral("GET"), std::nullopt,
                                             std::nullopt, true, std::move(stop));
            } catch (const CancellationError&) {
                cancelled = true;
            } catch (...) {
            }
            ended = true;
        }(m_client.get(), stop.get_token(), ended, cancelled);
        // Stopping earlier could hit the call before it waits at the place this row is about.
        QVERIFY(QTest::qWaitFor([&] { return m_service->heldCount() == 1; }));

        {
            // The Teardown object has to exist while request_stop() runs, as it marks the stop as
            // coming from an owner being destroyed. The inner block ends the mark before the event
            // loop turns again.
            std::optional<Teardown> going;
            if (teardown)
                going.emplace();
            stop.request_stop();
        }
        // No event has been handled since the stop. A call that has ended by now ended inside
        // request_stop(), which is right for an owner that goes and wrong for a plain stop.
        QCOMPARE(ended, teardown);
        // For a plain stop, this turns the event loop until the call has ended as well.
        QTRY_VERIFY(ended);
        QVERIFY(cancelled);
    }

    void requestsCarryTheirHeadersAndBodies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<QByteArray>("sentPath");
        QTest::addColumn<QByteArray>("sentQuery");

        // A null body stands for no body and a null key for no key, while "{}" is a body that must
        // be sent. The test tells them apart by isNull().
        const QByteArray none;
        QTest::newRow("account") << QByteArray("GET") << "/account" << none << QString() << true
                                 << QByteArray("/api/desktop/v1/account") << none;
        QTest::newRow("style list") << QByteArray("GET") << "/style" << none << QString() << true
                                    << QByteArray("/api/desktop/v1/style") << none;
        QTest::newRow("style page") << QByteArray("GET") << "/style?view=page" << none << QString() << true
                                    << QByteArray("/api/desktop/v1/style") << QByteArray("view=page");
        // The query arrives already encoded, so "%20" must go out as it is and not as "%2520".
        QTest::newRow("query is not encoded again")
            << QByteArray("GET") << "/style?view=page&x=a%20b" << none << QString() << true
            << QByteArray("/api/desktop/v1/style") << QByteArray("view=page&x=a%20b");
        // A question mark with nothing after it leaves neither a query nor a stray mark in the
        // path.
        QTest::newRow("empty query dropped") << QByteArray("GET") << "/account?" << none << QString() << true
                                             << QByteArray("/api/desktop/v1/account") << none;
        QTest::newRow("logout with empty object")
            << QByteArray("POST") << "/auth/logout" << QByteArray("{}") << QString() << true
            << QByteArray("/api/desktop/v1/auth/logout") << none;
        // Signing in happens without a session, so this row expects no Authorization header.
        QTest::newRow("sign-in request")
            << QByteArray("POST") << "/auth/requests"
            << QByteArray(R"({"code_challenge":"c","code_challenge_method":"S256","state":"s","device_name":"d"})")
            << QString() << false << QByteArray("/api/desktop/v1/auth/requests") << none;
        QTest::newRow("style build") << QByteArray("POST") << "/style"
                                     << QByteArray(R"({"language":"uk","samples":["a","b"],"consent":true})")
                                     << QString() << true << QByteArray("/api/desktop/v1/style") << none;
        QTest::newRow("style approve") << QByteArray("POST") << "/style/en/approve"
                                       << QByteArray(R"({"revision":"rev-1"})") << QString() << true
                                       << QByteArray("/api/desktop/v1/style/en/approve") << none;
        QTest::newRow("style delete") << QByteArray("DELETE") << "/style/en" << none << QString() << true
                                      << QByteArray("/api/desktop/v1/style/en") << none;
        QTest::newRow("job poll") << QByteArray("GET") << "/analyze/job-7" << none << QString() << true
                                  << QByteArray("/api/desktop/v1/analyze/job-7") << none;
        QTest::newRow("job stop") << QByteArray("DELETE") << "/rewrite/job-7" << none << QString() << true
                                  << QByteArray("/api/desktop/v1/rewrite/job-7") << none;
        QTest::newRow("idempotency key") << QByteArray("POST") << "/analyze" << QByteArray(R"({"text":"t"})")
                                         << QStringLiteral("KEY-1") << true << QByteArray("/api/desktop/v1/analyze")
                                         << none;
        QTest::newRow("mail list") << QByteArray("GET") << "/connections" << none << QString() << true
                                   << QByteArray("/api/desktop/v1/connections") << none;
        QTest::newRow("mail pause") << QByteArray("POST") << "/connections/gmail/pause" << QByteArray("{}") << QString()
                                    << true << QByteArray("/api/desktop/v1/connections/gmail/pause") << none;
        QTest::newRow("mail settings")
            << QByteArray("POST") << "/connections/outlook/settings"
            << QByteArray(
                   R"({"rules":{"senders":["a@b.c"],"domains":[],"labels":[]},"action":"spam","confirm_action":true})")
            << QString() << true << QByteArray("/api/desktop/v1/connections/outlook/settings") << none;
        QTest::newRow("mail restore") << QByteArray("POST") << "/connections/gmail/restore/move-1" << QByteArray("{}")
                                      << QString() << true
                                      << QByteArray("/api/desktop/v1/connections/gmail/restore/move-1") << none;
        QTest::newRow("mail disconnect") << QByteArray("DELETE") << "/connections/gmail" << none << QString() << true
                                         << QByteArray("/api/desktop/v1/connections/gmail") << none;
    }

    void requestsCarryTheirHeadersAndBodies()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        QFETCH(bool, authenticated);
        QFETCH(QByteArray, sentPath);
        QFETCH(QByteArray, sentQuery);

        // Signed in for the rows without authentication too, so that a missing Authorization
        // header shows the client left it out rather than having no token to send.
        const TokenSet tokens = signIn();
        // Every route answers the same here; the replies of the service itself are tested below.
        for (const QString& route :
             {QStringLiteral("/*"), QStringLiteral("/*/*"), QStringLiteral("/*/*/*"), QStringLiteral("/*/*/*/*")})
            m_service->script(method, route, {FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}})});

        std::optional<QJsonObject> json;
        if (!body.isNull())
            json = object(body);
        const auto outcome = await(
            m_client->request<EmptyResponse>(path, QString::fromLatin1(method), json,
                                             key.isNull() ? std::nullopt : std::optional<QString>(key), authenticated));
        QVERIFY(!outcome.error);

        // Exactly one request also shows that the fresh token set caused no refresh.
        QCOMPARE(m_service->requests().size(), 1);
        const RecordedRequest sent = m_service->requests().first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, sentPath);
        QCOMPARE(sent.query, sentQuery);
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("Accept-Language"), L10n::language().toUtf8());
        // The content type describes a body, so it is present exactly when there is one.
        QCOMPARE(sent.hasHeader("Content-Type"), !body.isNull());
        if (!body.isNull()) {
            QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(object(sent.body), object(body));
            // object() also gives an empty object for unreadable text, so the comparison above
            // cannot prove that "{}" was sent; the bytes are compared here.
            if (body == "{}")
                QCOMPARE(sent.body, QByteArray("{}"));
        } else {
            QVERIFY(sent.body.isEmpty());
        }
        QCOMPARE(sent.hasHeader("Authorization"), authenticated);
        if (authenticated)
            QCOMPARE(sent.header("Authorization"), "Bearer " + tokens.access_token.toUtf8());
        QCOMPARE(sent.hasHeader("Idempotency-Key"), !key.isNull());
        if (!key.isNull())
            QCOMPARE(sent.header("Idempotency-Key"), key.toUtf8());
        QVERIFY(!sent.hasHeader("Cookie"));
    }

    void cookiesAreNeitherKeptNorSent()
    {
        signIn();
        // The cookie's path covers every route, so a client that kept cookies would send it with
        // the second request. The JSON null reply decodes to an empty account, which is a success.
        m_service->script("GET", QStringLiteral("/account"),
                          {FakeReply::json(QJsonValue::Null).withHeader("Set-Cookie", "session=abc; Path=/")});
        QVERIFY(
            !await(m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET"))).error);
        QVERIFY(
            !await(m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET"))).error);
        QCOMPARE(m_service->requests().size(), 2);
        QVERIFY(!m_service->requests().last().hasHeader("Cookie"));
    }

    void repliesDecodeAsTheirRecords()
    {
        signIn();
        const auto account =
            await(m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET")));
        // The outer optional says whether the call succeeded, the inner one whether the service
        // named an account.
        QVERIFY(account.value && account.value->has_value());
        QCOMPARE((*account.value)->email, QStringLiteral("writer@example.com"));

        m_service->account = QJsonValue::Null;
        const auto noAccount =
            await(m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET")));
        // A null account is a valid answer and not an error: the outer value is set and the inner
        // one is empty.
        QVERIFY(noAccount.value && !noAccount.value->has_value());

        m_service->styleProfiles = QJsonArray{QJsonObject{
            {"language", "en"}, {"revision", "rev-9"}, {"state", "ready"}, {"word_count", 1500}, {"sample_count", 4}}};
        const auto styles =
            await(m_client->request<StyleList>(QStringLiteral("/style?view=page"), QStringLiteral("GET")));
        QVERIFY(styles.value);
        QCOMPARE(styles.value->profiles.size(), size_t(1));
        QCOMPARE(styles.value->profiles.front().revision, QStringLiteral("rev-9"));

        // An ignored reply must still be JSON: an empty body fails as a decoding error.
        m_service->script("POST", QStringLiteral("/auth/logout"), {FakeReply::raw(200, {})});
        const auto empty = await(
            m_client->request<EmptyResponse>(QStringLiteral("/auth/logout"), QStringLiteral("POST"), QJsonObject{}));
        QVERIFY(empty.errorAs<JsonDecodingError>());
        // A reply that fails to decode does not end the sign-in.
        QVERIFY(m_client->tokens());
    }

    void errorRepliesMapToAPIError_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("retryAfter");

        // Shown when the reply has no usable text in "detail". Likewise, 5 seconds is the delay
        // when Retry-After is absent or unusable.
        const QString fallback = QStringLiteral("The request could not be completed.");
        QTest::newRow("detail and delay") << FakeReply::detail(429, QStringLiteral("Slow down."), "12") << 429
                                          << QStringLiteral("Slow down.") << 12.0;
        QTest::newRow("fractional delay")
            << FakeReply::detail(503, QStringLiteral("Busy."), "1.5") << 503 << QStringLiteral("Busy.") << 1.5;
        // Valid JSON whose "detail" is not a string: the list must not be shown as text, so the
        // fallback is used.
        QTest::newRow("detail is a list")
            << FakeReply::raw(422, R"({"detail":[{"loc":["body"],"msg":"bad"}]})") << 422 << fallback << 5.0;
        QTest::newRow("detail is a number") << FakeReply::raw(400, R"({"detail":7})") << 400 << fallback << 5.0;
        QTest::newRow("no detail") << FakeReply::raw(404, R"({"error":"missing"})") << 404 << fallback << 5.0;
        QTest::newRow("not an object") << FakeReply::raw(400, R"(["detail"])") << 400 << fallback << 5.0;
        QTest::newRow("html body") << FakeReply::raw(500, "<html><body>Oops</body></html>", "text/html") << 500
                                   << fallback << 5.0;
        // Retry-After may also hold a date. The client reads plain seconds, so a date gives the
        // default delay of 5.
        QTest::newRow("http date delay") << FakeReply::detail(429, QStringLiteral("Later."),
                                                              "Wed, 21 Oct 2026 07:28:00 GMT")
                                         << 429 << QStringLiteral("Later.") << 5.0;
        // "nan" and "inf" are spellings a number parser may accept. Neither can be waited for, so
        // both must give the default delay.
        QTest::newRow("NaN delay") << FakeReply::detail(429, QStringLiteral("Later."), "nan") << 429
                                   << QStringLiteral("Later.") << 5.0;
        QTest::newRow("infinite delay") << FakeReply::detail(429, QStringLiteral("Later."), "inf") << 429
                                        << QStringLiteral("Later.") << 5.0;
        QTest::newRow("negative delay") << FakeReply::detail(429, QStringLiteral("Later."), "-3") << 429
                                        << QStringLiteral("Later.") << 5.0;
        // Zero is a usable delay and must not be mistaken for a missing one.
        QTest::newRow("zero delay") << FakeReply::detail(429, QStringLiteral("Now."), "0") << 429
                                    << QStringLiteral("Now.") << 0.0;
        // The whole value has to be a number: "1,000" is taken neither as 1 nor as 1000, and "12s"
        // in the next row is not 12.
        QTest::newRow("digits in groups")
            << FakeReply::detail(429, QStringLiteral("Later."), "1,000") << 429 << QStringLiteral("Later.") << 5.0;
        QTest::newRow("number with text")
            << FakeReply::detail(429, QStringLiteral("Later."), "12s") << 429 << QStringLiteral("Later.") << 5.0;
        // A status in the 300s without a place to go is an error like the others, not a success.
        QTest::newRow("redirect status") << FakeReply::raw(304, {}) << 304 << fallback << 5.0;
        // The detail becomes a message on screen: no characters that hide or reorder text, and no page of it.
        QTest::newRow("control and direction characters dropped")
            << FakeReply::detail(400, QStringLiteral("Bad\u202e reply\u0000\u0007\r\n  here\u2066.\u202c")) << 400
            << QStringLiteral("Bad reply here.") << 5.0;
        // The dropped characters leave no gap behind: "ex", a zero-width mark and "ample" become
        // "example", while the ordinary spaces stay.
        QTest::newRow("direction marks and zero-width spaces dropped")
            << FakeReply::detail(400, QStringLiteral("Pay\u200e \u200fnow\u061c at\u200b ex\ufeffample\u2060.com"))
            << 400 << QStringLiteral("Pay now at example.com") << 5.0;
        // The joiner holds an emoji sequence together and the non-joiner shapes Persian text, so
        // dropping them would change what is displayed.
        QTest::newRow("joiners that shape text kept")
            << FakeReply::detail(400, QStringLiteral("\U0001F469\u200D\U0001F4BB \u0645\u200C\u06CC")) << 400
            << QStringLiteral("\U0001F469\u200D\U0001F4BB \u0645\u200C\u06CC") << 5.0;
        // Two million characters come down to 300 and an ellipsis, 301 in all.
        QTest::newRow("long detail cut") << FakeReply::detail(400, QString(2'000'000, QLatin1Char('a'))) << 400
                                         << QString(300, QLatin1Char('a')) + QChar(0x2026) << 5.0;
        // The emoji takes two UTF-16 units, here the 300th and 301st. A cut after 300 would leave
        // half of it, so the text ends after 299 and the ellipsis follows.
        QTest::newRow("cut keeps a character whole")
            << FakeReply::detail(400, QString(299, QLatin1Char('a')) + QStringLiteral("\U0001F600 and more")) << 400
            << QString(299, QLatin1Char('a')) + QChar(0x2026) << 5.0;
        // Nothing visible is left after cleaning, and an empty message would tell the user
        // nothing, so the fallback takes its place.
        QTest::newRow("detail of controls only")
            << FakeReply::detail(400, QStringLiteral("\u202e\u0007 \u2069")) << 400 << fallback << 5.0;
    }

    void errorRepliesMapToAPIError()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(double, retryAfter);

        signIn();
        m_service->script("GET", QStringLiteral("/style"), {reply});
        const auto outcome = await(
            m_client->requestData(QStringLiteral("/style"), QStringLiteral("GET"), std::nullopt, std::nullopt, true));
        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->status, status);
        QCOMPARE(error->message, message);
        QCOMPARE(error->errorDescription(), message);
        QCOMPARE(error->retryAfter, retryAfter);
        // None of the rows is a 401, and the other statuses must leave the session as it was.
        QVERIFY(m_client->tokens());
    }

    // A reply is counted as it arrives: one past the limit fails as the service being unavailable instead of
    // being held whole, while a reply at the limit still arrives intact.
    void repliesPastTheLimitAreDropped_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("dropped");
        // The limit itself is still allowed; the first byte beyond it makes the difference.
        QTest::newRow("at the limit") << 200 << APIClient::kReplyLimit << false;
        QTest::newRow("one byte past") << 200 << APIClient::kReplyLimit + 1 << true;
        // The limit holds for error replies too, and the 500 is then reported as status 0 like the
        // other dropped replies.
        QTest::newRow("error reply past the limit") << 500 << APIClient::kReplyLimit + 1 << true;
    }
    void repliesPastTheLimitAreDropped()
    {
        QFETCH(int, status);
        QFETCH(qsizetype, size);
        QFETCH(bool, dropped);
        signIn();
        // The body is nothing but spaces, which is enough because requestData hands the bytes back
        // without decoding them.
        m_service->script("GET", QStringLiteral("/style"), {FakeReply::raw(status, QByteArray(size, ' '))});
        const auto outcome = await(
            m_client->requestData(QStringLiteral("/style"), QStringLiteral("GET"), std::nullopt, std::nullopt, true));
        if (!dropped) {
            QVERIFY(outcome.value);
            QCOMPARE(outcome.value->size(), size);
            return;
        }
        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        // Status 0 means the error came from the client itself and not from a status the service
        // sent.
        QCOMPARE(error->status, 0);
        QCOMPARE(error->errorDescription(), QStringLiteral("Server unavailable."));
        QVERIFY(m_client->tokens());
    }

    // A service that sends without end as fast as it can is cut off at the limit: the program's memory grows
    // by no more than the limit and a little, however much the service has ready to send.
    void endlessReplyStaysWithinTheLimit_data()
    {
        // An announced length could be judged from the head alone; without one the client has to
        // count what arrives. Both ways must stop at the limit.
        QTest::addColumn<bool>("announced");
        QTest::newRow("a gigabyte announced") << true;
        QTest::newRow("no length announced") << false;
    }

    void endlessReplyStaysWithinTheLimit()
    {
        QFETCH(bool, announced);
        FloodingPeer peer(announced);
        QVERIFY(peer.isListening());
        // A client of its own, as m_client talks to the fake. The call is made without
        // authentication, so no session is needed.
        APIClient client(peer.origin());
        // Writing 5 resets the peak figure, so the peak is this request's.
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
            QSKIP("the peak memory figure cannot be reset here");
        // QFile buffers the write, so the reset takes effect when the file is closed, which has to
        // happen before the starting figure is read.
        clearRefs.close();
        // The memory in use now is the baseline; the peak figure, VmHWM, is compared with it once
        // the transfer is over.
        const qint64 before = memoryFigure("VmRSS");
        QVERIFY(before > 0);

        const auto outcome = await(
            client.requestData(QStringLiteral("/style"), QStringLiteral("GET"), std::nullopt, std::nullopt, false));
        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->status, 0);
        // The peer ends when its sending fails, so this also shows that the client closed the
        // connection instead of just ignoring the rest.
        QTRY_VERIFY_WITH_TIMEOUT(peer.ended(), 30000);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed memory in quarantine, so the process's peak says nothing of the reply's
        // buffer; the plain build checks it.
        QSKIP("the peak memory figure measures AddressSanitizer's quarantine in this build");
#endif
        const qint64 grown = memoryFigure("VmHWM") - before;
        // The allowance beyond the limit is 8 * 1024 * 1024 = 8388608 bytes, far less than the
        // gigabyte that one of the rows announces.
        QVERIFY2(grown < APIClient::kReplyLimit + 8 * 1024 * 1024,
                 qPrintable(QStringLiteral("grew by %1 bytes while the service sent %2").arg(grown).arg(peer.sent())));
    }

    // The limit holds where the bytes arrive, however busy the GUI thread is: reading stops at the limit, so
    // the service gets no further than the limit and the buffers between the two ends of the connection
    // (the network layer's own, bounded by the client, and the system's).
    void endlessReplyStopsAtTheLimitWhileTheGuiThreadIsBusy()
    {
        FloodingPeer peer(false);
        QVERIFY(peer.isListening());
        APIClient client(peer.origin());
        // Every turn of the event loop takes a while, as on a loaded machine or behind a long layout.
        QTimer busy;
        connect(&busy, &QTimer::timeout, this, [] { QThread::msleep(5); });
        // With an interval of 0 the timer fires on every turn of the event loop, so each turn
        // costs at least the 5 ms of its sleep.
        busy.start(0);
        const auto outcome = await(
            client.requestData(QStringLiteral("/style"), QStringLiteral("GET"), std::nullopt, std::nullopt, false));
        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(peer.ended(), 30000);
        busy.stop();
        // Asked after the peer has ended, when its send buffer is known. A limit that cannot be
        // read gives -1 and fails the next check.
        const qint64 between = peer.bufferedBetween();
        QVERIFY(between > 0);
        // Bytes sent but not counted by the client must fit in the buffers. If the client read on
        // past its limit, the total would exceed this sum.
        QVERIFY2(peer.sent() <= APIClient::kReplyLimit + between,
                 qPrintable(QStringLiteral("the service sent %1 bytes; the limit and the connection's buffers hold %2")
                                .arg(peer.sent())
                                .arg(APIClient::kReplyLimit + between)));
    }

    void transportFailuresStayApartFromServiceErrors()
    {
        const TokenSet tokens = signIn();
        // The network layer sends a request once more when a kept-alive connection closes under it, so
        // the connection is dropped every time.
        m_service->script("GET", QStringLiteral("/analyze/*"),
                          {FakeReply::dropped(), FakeReply::dropped(), FakeReply::dropped()});
        const auto dropped = await(m_client->requestData(QStringLiteral("/analyze/job-1"), QStringLiteral("GET"),
                                                         std::nullopt, std::nullopt, true));
        // A connection that fails has no status from the service, so it must come out as a
        // TransportError and not as an APIError.
        QVERIFY(!dropped.errorAs<APIError>());
        const auto failure = dropped.errorAs<TransportError>();
        QVERIFY(failure);
        QCOMPARE(failure->errorDescription(), QStringLiteral("Server unavailable."));

        // A port nobody listens on: the connection is refused.
        QTcpServer probe;
        // Listening on port 0 and closing again yields a port that was free a moment ago, so
        // connecting to it is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        QUrl closed = m_service->origin();
        closed.setPort(probe.serverPort());
        probe.close();
        // This client has its own origin but reads the same stored session, so its authenticated
        // call gets as far as connecting.
        APIClient elsewhere(closed);
        const auto refused = await(
            elsewhere.requestData(QStringLiteral("/account"), QStringLiteral("GET"), std::nullopt, std::nullopt, true));
        const auto refusal = refused.errorAs<TransportError>();
        QVERIFY(refusal);
        QCOMPARE(refusal->code(), QNetworkReply::ConnectionRefusedError);
        QCOMPARE(refusal->errorDescription(), QStringLiteral("Server unavailable."));

        // Neither failure signs anybody out.
        QCOMPARE(m_client->tokens(), tokens);
        QCOMPARE(elsewhere.tokens(), tokens);
    }

    void slowRepliesTimeOut_data()
    {
        QTest::addColumn<int>("requestMs");
        QTest::addColumn<int>("resourceMs");
        // The first limit covers a time without progress, the second the whole request. Each row
        // shortens one to 150 ms and leaves the other at 5000.
        QTest::newRow("no progress") << 150 << 5000;
        QTest::newRow("whole request too long") << 5000 << 150;
    }

    void slowRepliesTimeOut()
    {
        QFETCH(int, requestMs);
        QFETCH(int, resourceMs);
        signIn();
        m_client->setTimeouts(requestMs, resourceMs);
        // The reply comes after 1000 ms, later than the short limit and well before the long one,
        // so only the limit under test can end the call.
        m_service->script("GET", QStringLiteral("/account"), {FakeReply::json(QJsonObject{}).after(1000)});
        const auto call = await(
            m_client->requestData(QStringLiteral("/account"), QStringLiteral("GET"), std::nullopt, std::nullopt, true));
        const auto failure = call.errorAs<TransportError>();
        QVERIFY(failure);
        QCOMPARE(failure->code(), QNetworkReply::TimeoutError);
        QCOMPARE(failure->errorDescription(), QStringLiteral("Server unavailable."));
        // A timeout must not look like a cancellation, which would say that somebody stopped the
        // call on purpose.
        QVERIFY(!call.errorAs<CancellationError>());
    }

    void transportErrorTexts_data()
    {
        QTest::addColumn<QNetworkReply::NetworkError>("code");
        QTest::addColumn<QString>("text");
        const QString unavailable = QStringLiteral("Server unavailable.");
        QTest::newRow("refused") << QNetworkReply::ConnectionRefusedError << unavailable;
        QTest::newRow("unresolvable") << QNetworkReply::HostNotFoundError << unavailable;
        QTest::newRow("timed out") << QNetworkReply::TimeoutError << unavailable;
        QTest::newRow("unreachable") << QNetworkReply::UnknownNetworkError << unavailable;
        QTest::newRow("no network") << QNetworkReply::TemporaryNetworkFailureError << unavailable;
        // The server was reached here but its certificate was not accepted, so the text does not
        // claim that it is unavailable.
        QTest::newRow("bad certificate") << QNetworkReply::SslHandshakeFailedError
                                         << QStringLiteral("The request could not be completed.");
    }

    void transportErrorTexts()
    {
        QFETCH(QNetworkReply::NetworkError, code);
        QFETCH(QString, text);
        QCOMPARE(TransportError(code).errorDescription(), text);
    }

    void identifiersFromDataStayOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("sentPath");
        QTest::newRow("plain") << QStringLiteral("job-1") << QByteArray("/api/desktop/v1/analyze/job-1");
        // Left as they are, "/" would add a segment, "?" would begin a query and "#" a fragment.
        // Encoded as %2F, %3F and %23 they stay part of the id.
        QTest::newRow("slash, query and fragment")
            << QStringLiteral("a/b?c#d") << QByteArray("/api/desktop/v1/analyze/a%2Fb%3Fc%23d");
        // A null path marks an id that must not be sent: ".." as a segment would lead out of the
        // route, and percent-encoding does not change dots.
        QTest::newRow("parent") << QStringLiteral("..") << QByteArray();
        QTest::newRow("dots inside") << QStringLiteral("a..b") << QByteArray("/api/desktop/v1/analyze/a..b");
        // The percent sign is encoded as well, so an id that already looks encoded is not read as
        // something else by the service.
        QTest::newRow("space and percent") << QStringLiteral("a b%") << QByteArray("/api/desktop/v1/analyze/a%20b%25");
    }

    void identifiersFromDataStayOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, sentPath);
        signIn();
        m_service->script("GET", QStringLiteral("/analyze/*"), {FakeReply::json(QJsonObject{})});
        const auto outcome = await(m_client->requestData(QStringLiteral("/analyze/") + APIClient::pathSegment(id),
                                                         QStringLiteral("GET"), std::nullopt, std::nullopt, true));
        if (sentPath.isNull()) {
            // Refused by the client itself with status 0; the empty request list on the next line
            // shows that the service was not asked.
            QCOMPARE(outcome.errorAs<APIError>(), APIError(0, QStringLiteral("Server unavailable."), 5));
            QVERIFY(m_service->requests().isEmpty());
            return;
        }
        QVERIFY(!outcome.error);
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(m_service->requests().first().path, sentPath);
        QCOMPARE(m_service->requests().first().query, QByteArray());
    }

    void submitSendsTheJob_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("styleRevision");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("sentPath");

        QTest::newRow("Ravizezu") << int(ToolMode::ravizezu) << QString() << QString()
                                  << QByteArray("/api/desktop/v1/analyze");
        // The revision here is an empty string rather than a missing one, and the target is set
        // although this mode does not translate. Neither may appear in the body or change the
        // route.
        QTest::newRow("Ravizezu ignores a target, empty revision left out")
            << int(ToolMode::ravizezu) << QStringLiteral("") << QStringLiteral("uk")
            << QByteArray("/api/desktop/v1/analyze");
        QTest::newRow("Zezurezez with revision") << int(ToolMode::zezurezez) << QStringLiteral("rev-3") << QString()
                                                 << QByteArray("/api/desktop/v1/rewrite");
        // A target moves the job to a route of its own, besides being named in the body.
        QTest::newRow("Zezurezez translated") << int(ToolMode::zezurezez) << QString() << QStringLiteral("uk")
                                              << QByteArray("/api/desktop/v1/rewrite/translated");
    }

    void submitSendsTheJob()
    {
        QFETCH(int, mode);
        QFETCH(QString, styleRevision);
        QFETCH(QString, target);
        QFETCH(QByteArray, sentPath);

        signIn();
        // A null column becomes a missing value, while an empty revision stays an empty string
        // inside its optional.
        const PendingJob pending =
            job(ToolMode(mode), styleRevision.isNull() ? std::nullopt : std::optional<QString>(styleRevision),
                target.isNull() ? std::nullopt : fromRaw<TranslationLanguage>(target));
        const auto first = await(m_client->submit(pending));
        QVERIFY(first.value);
        QCOMPARE(first.value->status, QStringLiteral("queued"));

        const RecordedRequest sent = m_service->requests().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, sentPath);
        // The key belongs to the pending job and not to the request, which is what lets a repeated
        // submission find the same job below.
        QCOMPARE(sent.header("Idempotency-Key"), pending.key.toUtf8());
        const QJsonObject body = sent.json();
        QCOMPARE(body.value("text").toString(), pending.document.text());
        // The document is sent beside its plain text and has to survive the way through JSON
        // unchanged.
        QCOMPARE(RichDocument::fromJson(body.value("document")), pending.document);
        QCOMPARE(body.value("language").toString(), QStringLiteral("en"));
        // isEmpty() is true for a null and for an empty string, so both rows without a usable
        // revision expect the field to be absent.
        QCOMPARE(body.contains("style_revision"), !styleRevision.isEmpty());
        if (!styleRevision.isEmpty())
            QCOMPARE(body.value("style_revision").toString(), styleRevision);
        const bool translated = ToolMode(mode) == ToolMode::zezurezez && !target.isNull();
        QCOMPARE(body.contains("translation_target"), translated);
        if (translated)
            QCOMPARE(body.value("translation_target").toString(), target);

        // The same pending job names the same job on the service.
        const auto again = await(m_client->submit(pending));
        QVERIFY(again.value);
        QCOMPARE(again.value->id, first.value->id);
        // The fake marks a submission whose key it has seen before; together with the same id this
        // shows that no second job was made.
        QCOMPARE(again.value->replayed, std::optional<bool>(true));
        QCOMPARE(m_service->requests().last().header("Idempotency-Key"), pending.key.toUtf8());
    }

    void submittedJobsRunToTheirEnd()
    {
        signIn();
        const auto submitted = await(m_client->submit(job(ToolMode::zezurezez, std::nullopt, std::nullopt)));
        QVERIFY(submitted.value);
        // A job is polled under the route that matches its mode: /rewrite for this one and
        // /analyze for the one below.
        const QString path = QStringLiteral("/rewrite/") + APIClient::pathSegment(submitted.value->id);
        QStringList statuses;
        for (int poll = 0; poll < 3; ++poll) {
            const auto view = await(m_client->request<JobResult>(path, QStringLiteral("GET")));
            QVERIFY(view.value);
            statuses.append(view.value->status);
        }
        // The fake moves the job on with the polls, and a finished job keeps its status when it is
        // asked for again.
        QCOMPARE(statuses, (QStringList{"running", "completed", "completed"}));

        const auto other = await(m_client->submit(job(ToolMode::ravizezu, std::nullopt, std::nullopt)));
        QVERIFY(other.value);
        const QString otherPath = QStringLiteral("/analyze/") + APIClient::pathSegment(other.value->id);
        const auto stopping = await(m_client->request<JobResult>(otherPath, QStringLiteral("DELETE")));
        // Stopping takes two steps: the DELETE is answered with "cancelling", and the next poll
        // reports "cancelled".
        QCOMPARE(stopping.value->status, QStringLiteral("cancelling"));
        const auto stopped = await(m_client->request<JobResult>(otherPath, QStringLiteral("GET")));
        QCOMPARE(stopped.value->status, QStringLiteral("cancelled"));
    }

    void submitRefusesAnUnusableJobId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << QStringLiteral("job-7") << true;
        // An id of exactly kJobIdLimit characters is still accepted; the row with one more is not.
        QTest::newRow("longest") << QString(APIClient::kJobIdLimit, QLatin1Char('a')) << true;
        // A slash is allowed because pathSegment encodes it, whereas "." and ".." below cannot be
        // made harmless by encoding.
        QTest::newRow("slash kept as one segment") << QStringLiteral("a/b") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("parent") << QStringLiteral("..") << false;
        // Control characters such as a line feed or an escape are refused wherever they stand in
        // the id.
        QTest::newRow("line feed") << QStringLiteral("job\n7") << false;
        QTest::newRow("escape") << QStringLiteral("job\x1b[2J") << false;
        QTest::newRow("one too long") << QString(APIClient::kJobIdLimit + 1, QLatin1Char('a')) << false;
        QTest::newRow("eight million") << QString(8'000'000, QLatin1Char('a')) << false;
    }

    void submitRefusesAnUnusableJobId()
    {
        QFETCH(QString, id);
        QFETCH(bool, usable);
        signIn();
        m_service->script("POST", QStringLiteral("/analyze"),
                          {FakeReply::json(QJsonObject{{"id", id}, {"status", "queued"}})});
        const auto outcome = await(m_client->submit(job(ToolMode::ravizezu, std::nullopt, std::nullopt)));
        // The public check and submit() have to agree on each id, as other code can ask isJobId()
        // about an id that did not come from submit().
        QCOMPARE(APIClient::isJobId(id), usable);
        if (usable) {
            QVERIFY(outcome.value);
            QCOMPARE(outcome.value->id, id);
        } else {
            // The service answered with success, yet the reply breaks the rules for an id, so the
            // submission fails before the id can be used in a path.
            QVERIFY(outcome.errorAs<ContractError>());
        }
    }

    void submitRefusesABrokenDocument()
    {
        signIn();
        PendingJob pending = job(ToolMode::ravizezu, std::nullopt, std::nullopt);
        // Repeats the first block until the document is one block over the limit, so the number of
        // blocks is the one thing wrong with it.
        pending.document.blocks.resize(DocumentLimits::blocks + 1, pending.document.blocks.front());
        const auto outcome = await(m_client->submit(pending));
        QVERIFY(outcome.errorAs<ContractError>());
        // The document is checked before sending, so the service does not see the broken job.
        QVERIFY(m_service->requests().isEmpty());
    }

    void nobodySignedInSendsNothing()
    {
        // init made an empty store, so the client finds no session.
        QVERIFY(!m_client->tokens());
        const auto call =
            await(m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET")));
        // The client makes this 401 itself, with the default delay of 5, as the empty request list
        // at the end confirms.
        QCOMPARE(call.errorAs<APIError>(), APIError(401, QStringLiteral("Sign in to Lorvane again."), 5));
        const auto submission = await(m_client->submit(job(ToolMode::ravizezu, std::nullopt, std::nullopt)));
        QCOMPARE(submission.errorAs<APIError>(), APIError(401, QStringLiteral("Sign in to Lorvane again."), 5));
        QVERIFY(m_service->requests().isEmpty());
    }

    void tokensLoadFromTheKeychain()
    {
        const TokenSet tokens = signIn();
        // A second client on the same store stands for the program being started again.
        APIClient reloaded(m_service->origin());
        QCOMPARE(reloaded.tokens(), tokens);

        // A stored set without its time of receipt is refreshed before its first use.
        QJsonObject bare = tokens.toJson().toObject();
        bare.remove("receivedAt");
        m_store->items.insert(kSessionItem, QJsonDocument(bare).toJson(QJsonDocument::Compact));
        APIClient unstamped(m_service->origin());
        QVERIFY(!unstamped.tokens()->receivedAt);
        const auto call =
            await(unstamped.request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET")));
        QVERIFY(!call.error);
        // One refresh was needed although the set was issued just now, since without a time of
        // receipt its age cannot be told.
        QCOMPARE(m_service->requestsTo("POST", QStringLiteral("/auth/refresh")).size(), 1);
        QVERIFY(unstamped.tokens()->receivedAt);
        QVERIFY(unstamped.tokens()->access_token != tokens.access_token);

        // An item that does not decode means signed out, and the item is left alone.
        m_store->items.insert(kSessionItem, "not json");
        APIClient garbled(m_service->origin());
        QVERIFY(!garbled.tokens());
        // The unreadable item keeps its bytes; reading the tokens must not delete or replace what
        // is stored.
        QCOMPARE(m_store->items.value(kSessionItem), QByteArray("not json"));

        m_store->failWith(SecretStore::Status::Locked);
        APIClient locked(m_service->origin());
        // A locked store reads as signed out for this client rather than throwing out of tokens().
        QVERIFY(!locked.tokens());
    }

    // The keychain is asked when the tokens are first needed, not as the client is made, and once only;
    // what the client clears later is what it reports, without asking again.
    void tokensAreReadOnceWhenFirstNeeded()
    {
        const TokenSet tokens = signIn();
        // Forgets the calls made by signIn(), so that the counts below belong to the reloaded
        // client alone.
        m_store->calls.clear();
        APIClient reloaded(m_service->origin());
        QVERIFY(m_store->calls.isEmpty());
        QCOMPARE(reloaded.tokens(), tokens);
        // The second call has to be answered from memory; the count that follows would be 2
        // otherwise.
        QCOMPARE(reloaded.tokens(), tokens);
        QCOMPARE(m_store->calls.filter(QStringLiteral("read:")).size(), 1);
        reloaded.clear();
        QVERIFY(!reloaded.tokens());
        // Still one read: after clear() the client knows that it is signed out and does not look
        // in the store again.
        QCOMPARE(m_store->calls.filter(QStringLiteral("read:")).size(), 1);
    }

    void storeKeepsTheOldSetWhenTheKeychainFails()
    {
        const TokenSet before = signIn();
        const QUuid generation = m_client->sessionGeneration();
        m_store->failWith(SecretStore::Status::Locked);
        // The failure reaches the caller as an exception, so a sign-in that could not be saved is
        // not taken for a successful one.
        QVERIFY_THROWS_EXCEPTION(Keychain::KeyError, m_client->store(TokenSet::fromJson(m_service->issueTokens())));
        QCOMPARE(m_client->tokens(), before);
        // The generation changes even though the new set was not kept, while the tokens stay those
        // of the old set.
        QVERIFY(m_client->sessionGeneration() != generation);
        m_store->failWith(std::nullopt);
        QCOMPARE(storedTokens(), before);
    }

    void concurrentCallersShareOneRefresh()
    {
        const TokenSet old = signIn(7200);
        // Both calls are started before either is awaited, so both find the old set due for a
        // refresh. Awaiting the first at once would leave fresh tokens for the second and prove
        // nothing.
        auto first = m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET"));
        auto second = m_client->request<StyleList>(QStringLiteral("/style"), QStringLiteral("GET"));
        const auto one = await(std::move(first));
        const auto two = await(std::move(second));
        QVERIFY(!one.error);
        QVERIFY(!two.error);

        QCOMPARE(m_service->requestsTo("POST", QStringLiteral("/auth/refresh")).size(), 1);
        const QJsonObject refreshBody = m_service->requestsTo("POST", QStringLiteral("/auth/refresh")).first().json();
        QCOMPARE(refreshBody, (QJsonObject{{"refresh_token", old.refresh_token}}));
        // The refresh proves itself by the refresh token in its body, so the outdated access token
        // is not sent along.
        QVERIFY(!m_service->requestsTo("POST", QStringLiteral("/auth/refresh")).first().hasHeader("Authorization"));

        const TokenSet fresh = *m_client->tokens();
        QVERIFY(fresh.access_token != old.access_token);
        const QByteArray bearer = "Bearer " + fresh.access_token.toUtf8();
        // Both calls waited for the refresh and went out with the new token, not with the one they
        // found when they started.
        QCOMPARE(m_service->requestsTo("GET", QStringLiteral("/account")).first().header("Authorization"), bearer);
        QCOMPARE(m_service->requestsTo("GET", QStringLiteral("/style")).first().header("Authorization"), bearer);
        QCOMPARE(storedTokens(), fresh);
    }

    void refusedRefreshSignsOut()
    {
        signIn(7200);
        // The service no longer accepts the refresh token, so the refresh that both calls depend
        // on is refused.
        m_service->revokeAllTokens();
        auto first = m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET"));
        auto second = m_client->request<StyleList>(QStringLiteral("/style"), QStringLiteral("GET"));
        QCOMPARE(await(std::move(first)).errorAs<APIError>()->status, 401);
        QCOMPARE(await(std::move(second)).errorAs<APIError>()->status, 401);
        // The single request is the refresh. Neither call sent its own, as there was no valid
        // token to send it with.
        QCOMPARE(m_service->requests().size(), 1);
        QVERIFY(!m_client->tokens());
        QVERIFY(!m_store->items.contains(kSessionItem));

        const auto later = await(m_client->request<StyleList>(QStringLiteral("/style"), QStringLiteral("GET")));
        QCOMPARE(later.errorAs<APIError>(), APIError(401, QStringLiteral("Sign in to Lorvane again."), 5));
        // The count has not changed: once signed out, the client refuses calls without contacting
        // the service.
        QCOMPARE(m_service->requests().size(), 1);
    }

    void refreshOutlivesItsCancelledCaller()
    {
        const TokenSet old = signIn(7200);
        m_service->script("POST", QStringLiteral("/auth/refresh"), {FakeReply::json(m_service->issueTokens()).held()});
        std::stop_source stop;
        auto call = m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET"),
                                                              std::nullopt, std::nullopt, true, stop.get_token());
        QVERIFY(QTest::qWaitFor([&] { return m_service->heldCount() == 1; }));
        // Stops the caller while the refresh is under way. The refresh is shared, so it must go
        // on: its reply may already have replaced the old refresh token on the service.
        stop.request_stop();
        QVERIFY(await(std::move(call)).errorAs<CancellationError>());

        m_service->releaseHeld();
        // Nobody awaits the refresh any more, so the test watches for the new access token to
        // appear in the client.
        QVERIFY(QTest::qWaitFor([&] { return m_client->tokens()->access_token != old.access_token; }));
        QCOMPARE(storedTokens(), m_client->tokens());

        // The kept set serves the next caller without another refresh.
        const auto next = await(m_client->request<StyleList>(QStringLiteral("/style"), QStringLiteral("GET")));
        QVERIFY(!next.error);
        QCOMPARE(m_service->requestsTo("POST", QStringLiteral("/auth/refresh")).size(), 1);
        // The cancelled call had not sent its own request yet, and the finished refresh must not
        // make it do so.
        QVERIFY(!m_service->requestsTo("GET", QStringLiteral("/account")).size());
    }

    void refreshOfAnEndedSignInIsDropped()
    {
        signIn(7200);
        m_service->script("POST", QStringLiteral("/auth/refresh"), {FakeReply::json(m_service->issueTokens()).held()});
        auto call = m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET"));
        QVERIFY(QTest::qWaitFor([&] { return m_service->heldCount() == 1; }));
        // A new sign-in while the old one's refresh is still waiting; from here on that refresh
        // belongs to a session that has ended.
        const TokenSet next = signIn();
        m_service->releaseHeld();
        QVERIFY(await(std::move(call)).errorAs<CancellationError>());
        // The tokens from the late refresh are dropped. Keeping them would replace the new sign-in
        // with the old one, both in memory and in the store.
        QCOMPARE(m_client->tokens(), next);
        QCOMPARE(storedTokens(), next);
    }

    void replyOfAnEndedSignInIsACancellation_data()
    {
        QTest::addColumn<bool>("newSignIn");
        QTest::newRow("after sign-out") << false;
        QTest::newRow("after a new sign-in") << true;
    }

    void replyOfAnEndedSignInIsACancellation()
    {
        QFETCH(bool, newSignIn);
        signIn();
        // Not JSON at all: a decoding error here would show the reply was looked at.
        m_service->script("GET", QStringLiteral("/analyze/*"), {FakeReply::raw(200, "not json").held()});
        auto poll = m_client->request<JobResult>(QStringLiteral("/analyze/job-1"), QStringLiteral("GET"));
        QVERIFY(QTest::qWaitFor([&] { return m_service->heldCount() == 1; }));
        // Left empty for the row that signs out, so the same two comparisons at the end cover both
        // rows.
        std::optional<TokenSet> next;
        if (newSignIn)
            next = signIn();
        else
            m_client->clear();
        m_service->releaseHeld();
        // A CancellationError rather than a decoding error: whether the session still holds is
        // settled before the body is read.
        QVERIFY(await(std::move(poll)).errorAs<CancellationError>());
        QCOMPARE(m_client->tokens(), next);
        QCOMPARE(storedTokens(), next);
    }

    void refusalOfAnEndedSignInLeavesTheNewOneAlone_data()
    {
        QTest::addColumn<bool>("newSignIn");
        QTest::newRow("same sign-in signs out") << false;
        QTest::newRow("new sign-in kept") << true;
    }

    void refusalOfAnEndedSignInLeavesTheNewOneAlone()
    {
        QFETCH(bool, newSignIn);
        signIn();
        m_service->script("GET", QStringLiteral("/account"),
                          {FakeReply::detail(401, QStringLiteral("Token revoked."), "9").held()});
        auto call = m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET"));
        QVERIFY(QTest::qWaitFor([&] { return m_service->heldCount() == 1; }));
        std::optional<TokenSet> next;
        if (newSignIn)
            next = signIn();
        m_service->releaseHeld();
        // In both rows the caller receives the service's own refusal, with its message and its
        // delay of 9 seconds.
        QCOMPARE(await(std::move(call)).errorAs<APIError>(), APIError(401, QStringLiteral("Token revoked."), 9));
        // When the sign-in is still the same, the 401 ends it and next is empty. A newer one is
        // kept, since the refusal concerned the earlier token.
        QCOMPARE(m_client->tokens(), next);
        QCOMPARE(storedTokens(), next);
    }

    void redirectsStayOnTheOrigin()
    {
        signIn();
        // A second service on another port is another origin, and it records whatever reaches it.
        FakeService elsewhere;
        QUrl target = elsewhere.origin();
        target.setPath(QStringLiteral("/api/desktop/v1/account"));
        m_service->script("GET", QStringLiteral("/account"),
                          {FakeReply::raw(302, {}).withHeader("Location", target.toEncoded())});
        const auto call =
            await(m_client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET")));
        QVERIFY(call.error);
        // Gives a request that followed the redirect time to arrive, as it could come after the
        // call has already ended.
        QTest::qWait(100);
        QVERIFY(elsewhere.requests().isEmpty());
        QVERIFY(m_client->tokens());
    }

    void originMustBeSecureOrLoopback_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("origin");
        QTest::newRow("https") << QStringLiteral("https://lorvane.example")
                               << QStringLiteral("https://lorvane.example");
        // The port is part of the origin and stays; the closing slash is dropped.
        QTest::newRow("https with port and slash")
            << QStringLiteral("https://lorvane.example:8443/") << QStringLiteral("https://lorvane.example:8443");
        QTest::newRow("http on 127.0.0.1")
            << QStringLiteral("http://127.0.0.1:8000") << QStringLiteral("http://127.0.0.1:8000");
        QTest::newRow("http on localhost")
            << QStringLiteral("http://localhost:8000") << QStringLiteral("http://localhost:8000");
        QTest::newRow("http on ::1") << QStringLiteral("http://[::1]:9") << QStringLiteral("http://[::1]:9");
        QTest::newRow("http elsewhere") << QStringLiteral("http://lorvane.example") << QString();
        // The host is compared as a whole, so containing "localhost" does not make a name a
        // loopback address.
        QTest::newRow("http on a name ending in localhost")
            << QStringLiteral("http://evil.localhost.example") << QString();
        // An origin is a scheme, host and port. A path or credentials make the text unusable as a
        // whole instead of being cut off.
        QTest::newRow("with a path") << QStringLiteral("https://lorvane.example/api") << QString();
        QTest::newRow("with credentials") << QStringLiteral("https://user:pw@lorvane.example") << QString();
        QTest::newRow("other scheme") << QStringLiteral("ftp://lorvane.example") << QString();
        QTest::newRow("not a URL") << QStringLiteral("lorvane.example") << QString();
    }

    void originMustBeSecureOrLoopback()
    {
        QFETCH(QString, text);
        QFETCH(QString, origin);
        const std::optional<QUrl> parsed = APIClient::originFrom(text);
        // A null column means that the text has to be refused; otherwise the parsed address must
        // equal the expected one exactly.
        if (origin.isNull())
            QVERIFY(!parsed);
        else
            QCOMPARE(parsed, std::optional<QUrl>(QUrl(origin)));
    }

    void originComesFromTheEnvironment()
    {
        qputenv("LORVANE_SERVICE_ORIGIN", "http://127.0.0.1:4567");
        // The variable is looked up at each call to base(): three calls in one process give three
        // different origins here.
        QCOMPARE(APIClient::base(), QUrl(QStringLiteral("http://127.0.0.1:4567")));
        qputenv("LORVANE_SERVICE_ORIGIN", "https://staging.lorvane.example/");
        QCOMPARE(APIClient::base(), QUrl(QStringLiteral("https://staging.lorvane.example")));
        // Without the variable the built-in origin applies. Removing it also keeps the setting
        // from reaching tests that run later in this process.
        qunsetenv("LORVANE_SERVICE_ORIGIN");
        QCOMPARE(APIClient::base(), QUrl(QStringLiteral("https://lorvane.example")));
    }
};

LORVANE_TEST_GUILESS_MAIN(TestAPIClient)
#include "tst_apiclient.moc"
