/*
 * Runs one sign-in at a time as a coroutine that suspends at the first request, at the wait for
 * the browser and at the code exchange. What the coroutine shares with the outside sits in an
 * Attempt, and m_current points to the newest one. receiveCallback, cancel, the deadline and a
 * failed launch all report through finish, which records a URL or an error and wakes the
 * coroutine. The coroutine then checks the URL, trades its code for tokens and stores them in the
 * client.
 */
#include "session/signin/BrowserAuthentication.h"

#include "core/json/Json.h"
#include "core/account/TokenSet.h"
#include "session/service/APIClient.h"
#include "session/storage/Keychain.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <openssl/rand.h>

#include <stop_token>

Q_LOGGING_CATEGORY(lcSignIn, "app.lorvane.desktop.signin")

namespace lorvane {

namespace {

const QString kInvalidResponse = QStringLiteral("Invalid sign-in response.");
const QString kCancelled = QStringLiteral("Sign-in cancelled.");
const QString kNoBrowser = QStringLiteral("Could not open the browser.");

constexpr char kAuthorizePath[] = "/desktop/authorize/";
constexpr char kDeviceName[] = "Lorvane for Mac";

// Uses the URL alphabet, so the result can stand in a query without escaping. The 32 bytes of
// randomValue would end in one "=", which is dropped.
QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

/// The reply of the sign-in request.
struct Flow
{
    QString authorization_url;

    static Flow fromJson(const QJsonValue& value) { return {Json::Reader(value, "Flow").string("authorization_url")}; }
};

/// One query item as the callback carries it: a name, and a value unless the item has no "=".
struct QueryItem
{
    QString name;
    std::optional<QString> value;
};

// Splits the still encoded query and decodes each piece afterwards, so an escaped "&" or "=" stays
// part of its value. "state=a%3Db&code" gives state with the value "a=b" and code with no value.
// Only the first "=" of a piece separates; a URL without a query gives an empty list.
QList<QueryItem> queryItems(const QUrl& url)
{
    QList<QueryItem> items;
    if (!url.hasQuery())
        return items;
    for (const QString& piece : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        QueryItem item;
        item.name = QUrl::fromPercentEncoding(piece.left(equals < 0 ? piece.size() : equals).toUtf8());
        if (equals >= 0)
            item.value = QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8());
        items.append(item);
    }
    return items;
}

/// The one value of the item named `name`, when exactly one such item exists and it has a value.
std::optional<QString> soleValue(const QList<QueryItem>& items, const QString& name)
{
    std::optional<QString> found;
    int count = 0;
    for (const QueryItem& item : items) {
        if (item.name != name)
            continue;
        ++count;
        found = item.value;
    }
    // With a repeated name, found holds the last value, so the count decides: "code=a&code=b"
    // gives nothing rather than a choice between the two.
    return count == 1 ? found : std::nullopt;
}

/// Wakes the waiting sign-in.
class AttemptSignal : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Carries no result; the woken coroutine reads url and error from the Attempt.
    void ended();
};

} // namespace

struct BrowserAuthentication::Attempt
{
    /// The browser has been asked to show the sign-in page; only from then on can a callback be ours.
    bool opened = false;
    // Set once, by finish, and never cleared: the first outcome stands.
    bool done = false;
    /// The value the service hands back with the callback of this sign-in's page, and only of that page.
    QString state;
    // After finish, either this or error is set, so signIn may read the URL once it has ruled out
    // an error.
    std::optional<QUrl> url;
    std::optional<APIError> error;
    // Cancels the two service requests; the wait for the browser is ended by finish instead.
    std::stop_source stop;
    AttemptSignal ended;
    QTimer deadline;
};

BrowserAuthentication::BrowserAuthentication(APIClient* client, QObject* parent)
    : QObject(parent), m_client(client ? client : &APIClient::shared()),
      m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{}

BrowserAuthentication::~BrowserAuthentication()
{
    cancel();
}

QString BrowserAuthentication::randomValue()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The buffer starts uninitialized, so its content is usable only when RAND_bytes reports
    // success with 1.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1)
        throw Keychain::KeyError::write();
    return base64Url(bytes);
}

QString BrowserAuthentication::challenge(const QString& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

bool BrowserAuthentication::isWaiting() const
{
    return m_current && m_current->opened && !m_current->done;
}

void BrowserAuthentication::cancel()
{
    if (m_current) {
        // Once the callback has arrived the attempt is done and finish changes nothing, so during
        // the code exchange this stop is what cancels the sign-in.
        m_current->stop.request_stop();
        finish(m_current, std::nullopt, APIError(0, kCancelled));
    }
}

bool BrowserAuthentication::receiveCallback(const QUrl& url)
{
    if (!isWaiting()) {
        qCInfo(lcSignIn) << "dropped a sign-in callback nobody waits for";
        return false;
    }
    // Any program can open a "lorvane:" URL; only the page this sign-in opened knows its state. A callback
    // without it is not this sign-in's answer, so it neither ends the wait nor counts as a refusal.
    if (soleValue(queryItems(url), QStringLiteral("state")) != m_current->state) {
        qCInfo(lcSignIn) << "ignored a sign-in callback of another sign-in";
        return false;
    }
    finish(m_current, url, std::nullopt);
    if (anchor) {
        anchor->raise();
        anchor->activateWindow();
    }
    return true;
}

void BrowserAuthentication::finish(const std::shared_ptr<Attempt>& attempt, std::optional<QUrl> url,
                                   std::optional<APIError> error)
{
    // A late outcome is ignored: a cancel after the callback does not replace the recorded URL
    // with an error.
    if (attempt->done)
        return;
    attempt->done = true;
    attempt->url = std::move(url);
    attempt->error = std::move(error);
    attempt->deadline.stop();
    // Comes last because the coroutine reads the fields set above as soon as it wakes.
    Q_EMIT attempt->ended.ended();
}

QCoro::Task<void> BrowserAuthentication::signIn()
{
    // Only the newest sign-in may take a callback: an older one still waiting ends here.
    cancel();
    // The coroutine holds its own reference, so its attempt stays alive when a newer sign-in
    // replaces m_current.
    auto attempt = std::make_shared<Attempt>();
    m_current = attempt;
    APIClient* client = m_client;

    try {
        // Stays in this coroutine until the exchange; the first request carries only its
        // challenge.
        const QString verifier = randomValue();
        const QString state = randomValue();
        attempt->state = state;

        const QJsonObject request{{QStringLiteral("code_challenge"), challenge(verifier)},
                                  {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                                  {QStringLiteral("state"), state},
                                  {QStringLiteral("device_name"), QString::fromLatin1(kDeviceName)}};
        const Flow flow = co_await client->request<Flow>(QStringLiteral("/auth/requests"), QStringLiteral("POST"),
                                                         request, std::nullopt, false, attempt->stop.get_token());
        // The attempt may have been cancelled while the reply was on its way; the browser must not
        // open then.
        if (attempt->done)
            throw attempt->error.value_or(APIError(0, kCancelled));

        // The page address comes from the reply, so its scheme, host and path prefix must match
        // the client's origin and the authorize path before it is opened.
        const QUrl page(flow.authorization_url, QUrl::StrictMode);
        const QUrl origin = client->origin();
        if (!page.isValid() || page.scheme() != origin.scheme() || page.host() != origin.host() ||
            !page.path().startsWith(QLatin1String(kAuthorizePath)))
            throw APIError(0, kInvalidResponse);

        attempt->deadline.setSingleShot(true);
        // The timer belongs to the attempt, so capturing a shared pointer here would make the
        // attempt keep itself alive. A weak one lets it go when the sign-in ends.
        connect(&attempt->deadline, &QTimer::timeout, this, [this, weak = std::weak_ptr<Attempt>(attempt)] {
            if (const auto expired = weak.lock())
                finish(expired, std::nullopt, APIError(0, kCancelled));
        });
        attempt->deadline.start(m_timeLimitMs);
        // Set before the launch, because receiveCallback drops a URL that arrives while this is
        // false.
        attempt->opened = true;
        if (!m_opener(page))
            finish(attempt, std::nullopt, APIError(0, kNoBrowser));
        // If the attempt has already ended, as after a failed launch, the signal has been emitted
        // and waiting for it now would not return.
        if (!attempt->done)
            co_await qCoro(&attempt->ended, &AttemptSignal::ended);
        if (attempt->error)
            throw *attempt->error;

        const QUrl callback = *attempt->url;
        // receiveCallback compared only the state, so the address itself is checked here.
        if (!callback.isValid() || callback.scheme() != QLatin1String("lorvane") ||
            callback.host() != QLatin1String("auth") || callback.path() != QLatin1String("/callback"))
            throw APIError(401, kInvalidResponse);
        const QList<QueryItem> items = queryItems(callback);
        const std::optional<QString> returnedState = soleValue(items, QStringLiteral("state"));
        const std::optional<QString> code = soleValue(items, QStringLiteral("code"));
        // A callback with the right state but no single code, such as one reporting a refusal,
        // ends as cancelled.
        if (!returnedState || *returnedState != state || !code)
            throw APIError(401, kCancelled);

        const QJsonObject exchange{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                   {QStringLiteral("code"), *code},
                                   {QStringLiteral("code_verifier"), verifier}};
        const TokenSet tokens =
            co_await client->request<TokenSet>(QStringLiteral("/auth/token"), QStringLiteral("POST"), exchange,
                                               std::nullopt, false, attempt->stop.get_token());
        // A stop can come after the reply has been received, and done is already true by now, so
        // the stop source is asked before the tokens are stored.
        if (attempt->stop.stop_requested())
            throw APIError(0, kCancelled);
        client->store(tokens);
    } catch (const CancellationError&) {
        // Only this sign-in's own stop cancels its requests: a newer sign-in or the user ended it.
        if (m_current == attempt)
            m_current.reset();
        // Callers see the same error whether the cancel hit a request or the wait for the browser.
        throw APIError(0, kCancelled);
    } catch (...) {
        // A newer sign-in may already own m_current; clearing it then would make that one's
        // callback be dropped.
        if (m_current == attempt)
            m_current.reset();
        throw;
    }
    if (m_current == attempt)
        m_current.reset();
}

} // namespace lorvane

#include "BrowserAuthentication.moc"
