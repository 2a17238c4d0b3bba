#include "support/TestMain.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

// The private desktop session the X tests run in: a real X display with a window manager and a tray.
class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnARealXDisplay()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(QGuiApplication::primaryScreen() != nullptr);
        QVERIFY(QGuiApplication::primaryScreen()->geometry().width() >= 1024);
    }

    void offersASystemTray() { QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable()); }
};

LORVANE_TEST_MAIN(TestSession)
#include "tst_session_x11.moc"
