// The program itself on a real X server: a second launch shows the running instance's panel and ends, and
// SIGTERM ends the running instance the way Quit does, while its update check still waits.
#include "session/update/AppUpdate.h"
#include "support/FakeService.h"
#include "support/TestMain.h"
#include "support/UpdateHost.h"
#include "support/X11Fixtures.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace lorvane::test;

namespace {

QString run(const QStringList& arguments)
{
    return QString::fromUtf8(runToEnd(QStringLiteral("xdotool"), arguments)).trimmed();
}

/// Whether the window is mapped and viewable, as the X server has it.
bool viewable(const QString& window)
{
    return QString::fromUtf8(runToEnd(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}))
        .contains(QStringLiteral("IsViewable"));
}

} // namespace

class SecondLaunchX11Test : public QObject
{
    Q_OBJECT

    FakeService m_service;
    // Never answers: the update check of the running instance waits until the program ends it.
    UpdateHost m_updateHost;
    /// The program's own settings, with onboarding already done: these tests are about the panel.
    QTemporaryDir m_config;

    std::unique_ptr<QProcess> launch(const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LORVANE_SERVICE_ORIGIN"), m_service.origin().toString());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        environment.insert(QString::fromLatin1(lorvane::AppUpdate::kOriginVariable), m_updateHost.origin());
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(LORVANE_PROGRAM), arguments);
        return process;
    }

    /// The visible panel window of the process, once it has one: the one of the panel's width (the editor
    /// window carries the product's name in its title too).
    QString panelOf(const QProcess& process)
    {
        QString panel;
        const bool found = QTest::qWaitFor(
            [&] {
                const QStringList windows =
                    run({"search", "--onlyvisible", "--pid", QString::number(process.processId())})
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (const QString& window : windows) {
                    const QString info = QString::fromUtf8(runToEnd(QStringLiteral("xwininfo"), {"-id", window}));
                    if (info.contains(QStringLiteral("Width: 418\n"))) {
                        panel = window;
                        return true;
                    }
                }
                return false;
            },
            20000);
        return found ? panel : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        QVERIFY(QDir().mkpath(m_config.filePath(QStringLiteral("Lorvane"))));
        QFile settings(m_config.filePath(QStringLiteral("Lorvane/Lorvane.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\npermissionsOnboardingCompletedV2=true\n");
        settings.close();
        QVERIFY(m_updateHost.listen());
        UpdateHost::Reply silent;
        silent.silent = true;
        m_updateHost.route(QString::fromLatin1(lorvane::AppUpdate::kManifestPath), silent);
    }

    void secondLaunchShowsTheRunningPanel()
    {
        std::unique_ptr<QProcess> first = launch();
        QVERIFY(first->waitForStarted());
        const QString panel = panelOf(*first);
        QVERIFY(!panel.isEmpty());

        run({"windowminimize", "--sync", panel});
        QTRY_VERIFY(!viewable(panel));

        std::unique_ptr<QProcess> second = launch();
        QVERIFY(second->waitForFinished(60000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY(viewable(panel));
        QCOMPARE(first->state(), QProcess::Running);
        // The first program asked for updates once its launch had shown its windows.
        QTRY_VERIFY(!m_updateHost.requests().isEmpty());

        // A termination from outside goes through Quit: the program ends normally.
        ::kill(pid_t(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(60000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
    }
};

LORVANE_TEST_MAIN(SecondLaunchX11Test)
#include "tst_secondlaunch_x11.moc"
