/*
 * Runs a small HTTP/1.1 server on the loopback address that plays the application's web service in
 * tests. Bytes gather per socket in readFrom, which cuts out one complete request, records it,
 * announces it by signal and passes it to handle. A queued scripted reply wins; without one, serve
 * works out an answer from state held in memory, and sendReply writes it and frees the connection
 * for its next request. Tokens, jobs, the account, style profiles and connections are shared by
 * all sockets and can be saved and restored. Signing in runs in order: auth/requests, the
 * authorize page, auth/token, then calls carrying the bearer token.
 */
#include "FakeService.h"

#include "session/update/AppUpdate.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <sys/socket.h>

namespace lorvane::test {

namespace {

// Parser state for a connection is kept as dynamic properties on its socket, so it goes away with
// the socket. An unset property reads as empty, false or zero, which is the right starting state,
// so a new connection needs no setup.
const char* const kBufferProperty = "fakeServiceBuffer";
const char* const kBusyProperty = "fakeServiceBusy";
const char* const kRefusedProperty = "fakeServiceRefused";
const char* const kDroppedProperty = "fakeServiceDropped";

// Without padding, a 32-byte SHA-256 digest becomes 43 characters, the length isBase64Url43 asks
// for, and 24 random bytes become 32.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool isBase64Url43(const QString& text)
{
    // Compiled once and reused. The pattern is anchored, so a 44-character text fails instead of
    // matching on its first 43.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{43}")));
    return pattern.match(text).hasMatch();
}

// The phrase is for readers of the wire only. A status not listed here still goes out, with a
// generic phrase, so a script may use other numbers.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

FakeReply notFound()
{
    return FakeReply::detail(404, QStringLiteral("Not found."));
}

FakeReply badRequest(const QString& why)
{
    return FakeReply::detail(400, why);
}

// The path is split before it is decoded, so an encoded slash stays inside its segment:
// "/a%2Fb//c" gives "a/b" and "c". Empty pieces are dropped, which makes doubled and trailing
// slashes harmless.
QStringList segmentsOf(const QByteArray& path)
{
    QStringList segments;
    for (const QByteArray& piece : path.split('/'))
        if (!piece.isEmpty())
            segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(piece)));
    return segments;
}

QJsonObject defaultAccount()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("acct-1")},
        {QStringLiteral("email"), QStringLiteral("writer@example.com")},
        {QStringLiteral("plan"), QStringLiteral("pro")},
        {QStringLiteral("subscription_status"), QStringLiteral("active")},
        {QStringLiteral("limits"), QJsonObject{{QStringLiteral("scan_words"), 100000},
                                               {QStringLiteral("rewrites"), 200},
                                               {QStringLiteral("period"), QStringLiteral("month")}}},
        {QStringLiteral("usage"), QJsonObject{{QStringLiteral("scan_words"), 1200}, {QStringLiteral("rewrites"), 3}}},
        {QStringLiteral("account_type"), QStringLiteral("user")}};
}

// Starts out connected and with one recent move, so that pausing, disconnecting and restoring have
// something to act on without further setup.
QJsonObject connection(const QString& provider)
{
    return QJsonObject{
        {QStringLiteral("provider"), provider},
        {QStringLiteral("available"), true},
        {QStringLiteral("state"), QStringLiteral("connected")},
        {QStringLiteral("email"), QStringLiteral("writer@example.com")},
        {QStringLiteral("rules"), QJsonObject{{QStringLiteral("senders"), QJsonArray{}},
                                              {QStringLiteral("domains"), QJsonArray{}},
                                              {QStringLiteral("labels"), QJsonArray{}}}},
        {QStringLiteral("action"), QStringLiteral("label")},
        {QStringLiteral("actions_available"), true},
        {QStringLiteral("stats"), QJsonObject{{QStringLiteral("7"), QJsonObject{{QStringLiteral("ai_signal"), 2},
                                                                                {QStringLiteral("inconclusive"), 1}}}}},
        {QStringLiteral("recent_moves"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("move-1")},
                                                                {QStringLiteral("action"), QStringLiteral("archive")},
                                                                {QStringLiteral("status"), QStringLiteral("done")},
                                                                {QStringLiteral("created_at"), 1760000000.5}}}}};
}

// Tokens are known by their digests only, as a service keeps them: a saved state gives nobody a working token.
QString digestOf(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A QSet has no stable order; sorting makes equal sets give equal JSON from one run to the next.
QJsonArray arrayOf(const QSet<QString>& values)
{
    QStringList sorted(values.begin(), values.end());
    sorted.sort();
    return QJsonArray::fromStringList(sorted);
}

// A value that is not an array gives an empty set, and duplicates collapse into one entry.
QSet<QString> setOf(const QJsonValue& value)
{
    QSet<QString> values;
    for (const QJsonValue& item : value.toArray())
        values.insert(item.toString());
    return values;
}

// An empty array passes, while a missing value fails because undefined is not an array. Callers
// can therefore check presence and type in one go.
bool isStringList(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& item : value.toArray())
        if (!item.isString())
            return false;
    return true;
}

} // namespace

// The first header of that name wins, whatever its case. An absent header gives a null array;
// hasHeader tells absence apart from an empty value.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A malformed body, or one whose top level is not an object, gives an empty object. The routes
// then fail it through their ordinary field checks and need no separate parse error.
QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeReply FakeReply::json(const QJsonValue& value, int status)
{
    FakeReply reply;
    reply.status = status;
    if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument takes only an object or an array at the top, so a plain value is wrapped
        // in an array and the brackets are cut off again: 5 becomes "[5]", then "5".
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        reply.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return reply;
}

// The header is left out for a null retryAfter only; an empty but non-null value is still sent.
FakeReply FakeReply::detail(int status, const QString& detail, const QByteArray& retryAfter)
{
    FakeReply reply = json(QJsonObject{{QStringLiteral("detail"), detail}}, status);
    if (!retryAfter.isNull())
        reply.withHeader("Retry-After", retryAfter);
    return reply;
}

// The content type is stored as an ordinary header, and finding it there keeps sendReply from
// adding its JSON default.
FakeReply FakeReply::raw(int status, const QByteArray& body, const QByteArray& contentType)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append({"Content-Type", contentType});
    return reply;
}

// The client sees its connection cut with no status line at all, as in a network failure; the
// other fields of the reply are ignored.
FakeReply FakeReply::dropped()
{
    FakeReply reply;
    reply.drop = true;
    return reply;
}

// Appends and never replaces, so giving a name twice sends two header lines. Returning the same
// reply lets calls be chained.
FakeReply& FakeReply::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

// Zero or less means the answer goes out at once. A reply that is also held ignores the delay,
// since releaseHeld sends it directly.
FakeReply& FakeReply::after(int milliseconds)
{
    delayMs = milliseconds;
    return *this;
}

// The reply waits until releaseHeld is called, which lets a test look at the client while its
// request is still pending.
FakeReply& FakeReply::held()
{
    hold = true;
    return *this;
}

FakeService::FakeService(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Registering the type lets the argument of requestReceived travel through queued connections
    // and be stored in a QVariant.
    qRegisterMetaType<RecordedRequest>();
    account = defaultAccount();
    connections = QJsonArray{connection(QStringLiteral("gmail")), connection(QStringLiteral("outlook"))};
    connect(m_server, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
    // Port 0 lets the system pick a free port, so several services can run side by side. A failure
    // shows through isListening, and origin reports the port that was picked.
    m_server->listen(QHostAddress::LocalHost, 0);
}

FakeService::~FakeService() = default;

QUrl FakeService::origin() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server->serverPort());
    return url;
}

bool FakeService::isListening() const
{
    return m_server->isListening();
}

// Each call adds its own entry, even for a route already scripted. Entries are tried in the order
// they were added, so the replies of an earlier call run out before those of a later one.
void FakeService::script(const QByteArray& method, const QString& route, const QList<FakeReply>& replies)
{
    m_scripts.append({{method, route}, replies});
}

void FakeService::releaseHeld()
{
    // The list is emptied before anything is sent, so a reply that becomes held in the meantime
    // lands in the fresh list and waits for the next release.
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, reply] : held) {
        // The pointer has turned null if the client left and its socket was deleted while the
        // reply waited.
        if (!socket)
            continue;
        FakeReply now = reply;
        now.hold = false;
        sendReply(socket, now);
    }
}

// A reply whose client has left still counts until the next releaseHeld.
int FakeService::heldCount() const
{
    return int(m_held.size());
}

// The query is compared only when the route carries a '?'; otherwise requests with any query are
// found. Scripted and dropped requests are included, because recording comes before answering,
// while refused ones were never recorded.
QList<RecordedRequest> FakeService::requestsTo(const QByteArray& method, const QString& route) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests)
        if (request.method == method && matches(route, request, route.contains(QLatin1Char('?'))))
            found.append(request);
    return found;
}

// Adds a new pair and leaves earlier ones in place. The clear tokens exist only in the returned
// object, since the sets keep digests. The lifetime is merely reported to the client: validity
// here is membership in the set, so a test ends it with revokeAllTokens and not by waiting.
QJsonObject FakeService::issueTokens()
{
    const QString serial = nextSerial();
    const QString access = QStringLiteral("access-") + serial;
    const QString refresh = QStringLiteral("refresh-") + serial;
    m_accessTokens.insert(digestOf(access));
    m_refreshTokens.insert(digestOf(refresh));
    return QJsonObject{{QStringLiteral("access_token"), access},
                       {QStringLiteral("refresh_token"), refresh},
                       {QStringLiteral("expires_in"), m_tokenLifetime},
                       {QStringLiteral("device_id"), QStringLiteral("device-1")}};
}

QString FakeService::nextSerial()
{
    // Without randomness, all kinds of identifier draw on one counter, which makes them
    // predictable: from a counter of 0, a full sign-in gives signin-1, code-2, and then access-3
    // with refresh-3.
    if (!m_random)
        return QString::number(++m_counter);
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(base64Url(bytes));
}

bool FakeService::isValidAccessToken(const QString& token) const
{
    return m_accessTokens.contains(digestOf(token));
}

// Pending sign-ins, unused codes, scripts, held replies and recorded requests are not part of the
// saved state, so a sign-in under way does not survive a restore.
QJsonObject FakeService::savedState() const
{
    QJsonArray jobs;
    QStringList ids = m_jobs.keys();
    // Sorted as text for repeatable output, which puts job-10 before job-2.
    ids.sort();
    for (const QString& id : ids) {
        const Job& job = m_jobs[id];
        QJsonObject entry{{QStringLiteral("id"), job.id},
                          {QStringLiteral("word"), job.word},
                          {QStringLiteral("status"), job.status},
                          {QStringLiteral("polls"), job.polls},
                          {QStringLiteral("text"), job.text}};
        if (job.translationTarget)
            entry.insert(QStringLiteral("translation_target"), *job.translationTarget);
        // m_jobsByKey maps key to job, so the keys of a job are found by scanning the values.
        // Saving them keeps a repeated POST after a restore from creating a second job.
        QJsonArray keys;
        for (auto it = m_jobsByKey.begin(); it != m_jobsByKey.end(); ++it)
            if (it.value() == id)
                keys.append(it.key());
        entry.insert(QStringLiteral("idempotency_keys"), keys);
        jobs.append(entry);
    }
    return QJsonObject{{QStringLiteral("version"), kStateVersion},
                       {QStringLiteral("counter"), m_counter},
                       {QStringLiteral("access_token_digests"), arrayOf(m_accessTokens)},
                       {QStringLiteral("refresh_token_digests"), arrayOf(m_refreshTokens)},
                       {QStringLiteral("jobs"), jobs},
                       {QStringLiteral("account"), account},
                       {QStringLiteral("style_profiles"), styleProfiles},
                       {QStringLiteral("connections"), connections}};
}

// Returns false for another version, including a missing one unless kStateVersion is 0, and for a
// job lacking its id, word or status. Nothing has been changed in either case.
bool FakeService::restoreState(const QJsonObject& state)
{
    if (state.value(QLatin1String("version")).toInt() != kStateVersion)
        return false;
    // Jobs are built in local tables first, so that a bad entry late in the list cannot leave the
    // service half restored.
    QHash<QString, Job> jobs;
    QHash<QString, QString> jobsByKey;
    for (const QJsonValue& value : state.value(QLatin1String("jobs")).toArray()) {
        const QJsonObject entry = value.toObject();
        Job job;
        job.id = entry.value(QLatin1String("id")).toString();
        job.word = entry.value(QLatin1String("word")).toString();
        job.status = entry.value(QLatin1String("status")).toString();
        job.polls = entry.value(QLatin1String("polls")).toInt();
        job.text = entry.value(QLatin1String("text")).toString();
        // Presence is what counts: a plain rewrite has no target at all, which differs from a
        // target that is an empty string.
        if (entry.contains(QLatin1String("translation_target")))
            job.translationTarget = entry.value(QLatin1String("translation_target")).toString();
        if (job.id.isEmpty() || job.word.isEmpty() || job.status.isEmpty())
            return false;
        for (const QJsonValue& key : entry.value(QLatin1String("idempotency_keys")).toArray())
            jobsByKey.insert(key.toString(), job.id);
        jobs.insert(job.id, job);
    }
    // Restoring the counter keeps new identifiers clear of restored ones: with a saved counter of
    // 7, the next serial is 8.
    m_counter = state.value(QLatin1String("counter")).toInt();
    m_accessTokens = setOf(state.value(QLatin1String("access_token_digests")));
    m_refreshTokens = setOf(state.value(QLatin1String("refresh_token_digests")));
    m_jobs = std::move(jobs);
    m_jobsByKey = std::move(jobsByKey);
    // The account, style profiles and connections keep their current values when the state lacks
    // them, whereas a missing counter or token list resets to zero or empty.
    if (state.contains(QLatin1String("account")))
        account = state.value(QLatin1String("account"));
    if (state.value(QLatin1String("style_profiles")).isArray())
        styleProfiles = state.value(QLatin1String("style_profiles")).toArray();
    if (state.value(QLatin1String("connections")).isArray())
        connections = state.value(QLatin1String("connections")).toArray();
    return true;
}

// With both sets empty, the next authorised call gets 401 and so does the refresh that would
// follow it, which forces a new sign-in.
void FakeService::revokeAllTokens()
{
    m_accessTokens.clear();
    m_refreshTokens.clear();
}

bool FakeService::matches(const QString& route, const RecordedRequest& request, bool exactQuery)
{
    const qsizetype mark = route.indexOf(QLatin1Char('?'));
    QString routePath = mark < 0 ? route : route.left(mark);
    if (!routePath.startsWith(QLatin1String("/desktop/authorize")))
        routePath.prepend(QLatin1String(kPrefix));
    // Queries are compared as whole text, so "a=1&b=2" does not match "b=2&a=1".
    if (exactQuery && (mark < 0 ? QString() : route.mid(mark + 1)) != QString::fromUtf8(request.query))
        return false;
    const QStringList wanted = routePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QList<QByteArray> got = request.path.split('/');
    QList<QByteArray> pieces;
    for (const QByteArray& piece : got)
        if (!piece.isEmpty())
            pieces.append(piece);
    if (wanted.size() != pieces.size())
        return false;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        if (wanted.at(i) != QLatin1String("*") && wanted.at(i).toUtf8() != pieces.at(i))
            return false;
    return true;
}

void FakeService::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Sockets belong to this object from here on, and are deleted once disconnected. That
        // deletion is what turns the guarded pointers of held and delayed replies null.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Runs on arriving data, and again from sendReply when bytes of a further request are already
// buffered, in which case there may be nothing new to read. Each call handles at most one request.
void FakeService::readFrom(QTcpSocket* socket)
{
    if (socket->property(kRefusedProperty).toBool()) {
        // Read and dropped until the client closes, so that the answer reaches it: a connection closed on
        // data still arriving is reset, and the reset takes the answer with it. A client that never stops
        // is cut off.
        const qint64 dropped = socket->property(kDroppedProperty).toLongLong() + socket->readAll().size();
        socket->setProperty(kDroppedProperty, dropped);
        if (dropped > kHeaderLimit + kBodyLimit)
            socket->abort();
        return;
    }
    // One request at a time per connection: the next is parsed only once the current one is answered.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    // Stored before any of the returns below, so that a partial request is still there when more
    // data arrives.
    socket->setProperty(kBufferProperty, buffer);
    if (socket->property(kBusyProperty).toBool()) {
        // A client that sends on while its request waits for an answer gets no further than one request.
        if (buffer.size() > kHeaderLimit + kBodyLimit)
            socket->abort();
        return;
    }
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // Covers both a header block that ends too late and one that has grown past the limit with no
    // end in sight. Without the second test, a client could make the buffer grow by never sending
    // the blank line.
    if (end > kHeaderLimit || (end < 0 && buffer.size() > kHeaderLimit)) {
        refuse(socket, 431);
        return;
    }
    if (end < 0)
        return;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Method, target and version must all be there; "GET /x" has two parts, and its connection is
    // cut without an answer.
    if (requestLine.size() != 3) {
        socket->abort();
        return;
    }
    RecordedRequest request;
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    const qsizetype mark = target.indexOf('?');
    request.path = mark < 0 ? target : target.left(mark);
    request.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon or with nothing before it, as neither yields a header name.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            length = value.toLongLong(&ok);
            // Checked while the headers are read, so an oversized body is turned away before it
            // has arrived. A length that is not a number, or is negative, gets the same 413.
            if (!ok || length < 0 || length > kBodyLimit) {
                refuse(socket, 413);
                return;
            }
        }
    }
    // Waits for the rest of the body; the headers are parsed afresh next time, and nothing has
    // been recorded yet. With the header end at 50 and a length of 10, 64 bytes are needed, and
    // whatever follows belongs to the next request.
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    // The leftover and the busy mark must be set before handle is called, because handle may
    // answer at once. sendReply clears the mark and looks at the leftover; setting them afterwards
    // would leave the connection busy for good.
    socket->setProperty(kBufferProperty, buffer.mid(end + 4 + length));
    socket->setProperty(kBusyProperty, true);
    m_requests.append(request);
    Q_EMIT requestReceived(request);
    handle(socket, request);
}

// A scripted reply replaces the built-in behaviour entirely: serve does not run, so no job, token
// or profile changes. Holding is tested before delaying.
void FakeService::handle(QTcpSocket* socket, const RecordedRequest& request)
{
    std::optional<FakeReply> reply = scripted(request);
    if (!reply)
        reply = serve(request);
    // The client may disconnect before a held or delayed answer is due, so those paths keep a
    // guarded pointer and not the bare socket.
    QPointer<QTcpSocket> target(socket);
    if (reply->hold) {
        m_held.append({target, *reply});
        return;
    }
    if (reply->delayMs > 0) {
        const FakeReply later = *reply;
        QTimer::singleShot(reply->delayMs, this, [this, target, later] {
            if (target)
                sendReply(target, later);
        });
        return;
    }
    sendReply(socket, *reply);
}

void FakeService::sendReply(QTcpSocket* socket, const FakeReply& reply)
{
    // The busy mark is left alone here, since the connection is over.
    if (reply.drop) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    bool typed = false;
    for (const auto& [name, value] : reply.headers) {
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    if (!typed)
        head += "Content-Type: application/json\r\n";
    // The connection stays open after the answer, so the client depends on this length to know
    // where the body ends.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head + reply.body);
    socket->setProperty(kBusyProperty, false);
    // The next buffered request is read from the event loop and not by a direct call, so a client
    // that sends many requests at once does not nest readFrom ever deeper. With the socket as
    // context, the call is cancelled if the socket is deleted first.
    if (!socket->property(kBufferProperty).toByteArray().isEmpty())
        QTimer::singleShot(0, socket, [this, socket] { readFrom(socket); });
}

// Writes its own answer instead of using sendReply, which would clear the busy mark and resume
// parsing. The refused mark sends later data to the discarding branch of readFrom.
void FakeService::refuse(QTcpSocket* socket, int status)
{
    // Whatever else the client sends is not kept: once the answer is out, this side of the connection ends.
    socket->setProperty(kRefusedProperty, true);
    socket->setProperty(kBufferProperty, QByteArray());
    const FakeReply reply = FakeReply::detail(status, QStringLiteral("Request too large."));
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                  "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
    // Only the sending half is shut, so the client sees the end of the answer while its remaining
    // data can still be read. Shutting it with bytes still queued in the socket would cut the
    // answer short, hence the test.
    const auto endWriting = [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, endWriting);
    socket->flush();
    // Needed besides the signal for the case where flush has already handed over the whole answer;
    // calling it more than once does no harm.
    endWriting();
}

// Each match uses up one reply. With 500 and 200 scripted for a route, the first two requests get
// those and the third falls through to the built-in answer.
std::optional<FakeReply> FakeService::scripted(const RecordedRequest& request)
{
    // A script for the request's exact query wins over one for the path alone.
    for (const bool exactQuery : {true, false}) {
        for (auto& [route, replies] : m_scripts) {
            if (replies.isEmpty() || route.first != request.method)
                continue;
            if (exactQuery != route.second.contains(QLatin1Char('?')))
                continue;
            if (!matches(route.second, request, exactQuery))
                continue;
            return replies.takeFirst();
        }
    }
    return std::nullopt;
}

// The scheme is matched with its exact case and one space; those 7 characters are cut off before
// the token is hashed and looked up.
bool FakeService::authorised(const RecordedRequest& request) const
{
    const QByteArray value = request.header("Authorization");
    if (!value.startsWith("Bearer "))
        return false;
    return m_accessTokens.contains(digestOf(QString::fromUtf8(value.mid(7))));
}

// The order of the checks matters. The sign-in page and the release manifest come before the
// prefix test, and the auth routes come before the token test because a client uses them to obtain
// its token. Everything after that needs a valid one.
FakeReply FakeService::serve(const RecordedRequest& request)
{
    const QStringList segments = segmentsOf(request.path);
    if (segments.size() >= 3 && segments.at(0) == QLatin1String("desktop") &&
        segments.at(1) == QLatin1String("authorize")) {
        // The sign-in page: the user is taken to be signed in to the site already, so it hands out a
        // code for the sign-in request at once and sends the browser on to the application.
        const auto signIn = m_signIns.constFind(segments.at(2));
        if (request.method != "GET" || segments.size() != 3 || signIn == m_signIns.constEnd())
            return FakeReply::raw(404, "<html>Unknown sign-in.</html>", "text/html");
        if (!isBase64Url43(signIn->first))
            return FakeReply::raw(400, "<html>Bad challenge.</html>", "text/html");
        const QString code = QStringLiteral("code-") + nextSerial();
        // The code carries the challenge of its sign-in, so that auth/token can demand the
        // matching verifier. The sign-in itself stays known, and loading the page again gives
        // another code.
        m_codes.insert(code, signIn->first);
        QUrl callback(QStringLiteral("lorvane://auth/callback"));
        QUrlQuery query;
        // The state is encoded first because QUrlQuery takes text that is already in query form. A
        // state of "a&b" goes in as "a%26b" and remains one parameter.
        query.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(signIn->second)));
        query.addQueryItem(QStringLiteral("code"), code);
        callback.setQuery(query);
        FakeReply redirect = FakeReply::raw(302, {}, "text/html");
        redirect.withHeader("Location", callback.toEncoded());
        return redirect;
    }
    // A null or undefined manifest means no release is offered, and the request goes on to the
    // prefix test like any other path.
    if (request.path == AppUpdate::kManifestPath && request.method == "GET" && !releaseManifest.isNull() &&
        !releaseManifest.isUndefined())
        return FakeReply::json(releaseManifest);
    const QStringList prefix = QString::fromLatin1(kPrefix).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A path shorter than the prefix fails this comparison too, because mid then returns fewer
    // segments.
    if (segments.mid(0, prefix.size()) != prefix)
        return notFound();
    const QStringList api = segments.mid(prefix.size());
    if (api.isEmpty())
        return notFound();
    if (api.at(0) == QLatin1String("auth"))
        return serveAuth(request, api.join(QLatin1Char('/')));
    if (!authorised(request))
        return FakeReply::detail(401, QStringLiteral("Authentication required."));
    if (api == QStringList{QStringLiteral("account")} && request.method == "GET")
        return FakeReply::json(account);
    if (api.at(0) == QLatin1String("analyze") || api.at(0) == QLatin1String("rewrite"))
        return serveJobs(request, api);
    if (api.at(0) == QLatin1String("style"))
        return serveStyle(request, api);
    if (api.at(0) == QLatin1String("connections"))
        return serveConnections(request, api);
    return notFound();
}

FakeReply FakeService::serveAuth(const RecordedRequest& request, const QString& path)
{
    if (request.method != "POST")
        return notFound();
    const QJsonObject body = request.json();
    // First step of signing in: the challenge and state are kept under a new id, and the returned
    // page address ends in that id. The device name must be a string but is not stored.
    if (path == QLatin1String("auth/requests")) {
        const QString challenge = body.value(QLatin1String("code_challenge")).toString();
        const QString state = body.value(QLatin1String("state")).toString();
        if (!isBase64Url43(challenge) || body.value(QLatin1String("code_challenge_method")) != QLatin1String("S256") ||
            state.isEmpty() || !body.value(QLatin1String("device_name")).isString())
            return badRequest(QStringLiteral("Invalid sign-in request."));
        const QString id = QStringLiteral("signin-") + nextSerial();
        m_signIns.insert(id, {challenge, state});
        QUrl page = origin();
        page.setPath(QStringLiteral("/desktop/authorize/") + id);
        return FakeReply::json(QJsonObject{{QStringLiteral("authorization_url"), page.toString()}});
    }
    if (path == QLatin1String("auth/token")) {
        const QString code = body.value(QLatin1String("code")).toString();
        const QByteArray verifier = body.value(QLatin1String("code_verifier")).toString().toUtf8();
        if (body.value(QLatin1String("grant_type")) != QLatin1String("authorization_code") || !m_codes.contains(code))
            return badRequest(QStringLiteral("Invalid authorization code."));
        // Taking the code out makes it usable once, even if the verifier turns out wrong: a second
        // try with the right verifier fails as an invalid code.
        const QString challenge = m_codes.take(code);
        // The proof-key check with method S256: the unpadded base64url form of the verifier's
        // SHA-256 digest must equal the challenge given at the start.
        if (QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256))) != challenge)
            return badRequest(QStringLiteral("Invalid code verifier."));
        return FakeReply::json(issueTokens());
    }
    if (path == QLatin1String("auth/refresh")) {
        const QString refresh = body.value(QLatin1String("refresh_token")).toString();
        // Removal doubles as the validity test and makes refresh tokens single-use. A client must
        // store the new pair from the answer, since sending the old token again gets 401.
        if (!m_refreshTokens.remove(digestOf(refresh)))
            return FakeReply::detail(401, QStringLiteral("Session expired."));
        return FakeReply::json(issueTokens());
    }
    if (path == QLatin1String("auth/logout")) {
        if (!authorised(request))
            return FakeReply::detail(401, QStringLiteral("Authentication required."));
        // A second logout with the same token gets 401, as its digest has gone from the set by
        // then.
        m_accessTokens.remove(digestOf(QString::fromUtf8(request.header("Authorization").mid(7))));
        return FakeReply::json(QJsonObject{});
    }
    return notFound();
}

// Fields follow the status: running adds progress, completed adds the result, and the other states
// show just id and status. The flag for a repeated request is present only when true.
QJsonObject FakeService::jobView(const Job& job, bool replayed) const
{
    QJsonObject view{{QStringLiteral("id"), job.id}, {QStringLiteral("status"), job.status}};
    if (job.status == QLatin1String("running"))
        view.insert(QStringLiteral("progress"), 0.5);
    if (job.status == QLatin1String("completed")) {
        if (job.word == QLatin1String("analyze")) {
            view.insert(QStringLiteral("score"), 0.12);
            view.insert(QStringLiteral("analysis"), QJsonObject{{QStringLiteral("score"), 0.12},
                                                                {QStringLiteral("label"), QStringLiteral("human")}});
        } else {
            const QString output = QStringLiteral("Rewritten: ") + job.text;
            view.insert(QStringLiteral("output"), output);
            QJsonObject metadata{{QStringLiteral("alternatives"),
                                  QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("draft-1")},
                                                         {QStringLiteral("text"), output}}}}};
            if (job.translationTarget)
                metadata.insert(QStringLiteral("translation_target"), *job.translationTarget);
            view.insert(QStringLiteral("metadata"), metadata);
        }
    }
    if (replayed)
        view.insert(QStringLiteral("replayed"), true);
    return view;
}

FakeReply FakeService::serveJobs(const RecordedRequest& request, const QStringList& segments)
{
    const QString word = segments.at(0);
    const bool translated = segments.size() == 2 && segments.at(1) == QLatin1String("translated");
    // Creates a job on the bare word, or on the translated path for rewrites alone. Other POST
    // requests go on to the lookup below and end as not found.
    if (request.method == "POST" && (segments.size() == 1 || (translated && word == QLatin1String("rewrite")))) {
        const QJsonObject body = request.json();
        const QString key = QString::fromUtf8(request.header("Idempotency-Key"));
        if (key.isEmpty())
            return badRequest(QStringLiteral("Idempotency-Key required."));
        if (!body.value(QLatin1String("text")).isString() || !body.value(QLatin1String("document")).isObject() ||
            !body.value(QLatin1String("language")).isString())
            return FakeReply::detail(422, QStringLiteral("Invalid job."));
        // The target must be present on the translated path and absent elsewhere; either mismatch
        // is refused.
        if (translated != body.contains(QLatin1String("translation_target")))
            return FakeReply::detail(422, QStringLiteral("Translation target and path disagree."));
        // A repeated key returns the job it first created, in its present state, without counting
        // as a poll. The body must pass the checks above but is not compared with the first one.
        if (const auto known = m_jobsByKey.constFind(key); known != m_jobsByKey.constEnd())
            return FakeReply::json(jobView(m_jobs.value(*known), true));
        Job job;
        job.id = QStringLiteral("job-") + nextSerial();
        job.word = word;
        job.status = QStringLiteral("queued");
        job.text = body.value(QLatin1String("text")).toString();
        if (translated)
            job.translationTarget = body.value(QLatin1String("translation_target")).toString();
        m_jobs.insert(job.id, job);
        m_jobsByKey.insert(key, job.id);
        return FakeReply::json(jobView(job, false));
    }
    if (segments.size() != 2)
        return notFound();
    const auto found = m_jobs.find(segments.at(1));
    // A job answers only under its own word, so the id of an analyze job is not found under
    // rewrite.
    if (found == m_jobs.end() || found->word != word)
        return notFound();
    Job& job = *found;
    if (request.method == "GET") {
        // Reading is what moves a job forward, so tests need no clock. With pollsUntilComplete at
        // 2, the first GET reports running and the second completed; at 1 or less, the first
        // already completes it. A job being cancelled becomes cancelled on the next GET.
        if (job.status == QLatin1String("cancelling"))
            job.status = QStringLiteral("cancelled");
        else if (job.status == QLatin1String("queued") || job.status == QLatin1String("running"))
            job.status = ++job.polls >= pollsUntilComplete ? QStringLiteral("completed") : QStringLiteral("running");
        return FakeReply::json(jobView(job, false));
    }
    if (request.method == "DELETE") {
        // A finished job keeps its status, so cancelling too late still returns the result.
        // Otherwise the job waits in cancelling for the next GET.
        if (job.status != QLatin1String("completed") && job.status != QLatin1String("failed") &&
            job.status != QLatin1String("cancelled"))
            job.status = QStringLiteral("cancelling");
        return FakeReply::json(jobView(job, false));
    }
    return notFound();
}

FakeReply FakeService::serveStyle(const RecordedRequest& request, const QStringList& segments)
{
    if (segments.size() == 1 && request.method == "GET")
        return FakeReply::json(QJsonObject{{QStringLiteral("profiles"), styleProfiles}});
    if (segments.size() == 1 && request.method == "POST") {
        const QJsonObject body = request.json();
        const QJsonValue samples = body.value(QLatin1String("samples"));
        if (!body.value(QLatin1String("language")).isString() || !isStringList(samples) ||
            !body.value(QLatin1String("consent")).isBool())
            return FakeReply::detail(422, QStringLiteral("Invalid samples."));
        // Tested apart from the type check above, so that a refusal of consent gives a different
        // message from a malformed request.
        if (!body.value(QLatin1String("consent")).toBool())
            return FakeReply::detail(422, QStringLiteral("Consent is required."));
        // Words are runs of text between spaces: the samples "one two" and "three" count as 3.
        // Line breaks do not separate words.
        qint64 words = 0;
        for (const QJsonValue& sample : samples.toArray())
            words += sample.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        // The revision is new for each profile, and approval has to quote it. The state stays at
        // building until that approval.
        styleProfiles.append(QJsonObject{{QStringLiteral("language"), body.value(QLatin1String("language"))},
                                         {QStringLiteral("revision"), QStringLiteral("rev-") + nextSerial()},
                                         {QStringLiteral("state"), QStringLiteral("building")},
                                         {QStringLiteral("word_count"), words},
                                         {QStringLiteral("sample_count"), samples.toArray().size()}});
        return FakeReply::json(QJsonObject{});
    }
    if (segments.size() < 2)
        return notFound();
    const QString language = segments.at(1);
    for (qsizetype i = 0; i < styleProfiles.size(); ++i) {
        QJsonObject profile = styleProfiles.at(i).toObject();
        if (profile.value(QLatin1String("language")).toString() != language)
            continue;
        if (segments.size() == 2 && request.method == "DELETE") {
            styleProfiles.removeAt(i);
            return FakeReply::json(QJsonObject{});
        }
        if (segments.size() == 3 && segments.at(2) == QLatin1String("approve") && request.method == "POST") {
            // The client must name the revision it was shown; a different one gets 409 and the
            // profile stays unapproved.
            if (request.json().value(QLatin1String("revision")) != profile.value(QLatin1String("revision")))
                return FakeReply::detail(409, QStringLiteral("This guide has changed."));
            profile.insert(QStringLiteral("state"), QStringLiteral("ready"));
            // The profile was read out as a copy, so the change has to be written back to the
            // array.
            styleProfiles.replace(i, profile);
            return FakeReply::json(QJsonObject{});
        }
    }
    return notFound();
}

FakeReply FakeService::serveConnections(const RecordedRequest& request, const QStringList& segments)
{
    if (segments.size() == 1 && request.method == "GET")
        return FakeReply::json(QJsonObject{{QStringLiteral("connections"), connections}});
    if (segments.size() < 2)
        return notFound();
    for (qsizetype i = 0; i < connections.size(); ++i) {
        QJsonObject entry = connections.at(i).toObject();
        if (entry.value(QLatin1String("provider")).toString() != segments.at(1))
            continue;
        // Gives an empty string when there is no third segment, where at(2) would be out of range.
        const QString action = segments.value(2);
        const QJsonObject body = request.json();
        if (segments.size() == 2 && request.method == "DELETE") {
            // The entry stays in the list with a new state, so the provider is still reported and
            // a resume can set it to connected again.
            entry.insert(QStringLiteral("state"), QStringLiteral("disconnected"));
        } else if (segments.size() == 3 && request.method == "POST" &&
                   (action == QLatin1String("pause") || action == QLatin1String("resume"))) {
            entry.insert(QStringLiteral("state"),
                         action == QLatin1String("pause") ? QStringLiteral("paused") : QStringLiteral("connected"));
        } else if (segments.size() == 3 && request.method == "POST" && action == QLatin1String("settings")) {
            const QJsonObject rules = body.value(QLatin1String("rules")).toObject();
            const QString chosen = body.value(QLatin1String("action")).toString();
            // Missing rules arrive as an empty object, so they fail here as well. All checks come
            // before the first change, which means a refused request leaves the earlier settings
            // whole.
            if (!isStringList(rules.value(QLatin1String("senders"))) ||
                !isStringList(rules.value(QLatin1String("domains"))) ||
                !isStringList(rules.value(QLatin1String("labels"))) ||
                !body.value(QLatin1String("confirm_action")).isBool() ||
                !QStringList{QStringLiteral("label"), QStringLiteral("archive"), QStringLiteral("spam")}.contains(
                    chosen))
                return FakeReply::detail(422, QStringLiteral("Invalid settings."));
            // The new rules replace the old object outright; lists are not merged.
            entry.insert(QStringLiteral("rules"), rules);
            entry.insert(QStringLiteral("action"), chosen);
        } else if (segments.size() == 4 && request.method == "POST" && action == QLatin1String("restore")) {
            QJsonArray moves = entry.value(QLatin1String("recent_moves")).toArray();
            qsizetype index = -1;
            for (qsizetype m = 0; m < moves.size(); ++m)
                if (moves.at(m).toObject().value(QLatin1String("id")).toString() == segments.at(3))
                    index = m;
            // An unknown move is not found, and neither is one already restored: after move-1 has
            // been taken out, asking for it again gets 404.
            if (index < 0)
                return notFound();
            moves.removeAt(index);
            entry.insert(QStringLiteral("recent_moves"), moves);
        } else {
            return notFound();
        }
        // Reached only by the branches that succeeded. The entry is a copy, so without this line
        // their changes would be lost.
        connections.replace(i, entry);
        return FakeReply::json(QJsonObject{});
    }
    return notFound();
}

} // namespace lorvane::test
