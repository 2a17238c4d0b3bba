/*
 * Sends mouse and key events to a shown FloatingPanel and checks which of them move it, which
 * reach the view it hosts, and how its fractional frame lands on whole pixels. Fixture joins a
 * panel to a counting Content and to hooks that record interactions and finished drags. Its at()
 * turns canvas points into window points, the opposite way to FloatingPanel::canvasPoint, which
 * has a table of its own. Tests that use the mouse wait until the panel is exposed, since the
 * events go to its native window. The last test also sends Escape to an EditorWindow.
 */
#include "shell/windows/EditorWindow.h"
#include "shell/windows/FloatingPanel.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QtTest>

using namespace lorvane;

namespace {

/// The hosted view: counts the presses that reach it.
class Content : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

/// Drag zones for the tests: the top band of the canvas, and its leading 40 units.
bool testDragZone(qreal x, qreal y)
{
    // Canvas y grows upwards, so y > 80 is the top band, and with no upper limit it takes in the
    // margin above the toolbar. The margin to the left has negative x and is left out of the
    // leading zone.
    return y > 80 || (x >= 0 && x < 40);
}

struct Fixture
{
    FloatingPanel panel;
    Content* content = new Content;
    int interactions = 0;
    int finishedDrags = 0;
    QList<QRect> framesAtFinish;

    Fixture()
    {
        panel.setContentView(content);
        panel.dragZone = testDragZone;
        panel.willInteract = [this] { ++interactions; };
        // The frame is recorded inside the hook, so a test can see that the panel already stood at
        // its final place when the hook ran.
        panel.didFinishDrag = [this] {
            ++finishedDrags;
            framesAtFinish << panel.frame();
        };
        // Fractional on purpose: the panel comes to stand at (300, 201), which the drag test
        // checks before it moves anything.
        panel.setFrame(QRectF(300.4, 200.6, FloatingPanel::kWidth, FloatingPanel::kHeight));
        panel.show();
    }
    /// A window point (y down) for a canvas point (y up) of the full-size panel.
    QPoint at(qreal canvasX, qreal canvasY) const
    {
        // 12 is the margin around the toolbar and 0.45 the size of a canvas unit in the window.
        // Canvas (400, 40) gives x = 12 + 180 = 192 and a point 12 + 18 = 30 above the bottom
        // edge.
        const qreal x = 12 + canvasX * 0.45;
        const qreal y = panel.height() - (12 + canvasY * 0.45);
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    }
};

} // namespace

class FloatingPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void canvasMapping_data();
    void canvasMapping();
    void frameIsRoundedOnce();
    void clickOnAControlReachesTheView();
    void leadingPressThatIsNoDragZoneIsLeftAlone();
    void dragMovesByThePointersMovement_data();
    void dragMovesByThePointersMovement();
    void contentFollowsThePanelsSize();
    void escape();
};

void FloatingPanelTest::canvasMapping_data()
{
    QTest::addColumn<QSizeF>("panel");
    QTest::addColumn<QPointF>("window");
    QTest::addColumn<QPointF>("canvas");

    // Less a margin of 12 on each side this leaves a toolbar of 394.2 by 43.2, which the canvas of
    // 876 by 96 fills at 0.45 in both directions.
    const QSizeF full(418.2, 67.2);
    QTest::newRow("toolbar's bottom-left corner") << full << QPointF(12, 55.2) << QPointF(0, 0);
    QTest::newRow("toolbar's top-right corner") << full << QPointF(406.2, 12) << QPointF(876, 96);
    QTest::newRow("panel's top-left corner")
        << full << QPointF(0, 0) << QPointF(-12 * 876 / 394.2, (67.2 - 12) * 96 / 43.2);
    // A narrower panel shows the toolbar at its width less the margins, pinned to the right.
    QTest::newRow("narrow panel, left edge") << QSizeF(300, 67.2) << QPointF(12, 55.2) << QPointF(0, 0);
    // The width less the margins is 276, so x = (150 - 12) * 876 / 276 = 438, half the canvas. The
    // height is unchanged, and y = (67.2 - 12 - 33.6) * 96 / 43.2 = 48.
    QTest::newRow("narrow panel, middle") << QSizeF(300, 67.2) << QPointF(150, 33.6) << QPointF(438, 48);
}

void FloatingPanelTest::canvasMapping()
{
    QFETCH(QSizeF, panel);
    QFETCH(QPointF, window);
    QFETCH(QPointF, canvas);
    const QPointF mapped = FloatingPanel::canvasPoint(window, panel);
    QVERIFY2(std::abs(mapped.x() - canvas.x()) < 1e-9 && std::abs(mapped.y() - canvas.y()) < 1e-9,
             qPrintable(QStringLiteral("(%1, %2)").arg(mapped.x()).arg(mapped.y())));
}

void FloatingPanelTest::frameIsRoundedOnce()
{
    FloatingPanel panel;
    panel.setFrame(QRectF(581.8, 882.8, 418.2, 67.2));
    QCOMPARE(panel.frame(), QRect(582, 883, 418, 67));
    QCOMPARE(panel.geometry(), panel.frame());
    // The trailing edge taken from the rounded frame places the panel on the same pixels again.
    for (int launch = 0; launch < 5; ++launch) {
        const QRect before = panel.frame();
        // x + width is used because QRect::right() is one less. Here 582 + 418 = 1000, and 1000 -
        // 418.2 = 581.8 rounds to 582 again, so repeated launches do not make the panel drift.
        const qreal trailing = before.x() + before.width();
        const qreal bottom = before.y() + before.height();
        panel.setFrame(QRectF(trailing - 418.2, bottom - 67.2, 418.2, 67.2));
        QCOMPARE(panel.frame(), before);
    }
}

void FloatingPanelTest::clickOnAControlReachesTheView()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    // This point is in neither drag zone, so the press counts as an interaction and still goes
    // through to the content.
    QTest::mouseClick(f.panel.windowHandle(), Qt::LeftButton, {}, f.at(400, 40));
    QCOMPARE(f.interactions, 1);
    QCOMPARE(f.content->presses, 1);
    QVERIFY(!f.panel.isDragging());
}

void FloatingPanelTest::leadingPressThatIsNoDragZoneIsLeftAlone()
{
    Fixture f;
    // Only the top band drags here. The press at canvas (50, 40) must reach the content without
    // willInteract being called, unlike the one at (400, 40) in the test before.
    f.panel.dragZone = [](qreal, qreal y) { return y > 80; };
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    QTest::mouseClick(f.panel.windowHandle(), Qt::LeftButton, {}, f.at(50, 40));
    QCOMPARE(f.interactions, 0);
    QCOMPARE(f.content->presses, 1);
    QCOMPARE(f.finishedDrags, 0);
}

void FloatingPanelTest::dragMovesByThePointersMovement_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPoint>("movement");

    QTest::newRow("leading zone, right and down") << QPointF(20, 40) << QPoint(37, 11);
    QTest::newRow("top band, left and up") << QPointF(600, 90) << QPoint(-123, -45);
    // A press and release in a drag zone without movement still counts as one finished drag, with
    // the frame unchanged.
    QTest::newRow("top band, no movement") << QPointF(300, 90) << QPoint(0, 0);
}

void FloatingPanelTest::dragMovesByThePointersMovement()
{
    QFETCH(QPointF, start);
    QFETCH(QPoint, movement);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    const QRect before = f.panel.frame();
    QCOMPARE(before.topLeft(), QPoint(300, 201));
    QWindow* window = f.panel.windowHandle();
    const QPoint press = f.at(start.x(), start.y());
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QVERIFY(f.panel.isDragging());
    QCOMPARE(f.interactions, 1);
    // Positions are relative to the window, which moves along: each step is given against the moved window.
    const QPoint halfway = movement / 2;
    QTest::mouseMove(window, press + halfway);
    QCOMPARE(f.panel.frame().topLeft(), before.topLeft() + halfway);
    // Taking the rest as movement - halfway makes the two steps add up whatever the rounding: (37,
    // 11) goes as (19, 6) and then (18, 5).
    QTest::mouseMove(window, press + movement - halfway);
    QCOMPARE(f.panel.frame().topLeft(), before.topLeft() + movement);
    // The window has caught up with the pointer, so relative to it the pointer is back at the
    // press point.
    QTest::mouseRelease(window, Qt::LeftButton, {}, press);
    QVERIFY(!f.panel.isDragging());
    QCOMPARE(f.finishedDrags, 1);
    // value(0) gives an empty rectangle when nothing was recorded, so the comparison fails instead
    // of the list access.
    QCOMPARE(f.framesAtFinish.value(0), QRect(before.topLeft() + movement, before.size()));
    QCOMPARE(f.content->presses, 0);
}

void FloatingPanelTest::contentFollowsThePanelsSize()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    f.panel.setFrame(QRectF(10, 10, 300, 67.2));
    QCOMPARE(f.content->geometry(), QRect(0, 0, 300, 67));
    // A view whose wishes grow does not resize the panel.
    f.content->setMinimumSize(900, 300);
    // updateGeometry() only posts a layout request. The events have to be processed before the
    // check, or a resize caused by the request would not have happened yet.
    f.content->updateGeometry();
    QCoreApplication::processEvents();
    QCOMPARE(f.panel.frame(), QRect(10, 10, 300, 67));
    QCOMPARE(f.panel.geometry(), f.panel.frame());
}

void FloatingPanelTest::escape()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    QTest::keyClick(&f.panel, Qt::Key_Escape);
    QVERIFY(f.panel.isVisible());

    EditorWindow editor;
    int collapses = 0;
    auto* field = new QLineEdit(&editor);
    editor.show();
    field->setFocus();
    // No collapse handler is set yet, so this Escape must pass without effect. The key goes to the
    // field, and the editor has to act on it although a child has the focus.
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(collapses, 0);
    editor.collapse = [&collapses] { ++collapses; };
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(collapses, 1);
}

LORVANE_TEST_MAIN(FloatingPanelTest)
#include "tst_floatingpanel.moc"
