#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace lorvane::test {

/// One request as the fake service received it, for assertions.
struct RecordedRequest
{
    QByteArray method;
    /// The path exactly as it arrived, percent-encoding kept.
    QByteArray path;
    /// The query without its "?", exactly as it arrived; empty when there was none.
    QByteArray query;
    /// The headers in the order they arrived, names as sent.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    /// The value of a header (names compared without case); empty when it is absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    /// The body as a JSON object; an empty object when it is not one.
    QJsonObject json() const;
};

/// A reply a test scripts for a route in place of the service's own behaviour.
struct FakeReply
{
    int status = 200;
    QByteArray body = "{}";
    /// Further headers, "Retry-After" for one.
    QList<QPair<QByteArray, QByteArray>> headers;
    /// How long the service waits before it answers.
    int delayMs = 0;
    /// Close the connection instead of answering.
    bool drop = false;
    /// Keep the reply back until `FakeService::releaseHeld()`.
    bool hold = false;

    static FakeReply json(const QJsonValue& value, int status = 200);
    /// An error reply with {"detail": detail} and, when given, a "Retry-After" header.
    static FakeReply detail(int status, const QString& detail, const QByteArray& retryAfter = {});
    /// A reply with this exact body (HTML, malformed JSON, nothing).
    static FakeReply raw(int status, const QByteArray& body, const QByteArray& contentType = "application/json");
    /// The connection is closed without an answer. The network layer sends a request once more when a
    /// kept-alive connection closes under it, so script the drop more than once to make a call fail.
    static FakeReply dropped();

    FakeReply& withHeader(const QByteArray& name, const QByteArray& value);
    FakeReply& after(int milliseconds);
    FakeReply& held();
};

/// A fake of the web service on 127.0.0.1: a small HTTP/1.1 server that implements the service contract
/// (sign-in requests, the sign-in page, token exchange, refresh, logout, account, style guides, the two
/// tools' jobs and mail connections) with in-memory state, records every request and lets a test replace
/// any route's replies.
///
/// Routes are paths under the API prefix ("/account", "/analyze/*", "/style?view=page"), except the
/// sign-in page, "/desktop/authorize/*". A "*" stands for one path segment. A route with a query matches
/// only that query; one without matches any query unless a route with the request's query exists.
class FakeService : public QObject
{
    Q_OBJECT

public:
    static constexpr char kPrefix[] = "/api/desktop/v1";

    /// Starts listening on a free port of 127.0.0.1.
    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    /// "http://127.0.0.1:<port>", the value for LORVANE_SERVICE_ORIGIN.
    QUrl origin() const;
    bool isListening() const;

    /// Replaces the next replies of a route, in order; once they are used up, the service answers the
    /// route itself again. Scripts of the same route queue up behind each other.
    void script(const QByteArray& method, const QString& route, const QList<FakeReply>& replies);
    /// Sends every reply kept back by `FakeReply::held()`.
    void releaseHeld();
    /// How many replies are being kept back.
    int heldCount() const;

    /// Every request received, oldest first.
    const QList<RecordedRequest>& requests() const { return m_requests; }
    /// The requests of one route, matched as scripts are.
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& route) const;
    void clearRequests() { m_requests.clear(); }

    /// Issues a valid token set as the token exchange would, as the JSON the service sends.
    QJsonObject issueTokens();
    /// Lifetime ("expires_in") of token sets issued from now on; 3600 unless changed.
    void setTokenLifetime(qint64 seconds) { m_tokenLifetime = seconds; }
    /// Makes every issued token invalid, as a server-side sign-out everywhere would.
    void revokeAllTokens();
    /// Hands out random sign-in identifiers, codes, tokens, job identifiers and revisions, as the real
    /// service does, instead of numbered ones that tests can name. The stand-in that serves a desktop
    /// session turns this on: any local user can reach it, and must not guess another user's values.
    void setRandomIdentifiers(bool random) { m_random = random; }

    /// The most a request's line and headers may hold; past it the service answers 431 and closes.
    static constexpr qsizetype kHeaderLimit = 64 * 1024;
    /// The most a request's body may hold; past it the service answers 413 and closes.
    static constexpr qsizetype kBodyLimit = 16 * 1024 * 1024;
    bool isValidAccessToken(const QString& token) const;

    /// What the service keeps between runs, as JSON: the tokens it issued (as digests only), the jobs with
    /// their idempotency keys, the account, style guides and mail connections. Sign-ins still in the browser
    /// are not kept: they end with the run that began them.
    QJsonObject savedState() const;
    /// Takes over a state `savedState()` made; false, with nothing changed, when it is not one.
    bool restoreState(const QJsonObject& state);

    /// The reply of GET "/account"; JSON null means no account.
    QJsonValue account;
    /// The guides GET "/style" lists; POST "/style" adds one that is "building".
    QJsonArray styleProfiles;
    /// The mail connections GET "/connections" lists.
    QJsonArray connections;
    /// Polls a job answers with "running" before it reports "completed".
    int pollsUntilComplete = 2;
    /// What GET "/desktop/latest.json", the update host's manifest, answers; null answers 404, as a host that
    /// has no release does.
    QJsonValue releaseManifest;

Q_SIGNALS:
    /// A request has arrived and been recorded (before any delay of its reply).
    void requestReceived(const lorvane::test::RecordedRequest& request);

private:
    struct Connection;
    struct Job
    {
        QString id;
        QString word;
        QString status;
        int polls = 0;
        QString text;
        std::optional<QString> translationTarget;
    };

    void onNewConnection();
    void readFrom(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const RecordedRequest& request);
    void sendReply(QTcpSocket* socket, const FakeReply& reply);
    void refuse(QTcpSocket* socket, int status);
    /// The distinguishing part of the next value handed out: a number, or random text.
    QString nextSerial();
    std::optional<FakeReply> scripted(const RecordedRequest& request);
    FakeReply serve(const RecordedRequest& request);
    FakeReply serveAuth(const RecordedRequest& request, const QString& path);
    FakeReply serveJobs(const RecordedRequest& request, const QStringList& segments);
    FakeReply serveStyle(const RecordedRequest& request, const QStringList& segments);
    FakeReply serveConnections(const RecordedRequest& request, const QStringList& segments);
    bool authorised(const RecordedRequest& request) const;
    QJsonObject jobView(const Job& job, bool replayed) const;

    static bool matches(const QString& route, const RecordedRequest& request, bool exactQuery);

    /// The form of `savedState()`; a state of another form is not taken over.
    static constexpr int kStateVersion = 1;

    QTcpServer* m_server = nullptr;
    QList<RecordedRequest> m_requests;
    QList<QPair<QPair<QByteArray, QString>, QList<FakeReply>>> m_scripts;
    QList<QPair<QPointer<QTcpSocket>, FakeReply>> m_held;

    qint64 m_tokenLifetime = 3600;
    int m_counter = 0;
    bool m_random = false;
    /// Digests of the tokens handed out and still valid.
    QSet<QString> m_accessTokens;
    QSet<QString> m_refreshTokens;
    /// Sign-in requests by identifier: code challenge and state.
    QHash<QString, QPair<QString, QString>> m_signIns;
    /// Authorization codes handed out by the sign-in page, with the challenge they answer.
    QHash<QString, QString> m_codes;
    QHash<QString, Job> m_jobs;
    QHash<QString, QString> m_jobsByKey;
};

} // namespace lorvane::test

Q_DECLARE_METATYPE(lorvane::test::RecordedRequest)
Q_DECLARE_METATYPE(lorvane::test::FakeReply)
