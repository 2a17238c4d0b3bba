#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace lorvane {

/// The channel that keeps Lorvane to one running instance per user. The first instance listens on it; a
/// later launch hands its arguments over and exits: a "lorvane:" URL (the browser's sign-in callback,
/// delivered through the desktop entry's URL handler) is passed on, and a launch without one asks the
/// running instance to show itself.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// The callback scheme the desktop entry registers.
    static constexpr char kScheme[] = "lorvane";
    /// How long a second launch waits for the running instance to take its message. Generous: the instance
    /// has already accepted the connection, and giving up early starts a second instance beside it, which
    /// a busy machine or a long text being laid out must not bring about.
    static constexpr int kHandOffTimeoutMs = 15000;

    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    /// The per-user channel: a socket in the user's private runtime directory, else in the private
    /// temporary folder; empty when neither is safely the user's own (then nothing listens or hands off).
    static QString defaultName();

    /// Starts listening; false when another instance already does (or the channel cannot be made). A
    /// channel left behind by an instance that died is taken over. Connections of other users are refused.
    bool listen();
    bool isListening() const;

    /// What a second launch does with its command-line arguments (without the program name): passes the
    /// first "lorvane:" URL among them, or else a request to show, to the instance listening on `name`.
    /// True when that instance took it, so the launch can exit, and also when a URL too long to be a callback
    /// was refused with nothing handed over; false when no instance of this user answered (a listener of
    /// another user is told nothing).
    static bool handOff(const QString& name, const QStringList& arguments, int timeoutMs = kHandOffTimeoutMs);

Q_SIGNALS:
    /// A later launch was started with this callback URL.
    void callbackReceived(const QUrl& url);
    /// A later launch was started without a URL: the user wants to see the application.
    void showRequested();

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace lorvane
