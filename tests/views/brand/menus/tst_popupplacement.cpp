// Where popovers and menus stand beside their control: the preferred side when it has room, the other
// side when only that has, and never outside the screen's free area.
#include "views/brand/menus/PopupPlacement.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace lorvane;
using Edge = PopupPlacement::Edge;

Q_DECLARE_METATYPE(lorvane::PopupPlacement::Edge)

class PopupPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void place_data();
    void place();
    void staysOnScreen();
};

void PopupPlacementTest::place_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<Edge>("preferred");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<Edge>("edge");

    const QRect screen(0, 0, 1000, 800);
    const QSize menu(200, 150);
    // Centred under the anchor, the gap below it.
    QTest::newRow("below with room") << QRect(100, 100, 80, 30) << menu << screen << Edge::below << QPoint(40, 136)
                                     << Edge::below;
    QTest::newRow("below without room flips above")
        << QRect(100, 700, 80, 30) << menu << screen << Edge::below << QPoint(40, 544) << Edge::above;
    QTest::newRow("above with room") << QRect(100, 400, 80, 30) << menu << screen << Edge::above << QPoint(40, 244)
                                     << Edge::above;
    QTest::newRow("above without room flips below")
        << QRect(100, 20, 80, 30) << menu << screen << Edge::above << QPoint(40, 56) << Edge::below;
    // Exactly as much room as needed is enough.
    QTest::newRow("below fits exactly") << QRect(100, 614, 80, 30) << menu << screen << Edge::below << QPoint(40, 650)
                                        << Edge::below;
    // Neither side has room: the roomier side, then pushed back inside the screen.
    QTest::newRow("neither side, more room above")
        << QRect(100, 500, 80, 100) << QSize(200, 550) << screen << Edge::below << QPoint(40, 0) << Edge::above;
    QTest::newRow("neither side, equal room keeps preferred")
        << QRect(100, 300, 80, 200) << QSize(200, 400) << screen << Edge::below << QPoint(40, 400) << Edge::below;
    QTest::newRow("clamped at the left edge")
        << QRect(0, 100, 40, 30) << menu << screen << Edge::below << QPoint(0, 136) << Edge::below;
    QTest::newRow("clamped at the right edge")
        << QRect(960, 100, 40, 30) << menu << screen << Edge::below << QPoint(800, 136) << Edge::below;
    QTest::newRow("larger than the screen")
        << QRect(100, 100, 80, 30) << QSize(1200, 900) << screen << Edge::below << QPoint(0, 0) << Edge::below;
    // A second screen to the right, shorter: its own free area counts, not the first screen's.
    QTest::newRow("second screen, flipped and clamped") << QRect(1010, 560, 40, 30) << menu << QRect(1000, 0, 800, 600)
                                                        << Edge::below << QPoint(1000, 404) << Edge::above;
    QTest::newRow("right with room") << QRect(100, 100, 80, 30) << QSize(150, 200) << screen << Edge::right
                                     << QPoint(186, 15) << Edge::right;
    QTest::newRow("right without room flips left")
        << QRect(900, 100, 80, 30) << QSize(150, 200) << screen << Edge::right << QPoint(744, 15) << Edge::left;
    QTest::newRow("left without room flips right, clamped at the top")
        << QRect(20, 10, 80, 30) << QSize(150, 200) << screen << Edge::left << QPoint(106, 0) << Edge::right;
}

void PopupPlacementTest::place()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(Edge, preferred);
    const auto placement = PopupPlacement::place(anchor, size, available, preferred);
    QTEST(placement.topLeft, "topLeft");
    QTEST(placement.edge, "edge");
}

void PopupPlacementTest::staysOnScreen()
{
    // Anchors all over (and partly off) a screen: a popup that fits the screen always lies wholly inside it.
    const QRect screen(-300, 40, 900, 700);
    for (const Edge preferred : {Edge::below, Edge::above, Edge::right, Edge::left}) {
        for (int x = -400; x <= 700; x += 55) {
            for (int y = 0; y <= 800; y += 45) {
                const QSize size(240, 180);
                const QRect anchor(x, y, 90, 28);
                const auto placement = PopupPlacement::place(anchor, size, screen, preferred);
                const QRect popup(placement.topLeft, size);
                QVERIFY2(screen.contains(popup), qPrintable(QStringLiteral("anchor %1,%2").arg(x).arg(y)));
            }
        }
    }
}

LORVANE_TEST_GUILESS_MAIN(PopupPlacementTest)
#include "tst_popupplacement.moc"
