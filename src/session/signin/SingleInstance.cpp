#include "session/signin/SingleInstance.h"

#include "core/Bundle.h"
#include "platform/LocalPeer.h"
#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <memory>

Q_LOGGING_CATEGORY(lcInstance, "app.lorvane.desktop.instance")

namespace lorvane {

namespace {

// One message per connection: "show\n" or "open <encoded URL>\n"; the instance answers "ok\n".
constexpr char kShow[] = "show";
constexpr char kOpen[] = "open ";
constexpr char kAcknowledge[] = "ok\n";
// A callback URL is short; anything longer is not one of ours and is not read further.
constexpr qsizetype kMaximumMessage = 16 * 1024;

bool isCallback(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String(SingleInstance::kScheme);
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    // Only a folder of the user's own that nobody else can enter will do: in a shared one another user
    // could create the channel first and receive the sign-in callback with its one-time code. Qt gives no
    // runtime directory when the one it would use belongs to someone else; the private temporary folder
    // is checked the same way.
    QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!TemporaryFolder::isPrivate(directory))
        directory = TemporaryFolder::userPrivate();
    if (directory.isEmpty()) {
        // Without XDG_RUNTIME_DIR both folders lie in the shared temporary folder, where another user can
        // take their names first. That only turns the single instance off; it is said, as it may be on purpose.
        qCWarning(lcInstance).noquote() << "single instance is off: no runtime directory and no private folder in"
                                        << QDir::tempPath() << "(XDG_RUNTIME_DIR is"
                                        << (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ? "unset)" : "not usable)")
                                        << "- another user of this computer may have taken their names";
        return {};
    }
    return QDir(directory).filePath(QString::fromLatin1(kBundleIdentifier) + QLatin1String(".instance"));
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (m_name.isEmpty()) {
        qCWarning(lcInstance) << "no private folder for the single-instance channel";
        return false;
    }
    // Listening would quietly replace the socket of a running instance, so ask first whether one
    // answers. Nobody answering means a socket file left behind by a crash, which is taken over.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(m_name);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        qCWarning(lcInstance) << "cannot listen on" << m_name << server->errorString();
        return false;
    }
    m_server = server.release();
    m_server->setParent(this);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The socket file is closed to others, but a callback carries a one-time code: a process of
        // another user that got through anyway is not listened to.
        if (!LocalPeer::isSameUser(socket->socketDescriptor())) {
            qCWarning(lcInstance) << "refused a connection of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    // A line longer than a message can be is dropped whole: cut short, a URL could still read as a callback.
    const qsizetype end = socket->peek(kMaximumMessage + 1).indexOf('\n');
    if (end < 0) {
        if (socket->bytesAvailable() > kMaximumMessage) {
            qCInfo(lcInstance) << "ignored an overlong message of another launch";
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->read(end + 1).trimmed();
    socket->write(kAcknowledge);
    socket->flush();
    socket->disconnectFromServer();
    if (line == kShow) {
        Q_EMIT showRequested();
        return;
    }
    if (line.startsWith(kOpen)) {
        const QUrl url = QUrl::fromEncoded(line.mid(qsizetype(sizeof(kOpen) - 1)), QUrl::StrictMode);
        if (isCallback(url)) {
            Q_EMIT callbackReceived(url);
            return;
        }
    }
    qCInfo(lcInstance) << "ignored a message of another launch";
}

bool SingleInstance::handOff(const QString& name, const QStringList& arguments, int timeoutMs)
{
    QByteArray message = QByteArray(kShow) + '\n';
    for (const QString& argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (isCallback(url)) {
            message = QByteArray(kOpen) + url.toEncoded() + '\n';
            break;
        }
    }
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The URL is only handed to an instance of the same user, never to whoever else listens there.
    if (!LocalPeer::isSameUser(socket.socketDescriptor())) {
        qCWarning(lcInstance) << "the single-instance channel belongs to another user";
        return false;
    }
    // No callback is this long. The running instance would not take it, and a second instance must not
    // start beside it for it either: the launch ends with nothing handed over.
    if (message.size() > kMaximumMessage) {
        qCWarning(lcInstance) << "refused a URL of" << message.size() << "bytes; nothing handed over";
        return true;
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer tells the message arrived; without it the URL may be lost, and the caller should not
    // exit as if it had been handled.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == QByteArrayLiteral("ok");
}

} // namespace lorvane
