#include "session/signin/SingleInstance.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lorvane;

namespace {

QString helperPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/lorvane_launch_helper");
}

/// Runs a second launch without blocking the event loop this process's instance answers on.
int launch(const QString& name, const QStringList& arguments)
{
    QProcess process;
    process.start(helperPath(), QStringList{name} + arguments);
    if (!process.waitForStarted(60000))
        return -1;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000))
        return -2;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

// Becomes the unprivileged "nobody" user in `folder`, entered first: names relative to it then reach its
// files whether or not the folders above it let nobody through (a private temporary folder, the root of a
// freshly made system owned and kept by root). False when it cannot.
bool becomeAnotherUserIn(const char* folder)
{
    return ::chdir(folder) == 0 && ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
           ::setresuid(65534, 65534, 65534) == 0;
}

// Runs `work` in a child process under the unprivileged "nobody" user, in `folder` (see becomeAnotherUserIn),
// and returns its exit status, while this process's event loop goes on serving the channel. Only system calls
// run in the child.
template <typename Work> int asAnotherUser(const QString& folder, Work work)
{
    const QByteArray path = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!becomeAnotherUserIn(path.constData()))
            ::_exit(90);
        ::_exit(work());
    }
    int status = -1;
    if (!QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 60000)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::min(size_t(bytes.size()), sizeof(address.sun_path) - 1));
    return address;
}

bool openToEveryone(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_directory;
    QString m_name;

private Q_SLOTS:
    void init()
    {
        m_directory = std::make_unique<QTemporaryDir>();
        QVERIFY(m_directory->isValid());
        m_name = m_directory->filePath(QStringLiteral("instance"));
        QVERIFY(QFile::exists(helperPath()));
    }

    void secondLaunchHandsOver_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("callback");

        QTest::newRow("no arguments shows") << QStringList() << QString();
        QTest::newRow("callback") << QStringList{QStringLiteral("lorvane://auth/callback?state=a-b_c&code=x%2By")}
                                  << QStringLiteral("lorvane://auth/callback?state=a-b_c&code=x%2By");
        QTest::newRow("callback after an option")
            << QStringList{QStringLiteral("--verbose"), QStringLiteral("lorvane://auth/callback?code=1")}
            << QStringLiteral("lorvane://auth/callback?code=1");
        QTest::newRow("other URL only shows") << QStringList{QStringLiteral("https://elsewhere.example/")} << QString();
    }

    void secondLaunchHandsOver()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, callback);

        SingleInstance instance(m_name);
        QVERIFY(instance.listen());
        QSignalSpy callbacks(&instance, &SingleInstance::callbackReceived);
        QSignalSpy shows(&instance, &SingleInstance::showRequested);

        QCOMPARE(launch(m_name, arguments), 0);
        QTRY_COMPARE_WITH_TIMEOUT(callbacks.size() + shows.size(), 1, LORVANE_AWAIT_MS);
        if (callback.isNull()) {
            QCOMPARE(shows.size(), 1);
        } else {
            QCOMPARE(callbacks.size(), 1);
            QCOMPARE(callbacks.first().first().toUrl().toEncoded(), callback.toUtf8());
        }
    }

    // A URL past what a message may hold is refused by the launch: nothing is handed over, and no second
    // instance starts beside the running one.
    void overlongCallbackIsRefused()
    {
        SingleInstance instance(m_name);
        QVERIFY(instance.listen());
        QSignalSpy callbacks(&instance, &SingleInstance::callbackReceived);
        QSignalSpy shows(&instance, &SingleInstance::showRequested);

        const QString url =
            QStringLiteral("lorvane://auth/callback?state=s&code=") + QString(17 * 1024, QLatin1Char('c'));
        QCOMPARE(launch(m_name, {url}), 0);
        // A message that did arrive would be read before this probe's.
        QCOMPARE(launch(m_name, {}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shows.size(), 1, LORVANE_AWAIT_MS);
        QCOMPARE(callbacks.size(), 0);
    }

    // Cut at the limit, an overlong line could still read as a callback: it is dropped whole.
    void overlongMessageIsDroppedWhole()
    {
        SingleInstance instance(m_name);
        QVERIFY(instance.listen());
        QSignalSpy callbacks(&instance, &SingleInstance::callbackReceived);

        QLocalSocket socket;
        socket.connectToServer(m_name);
        QVERIFY(socket.waitForConnected(LORVANE_AWAIT_MS));
        socket.write("open lorvane://auth/callback?code=" + QByteArray(17 * 1024, 'c') + '\n');
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, LORVANE_AWAIT_MS);
        QCOMPARE(callbacks.size(), 0);
    }

    void launchWithoutRunningInstanceGoesOn()
    {
        QCOMPARE(launch(m_name, {QStringLiteral("lorvane://auth/callback?code=1")}), 1);
    }

    void onlyOneInstanceListens()
    {
        SingleInstance first(m_name);
        QVERIFY(first.listen());
        SingleInstance second(m_name);
        QVERIFY(!second.listen());
        QVERIFY(first.isListening());
    }

    void channelOfADeadInstanceIsTakenOver()
    {
        // A socket file nobody listens on, as a crashed instance leaves it.
        const QByteArray path = QFile::encodeName(m_name);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(descriptor >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(descriptor);
        QVERIFY(QFile::exists(m_name));

        SingleInstance instance(m_name);
        QVERIFY(instance.listen());
        QSignalSpy shows(&instance, &SingleInstance::showRequested);
        QCOMPARE(launch(m_name, {}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shows.size(), 1, LORVANE_AWAIT_MS);
    }

    // A shared temporary folder would let another user create the channel first and receive the sign-in
    // callback. When Qt refuses the runtime directory, the channel lies in a private folder all the same.
    void channelLiesInAPrivateFolder_data()
    {
        QTest::addColumn<bool>("runtimeDirectoryUsable");
        QTest::newRow("runtime directory") << true;
        QTest::newRow("runtime directory refused") << false;
    }

    void channelLiesInAPrivateFolder()
    {
        QFETCH(bool, runtimeDirectoryUsable);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temporary = qgetenv("TMPDIR");
        const QString shared = m_directory->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(openToEveryone(shared));
        qputenv("TMPDIR", QFile::encodeName(shared));
        const QString own = m_directory->filePath(QStringLiteral("run"));
        if (runtimeDirectoryUsable) {
            QVERIFY(QDir().mkdir(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own));
        } else {
            // Qt then tries <temporary>/runtime-<user>; one that is not a folder is refused.
            qunsetenv("XDG_RUNTIME_DIR");
            for (const QString& user : {QStringLiteral("root"), qEnvironmentVariable("USER")}) {
                QFile squatted(shared + QStringLiteral("/runtime-") + user);
                QVERIFY(user.isEmpty() || squatted.open(QIODevice::WriteOnly));
            }
        }
        const QString name = SingleInstance::defaultName();
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", temporary);

        QVERIFY(!name.isEmpty());
        const QString folder = QFileInfo(name).absolutePath();
        QVERIFY2(folder != QFileInfo(shared).absoluteFilePath(), qPrintable(name));
        if (runtimeDirectoryUsable)
            QCOMPARE(folder, QFileInfo(own).absoluteFilePath());
        struct stat status
        {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_uid, ::geteuid());
        QCOMPARE(status.st_mode & 0077, 0u);
    }

    // Another user can take the names of both fallback folders first: that only turns the single instance
    // off, and the log says so.
    void takenFallbackFoldersAreReported()
    {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temporary = qgetenv("TMPDIR");
        const QString shared = m_directory->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(openToEveryone(shared));
        qputenv("TMPDIR", QFile::encodeName(shared));
        qunsetenv("XDG_RUNTIME_DIR");
        for (const QString& taken :
             {QStringLiteral("runtime-root"), QStringLiteral("runtime-") + qEnvironmentVariable("USER"),
              QStringLiteral("Lorvane-") + QString::number(::geteuid())}) {
            QFile squatted(shared + QLatin1Char('/') + taken);
            QVERIFY(taken.endsWith(QLatin1Char('-')) || squatted.open(QIODevice::WriteOnly));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^single instance is off: .*XDG_RUNTIME_DIR is unset.*another user")));
        const QString name = SingleInstance::defaultName();
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", temporary);
        QCOMPARE(name, QString());
    }

    // Even where the socket file's mode does not keep them out, other users get nothing through.
    void otherUsersAreRefusedOnBothEnds()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        QVERIFY(openToEveryone(m_directory->path()));

        SingleInstance instance(m_name);
        QVERIFY(instance.listen());
        QVERIFY(openToEveryone(m_name));
        QSignalSpy callbacks(&instance, &SingleInstance::callbackReceived);
        QSignalSpy shows(&instance, &SingleInstance::showRequested);
        const sockaddr_un address = addressOf(QFileInfo(m_name).fileName());
        const int sent = asAnotherUser(m_directory->path(), [&] {
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                return 10;
            const char message[] = "open lorvane://auth/callback?state=s&code=stolen\n";
            if (::write(descriptor, message, sizeof message - 1) != ssize_t(sizeof message - 1))
                return 11;
            char answer[8];
            // The instance closes the connection without answering.
            return ::read(descriptor, answer, sizeof answer) <= 0 ? 0 : 12;
        });
        QCOMPARE(sent, 0);
        QTest::qWait(100);
        QCOMPARE(callbacks.size() + shows.size(), 0);

        // A channel that another user listens on is told nothing.
        const QString foreign = m_directory->filePath(QStringLiteral("foreign"));
        const sockaddr_un foreignAddress = addressOf(QStringLiteral("foreign"));
        const QByteArray folder = QFile::encodeName(m_directory->path());
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        int received = -1;
        const pid_t listener = ::fork();
        if (listener == 0) {
            if (!becomeAnotherUserIn(folder.constData()))
                ::_exit(90);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(server, reinterpret_cast<const sockaddr*>(&foreignAddress), sizeof foreignAddress) != 0 ||
                ::chmod(foreignAddress.sun_path, 0777) != 0 || ::listen(server, 1) != 0)
                ::_exit(91);
            (void)::write(ready[1], "r", 1);
            const int connection = ::accept(server, nullptr, nullptr);
            char buffer[256];
            const ssize_t count = ::read(connection, buffer, sizeof buffer);
            if (count > 0)
                (void)::write(connection, "ok\n", 3);
            ::_exit(count > 0 ? 1 : 0);
        }
        ::close(ready[1]);
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        QVERIFY(!SingleInstance::handOff(foreign, {QStringLiteral("lorvane://auth/callback?state=s&code=mine")}));
        int status = -1;
        QCOMPARE(::waitpid(listener, &status, 0), listener);
        received = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        QCOMPARE(received, 0);
    }

    // A running instance that is slow to answer (a busy machine, a long text being laid out) has accepted the
    // connection already: the second launch waits for its answer rather than starting beside it.
    void lateAnswerStillHandsOver()
    {
        const QByteArray path = QFile::encodeName(m_name);
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(server >= 0);
        const sockaddr_un address = addressOf(m_name);
        QCOMPARE(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(server, 1), 0);
        QByteArray received;
        std::thread instance([&] {
            const int connection = ::accept(server, nullptr, nullptr);
            char buffer[256];
            ssize_t count = 0;
            while (!received.endsWith('\n') && (count = ::read(connection, buffer, sizeof buffer)) > 0)
                received.append(buffer, count);
            // Answers well after the moment a busy instance could once take before the launch gave up on it.
            std::this_thread::sleep_for(std::chrono::seconds(4));
            (void)::write(connection, "ok\n", 3);
            ::close(connection);
        });
        const bool handed = SingleInstance::handOff(m_name, {QStringLiteral("lorvane://auth/callback?code=late")});
        instance.join();
        ::close(server);
        ::unlink(path.constData());
        QVERIFY(handed);
        QCOMPARE(received, QByteArrayLiteral("open lorvane://auth/callback?code=late\n"));
    }

    void foreignMessagesAreIgnored()
    {
        SingleInstance instance(m_name);
        QVERIFY(instance.listen());
        QSignalSpy callbacks(&instance, &SingleInstance::callbackReceived);
        QSignalSpy shows(&instance, &SingleInstance::showRequested);

        QLocalSocket socket;
        socket.connectToServer(m_name);
        QVERIFY(socket.waitForConnected(LORVANE_AWAIT_MS));
        socket.write("open https://elsewhere.example/desktop/authorize/x\n");
        QTRY_VERIFY_WITH_TIMEOUT(socket.canReadLine() || socket.state() == QLocalSocket::UnconnectedState,
                                 LORVANE_AWAIT_MS);
        QTest::qWait(50);
        QCOMPARE(callbacks.size(), 0);
        QCOMPARE(shows.size(), 0);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
