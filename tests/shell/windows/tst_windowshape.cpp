// Windows cut to their rounded surface: which pixels of a rounded rectangle count, a shape that follows
// the surface as it moves and changes size inside its window, and the tray's popover cut to its card and arrow.
#include "shell/windows/WindowShape.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "shell/notices/NoticeWindow.h"
#include "views/progress/TaskPopoverView.h"

#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace lorvane;

Q_DECLARE_METATYPE(lorvane::PopupPlacement::Edge)

class WindowShapeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundedRegionHoldsTheWholePixelsInside_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("inside");
        const QRect strip(12, 12, 394, 43);
        QTest::newRow("strip: top-left corner") << strip << 7.2 << QPoint(12, 12) << false;
        QTest::newRow("strip: top edge under the arc") << strip << 7.2 << QPoint(16, 12) << false;
        QTest::newRow("strip: top edge past the arc") << strip << 7.2 << QPoint(18, 12) << true;
        QTest::newRow("strip: left edge past the arc") << strip << 7.2 << QPoint(12, 20) << true;
        QTest::newRow("strip: bottom-right corner") << strip << 7.2 << QPoint(405, 54) << false;
        QTest::newRow("strip: bottom edge past the arc") << strip << 7.2 << QPoint(398, 54) << true;
        QTest::newRow("strip: centre") << strip << 7.2 << QPoint(209, 33) << true;
        QTest::newRow("strip: margin") << strip << 7.2 << QPoint(11, 33) << false;
        QTest::newRow("strip: past the right edge") << strip << 7.2 << QPoint(406, 33) << false;
        QTest::newRow("card: diagonal of the corner") << QRect(12, 12, 396, 596) << 20.0 << QPoint(17, 17) << false;
        QTest::newRow("card: just inside the diagonal") << QRect(12, 12, 396, 596) << 20.0 << QPoint(19, 19) << true;
        QTest::newRow("square corners") << QRect(0, 0, 10, 10) << 0.0 << QPoint(0, 0) << true;
        QTest::newRow("radius past half the height") << QRect(0, 0, 40, 10) << 100.0 << QPoint(20, 0) << true;
        QTest::newRow("radius past half the height, end") << QRect(0, 0, 40, 10) << 100.0 << QPoint(0, 5) << true;
        QTest::newRow("radius past half the height, corner") << QRect(0, 0, 40, 10) << 100.0 << QPoint(1, 1) << false;
    }

    void roundedRegionHoldsTheWholePixelsInside()
    {
        QFETCH(QRect, rect);
        QFETCH(qreal, radius);
        QFETCH(QPoint, pixel);
        QFETCH(bool, inside);
        const QRegion region = WindowShape::roundedRegion(rect, radius);
        QCOMPARE(region.contains(pixel), inside);
        // The shape stays inside the rectangle and is the same seen from each of its sides.
        QCOMPARE(region.boundingRect(), rect);
        const QPoint centre2 = rect.topLeft() + rect.bottomRight();
        QVERIFY(region.contains(pixel) == region.contains(QPoint(centre2.x() - pixel.x(), pixel.y())));
        QVERIFY(region.contains(pixel) == region.contains(QPoint(pixel.x(), centre2.y() - pixel.y())));
    }

    void roundedRegionOfNothingIsEmpty()
    {
        QVERIFY(WindowShape::roundedRegion(QRect(), 7.2).isEmpty());
        QVERIFY(WindowShape::roundedRegion(QRect(5, 5, 0, 20), 7.2).isEmpty());
    }

    void shapeFollowsTheSurface()
    {
        QWidget window;
        window.resize(300, 200);
        auto* view = new QWidget(&window);
        view->setGeometry(0, 0, 300, 200);
        auto* surface = new QWidget(view);
        surface->setGeometry(12, 12, 276, 176);
        auto* shape = new WindowShape(&window, surface, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Whole until asked to cut.
        QVERIFY(window.mask().isEmpty());

        shape->setShaped(true);
        QCOMPARE(window.mask(), WindowShape::roundedRegion(QRect(12, 12, 276, 176), 20));
        // The surface slides down, as the editor card does while it is revealed.
        surface->move(12, 18);
        QCOMPARE(window.mask(), WindowShape::roundedRegion(QRect(12, 18, 276, 176), 20));
        // The window grows and its surface with it.
        window.resize(300, 400);
        view->resize(300, 400);
        surface->resize(276, 376);
        QCOMPARE(window.mask(), WindowShape::roundedRegion(QRect(12, 18, 276, 376), 20));
        // The view inside the window moves: so does the surface on screen.
        view->move(4, 0);
        QCOMPARE(window.mask(), WindowShape::roundedRegion(QRect(16, 18, 276, 376), 20));

        shape->setShaped(false);
        QVERIFY(window.mask().isEmpty());
        // Changes while whole leave it whole, and the next cut takes the surface where it is by then.
        surface->move(12, 12);
        QVERIFY(window.mask().isEmpty());
        shape->setShaped(true);
        QCOMPARE(window.mask(), WindowShape::roundedRegion(QRect(16, 12, 276, 376), 20));
    }

    void shapeOfAHiddenWindowTakesTheSurfaceOnShow()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        auto* surface = new QWidget;
        surface->setFixedSize(200, 100);
        layout->addWidget(surface);
        auto* shape = new WindowShape(&window, surface, 10);
        shape->setShaped(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.mask(), WindowShape::roundedRegion(surface->geometry(), 10));
    }

    // Without a compositor the popover keeps its arrow, and nothing square around it or the card.
    void popoverIsCutToItsCardAndArrow_data()
    {
        QTest::addColumn<PopupPlacement::Edge>("edge");
        QTest::newRow("under the icon") << PopupPlacement::Edge::below;
        QTest::newRow("over the icon") << PopupPlacement::Edge::above;
    }

    void popoverIsCutToItsCardAndArrow()
    {
        QFETCH(PopupPlacement::Edge, edge);
        QTemporaryDir home;
        Preferences::useFile(home.filePath(QStringLiteral("preferences.ini")));
        Platform::install(testPlatform());
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        AppState state(false, false, &client);
        NoticeWindow window(state);
        window.setArrow(edge, 200);
        auto* shape = window.findChild<WindowShape*>();
        QVERIFY(shape);
        shape->setShaped(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize card = window.view()->size();
        QCOMPARE(window.size(), card + QSize(0, 7));
        const bool below = edge == PopupPlacement::Edge::below;
        // The rows of the arrow's strip, nearest the icon first, and a row across the card's middle.
        const int tipRow = below ? 1 : window.height() - 2;
        const int baseRow = below ? 6 : window.height() - 7;
        const int middle = window.height() / 2;
        QTRY_VERIFY(!window.mask().isEmpty());
        const QRegion mask = window.mask();
        QVERIFY(mask.contains(QPoint(200, tipRow)));
        QVERIFY(mask.contains(QPoint(200 - 6, baseRow)));
        QVERIFY(!mask.contains(QPoint(200 - 12, baseRow)));
        QVERIFY(!mask.contains(QPoint(100, tipRow)));
        QVERIFY(mask.contains(QPoint(0, middle)));
        QVERIFY(!mask.contains(QPoint(0, below ? 7 : 0)));

        // Without an arrow the window is the card alone, cut at its corners.
        window.setArrow(std::nullopt);
        QTRY_COMPARE(window.size(), card);
        QTRY_VERIFY(!window.mask().contains(QPoint(0, 0)));
        QVERIFY(window.mask().contains(QPoint(200, 1)));
        window.close();
        Platform::install({});
    }
};

LORVANE_TEST_MAIN(WindowShapeTest)
#include "tst_windowshape.moc"
