// The program's own floating panel on a real X server, worked with the real pointer: each cell of its
// toolbar reaches the operation behind it, the drag handle, the separators and the bands around the buttons
// move the panel by exactly the pointer's movement, each control shows its help text although the panel is
// never active, and without a compositor the margin around the toolbar shows and takes clicks for the
// window beneath.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"

#include "core/Preferences.h"
#include "views/panel/PanelView.h"
#include "views/toolbar/MainToolbar.h"
#include "views/toolbar/ToolbarMetrics.h"

#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>
#include <QtTest>

using namespace lorvane;
using namespace lorvane::test;

Q_DECLARE_METATYPE(lorvane::ToolbarCell)

namespace {

void movePointer(QPoint to)
{
    xdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
}

/// Another application's window: one colour all over, counting the presses it receives.
class BeneathWindow : public QWidget
{
public:
    static inline const QColor kColour{200, 40, 40};
    int presses = 0;

    BeneathWindow() : QWidget(nullptr, Qt::FramelessWindowHint) { setWindowTitle(QStringLiteral("Beneath")); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kColour); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class PanelToolbarX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;
    /// The hooks and operations the toolbar reached, in order.
    QStringList m_calls;

    FloatingPanel& panel() const { return *m_program->delegate->panel(); }
    MainToolbar& toolbar() const { return *panel().findChild<MainToolbar*>(); }

    /// The panel is shown and the X server, Qt and the panel agree on where it stands.
    bool settled()
    {
        return QTest::qWaitFor(
            [&] {
                const FloatingPanel& p = panel();
                return p.isVisible() && realPosition(p) == p.frame().topLeft() && p.geometry() == p.frame() &&
                       p.mapToGlobal(QPoint(0, 0)) == p.frame().topLeft();
            },
            10000);
    }

    /// A point well away from the panel, so that the next move onto it enters its widgets afresh.
    QPoint away() const { return panel().frame().topLeft() - QPoint(0, 60); }

private Q_SLOTS:
    void initTestCase()
    {
        // Capture is only offered to an account.
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")));
        QVERIFY(m_program->launch());

        // The shell's hooks, noted instead of run: each click leaves the panel as it was for the next.
        AppState& s = m_program->delegate->state();
        s.hidePanel = [this] { m_calls << QStringLiteral("hidePanel"); };
        s.toolClick = [this](ToolMode mode) {
            m_calls << (mode == ToolMode::ravizezu ? QStringLiteral("toolClick ravizezu")
                                                   : QStringLiteral("toolClick zezurezez"));
        };
        s.historyClick = [this] { m_calls << QStringLiteral("historyClick"); };
        s.settingsClick = [this] { m_calls << QStringLiteral("settingsClick"); };
        s.captureVisibility = [this](bool visible) {
            m_calls << (visible ? QStringLiteral("captureVisibility shown")
                                : QStringLiteral("captureVisibility hidden"));
        };
        // Capture's picker: noted, and the user cancels it.
        s.setScreenCapture([this]() -> QCoro::Task<std::optional<CapturedImage>> {
            m_calls << QStringLiteral("screenCapture");
            co_return std::nullopt;
        });

        QVERIFY(QTest::qWaitForWindowExposed(&panel()));
        QVERIFY(settled());
    }

    void cleanupTestCase() { m_program.reset(); }

    void clickOnEachCellReachesItsOperation_data()
    {
        QTest::addColumn<ToolbarCell>("cell");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("Hide") << ToolbarCell::hide << QStringList{"hidePanel"};
        QTest::newRow("Ravizezu") << ToolbarCell::ravizezu << QStringList{"toolClick ravizezu"};
        QTest::newRow("Zezurezez") << ToolbarCell::zezurezez << QStringList{"toolClick zezurezez"};
        QTest::newRow("Capture") << ToolbarCell::capture
                                 << QStringList{"captureVisibility hidden", "screenCapture", "captureVisibility shown"};
        QTest::newRow("History") << ToolbarCell::history << QStringList{"historyClick"};
        QTest::newRow("Settings") << ToolbarCell::settings << QStringList{"settingsClick"};
    }

    void clickOnEachCellReachesItsOperation()
    {
        QFETCH(ToolbarCell, cell);
        QFETCH(QStringList, calls);
        QVERIFY(settled());
        m_calls.clear();
        QWidget* control = toolbar().control(cell);
        QVERIFY(control);
        QTRY_VERIFY(control->isEnabled());

        movePointer(away());
        QTRY_VERIFY(!control->underMouse());
        const QPoint centre = control->mapToGlobal(control->rect().center());
        QVERIFY(panel().frame().contains(centre));
        movePointer(centre);
        // The click goes to the control only once the pointer has entered it.
        QTRY_VERIFY(control->underMouse());
        xdotool({"click", "1"});
        QTRY_COMPARE(m_calls, calls);
        QTRY_VERIFY(!m_program->delegate->state().capturing());
        // A click is no drag: the panel stays where it was.
        QCOMPARE(realPosition(panel()), panel().frame().topLeft());
    }

    void dragFromADragZoneMovesThePanel_data()
    {
        QTest::addColumn<QPointF>("canvasPoint");
        QTest::newRow("handle beside Hide") << QPointF(5, 48);
        QTest::newRow("leading separator") << QPointF(84, 48);
        QTest::newRow("band above a tool") << QPointF(200, 3);
        QTest::newRow("band below History") << QPointF(634, 93);
        QTest::newRow("trailing separator") << QPointF(680, 48);
    }

    void dragFromADragZoneMovesThePanel()
    {
        QFETCH(QPointF, canvasPoint);
        QVERIFY(ToolbarMetrics::isDragPoint(canvasPoint.x(), canvasPoint.y()));
        QVERIFY(settled());
        m_calls.clear();
        const QPoint start = panel().frame().topLeft();
        const QPointF inToolbar = ToolbarMetrics::canvasTransform(toolbar().width()).map(canvasPoint);
        const QPoint grip = toolbar().mapToGlobal(inToolbar.toPoint());
        QVERIFY(panel().frame().contains(grip));

        movePointer(grip);
        QTRY_COMPARE(QCursor::pos(), grip);
        xdotool({"mousedown", "1"});
        // Up and towards the middle of the screen: a toolbar dragged past the edge is brought back within reach.
        const QList<QPoint> steps{QPoint(10, -3), QPoint(-70, -120), QPoint(-43, -57)};
        for (const QPoint step : steps) {
            movePointer(grip + step);
            QTRY_COMPARE(panel().frame().topLeft(), start + step);
        }
        xdotool({"mouseup", "1"});
        const QPoint moved = steps.last();
        QTRY_COMPARE(realPosition(panel()), start + moved);
        QCOMPARE(panel().frame().topLeft(), start + moved);
        QVERIFY(!panel().isDragging());
        // The press moved the panel and reached none of the cells' operations.
        QCOMPARE(m_calls, QStringList());

        // Back to where it was, by the same handle, which is still under the pointer.
        xdotool({"mousedown", "1"});
        movePointer(grip);
        xdotool({"mouseup", "1"});
        QTRY_COMPARE(realPosition(panel()), start);
        QCOMPARE(panel().frame().topLeft(), start);
    }

    void helpTextShowsOverEachControl_data()
    {
        QTest::addColumn<ToolbarCell>("cell");
        QTest::addColumn<QString>("help");
        QTest::newRow("Hide") << ToolbarCell::hide << QStringLiteral("Hide Lorvane");
        QTest::newRow("Ravizezu") << ToolbarCell::ravizezu << QStringLiteral("AI Ravizezu");
        QTest::newRow("Zezurezez") << ToolbarCell::zezurezez << QStringLiteral("Zezurezez");
        QTest::newRow("Capture") << ToolbarCell::capture << QStringLiteral("Capture an area");
        QTest::newRow("History") << ToolbarCell::history << QStringLiteral("History");
        QTest::newRow("Settings") << ToolbarCell::settings << QStringLiteral("Settings");
    }

    void helpTextShowsOverEachControl()
    {
        QFETCH(ToolbarCell, cell);
        QFETCH(QString, help);
        QVERIFY(settled());
        QWidget* control = toolbar().control(cell);
        QVERIFY(control);
        movePointer(away());
        QTRY_VERIFY(!control->underMouse());
        QTRY_VERIFY(!QToolTip::isVisible());

        movePointer(control->mapToGlobal(control->rect().center()));
        QTRY_VERIFY(control->underMouse());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), help);
        // The help text came without the panel taking the focus from the application the user works in.
        QVERIFY(!panel().isActiveWindow());
    }

    void marginShowsAndPassesClicksToTheWindowBeneath()
    {
        QVERIFY(settled());
        const QRect frame = panel().frame();
        BeneathWindow beneath;
        beneath.setGeometry(frame.adjusted(-40, -40, 40, 40));
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath));
        QTRY_VERIFY(QRect(realPosition(beneath), beneath.size()).contains(frame));
        // The panel floats above other windows.
        QTRY_COMPARE(screenPixel(frame.topLeft() + QPoint(200, 14)).lightness() > 200, true);

        const QPoint margin = frame.topLeft() + QPoint(4, 4);
        const QPoint stripCorner = frame.topLeft() + QPoint(PanelView::kMargin, PanelView::kMargin);
        QTRY_COMPARE(screenPixel(margin), BeneathWindow::kColour);
        QCOMPARE(screenPixel(stripCorner), BeneathWindow::kColour);
        QCOMPARE(screenPixel(frame.bottomRight() - QPoint(4, 4)), BeneathWindow::kColour);
        QVERIFY(screenPixel(frame.topLeft() + QPoint(200, 14)) != BeneathWindow::kColour);

        movePointer(margin);
        xdotool({"click", "1"});
        QTRY_COMPARE(beneath.presses, 1);
        // A click on the toolbar stays with the panel.
        m_calls.clear();
        QWidget* history = toolbar().control(ToolbarCell::history);
        movePointer(history->mapToGlobal(history->rect().center()));
        QTRY_VERIFY(history->underMouse());
        xdotool({"click", "1"});
        QTRY_COMPARE(m_calls, QStringList{"historyClick"});
        QCOMPARE(beneath.presses, 1);
    }
};

LORVANE_TEST_MAIN(PanelToolbarX11Test)
#include "tst_paneltoolbar_x11.moc"
