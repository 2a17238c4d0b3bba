#include "platform/ProcessToolRunner.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;
using namespace std::chrono_literals;

class TestProcessToolRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toolsReportStatusAndOutput_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");

        QTest::newRow("success") << QStringLiteral("echo attached") << 0 << QByteArray("attached\n");
        QTest::newRow("failure") << QStringLiteral("echo no; exit 3") << 3 << QByteArray("no\n");
        QTest::newRow("killed by a signal") << QStringLiteral("echo half; kill -9 $$") << -1 << QByteArray("half\n");
        QTest::newRow("much output") << QStringLiteral("head -c 300000 /dev/zero") << 0 << QByteArray(300000, '\0');
        QTest::newRow("output past the limit kept to it")
            << QStringLiteral("head -c 5000000 /dev/zero") << 0 << QByteArray(ProcessToolRunner::kOutputLimit, '\0');
    }

    void toolsReportStatusAndOutput()
    {
        QFETCH(QString, script);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        const ToolRunner::Result result = ProcessToolRunner().run(QStringLiteral("/bin/sh"), {"-c", script});
        QCOMPARE(result.status, status);
        QCOMPARE(result.output, output);
    }

    void missingToolFails() { QCOMPARE(ProcessToolRunner().run(QStringLiteral("/nonexistent/tool"), {}).status, -1); }

    void hangingToolIsStoppedAtTheTimeLimit_data()
    {
        QTest::addColumn<QString>("script");
        // Silent, and talking now and then: neither may keep the runner waiting past its limit.
        QTest::newRow("silent") << QStringLiteral("echo started; exec sleep 600");
        QTest::newRow("chatty") << QStringLiteral("echo started; while :; do echo more; sleep 0.05; done");
    }

    void hangingToolIsStoppedAtTheTimeLimit()
    {
        QFETCH(QString, script);
        QElapsedTimer clock;
        clock.start();
        // Long enough for the shell to start and speak on a loaded machine: at 300 ms it sometimes had not.
        const ToolRunner::Result result = ProcessToolRunner(5s).run(QStringLiteral("/bin/sh"), {"-c", script});
        QCOMPARE(result.status, -1);
        QVERIFY(result.output.startsWith("started\n"));
        // Far below the tool's own ten minutes, with room for a loaded machine.
        QVERIFY2(clock.elapsed() < 60'000, qPrintable(QString::number(clock.elapsed())));
    }

    // What the tool started goes with it: a child left running would outlive the install that ran it.
    void processesTheToolStartedAreStoppedWithIt()
    {
        QTemporaryDir folder;
        const QString pidFile = folder.filePath(QStringLiteral("child"));
        const QString script = QStringLiteral("sleep 600 & echo $! > '%1'; echo started; wait").arg(pidFile);
        const ToolRunner::Result result = ProcessToolRunner(300ms).run(QStringLiteral("/bin/sh"), {"-c", script});
        QCOMPARE(result.status, -1);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray child = file.readAll().trimmed();
        QVERIFY(!child.isEmpty());
        // Gone, or a zombie waiting for a parent that reaps it: either way no longer running.
        const auto running = [&child] {
            QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(child) + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = stat.readAll();
            return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
        };
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 20000);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestProcessToolRunner)
#include "tst_processtoolrunner.moc"
