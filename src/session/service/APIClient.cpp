#include "session/service/APIClient.h"

#include "session/service/HttpPolicy.h"

#include "core/Localization.h"
#include "core/Teardown.h"
#include "core/document/ServiceText.h"
#include "core/jobs/ToolMode.h"
#include "core/jobs/TranslationLanguage.h"
#include "session/storage/Keychain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cmath>
#include <coroutine>

Q_LOGGING_CATEGORY(lcService, "app.lorvane.desktop.service")

namespace lorvane {

namespace {

const QString kServerUnavailable = QStringLiteral("Server unavailable.");
const QString kRequestFailed = QStringLiteral("The request could not be completed.");
const QString kSignInAgain = QStringLiteral("Sign in to Lorvane again.");
const char* const kDefaultOrigin = "https://lorvane.example";
const char* const kTimedOutProperty = "lorvaneTimedOut";

/// Wakes a waiting coroutine from a signal or from a stop request, whichever comes first.
class Wakeup : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void wake();
};

/// Waits for a `Wakeup`'s signal and resumes the waiting coroutine right there, inside the emission.
class Woken
{
public:
    explicit Woken(Wakeup* wakeup) : m_wakeup(wakeup) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection = QObject::connect(m_wakeup, &Wakeup::wake, m_wakeup, [this, waiting] {
            QObject::disconnect(m_connection);
            waiting.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    Wakeup* m_wakeup;
    QMetaObject::Connection m_connection;
};

/// Waits for a reply's "finished" and resumes the waiting coroutine right there, not from a queued call:
/// a reply that a closing client aborts is deleted with its manager straight after, and a queued
/// resumption bound to it would be dropped, leaving the coroutine suspended for good.
class ReplyFinished
{
public:
    explicit ReplyFinished(QNetworkReply* reply) : m_reply(reply) {}

    bool await_ready() const { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this, waiting] {
            QObject::disconnect(m_connection);
            waiting.resume();
        });
    }
    void await_resume() const {}

private:
    QNetworkReply* m_reply;
    QMetaObject::Connection m_connection;
};

/// The retry delay of an error reply: the "Retry-After" header as a number of seconds, else the default.
/// An HTTP date, NaN, an infinity or a negative number is no usable delay.
double retryDelay(const QNetworkReply* reply)
{
    if (!reply->hasRawHeader("Retry-After"))
        return APIError::kDefaultRetryAfter;
    const QString text = QString::fromLatin1(reply->rawHeader("Retry-After"));
    // Plain digits only: the C locale would otherwise read "1,000" as a thousand.
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double seconds = plain.toDouble(text, &ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || text.trimmed() != text)
        return APIError::kDefaultRetryAfter;
    return seconds;
}

/// How much of a reply the network layer may hold unread.
constexpr qint64 kReadChunk = 256 * 1024;

QString errorMessage(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonValue detail = document.object().value(QLatin1String("detail"));
        if (detail.isString()) {
            const QString shown = ServiceText::shown(detail.toString());
            if (!shown.isEmpty())
                return shown;
        }
    }
    return kRequestFailed;
}

/// Failures of the connection itself, as opposed to replies the service gave.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < int(QNetworkReply::ContentAccessDenied);
}

} // namespace

namespace detail {

QJsonValue parseReply(const QByteArray& body)
{
    // Wrapping the body in a list lets the document parser take a bare scalar (an account reply is null
    // when there is none) while still refusing an empty body or two values in a row.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw JsonDecodingError(QStringLiteral("reply is not one JSON value"));
    return document.array().first();
}

} // namespace detail

/// The refresh request in flight, shared by its creator and every caller that joins it.
struct APIClient::Refresh
{
    QUuid generation;
    std::stop_source stop;
    bool done = false;
    std::optional<QString> accessToken;
    std::exception_ptr error;
    Wakeup finished;
};

APIClient::APIClient(QUrl origin, QObject* parent)
    : QObject(parent), m_origin(std::move(origin)), m_sessionGeneration(QUuid::createUuid()),
      m_network(std::make_unique<QNetworkAccessManager>())
{
    // Nothing of the service's replies is kept, and a redirect is followed only within the origin.
    HttpPolicy::configure(*m_network);
    m_network->setTransferTimeout(kRequestTimeoutMs);
}

const std::optional<TokenSet>& APIClient::storedTokens() const
{
    if (m_tokensKnown)
        return m_tokens;
    m_tokensKnown = true;
    try {
        if (const auto data = Keychain::read(QString::fromLatin1(Keychain::kSessionAccount)))
            m_tokens = TokenSet::fromJson(Json::parse(*data));
    } catch (const std::exception& error) {
        // An unreadable or undecodable item means nobody is signed in; the item stays for a later try.
        qCInfo(lcService) << "no usable stored session:" << error.what();
    }
    return m_tokens;
}

APIClient::~APIClient()
{
    // The manager deletes its replies without a "finished", and a coroutine waiting for one would stay
    // suspended for good. Aborted here, while the client is whole, every waiting call ends as cancelled.
    m_closing = true;
    endRefresh();
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>())
        reply->abort();
}

APIClient& APIClient::shared()
{
    static QPointer<APIClient> instance;
    if (!instance)
        instance = new APIClient(base(), QCoreApplication::instance());
    return *instance;
}

QUrl APIClient::base()
{
    const QByteArray configured = qgetenv("LORVANE_SERVICE_ORIGIN");
    const QString text = configured.isEmpty() ? QString::fromLatin1(kDefaultOrigin) : QString::fromUtf8(configured);
    const std::optional<QUrl> origin = originFrom(text);
    if (!origin)
        qFatal("The service origin \"%s\" is not an https origin (or http on a loopback host).", qPrintable(text));
    return *origin;
}

std::optional<QUrl> APIClient::originFrom(const QString& text)
{
    return HttpPolicy::origin(text);
}

QString APIClient::pathSegment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool APIClient::isJobId(const QString& id)
{
    if (id.isEmpty() || id.size() > kJobIdLimit || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    return std::none_of(id.cbegin(), id.cend(),
                        [](QChar character) { return character.category() == QChar::Other_Control; });
}

void APIClient::setTimeouts(int requestMs, int resourceMs)
{
    m_requestTimeoutMs = requestMs;
    m_resourceTimeoutMs = resourceMs;
    m_network->setTransferTimeout(requestMs);
}

void APIClient::store(TokenSet tokens, QDateTime now)
{
    endRefresh();
    m_sessionGeneration = QUuid::createUuid();
    persist(std::move(tokens), now);
}

void APIClient::clear()
{
    m_sessionGeneration = QUuid::createUuid();
    endRefresh();
    m_tokens.reset();
    m_tokensKnown = true;
    Keychain::remove(QString::fromLatin1(Keychain::kSessionAccount));
}

void APIClient::persist(TokenSet tokens, const QDateTime& now)
{
    tokens.receivedAt = now;
    Keychain::write(QString::fromLatin1(Keychain::kSessionAccount), Json::compact(tokens.toJson()));
    m_tokens = std::move(tokens);
    m_tokensKnown = true;
}

void APIClient::endRefresh()
{
    if (!m_refresh)
        return;
    m_refresh->stop.request_stop();
    m_refresh.reset();
}

QCoro::Task<QByteArray> APIClient::requestData(QString path, QString method, std::optional<QJsonObject> body,
                                               std::optional<QString> key, bool authenticated, std::stop_token stop)
{
    std::optional<QByteArray> data;
    if (body)
        data = Json::compact(*body);
    if (!authenticated)
        co_return co_await send(std::move(path), std::move(method), std::move(data), std::nullopt, std::move(key),
                                std::move(stop));
    co_return co_await authenticatedCall(std::move(path), std::move(method), std::move(data), std::move(key),
                                         std::move(stop));
}

QCoro::Task<JobResult> APIClient::submit(PendingJob job, std::stop_token stop)
{
    const RichDocument& document = job.document.validated();
    QJsonObject body;
    body.insert(QLatin1String("text"), document.text());
    body.insert(QLatin1String("document"), document.toJson());
    body.insert(QLatin1String("language"), job.language);
    if (job.styleRevision && !job.styleRevision->isEmpty())
        body.insert(QLatin1String("style_revision"), *job.styleRevision);
    QString path = QLatin1Char('/') + endpoint(job.mode);
    if (job.mode == ToolMode::zezurezez && job.translationTarget) {
        body.insert(QLatin1String("translation_target"), toRaw(*job.translationTarget));
        path += QLatin1String("/translated");
    }
    const QByteArray reply = co_await authenticatedCall(std::move(path), QStringLiteral("POST"), Json::compact(body),
                                                        job.key, std::move(stop));
    JobResult accepted = JobResult::fromJson(detail::parseReply(reply));
    if (!isJobId(accepted.id)) {
        qCWarning(lcService) << "submission reply with an unusable job identifier of" << accepted.id.size()
                             << "characters refused";
        throw ContractError();
    }
    co_return accepted;
}

QCoro::Task<QByteArray> APIClient::authenticatedCall(QString path, QString method, std::optional<QByteArray> body,
                                                     std::optional<QString> key, std::stop_token stop)
{
    const QString token = co_await access(stop);
    const QUuid generation = m_sessionGeneration;
    try {
        QByteArray reply =
            co_await send(std::move(path), std::move(method), std::move(body), token, std::move(key), std::move(stop));
        if (generation != m_sessionGeneration)
            throw CancellationError();
        co_return reply;
    } catch (const APIError& error) {
        // Only a refusal of the current sign-in signs out; one that belongs to an ended sign-in must not
        // touch the tokens of the next.
        if (error.status == 401 && generation == m_sessionGeneration)
            clear();
        throw;
    }
}

QCoro::Task<QString> APIClient::access(std::stop_token stop)
{
    if (!storedTokens())
        throw APIError(401, kSignInAgain);
    // Copies: this QCoro's `co_return` of a non-const lvalue moves from it.
    if (!m_tokens->expired(QDateTime::currentDateTimeUtc()))
        co_return QString(m_tokens->access_token);

    const QUuid generation = m_sessionGeneration;
    std::shared_ptr<Refresh> refresh = m_refresh;
    if (!refresh) {
        refresh = std::make_shared<Refresh>();
        refresh->generation = generation;
        m_refresh = refresh;
        // The refresh belongs to the client, not to the caller that happened to start it: a caller that
        // is cancelled stops waiting, but the new token set is still kept for everyone else.
        runRefresh(refresh, m_tokens->refresh_token);
    }

    if (!refresh->done) {
        Wakeup waiter;
        // Queued: every caller waiting for the refresh goes on from the event loop, not inside its end.
        connect(&refresh->finished, &Wakeup::wake, &waiter, &Wakeup::wake, Qt::QueuedConnection);
        QPointer<Wakeup> target(&waiter);
        // An owner that is being destroyed stops its call here and now, as the event loop may never turn
        // again; any other caller that stops goes on from the event loop, not inside its request.
        std::stop_callback onStop(stop, [target] {
            if (!target)
                return;
            if (Teardown::active())
                Q_EMIT target->wake();
            else
                QMetaObject::invokeMethod(target.data(), &Wakeup::wake, Qt::QueuedConnection);
        });
        co_await Woken(&waiter);
    }
    if (stop.stop_requested() || !refresh->done)
        throw CancellationError();
    if (refresh->error)
        std::rethrow_exception(refresh->error);
    if (generation != m_sessionGeneration || !m_tokens || !refresh->accessToken)
        throw CancellationError();
    co_return QString(*refresh->accessToken);
}

QCoro::Task<void> APIClient::runRefresh(std::shared_ptr<Refresh> refresh, QString refreshToken)
{
    try {
        QJsonObject body;
        body.insert(QLatin1String("refresh_token"), refreshToken);
        const QByteArray reply =
            co_await send(QStringLiteral("/auth/refresh"), QStringLiteral("POST"), Json::compact(body), std::nullopt,
                          std::nullopt, refresh->stop.get_token());
        TokenSet tokens = TokenSet::fromJson(detail::parseReply(reply));
        if (refresh->generation != m_sessionGeneration)
            throw CancellationError();
        persist(std::move(tokens), QDateTime::currentDateTimeUtc());
        refresh->accessToken = m_tokens->access_token;
    } catch (...) {
        refresh->error = std::current_exception();
    }
    if (m_refresh == refresh)
        m_refresh.reset();
    refresh->done = true;
    if (refresh->error && refresh->generation == m_sessionGeneration) {
        try {
            std::rethrow_exception(refresh->error);
        } catch (const APIError& error) {
            if (error.status == 401)
                clear();
        } catch (...) {
        }
    }
    Q_EMIT refresh->finished.wake();
}

QCoro::Task<QByteArray> APIClient::send(QString path, QString method, std::optional<QByteArray> body,
                                        std::optional<QString> bearer, std::optional<QString> key, std::stop_token stop)
{
    QStringList pieces;
    const qsizetype mark = path.indexOf(QLatin1Char('?'));
    if (mark < 0)
        pieces = {path};
    else
        pieces = {path.left(mark), path.mid(mark + 1)};
    pieces.removeAll(QString());

    QUrl url = m_origin;
    url.setPath(QLatin1String(kPrefix) + (pieces.isEmpty() ? QString() : pieces.first()), QUrl::TolerantMode);
    if (pieces.size() == 2)
        url.setQuery(pieces.at(1), QUrl::TolerantMode);
    // A "." or ".." segment (an identifier from data that is only dots) cannot be sent as written: URLs
    // decode "%2E" back to a dot and the path would climb to another endpoint. No URL is formed for it.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    const bool climbs = segments.contains(QLatin1String(".")) || segments.contains(QLatin1String(".."));
    if (!url.isValid() || url.host().isEmpty() || climbs)
        throw APIError(0, kServerUnavailable);

    QNetworkRequest request = HttpPolicy::request(url);
    request.setTransferTimeout(m_requestTimeoutMs);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", L10n::language().toUtf8());
    if (body)
        request.setRawHeader("Content-Type", "application/json");
    if (bearer)
        request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    if (key)
        request.setRawHeader("Idempotency-Key", key->toUtf8());

    QNetworkReply* reply = body ? m_network->sendCustomRequest(request, method.toLatin1(), *body)
                                : m_network->sendCustomRequest(request, method.toLatin1());
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply,
                                                                         [](QNetworkReply* r) { r->deleteLater(); });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    deadline->start(m_resourceTimeoutMs);
    // Without a bound the network layer reads on into its own buffer for as long as the peer sends, and a
    // fast peer fills the memory before the abort below runs. Bounded, it takes more from the connection
    // only as this call reads.
    reply->setReadBufferSize(kReadChunk);
    // The body is read as it arrives and counted, so a reply past the limit is never held whole. It is kept
    // as the pieces that arrived: one growing buffer would be copied as it grows and, for a moment, held
    // twice.
    QByteArrayList arrived;
    qsizetype received = 0;
    bool tooLarge = false;
    const auto take = [reply, &arrived, &received, &tooLarge] {
        if (!reply->isOpen())
            return;
        // Counted before it is taken: the body held never grows past the limit. An announced length past it
        // ends the reply before any of the body is read.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (tooLarge)
            return;
        if (received + reply->bytesAvailable() > kReplyLimit || announced > kReplyLimit) {
            tooLarge = true;
            arrived.clear();
            // Nothing more is read from here on: the network layer stops taking from the connection once its
            // bounded buffer is full, however long the abort waits behind other work of the GUI thread.
            // Reading on to drop what comes would only make room for more.
            // Queued, like the caller's abort: aborting here would resume this coroutine inside the signal.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            return;
        }
        QByteArray piece = reply->readAll();
        received += piece.size();
        arrived.append(std::move(piece));
    };
    const QMetaObject::Connection reading = connect(reply, &QNetworkReply::readyRead, reply, take);
    const QMetaObject::Connection announcing = connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    // Also when this call is dropped while it waits: the connection refers to the call's own variables.
    const auto stopReading = qScopeGuard([reading, announcing] {
        QObject::disconnect(reading);
        QObject::disconnect(announcing);
    });
    {
        QPointer<QNetworkReply> target(reply);
        // Aborting from inside the stop request would resume this coroutine in the middle of it; a queued
        // abort lets the requester finish first. Only an owner that is being destroyed has the call end
        // inside its request: after it the event loop may never turn again.
        std::stop_callback onStop(stop, [target] {
            if (!target)
                return;
            if (Teardown::active())
                target->abort();
            else
                QMetaObject::invokeMethod(target.data(), &QNetworkReply::abort, Qt::QueuedConnection);
        });
        co_await ReplyFinished(reply);
    }
    deadline->stop();

    if (stop.stop_requested() || m_closing)
        throw CancellationError();
    take();
    if (tooLarge) {
        qCWarning(lcService) << method << url.path() << "reply larger than" << kReplyLimit << "bytes, dropped";
        throw APIError(0, kServerUnavailable);
    }
    QNetworkReply::NetworkError failure = reply->error();
    if (isTransportFailure(failure)) {
        // The only aborts not asked for by the caller are the time-outs.
        if (failure == QNetworkReply::OperationCanceledError || reply->property(kTimedOutProperty).toBool())
            failure = QNetworkReply::TimeoutError;
        qCInfo(lcService) << method << url.path() << "failed:" << reply->errorString();
        throw TransportError(failure, reply->errorString());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw APIError(0, kServerUnavailable);
    const int code = status.toInt();
    QByteArray data = arrived.size() == 1 ? arrived.takeFirst() : arrived.join();
    arrived.clear();
    if (code < 200 || code > 299)
        throw APIError(code, errorMessage(data), retryDelay(reply));
    Q_EMIT answered();
    co_return data;
}

} // namespace lorvane

#include "APIClient.moc"
