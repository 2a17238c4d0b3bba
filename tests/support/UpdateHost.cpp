/*
 * Serves canned HTTP replies on the loopback interface and records what was asked for. A new
 * connection gets an entry in m_connections, which gathers the request until its headers are
 * complete; the path then picks the reply from the routes. Short replies are written at once,
 * while long ones are generated piece by piece as the socket drains, with the entry holding the
 * bytes still to queue. Listening must succeed before an origin or URL is of use.
 */
#include "UpdateHost.h"

#include <QTcpSocket>

namespace lorvane::test {

namespace {

constexpr qint64 kStreamChunk = 64 * 1024;
// Keeping little in the socket's own buffer means the bytes counted as sent are close to what the client took.
constexpr qint64 kStreamBacklog = 128 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

UpdateHost::UpdateHost(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &UpdateHost::accept);
}

bool UpdateHost::listen()
{
    // Port 0 lets the system choose a free port, which origin() then reads back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString UpdateHost::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

QString UpdateHost::url(const QString& path) const
{
    return origin() + path;
}

void UpdateHost::route(const QString& path, const Reply& reply)
{
    // A second reply for the same path replaces the first.
    m_routes.insert(path, reply);
}

void UpdateHost::accept()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_connections.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { stream(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const Connection connection = m_connections.take(socket);
            // What is still queued in the socket never reached the client.
            if (connection.remaining > 0 || socket->bytesToWrite() > 0)
                m_streamed -= socket->bytesToWrite();
            socket->deleteLater();
        });
    }
}

void UpdateHost::readRequest(QTcpSocket* socket)
{
    Connection& connection = m_connections[socket];
    connection.request += socket->readAll();
    // Headers may arrive in pieces, so nothing is answered before the blank line that ends them.
    // Once answered, further bytes on the connection are ignored.
    const qsizetype end = connection.request.indexOf("\r\n\r\n");
    if (connection.answered || end < 0)
        return;
    connection.answered = true;
    const QList<QByteArray> lines = connection.request.left(end).split('\n');
    const QString requestLine = QString::fromLatin1(lines.value(0).trimmed());
    m_requests.append(requestLine);
    // Only the latest request's headers are kept, whereas request lines accumulate.
    m_lastHeaders.clear();
    for (qsizetype i = 1; i < lines.size(); ++i)
        m_lastHeaders.append(QString::fromLatin1(lines.at(i).trimmed()));
    // "GET /a?b=1 HTTP/1.1" gives "/a?b=1": a query is part of the path the route must match.
    answer(socket, requestLine.section(QLatin1Char(' '), 1, 1));
}

void UpdateHost::answer(QTcpSocket* socket, const QString& path)
{
    const auto found = m_routes.constFind(path);
    Reply reply;
    if (found == m_routes.constEnd()) {
        reply.status = 404;
        reply.body = "not here";
    } else {
        reply = *found;
    }
    // The connection stays open without an answer, so the client is left waiting.
    if (reply.silent)
        return;
    if (reply.hangUp) {
        socket->disconnectFromHost();
        return;
    }
    if (reply.raw) {
        // Sent exactly as given, with no status line or headers added; the disconnect waits until
        // queued bytes are written.
        socket->write(*reply.raw);
        socket->disconnectFromHost();
        return;
    }
    const qint64 length = reply.streamedLength >= 0 ? reply.streamedLength : reply.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) +
                      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(length) +
                      "\r\nConnection: close\r\n";
    for (const QByteArray& header : reply.headers)
        head += header + "\r\n";
    socket->write(head + "\r\n");
    if (reply.streamedLength < 0) {
        socket->write(reply.body);
        socket->disconnectFromHost();
        return;
    }
    m_connections[socket].remaining = reply.streamedLength;
    stream(socket);
}

void UpdateHost::stream(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    // bytesWritten also fires for replies that aren't streamed; their remaining count is zero, so
    // they stop here.
    if (found == m_connections.end() || found->remaining <= 0)
        return;
    // A 300 KiB reply goes out as four full chunks and one of 44 KiB. Queuing pauses at the
    // backlog limit and resumes on the next bytesWritten.
    while (found->remaining > 0 && socket->bytesToWrite() < kStreamBacklog) {
        const qint64 size = std::min(kStreamChunk, found->remaining);
        socket->write(QByteArray(size, 'u'));
        found->remaining -= size;
        m_streamed += size;
    }
    if (found->remaining == 0)
        socket->disconnectFromHost();
}

} // namespace lorvane::test
