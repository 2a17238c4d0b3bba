// The placement of real windows on given desktops: the panel's first place from the stored corner (stored as
// the settings file gives it back: text), its corner kept through moves and screen changes, the editor's
// size by sign-in, the remembered sizes of the settings and history windows and the end of a user's resize.
#include "shell/placement/PanelPlacement.h"
#include "shell/placement/WindowPlacement.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"

#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/StateRecords.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

using namespace lorvane;

namespace {

// A laptop screen with a 25-pixel bar at its top, and a larger screen to its right standing 200 pixels higher.
Desktop laptop(QPoint pointer = QPoint(700, 400))
{
    Desktop desktop;
    desktop.screens.append({QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)});
    desktop.pointer = pointer;
    return desktop;
}

Desktop twoScreens(QPoint pointer)
{
    Desktop desktop = laptop(pointer);
    desktop.screens.append({QRect(1440, -200, 1920, 1080), QRect(1440, -200, 1920, 1080)});
    return desktop;
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<WindowPlacement> m_placement;
    std::unique_ptr<QWidget> m_panel;
    Desktop m_desktop;

    QString preferencesPath() const { return m_home->filePath(QStringLiteral("preferences.ini")); }

    // Preferences as the settings file holds them after a restart: every value is text.
    void writePreferences(const QByteArray& lines)
    {
        QFile file(preferencesPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + lines + "\n");
    }

    static AttachedPlacement settingsPlacement()
    {
        return {PanelPlacement::kSettingsMinimumWidth, &Preferences::settingsPreferredSize,
                &Preferences::setSettingsPreferredSize};
    }

    static AttachedPlacement historyPlacement()
    {
        return {PanelPlacement::kHistoryMinimumWidth, &Preferences::historyPreferredSize,
                &Preferences::setHistoryPreferredSize};
    }

    void makePlacement()
    {
        m_placement = std::make_unique<WindowPlacement>(*m_state);
        m_placement->setDesktop([this] { return m_desktop; });
        m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        m_placement->setPanel(m_panel.get());
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(preferencesPath());
        Platform::install(testPlatform());
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_state = std::make_unique<AppState>(false, false, m_client.get());
        m_desktop = laptop();
        makePlacement();
    }

    void cleanup()
    {
        m_placement.reset();
        m_panel.reset();
        m_state.reset();
        m_client.reset();
        Platform::install({});
        Preferences::useFile({});
        m_home.reset();
    }

    void firstPlacement_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("geometry");
        // The default corner: 16 points inside the bottom-right of the pointer's visible frame.
        QTest::newRow("nothing stored") << QByteArray() << QPoint(700, 400) << QRect(1006, 817, 418, 67);
        QTest::newRow("stored as text") << QByteArray("panelTrailingAnchor=1000, 50") << QPoint(700, 400)
                                        << QRect(582, 783, 418, 67);
        QTest::newRow("stored with spaces")
            << QByteArray("panelTrailingAnchor=\" 1000 \", 50") << QPoint(700, 400) << QRect(582, 783, 418, 67);
        QTest::newRow("not numbers") << QByteArray("panelTrailingAnchor=left, bottom") << QPoint(700, 400)
                                     << QRect(1006, 817, 418, 67);
        QTest::newRow("three numbers") << QByteArray("panelTrailingAnchor=1000, 50, 3") << QPoint(700, 400)
                                       << QRect(1006, 817, 418, 67);
        QTest::newRow("one number") << QByteArray("panelTrailingAnchor=1000") << QPoint(700, 400)
                                    << QRect(1006, 817, 418, 67);
        QTest::newRow("infinite") << QByteArray("panelTrailingAnchor=inf, 50") << QPoint(700, 400)
                                  << QRect(1006, 817, 418, 67);
        // A corner on a screen that is gone: the default corner of the pointer's screen.
        QTest::newRow("on no screen") << QByteArray("panelTrailingAnchor=9000, 50") << QPoint(700, 400)
                                      << QRect(1006, 817, 418, 67);
        // A corner under the top bar lies outside every visible frame.
        QTest::newRow("under the top bar")
            << QByteArray("panelTrailingAnchor=1000, 880") << QPoint(700, 400) << QRect(1006, 817, 418, 67);
        QTest::newRow("pointer off every screen: the main one")
            << QByteArray() << QPoint(-300, -300) << QRect(1006, 817, 418, 67);
    }

    void firstPlacement()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, geometry);
        writePreferences(stored);
        m_desktop = laptop(pointer);
        m_placement->placePanel();
        QVERIFY(m_placement->hasPlacedPanel());
        QCOMPARE(m_panel->geometry(), geometry);
        // A second call leaves the panel where it is now.
        m_panel->setGeometry(QRect(10, 10, 418, 67));
        m_placement->placePanel();
        QCOMPARE(m_panel->geometry(), QRect(10, 10, 418, 67));
    }

    // The pointer's screen decides; a corner remembered on the other screen is pulled into it.
    void firstPlacementOnTwoScreens()
    {
        writePreferences("panelTrailingAnchor=2500, 300");
        m_desktop = twoScreens(QPoint(2000, 100));
        m_placement->placePanel();
        // The second screen's visible frame is (1440, 20, 1920, 1080) in placement coordinates.
        QCOMPARE(m_panel->geometry(), QRect(2082, 533, 418, 67));

        writePreferences("panelTrailingAnchor=2500, 300");
        m_desktop = twoScreens(QPoint(100, 100));
        makePlacement();
        m_placement->placePanel();
        QCOMPARE(m_panel->geometry(), QRect(1006, 533, 418, 67));
    }

    // Saved from the frame on screen, the corner brings the panel back to the same pixels at the next launch.
    void savedPositionComesBackExactly()
    {
        m_placement->placePanel();
        m_panel->setGeometry(QRect(300, 200, 418, 67));
        m_placement->panelDragged();
        QCOMPARE(*m_placement->panelAnchor(), QPointF(718, 633));
        QCOMPARE(Preferences::panelTrailingAnchor(), std::optional<QPointF>(QPointF(718, 633)));

        for (int launch = 0; launch < 3; ++launch) {
            makePlacement();
            m_placement->placePanel();
            QCOMPARE(m_panel->geometry(), QRect(300, 200, 418, 67));
            m_placement->savePanelPosition();
        }
    }

    void screenChangeKeepsTheCorner()
    {
        writePreferences("panelTrailingAnchor=2500, 300");
        m_desktop = twoScreens(QPoint(2000, 100));
        m_placement->placePanel();
        const QPointF anchor = *m_placement->panelAnchor();

        // The second screen goes away: the panel comes back into the laptop's visible frame.
        m_desktop = laptop(QPoint(700, 400));
        m_placement->screenChanged();
        QCOMPARE(m_panel->geometry(), QRect(1006, 533, 418, 67));
        QCOMPARE(*m_placement->panelAnchor(), anchor);
        QCOMPARE(Preferences::panelTrailingAnchor(), std::optional<QPointF>(QPointF(2500, 300)));

        // It comes back: the panel stays on the screen it stands on now.
        m_desktop = twoScreens(QPoint(2000, 100));
        m_placement->screenChanged();
        QCOMPARE(m_panel->geometry(), QRect(1006, 533, 418, 67));
    }

    void editorSizeFollowsSignIn()
    {
        QWidget editor(nullptr, Qt::FramelessWindowHint);
        m_placement->setEditor(&editor);
        writePreferences("panelTrailingAnchor=1000, 50");
        m_placement->placePanel();

        m_placement->positionEditor();
        QVERIFY(!m_placement->editorAccountAvailable());
        // Right edge on the panel's, bottom 8 points above the visible toolbar less the editor's own margin.
        QCOMPARE(editor.geometry(), QRect(320, 429, 680, 370));

        m_state->setAccount(test::accountOf(QStringLiteral("a")));
        m_placement->positionEditor();
        QVERIFY(m_placement->editorAccountAvailable());
        QCOMPARE(editor.geometry(), QRect(320, 179, 680, 620));

        // Dragging the panel to the top of the screen moves the editor below it.
        m_panel->setGeometry(QRect(582, 30, 418, 67));
        m_placement->panelDragged();
        QCOMPARE(editor.geometry(), QRect(320, 81, 680, 620));
    }

    void rememberedSizes_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<int>("right");
        QTest::newRow("history raised to its minimum")
            << false << QByteArray("historyPreferredSize=700, 300") << QSize(800, 320) << QSize(800, 320) << 988;
        QTest::newRow("history kept") << false << QByteArray("historyPreferredSize=1000, 700") << QSize(1000, 700)
                                      << QSize(800, 320) << 1016;
        QTest::newRow("history zero width")
            << false << QByteArray("historyPreferredSize=0, 500") << QSize(880, 650) << QSize(800, 320) << 988;
        QTest::newRow("history not numbers")
            << false << QByteArray("historyPreferredSize=wide, 500") << QSize(880, 650) << QSize(800, 320) << 988;
        QTest::newRow("settings raised") << true << QByteArray("settingsPreferredSize=500, 100") << QSize(780, 320)
                                         << QSize(780, 320) << 988;
        QTest::newRow("settings built in") << true << QByteArray() << QSize(840, 720) << QSize(780, 320) << 988;
    }

    void rememberedSizes()
    {
        QFETCH(bool, settings);
        QFETCH(QByteArray, stored);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(int, right);
        writePreferences("panelTrailingAnchor=1000, 50\n" + stored);
        m_placement->placePanel();
        QWidget window;
        window.resize(settings ? QSize(840, 720) : QSize(880, 650));
        m_placement->attach(&window, settings ? settingsPlacement() : historyPlacement());
        m_placement->positionAttachedWindow(&window);
        QCOMPARE(window.size(), size);
        QCOMPARE(window.minimumSize(), minimum);
        // Right edge on the visible toolbar's right edge unless the screen margin pushes it; bottom 8 points
        // above the toolbar.
        QCOMPARE(window.geometry().right() + 1, right);
        QCOMPARE(window.geometry().bottom() + 1, 900 - 113);
    }

    // The user's resize is remembered once it has settled; the sizes the placement gives are not the user's.
    void userResizeIsRememberedAtItsEnd()
    {
        writePreferences("panelTrailingAnchor=1000, 50");
        m_placement->placePanel();
        QWidget history;
        history.resize(880, 650);
        m_state->setHistoryPresented(true);
        m_placement->attach(&history, historyPlacement(), [this] { return m_state->historyPresented(); });
        m_placement->positionAttachedWindow(&history);
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        m_placement->positionAttachedWindows();
        QVERIFY(!m_placement->followingResize(&history));

        history.resize(900, 600);
        history.resize(950, 610);
        QTRY_VERIFY(m_placement->followingResize(&history));
        // The stored size is the outer frame's: the window's size with the window manager's frame around it.
        const QMargins frame = history.windowHandle()->frameMargins();
        const QSizeF outer(950 + frame.left() + frame.right(), 610 + frame.top() + frame.bottom());
        QTRY_COMPARE(Preferences::historyPreferredSize(), std::optional<QSizeF>(outer));
        QCOMPARE(*m_placement->attachedWindowSize(&history), outer);
        // Placed again beside the panel at the new size, which is not taken for another resize.
        QCOMPARE(history.frameGeometry().right() + 1, 988);
        QCOMPARE(history.size(), QSize(950, 610));
        QVERIFY(!m_placement->followingResize(&history));

        // A window created later gets the stored size.
        QWidget next;
        next.resize(880, 650);
        m_placement->attach(&next, historyPlacement());
        m_placement->positionAttachedWindow(&next);
        QCOMPARE(next.size(), outer.toSize());
    }
};

LORVANE_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
