// The companion windows of the running program on a real X server with a window manager: the settings window
// opens with its title bar clear of the always-on-top toolbar and inside the screen's work area, and a forced
// sign-out shows the editor's sign-in card alone, never over the history or settings window.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/placement/PanelPlacement.h"

#include "core/Preferences.h"
#include "platform/Platform.h"
#include "session/service/APIError.h"

#include "support/FakeLaunchAtLogin.h"
#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

class CompanionsX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    AppState& state() const { return m_program->delegate->state(); }
    WindowPresentation& presentation() const { return m_program->delegate->presentation(); }

    /// The toolbar itself: the panel without the transparent margin around it.
    QRect toolbarOnScreen() const
    {
        const int margin = int(PanelPlacement::kToolbarMargin);
        return m_program->delegate->panel()->frameGeometry().marginsRemoved(QMargins(margin, margin, margin, margin));
    }

private Q_SLOTS:
    void init()
    {
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")));
        // The settings window's general pane reads the start at login.
        Platform platform = Platform::current();
        platform.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        Platform::install(platform);
        Preferences::setDisableAnimations(true);
        // The toolbar at the top of the screen, where a window opened beside it goes below it.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const qreal top = screen.bottom() + 1 - available.top() - PanelPlacement::kScreenMargin;
        Preferences::setPanelTrailingAnchor(
            QPointF(available.right() + 1 - PanelPlacement::kScreenMargin, top - PanelPlacement::kPanelHeight));
        QVERIFY(m_program->launch());
        QVERIFY(QTest::qWaitForWindowExposed(m_program->delegate->panel()));
    }

    void cleanup() { m_program.reset(); }

    void settingsOpensClearOfThePanelInsideTheWorkArea()
    {
        presentation().showWindow(QStringLiteral("settings"));
        QWidget* settings = presentation().window(QStringLiteral("settings"));
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        // Its title bar counts: the window manager's frame is part of what the person sees.
        QTRY_VERIFY_WITH_TIMEOUT(settings->windowHandle()->frameMargins().top() > 0, 60000);
        const QRect available = settings->screen()->availableGeometry();
        QTRY_VERIFY2_WITH_TIMEOUT(!settings->frameGeometry().intersects(toolbarOnScreen()),
                                  qPrintable(QStringLiteral("settings %1,%2 %3x%4, toolbar from y %5 to %6")
                                                 .arg(settings->frameGeometry().x())
                                                 .arg(settings->frameGeometry().y())
                                                 .arg(settings->frameGeometry().width())
                                                 .arg(settings->frameGeometry().height())
                                                 .arg(toolbarOnScreen().top())
                                                 .arg(toolbarOnScreen().bottom())),
                                  60000);
        QTRY_VERIFY(available.contains(settings->frameGeometry()));
    }

    void forcedSignOutLeavesOneCompanion_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("history") << QStringLiteral("history");
        QTest::newRow("settings") << QStringLiteral("settings");
    }

    void forcedSignOutLeavesOneCompanion()
    {
        QFETCH(QString, window);
        presentation().showWindow(window);
        QWidget* companion = presentation().window(window);
        QVERIFY(companion);
        QVERIFY(QTest::qWaitForWindowExposed(companion));
        QVERIFY(presentation().presented(window));

        // The service revokes the session while the window is open.
        state().handle(std::make_exception_ptr(APIError(401, QStringLiteral("Your session has ended."))));
        QVERIFY(!state().account());
        QTRY_VERIFY(editorWindow() && editorWindow()->isVisible());
        QTRY_VERIFY(!companion->isVisible());
        QVERIFY(!presentation().presented(window));
        QVERIFY(state().expanded());
    }
};

LORVANE_TEST_MAIN(CompanionsX11Test)
#include "tst_companions_x11.moc"
