#include "session/signin/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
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
    if (!process.waitForStarted(5000))
        return -1;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
        return -2;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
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
        QTRY_COMPARE(callbacks.size() + shows.size(), 1);
        if (callback.isNull()) {
            QCOMPARE(shows.size(), 1);
        } else {
            QCOMPARE(callbacks.size(), 1);
            QCOMPARE(callbacks.first().first().toUrl().toEncoded(), callback.toUtf8());
        }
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
        QTRY_COMPARE(shows.size(), 1);
    }

    void foreignMessagesAreIgnored()
    {
        SingleInstance instance(m_name);
        QVERIFY(instance.listen());
        QSignalSpy callbacks(&instance, &SingleInstance::callbackReceived);
        QSignalSpy shows(&instance, &SingleInstance::showRequested);

        QLocalSocket socket;
        socket.connectToServer(m_name);
        QVERIFY(socket.waitForConnected(2000));
        socket.write("open https://elsewhere.example/desktop/authorize/x\n");
        QTRY_VERIFY(socket.canReadLine() || socket.state() == QLocalSocket::UnconnectedState);
        QTest::qWait(50);
        QCOMPARE(callbacks.size(), 0);
        QCOMPARE(shows.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
