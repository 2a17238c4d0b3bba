#include "shell/launch/TerminationSignals.h"

#include "support/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace lorvane;

namespace {

/// Set in the second process the test starts: it plays a program whose window never comes back to its loop.
constexpr char kHungProgram[] = "LORVANE_TEST_HUNG_PROGRAM";

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalEndsAProgramWhoseWindowHangs_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("quitFirst");
        QTest::newRow("SIGTERM") << SIGTERM << false;
        QTest::newRow("SIGHUP") << SIGHUP << false;
        // The window quit, but what is destroyed after it (a read the program waits for) never ends.
        QTest::newRow("SIGTERM, hung after the quit") << SIGTERM << true;
    }

    void signalEndsAProgramWhoseWindowHangs()
    {
        QFETCH(int, signal);
        QFETCH(bool, quitFirst);
        if (qEnvironmentVariableIsSet(kHungProgram)) {
            {
                TerminationSignals termination;
                QVERIFY(termination.isInstalled());
                QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
                if (quitFirst) {
                    // The signal is answered, and the program goes on to destroy what it holds.
                    QVERIFY(requested.wait(60000));
                } else {
                    // Busy with work that never ends: the event loop, and with it the quit, is never reached.
                    std::this_thread::sleep_for(std::chrono::minutes(3));
                }
            }
            std::this_thread::sleep_for(std::chrono::minutes(3));
            QFAIL("the signal did not end the program");
        }
        QProcess hung;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kHungProgram), QStringLiteral("1"));
        hung.setProcessEnvironment(environment);
        hung.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("tst_terminationsignals"), QStringLiteral("signalEndsAProgramWhoseWindowHangs:") +
                                                                  QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(hung.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += hung.readAllStandardOutput()).contains("ready") || hung.state() != QProcess::Running, 60000);
        QCOMPARE(hung.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(hung.processId()), signal);
        QVERIFY(hung.waitForFinished(60000));
        QCOMPARE(hung.exitStatus(), QProcess::CrashExit);
        QCOMPARE(hung.exitCode(), signal);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
