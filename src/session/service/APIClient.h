#pragma once

#include "core/json/Json.h"
#include "core/jobs/JobResult.h"
#include "core/jobs/PendingJob.h"
#include "core/account/TokenSet.h"
#include "session/service/APIError.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

namespace lorvane {

/// The reply type of calls whose reply body is not used: any JSON value decodes, anything that is not
/// JSON (an empty body included) does not.
struct EmptyResponse
{
    static EmptyResponse fromJson(const QJsonValue&) { return {}; }
};

namespace detail {

/// Parses a reply body that may hold any JSON value, a bare null or number included; throws
/// `JsonDecodingError` on anything that is not exactly one JSON value.
QJsonValue parseReply(const QByteArray& body);

template <typename T> struct ReplyDecoder
{
    static T decode(const QByteArray& body)
    {
        // A record whose rules depend on how the reply writes a value (a count as 3, never 3.0) reads the text.
        if constexpr (requires { T::fromJsonText(body); })
            return T::fromJsonText(body);
        else
            return T::fromJson(parseReply(body));
    }
};

/// An optional reply: JSON null is an absent value.
template <typename T> struct ReplyDecoder<std::optional<T>>
{
    static std::optional<T> decode(const QByteArray& body)
    {
        const QJsonValue value = parseReply(body);
        if (value.isNull())
            return std::nullopt;
        return T::fromJson(value);
    }
};

} // namespace detail

/// The one client of the web service. It composes requests under the service origin, adds the headers,
/// sends each request once, maps error replies to `APIError`, decodes replies and owns the signed-in token
/// set: loaded from the keychain item "session", refreshed through one request every waiting caller
/// shares, and forgotten at sign-out. A session generation that changes at every sign-in and sign-out
/// turns replies that belong to an earlier sign-in into cancellations.
///
/// Used on the main thread only. Operations that wait are coroutines; between their waits other callers
/// may run, so every call re-checks the generation after it has waited.
class APIClient : public QObject
{
    Q_OBJECT

public:
    /// The API path prefix under the origin.
    static constexpr char kPrefix[] = "/api/desktop/v1";
    /// The per-request time-out: how long a request may go without progress.
    static constexpr int kRequestTimeoutMs = 60'000;
    /// The longest a request may take from start to end, however steadily data arrives.
    static constexpr int kResourceTimeoutMs = 90'000;
    /// The most a reply may hold. The largest legitimate reply, a finished job with its drafts and source
    /// document at the document limits, stays well below a megabyte; past this the reply is dropped as it
    /// arrives, so a broken or hostile service cannot fill the memory.
    static constexpr qsizetype kReplyLimit = 16 * 1024 * 1024;

    /// A client for `origin`, loading the token set from the keychain. The application uses `shared()`;
    /// tests make their own clients.
    explicit APIClient(QUrl origin = base(), QObject* parent = nullptr);
    ~APIClient() override;

    /// The one client of the application, created on first use.
    static APIClient& shared();
    /// The service origin: "https://lorvane.example", or the environment variable LORVANE_SERVICE_ORIGIN,
    /// which must be an https origin, or plain http on a loopback host. Any other value stops the program.
    static QUrl base();
    /// The origin a configured text names: an https URL with a host and nothing after it (a lone "/" is
    /// dropped), or plain http on a loopback host; none for anything else.
    static std::optional<QUrl> originFrom(const QString& text);

    /// `text` made safe as one segment of a request path: every character outside the unreserved set of
    /// URLs is percent-encoded, so an identifier or code taken from data can neither add segments nor start
    /// a query. A segment that is only "." or ".." cannot be sent at all: the request fails with status 0.
    static QString pathSegment(const QString& text);
    /// Whether `id`, a job identifier the service handed out, can name the job in a request path: not empty,
    /// neither "." nor "..", no control character, at most `kJobIdLimit` characters.
    static bool isJobId(const QString& id);
    /// The longest job identifier taken from the service; real ones are short tokens.
    static constexpr qsizetype kJobIdLimit = 256;

    /// The origin this client talks to.
    QUrl origin() const { return m_origin; }
    /// The signed-in token set; absent when nobody is signed in. Read from the keychain when first asked
    /// for, not as the client is made: the launch shows its first window without waiting for the secret store.
    std::optional<TokenSet> tokens() const { return storedTokens(); }
    /// Changes at every sign-in (`store`) and sign-out (`clear`), and at nothing else.
    QUuid sessionGeneration() const { return m_sessionGeneration; }

    /// Shortens the two time-outs, so tests can see a request time out.
    void setTimeouts(int requestMs, int resourceMs);

    /// Keeps a token set received at sign-in: ends a refresh in flight, starts a new session generation,
    /// then stamps the set with `now`, writes it to the keychain and makes it current. A keychain failure
    /// throws `Keychain::KeyError` and the previous set stays.
    void store(TokenSet tokens, QDateTime now = QDateTime::currentDateTimeUtc());
    /// Signs out locally: new session generation, refresh ended, token set dropped, keychain item deleted.
    /// Never fails.
    void clear();

    /// One JSON call: `path` lies under the prefix and may carry a "?query"; `body` absent sends no body
    /// (an empty object sends "{}"); `key` goes out as "Idempotency-Key"; `authenticated` sends the access
    /// token, refreshing it first when needed. Throws `APIError` for error replies and for nobody signed
    /// in, `TransportError` when no reply came, `CancellationError` when `stop` was requested or the
    /// reply belongs to an ended sign-in, `JsonDecodingError` when the reply does not decode as `T`.
    /// `T` is a record with `fromJson`, `std::optional` of one (JSON null is absent), or `EmptyResponse`.
    template <typename T>
    QCoro::Task<T> request(QString path, QString method, std::optional<QJsonObject> body = std::nullopt,
                           std::optional<QString> key = std::nullopt, bool authenticated = true,
                           std::stop_token stop = {})
    {
        const QByteArray reply = co_await requestData(std::move(path), std::move(method), std::move(body),
                                                      std::move(key), authenticated, std::move(stop));
        co_return detail::ReplyDecoder<T>::decode(reply);
    }

    /// The same call, handing back the undecoded reply body.
    QCoro::Task<QByteArray> requestData(QString path, QString method, std::optional<QJsonObject> body,
                                        std::optional<QString> key, bool authenticated, std::stop_token stop = {});

    /// Submits a job under its idempotency key and returns the service's first view of it. A document that
    /// breaks the contract throws `ContractError` and nothing is sent; a reply whose job identifier fails
    /// `isJobId` throws `ContractError` too, as such a job could never be polled or stopped; otherwise errors
    /// as for `request`.
    QCoro::Task<JobResult> submit(PendingJob job, std::stop_token stop = {});

Q_SIGNALS:
    /// The service answered a request with success (a 2xx reply), before the caller reads the reply.
    void answered();

private:
    struct Refresh;

    QCoro::Task<QByteArray> send(QString path, QString method, std::optional<QByteArray> body,
                                 std::optional<QString> bearer, std::optional<QString> key, std::stop_token stop);
    QCoro::Task<QString> access(std::stop_token stop);
    QCoro::Task<void> runRefresh(std::shared_ptr<Refresh> refresh, QString refreshToken);
    void persist(TokenSet tokens, const QDateTime& now);
    const std::optional<TokenSet>& storedTokens() const;
    void endRefresh();
    QCoro::Task<QByteArray> authenticatedCall(QString path, QString method, std::optional<QByteArray> body,
                                              std::optional<QString> key, std::stop_token stop);

    QUrl m_origin;
    mutable std::optional<TokenSet> m_tokens;
    /// Whether `m_tokens` holds what the keychain holds: read, stored or cleared since the client was made.
    mutable bool m_tokensKnown = false;
    std::shared_ptr<Refresh> m_refresh;
    QUuid m_sessionGeneration;
    int m_requestTimeoutMs = kRequestTimeoutMs;
    int m_resourceTimeoutMs = kResourceTimeoutMs;
    // Last, so it goes first: a reply that ends while the manager is torn down still finds the client's
    // state in place.
    std::unique_ptr<QNetworkAccessManager> m_network;
    /// Set while the client is destroyed: the requests it aborts then end as cancelled.
    bool m_closing = false;
};

} // namespace lorvane
