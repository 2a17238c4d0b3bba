// The stand-in service that a desktop session runs the program against (scripts/run) listens on
// 127.0.0.1, where every user of the computer can reach it: it must hand out nothing another user can
// guess, and must not let a client fill its memory.
#include "support/FakeService.h"
#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using lorvane::test::FakeService;

namespace {

/// One HTTP exchange as it went over the wire.
struct Exchange
{
    // Stays 0 when the connection failed or no complete header arrived.
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Looked at only after a 413 or 431; for other answers it stays false whatever the connection
    // does.
    bool closed = false;

    // Names compare without regard to case and the first match wins. A missing header gives an
    // empty value, which exchange() reads as a length of 0.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    // A body that is not a JSON object gives an empty object, so later lookups yield empty strings
    // instead of failing here.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

/// Sends `request` as it stands on a connection of its own and waits for one whole answer, or the end of
/// the connection.
Exchange exchange(const FakeService& service, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(service.origin().host(), quint16(service.origin().port()));
    Exchange result;
    if (!socket.waitForConnected(10000))
        return result;
    socket.write(request);
    QByteArray received;
    // Stays -1 until the blank line that ends the header has been found.
    qsizetype headEnd = -1;
    qsizetype length = 0;
    // Called again and again while waiting: each call adds the bytes that have arrived, parses the
    // header once when its end appears, and returns true when header and body are whole.
    const auto complete = [&] {
        received += socket.readAll();
        if (headEnd < 0) {
            headEnd = received.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return false;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes below.
            const QList<QByteArray> lines = received.left(headEnd).split('\n');
            // The second word of the status line: "HTTP/1.1 404 Not Found" gives 404. The loop
            // then starts at 1 to skip this line.
            result.status = lines.first().split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                result.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            length = result.header("Content-Length").toLongLong();
        }
        // The 4 counts the bytes of the blank line, \r\n\r\n. With headEnd at 100 and a length of
        // 20, the answer is whole at 124 bytes.
        return received.size() >= headEnd + 4 + length;
    };
    // Whether it ended in time shows in what was received.
    [[maybe_unused]] const bool ended =
        QTest::qWaitFor([&] { return complete() || socket.state() == QAbstractSocket::UnconnectedState; }, 30000);
    // Picks up what arrived between the last poll and the end of the connection or of the time
    // limit.
    complete();
    if (headEnd >= 0)
        result.body = received.mid(headEnd + 4, length);
    // Waits for the close only where a refusal is expected to bring one. A connection that stays
    // open after an ordinary answer would otherwise cost the full 30 seconds.
    if (result.status == 431 || result.status == 413)
        result.closed = QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 30000);
    return result;
}

// Written out by hand, so that a test controls the exact bytes and no client library adds headers
// or retries. The length counts the encoded bytes of the body, not its characters.
QByteArray jsonRequest(const QByteArray& method, const QByteArray& path, const QJsonObject& body,
                       const QByteArray& token = {})
{
    const QByteArray data = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!token.isEmpty())
        request += "Authorization: Bearer " + token + "\r\n";
    request += "Idempotency-Key: 6F1C3A52-1D1B-4E0A-9B7A-0E5D2B9A3C11\r\n";
    return request + "Content-Length: " + QByteArray::number(data.size()) + "\r\n\r\n" + data;
}

// Has no body and no Content-Length, so the blank line ends the request. An empty token leaves out
// the Authorization header altogether.
QByteArray getRequest(const QByteArray& path, const QByteArray& token = {})
{
    QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        request += "Authorization: Bearer " + token + "\r\n";
    return request + "\r\n";
}

// The S256 challenge of PKCE: the SHA-256 of the verifier in base64url without padding. 32 bytes
// make 43 characters.
QByteArray challengeOf(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

/// Starts a sign-in for `verifier` and goes through the sign-in page; returns the code it hands out.
QString signInCode(const FakeService& service, const QByteArray& verifier)
{
    // Only the challenge goes out here. The verifier stays with the caller, who needs it again to
    // exchange the code.
    const Exchange started =
        exchange(service, jsonRequest("POST", "/api/desktop/v1/auth/requests",
                                      QJsonObject{{"code_challenge", QString::fromLatin1(challengeOf(verifier))},
                                                  {"code_challenge_method", "S256"},
                                                  {"state", "state-of-the-user"},
                                                  {"device_name", "desk"}}));
    const QUrl page(started.json().value("authorization_url").toString());
    // The last segment of the page's path. If the start failed, the page is empty, the id is
    // shorter than 30 characters, and the caller gets an empty code.
    const QString id = page.path().section(QLatin1Char('/'), -1);
    // Numbered sign-ins would let another user take the page of someone else's.
    if (id.contains(QRegularExpression(QStringLiteral("^signin-\\d+$"))) || id.size() < 30)
        return {};
    // The path is encoded because it goes straight into the request line, where a space would end
    // it.
    const Exchange visited = exchange(service, getRequest(page.path(QUrl::FullyEncoded).toLatin1()));
    if (visited.status != 302)
        return {};
    // exchange() does not follow redirects, so the code can be read from the callback address in
    // Location.
    return QUrlQuery(QUrl(QString::fromLatin1(visited.header("Location")))).queryItemValue(QStringLiteral("code"));
}

// Matches lowercase letters, a dash and digits up to the end, such as "access-3" or "job-12". Any
// other character after the dash makes it false.
bool numbered(const QString& value)
{
    return value.contains(QRegularExpression(QStringLiteral("^[a-z]+-\\d+$")));
}

} // namespace

class TestStandInService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handedOutValuesCannotBeGuessed()
    {
        FakeService service;
        // Set before the first request, so that the values checked below are all handed out in
        // this mode.
        service.setRandomIdentifiers(true);
        QVERIFY(service.isListening());

        // Sign-in pages of guessed numbers do not exist.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(exchange(service, getRequest("/desktop/authorize/signin-" + QByteArray::number(n))).status, 404);

        // A code is worth nothing without the verifier of the sign-in that asked for it.
        const QByteArray verifier = "a-verifier-of-the-user-only-this-program-knows-0123456789";
        // A real code from a completed sign-in, so that the refusal below can only come from the
        // wrong verifier.
        const QString stolen = signInCode(service, verifier);
        QVERIFY(!stolen.isEmpty());
        QVERIFY(!numbered(stolen));
        const Exchange refused = exchange(service, jsonRequest("POST", "/api/desktop/v1/auth/token",
                                                               QJsonObject{{"grant_type", "authorization_code"},
                                                                           {"code", stolen},
                                                                           {"code_verifier", "guessed"}}));
        QCOMPARE(refused.status, 400);

        // Signs in anew instead of trying the first code again, so the result does not depend on
        // what the refused attempt did to that code.
        const QString code = signInCode(service, verifier);
        const Exchange tokens =
            exchange(service, jsonRequest("POST", "/api/desktop/v1/auth/token",
                                          QJsonObject{{"grant_type", "authorization_code"},
                                                      {"code", code},
                                                      {"code_verifier", QString::fromLatin1(verifier)}}));
        QCOMPARE(tokens.status, 200);
        const QByteArray access = tokens.json().value("access_token").toString().toLatin1();
        QVERIFY(!numbered(QString::fromLatin1(access)));
        QVERIFY(!numbered(tokens.json().value("refresh_token").toString()));
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(exchange(service, getRequest("/api/desktop/v1/account", "access-" + QByteArray::number(n))).status,
                     401);
        // The counterpart of the loop above: the same path with the real token answers 200, so the
        // 401s were about the tokens and not the route.
        QCOMPARE(exchange(service, getRequest("/api/desktop/v1/account", access)).status, 200);

        // Nobody reads a job by counting.
        const Exchange job = exchange(
            service,
            jsonRequest("POST", "/api/desktop/v1/rewrite",
                        QJsonObject{{"text", "Mine."}, {"document", QJsonObject{}}, {"language", "en"}}, access));
        QCOMPARE(job.status, 200);
        const QString id = job.json().value("id").toString();
        QVERIFY(!numbered(id));
        // These requests carry the valid token, so the 404 speaks of the job's id and not of
        // missing rights.
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(
                exchange(service, getRequest("/api/desktop/v1/rewrite/job-" + QByteArray::number(n), access)).status,
                404);
        // The id is escaped to stay one path segment. The 200 shows that the job can be read by
        // whoever knows its id.
        QCOMPARE(exchange(service, getRequest("/api/desktop/v1/rewrite/" + QUrl::toPercentEncoding(id), access)).status,
                 200);
    }

    void oversizedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // No blank line ever ends this header, so the service has to answer while it is still
        // waiting for the end.
        QTest::newRow("header without end")
            << "GET /api/desktop/v1/account HTTP/1.1\r\nX-Filler: " + QByteArray(8 * 1024 * 1024, 'a') << 431;
        // The filler alone is as long as the limit, and the request line and field name push the
        // whole past it. Here the header does end, so a check made only on unfinished headers
        // would miss it.
        QTest::newRow("header just past the limit")
            << "GET /api/desktop/v1/account HTTP/1.1\r\nX-Filler: " + QByteArray(FakeService::kHeaderLimit, 'a') +
                   "\r\n\r\n"
            << 431;
        // The declared length is one byte over the limit, while the bytes sent are a fixed 1 MiB.
        // The refusal has to follow from the declared number.
        QTest::newRow("body past the limit")
            << "POST /api/desktop/v1/rewrite HTTP/1.1\r\nContent-Length: " +
                   QByteArray::number(FakeService::kBodyLimit + 1) + "\r\n\r\n" + QByteArray(1024 * 1024, '{')
            << 413;
        // A comparison with the upper limit alone would let -5 pass, so negative lengths have a
        // row of their own.
        QTest::newRow("negative body") << QByteArray(
                                              "POST /api/desktop/v1/rewrite HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
                                       << 413;
    }

    // A request too large is answered at once and its connection closed, never buffered whole.
    void oversizedRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        FakeService service;
        const Exchange answer = exchange(service, request);
        QCOMPARE(answer.status, status);
        QVERIFY(answer.closed);
        // A refused request is not recorded either, so it leaves nothing behind in the service's
        // list.
        QVERIFY(service.requests().isEmpty());
    }
};

LORVANE_TEST_GUILESS_MAIN(TestStandInService)
#include "tst_standinservice.moc"
