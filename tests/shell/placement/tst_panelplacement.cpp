// The geometry of the panel and its attached windows, as tables: placement coordinates are y-up, origin at the
// main screen's bottom-left; the conversion to the screen's y-down coordinates is checked at the end.
#include "shell/placement/PanelPlacement.h"
#include "shell/placement/ScreenSpace.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>

using namespace lorvane;

namespace {

// Checks panel placement as pure arithmetic: rectangles, points and screen lists go into
// PanelPlacement and ScreenSpace, and the results are compared with figures worked out by hand.
// Most checks come in pairs, a _data slot filling a table and the slot of the same name fetching
// one row and making the call. The slots share no fields, so no check relies on another having
// run. The last three checks turn to ScreenSpace, flipping between y-up placement and y-down
// screen pixels, and end by sending one panel through both classes repeatedly.
constexpr QRectF kLaptop(0, 0, 1440, 875);

// Compares with an absolute tolerance because sizes such as 418.2 and 67.2 have no exact binary
// form, so 1000 - 418.2 need not equal the literal 581.8 bit for bit. A NaN in any field makes the
// result false, since no comparison with NaN holds.
bool near(const QRectF& a, const QRectF& b)
{
    const auto same = [](qreal x, qreal y) { return std::abs(x - y) < 1e-9; };
    return same(a.x(), b.x()) && same(a.y(), b.y()) && same(a.width(), b.width()) && same(a.height(), b.height());
}

// x and y are the bottom-left corner in y-up coordinates. The size comes from PanelPlacement, but
// the tables spell out figures that rest on a panel of 418.2 by 67.2, so a change to those
// constants means reworking the rows too.
QRectF panelAt(qreal x, qreal y)
{
    return QRectF(x, y, PanelPlacement::kPanelWidth, PanelPlacement::kPanelHeight);
}

} // namespace

// Qt Test runs a private slot once for each row of its _data slot, or once if it has none. QFETCH
// looks columns up by name and type, so a renamed column must change in both slots of the pair.
class TestPanelPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void panelFrame_data()
    {
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("expected");
        // The anchor is the panel's bottom-right corner: 1000 - 418.2 = 581.8, and y stays 50.
        QTest::newRow("corner kept") << QPointF(1000, 50) << kLaptop << panelAt(581.8, 50);
        QTest::newRow("left and bottom clamp") << QPointF(200, 0) << kLaptop << panelAt(16, 16);
        // A gap of 16 is kept to the visible area: 1440 - 16 - 418.2 = 1005.8 and 875 - 16 - 67.2
        // = 791.8.
        QTest::newRow("right and top clamp") << QPointF(2000, 2000) << kLaptop << panelAt(1005.8, 791.8);
        QTest::newRow("default corner") << QPointF(1424, 16) << kLaptop << panelAt(1005.8, 16);
        // The gap of 16 on both sides wins over the panel's full size: 300 - 32 = 268 wide. The
        // corner at 280 would put the left edge at 12, which is then raised to 16.
        QTest::newRow("narrow screen shrinks the panel")
            << QPointF(280, 50) << QRectF(0, 0, 300, 875) << QRectF(16, 50, 268, 67.2);
        // Here the height gives way, 60 - 32 = 28, and y can only be 16; the width is untouched.
        QTest::newRow("short screen shrinks the panel")
            << QPointF(1000, 50) << QRectF(0, 0, 1440, 60) << QRectF(581.8, 16, 418.2, 28);
        QTest::newRow("screen to the right")
            << QPointF(3000, 100) << QRectF(1440, 0, 1920, 1050) << panelAt(2581.8, 100);
        // The visible area spans y from -900 to 0, so a negative y is an ordinary position and
        // must not be clamped to zero.
        QTest::newRow("screen below the main one")
            << QPointF(800, -500) << QRectF(0, -900, 1600, 900) << panelAt(381.8, -500);
        QTest::newRow("corner on another screen is pulled in") << QPointF(3000, 100) << kLaptop << panelAt(1005.8, 100);
    }

    void panelFrame()
    {
        QFETCH(QPointF, anchor);
        QFETCH(QRectF, visible);
        QFETCH(QRectF, expected);
        const QRectF frame = PanelPlacement::frame(anchor, PanelPlacement::panelSize(), visible);
        QVERIFY2(
            near(frame, expected),
            qPrintable(QString("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    }

    void editorFrame_data()
    {
        QTest::addColumn<QRectF>("toolbar");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("expected");
        const QSizeF signedIn = PanelPlacement::editorSize(true);
        const QSizeF signedOut = PanelPlacement::editorSize(false);
        // Above: its bottom 8 points over the visible toolbar less its own 12-point margin; right edges equal.
        QTest::newRow("panel at the bottom: above")
            << panelAt(581.8, 50) << signedIn << kLaptop << QRectF(320, 101.2, 680, 620);
        // Only the height depends on being signed in, 370 against 620; the bottom edge stays at
        // 101.2 because the editor grows upwards from the panel.
        QTest::newRow("signed out: shorter")
            << panelAt(581.8, 50) << signedOut << kLaptop << QRectF(320, 101.2, 680, 370);
        // Above, the editor would start at 791.8 + 51.2 = 843 and have 16 points left under the
        // top gap. Below, its top is at 791.8 + 12 - 8 + 12 = 807.8, and 807.8 - 620 = 187.8.
        QTest::newRow("panel at the top: below")
            << panelAt(581.8, 791.8) << signedIn << kLaptop << QRectF(320, 187.8, 680, 620);
        // Neither side holds 620, so the roomier one is taken and the height cut to it: above
        // there is 484 - 251.2 = 232.8, below 216 - 16 = 200.
        QTest::newRow("short screen: more room above")
            << panelAt(581.8, 200) << signedIn << QRectF(0, 0, 1440, 500) << QRectF(320, 251.2, 680, 232.8);
        // With the panel 100 higher the choice turns: 484 - 351.2 = 132.8 above, 316 - 16 = 300
        // below.
        QTest::newRow("short screen: more room below")
            << panelAt(581.8, 300) << signedIn << QRectF(0, 0, 1440, 500) << QRectF(320, 16, 680, 300);
        // Both rooms are negative, -15.2 above and -20 below. The larger still picks the side, and
        // the height stops at 1 rather than turning negative.
        QTest::newRow("no room at all: one point")
            << panelAt(581.8, -20) << signedIn << QRectF(0, 0, 1440, 32) << QRectF(320, 31.2, 680, 1);
        // The width is cut to 600 - 32 = 568. Lining up right edges would give x = 600 - 568 = 32,
        // which breaks the right-hand gap, so x moves to 16.
        QTest::newRow("narrow screen: narrower editor")
            << panelAt(181.8, 50) << signedIn << QRectF(0, 0, 600, 875) << QRectF(16, 101.2, 568, 620);
        // Equal right edges would need x = 434.2 - 680 = -245.8, so the alignment is given up to
        // keep the left gap.
        QTest::newRow("panel at the left edge: margin wins")
            << panelAt(16, 50) << signedIn << kLaptop << QRectF(16, 101.2, 680, 620);
        QTest::newRow("second screen") << panelAt(2581.8, 100) << signedIn << QRectF(1440, 0, 1920, 1050)
                                       << QRectF(2320, 151.2, 680, 620);
    }

    void editorFrame()
    {
        QFETCH(QRectF, toolbar);
        QFETCH(QSizeF, size);
        QFETCH(QRectF, visible);
        QFETCH(QRectF, expected);
        const QRectF frame = PanelPlacement::editorFrame(toolbar, size, visible);
        QVERIFY2(
            near(frame, expected),
            qPrintable(QString("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    }

    void attachedFrame_data()
    {
        QTest::addColumn<QRectF>("panel");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<qreal>("minimumWidth");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<QSizeF>("minimum");
        const qreal history = PanelPlacement::kHistoryMinimumWidth;
        const qreal settings = PanelPlacement::kSettingsMinimumWidth;
        // Right edge on the visible toolbar's right edge: 12 points inside the panel's.
        QTest::newRow("history above") << panelAt(581.8, 50) << QSizeF(880, 650) << kLaptop << history
                                       << QRectF(108, 113.2, 880, 650) << QSizeF(800, 320);
        // Unlike the editor, these windows have no margin of their own to subtract: the bottom is
        // 117.2 - 12 + 8 = 113.2 and the left edge 988 - 840 = 148.
        QTest::newRow("settings above") << panelAt(581.8, 50) << QSizeF(840, 720) << kLaptop << settings
                                        << QRectF(148, 113.2, 840, 720) << QSizeF(780, 320);
        QTest::newRow("history below") << panelAt(581.8, 791.8) << QSizeF(880, 650) << kLaptop << history
                                       << QRectF(108, 145.8, 880, 650) << QSizeF(800, 320);
        QTest::newRow("left edge: margin wins") << panelAt(16, 50) << QSizeF(880, 650) << kLaptop << history
                                                << QRectF(16, 113.2, 880, 650) << QSizeF(800, 320);
        // The width available is 700 - 32 = 668, less than the history minimum of 800. The minimum
        // must drop to 668 as well, or it would force the window wider than the frame just worked
        // out. The height of 404.8 still exceeds 320, so that minimum stays.
        QTest::newRow("small screen: minimum follows the frame")
            << panelAt(265.8, 16) << QSizeF(880, 650) << QRectF(0, 0, 700, 500) << history
            << QRectF(16, 79.2, 668, 404.8) << QSizeF(668, 320);
        // Height left above the panel is 284 - 79.2 = 204.8, under the usual minimum of 320, so
        // both minimum dimensions now equal the frame.
        QTest::newRow("tiny screen: minimum height too")
            << panelAt(265.8, 16) << QSizeF(880, 650) << QRectF(0, 0, 700, 300) << settings
            << QRectF(16, 79.2, 668, 204.8) << QSizeF(668, 204.8);
    }

    void attachedFrame()
    {
        QFETCH(QRectF, panel);
        QFETCH(QSizeF, size);
        QFETCH(QRectF, visible);
        QFETCH(qreal, minimumWidth);
        QFETCH(QRectF, expected);
        QFETCH(QSizeF, minimum);
        const auto placed = PanelPlacement::attachedFrame(panel, size, visible, minimumWidth);
        QVERIFY2(near(placed.frame, expected), qPrintable(QString("%1,%2 %3x%4")
                                                              .arg(placed.frame.x())
                                                              .arg(placed.frame.y())
                                                              .arg(placed.frame.width())
                                                              .arg(placed.frame.height())));
        QVERIFY(std::abs(placed.minimumSize.width() - minimum.width()) < 1e-9);
        QVERIFY(std::abs(placed.minimumSize.height() - minimum.height()) < 1e-9);
    }

    void standing()
    {
        const QRectF panel = panelAt(581.8, 50);
        // The window's bottom at 113.2 lies 4 points under the panel frame's top at 117.2, because
        // the gap is measured from the visible toolbar. It must still count as above.
        const auto above = PanelPlacement::standing(QRectF(108, 113.2, 880, 650), panel, kLaptop);
        QVERIFY(above.above && !above.below && above.withinScreen);
        // This frame spans y from -700 to -50: wholly under the panel, and wholly off the screen.
        const auto below = PanelPlacement::standing(QRectF(108, -700, 880, 650), panel, kLaptop);
        QVERIFY(!below.above && below.below && !below.withinScreen);
    }

    // Wherever a drag leaves the panel, its toolbar (drag zone and tools) ends up wholly on a screen, moved
    // no further than that takes.
    void reachable_data()
    {
        QTest::addColumn<QRectF>("panel");
        QTest::addColumn<QList<QRectF>>("screens");
        QTest::addColumn<QRectF>("expected");
        const QList<QRectF> laptop{kLaptop};
        const QList<QRectF> two{kLaptop, QRectF(1440, 0, 1920, 1080)};
        QTest::newRow("on the screen") << panelAt(500, 300) << laptop << panelAt(500, 300);
        // The toolbar is the panel inset by 12 on each side, so at -12, -12 it starts exactly at
        // 0, 0 and nothing has to move.
        QTest::newRow("only the transparent margin off") << panelAt(-12, -12) << laptop << panelAt(-12, -12);
        // The toolbar left at -124, -11 in screen coordinates: its hide button out of reach.
        QTest::newRow("off the leading edge") << panelAt(-124, 818.8) << laptop << panelAt(-12, 818.8);
        // The toolbar's top may reach 875, so the panel's may reach 887: 887 - 67.2 = 819.8.
        QTest::newRow("off the top") << panelAt(500, 860) << laptop << panelAt(500, 819.8);
        QTest::newRow("off the bottom-right corner") << panelAt(1300, -40) << laptop << panelAt(1033.8, -12);
        // The toolbar spans x from 1312 to 1706.2, with 128 points on the first screen and 266.2
        // on the second. It goes to the second, and its left edge moves to 1440, which puts the
        // panel at 1428.
        QTest::newRow("across two screens goes to the one holding most")
            << panelAt(1300, 300) << two << panelAt(1428, 300);
        QTest::newRow("on the second screen") << panelAt(2000, 900) << two << panelAt(2000, 900);
        QTest::newRow("on no screen goes to the nearest") << panelAt(-1000, 300) << two << panelAt(-12, 300);
        // The point is above the first screen's 875 and left of the second's 1440. The first is
        // nearer, about 87 points down against some 534 across, so the panel only drops.
        QTest::newRow("in the gap between screens of different heights")
            << panelAt(500, 950) << two << panelAt(500, 819.8);
        // The toolbar is 394.2 wide and cannot fit in 300, so its left edge is put at 0 and the
        // right end hangs over.
        QTest::newRow("screen narrower than the toolbar keeps its leading edge")
            << panelAt(100, 300) << QList<QRectF>{QRectF(0, 0, 300, 875)} << panelAt(-12, 300);
        // With no screen to move to, the panel comes back as it was.
        QTest::newRow("no screens") << panelAt(-500, -500) << QList<QRectF>() << panelAt(-500, -500);
    }

    void reachable()
    {
        QFETCH(QRectF, panel);
        QFETCH(QList<QRectF>, screens);
        QFETCH(QRectF, expected);
        const QRectF kept = PanelPlacement::reachable(panel, screens);
        QVERIFY2(near(kept, expected), qPrintable(QStringLiteral("%1, %2").arg(kept.x()).arg(kept.y())));
    }

    void firstAnchor_data()
    {
        QTest::addColumn<QRectF>("pointerVisible");
        QTest::addColumn<QVariant>("remembered");
        QTest::addColumn<QPointF>("expected");
        const QRectF second(1440, 0, 1920, 1050);
        QTest::newRow("nothing remembered") << kLaptop << QVariant() << QPointF(1424, 16);
        QTest::newRow("remembered on this screen") << kLaptop << QVariant(QPointF(900, 300)) << QPointF(900, 300);
        // A remembered corner is kept if any screen holds it, even when the pointer is on a
        // different one.
        QTest::newRow("remembered on the other screen")
            << kLaptop << QVariant(QPointF(2000, 300)) << QPointF(2000, 300);
        // The fallback is the bottom-right of the pointer's screen, 16 in from each edge: 1440 +
        // 1920 - 16 = 3344.
        QTest::newRow("remembered on no screen") << second << QVariant(QPointF(5000, 300)) << QPointF(3344, 16);
        // 3360 is exactly 1440 + 1920, and a screen's right edge does not belong to it, so the
        // corner counts as being on no screen.
        QTest::newRow("remembered on the right edge, outside")
            << kLaptop << QVariant(QPointF(3360, 20)) << QPointF(1424, 16);
        QTest::newRow("remembered not a number") << kLaptop << QVariant(QPointF(qQNaN(), 20)) << QPointF(1424, 16);
    }

    void firstAnchor()
    {
        QFETCH(QRectF, pointerVisible);
        QFETCH(QVariant, remembered);
        QFETCH(QPointF, expected);
        // An invalid QVariant stands for nothing remembered. It has to be told apart here, since
        // toPointF() would turn it into (0, 0), a real corner on the first screen.
        const std::optional<QPointF> stored =
            remembered.isValid() ? std::optional<QPointF>(remembered.toPointF()) : std::nullopt;
        QCOMPARE(PanelPlacement::firstAnchor(pointerVisible, stored, {kLaptop, QRectF(1440, 0, 1920, 1050)}), expected);
    }

    void screenAtPointer_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("expected");
        QTest::newRow("first screen") << QPointF(10, 10) << 1 << 0;
        QTest::newRow("second screen") << QPointF(2000, 10) << 0 << 1;
        // The first screen covers x from 0 up to but not including 1440, so the two never both
        // claim a pointer.
        QTest::newRow("shared edge goes to the right one") << QPointF(1440, 10) << 0 << 1;
        QTest::newRow("off every screen: the main one") << QPointF(-50, 10) << 1 << 1;
        // Index 7 is outside the list of two, so it must not be returned as it stands; 0 is used
        // instead.
        QTest::newRow("off every screen, no main: the first") << QPointF(-50, 10) << 7 << 0;
    }

    void screenAtPointer()
    {
        QFETCH(QPointF, pointer);
        QFETCH(int, main);
        QFETCH(int, expected);
        QCOMPARE(PanelPlacement::screenAtPointer({QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1920, 1080)}, pointer, main),
                 expected);
        // With no screens even index 0 would point at nothing, so the answer is -1 whatever the
        // pointer.
        QCOMPARE(PanelPlacement::screenAtPointer({}, pointer, 0), -1);
    }

    void rememberedSize_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QSizeF>("expected");
        // Each dimension is raised by itself, 700 to 800 and 300 to 320. A size with an unusable
        // dimension is instead dropped whole for the default, as in the zero width row, where the
        // good height of 500 is lost too.
        QTest::newRow("raised to the minimum") << QVariant(QSizeF(700, 300)) << QSizeF(800, 320);
        QTest::newRow("kept above the minimum") << QVariant(QSizeF(1000, 700)) << QSizeF(1000, 700);
        QTest::newRow("nothing stored") << QVariant() << QSizeF(880, 650);
        QTest::newRow("zero width") << QVariant(QSizeF(0, 500)) << QSizeF(880, 650);
        QTest::newRow("negative height") << QVariant(QSizeF(900, -5)) << QSizeF(880, 650);
        QTest::newRow("infinite") << QVariant(QSizeF(qInf(), 500)) << QSizeF(880, 650);
    }

    void rememberedSize()
    {
        QFETCH(QVariant, stored);
        QFETCH(QSizeF, expected);
        const auto size = stored.isValid() ? std::optional<QSizeF>(stored.toSizeF()) : std::nullopt;
        QCOMPARE(PanelPlacement::rememberedSize(size, QSizeF(800, 320), QSizeF(880, 650)), expected);
    }

    // The main screen is 900 high with its top-left at the origin; the second stands to its right, 200 higher.
    void screenSpace_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRectF>("placement");
        QTest::newRow("top-left of the main screen") << QRect(0, 0, 100, 50) << QRectF(0, 850, 100, 50);
        QTest::newRow("bottom of the main screen") << QRect(10, 850, 100, 50) << QRectF(10, 0, 100, 50);
        // The flip uses the main screen's height and the rectangle's bottom edge: 900 - (-200 +
        // 1080) = 20.
        QTest::newRow("second screen") << QRect(1440, -200, 1920, 1080) << QRectF(1440, 20, 1920, 1080);
    }

    void screenSpace()
    {
        QFETCH(QRect, screen);
        QFETCH(QRectF, placement);
        const ScreenSpace space(QRect(0, 0, 1440, 900));
        QCOMPARE(space.toPlacement(QRectF(screen)), placement);
        QCOMPARE(space.toScreen(placement), screen);
        // A point has no height to take off, so a top-left corner maps to the placement
        // rectangle's upper edge: 900 + 200 = 1100 = 20 + 1080.
        QCOMPARE(space.toPlacement(QPointF(screen.topLeft())),
                 QPointF(placement.x(), placement.y() + placement.height()));
    }

    void screenSpaceTakesTheWindowFrameOff()
    {
        const ScreenSpace space(QRect(0, 0, 1440, 900));
        const QMargins titleBar(2, 30, 2, 2);
        const QRectF outer(100, 100, 800, 600);
        // The outer top is at 100 + 600 = 700, which is 200 in screen coordinates, and the
        // 30-point title bar puts the client at 230. The height loses both 30 and 2, giving 568.
        const QRect client = space.clientGeometry(outer, titleBar);
        QCOMPARE(client, QRect(102, 230, 796, 568));
        QCOMPARE(space.outerFrame(client, titleBar), outer);
    }

    // A panel placed, read back and placed again lands on the same pixels: the corner never creeps.
    void roundingIsStable()
    {
        const ScreenSpace space(QRect(0, 0, 1440, 900));
        const QRectF visible(0, 0, 1440, 875);
        QPointF anchor(1000, 50);
        QRect first;
        for (int launch = 0; launch < 5; ++launch) {
            // The left edge at 581.8 has to become a whole pixel, but the anchored right and
            // bottom edges, 1000 and 850 on the screen, are whole already.
            const QRect placed = space.toScreen(PanelPlacement::frame(anchor, PanelPlacement::panelSize(), visible));
            if (launch == 0)
                first = placed;
            QCOMPARE(placed, first);
            const QRectF back = space.outerFrame(placed, QMargins());
            // The next round starts from the bottom-right corner of the pixel rectangle. Carrying
            // the left edge over instead would let its rounding build up from launch to launch.
            anchor = QPointF(back.x() + back.width(), back.y());
        }
        QCOMPARE(anchor, QPointF(1000, 50));
    }
};

// The slots pass screens in as plain rectangles and open no window, so a main without a GUI is
// enough.
LORVANE_TEST_GUILESS_MAIN(TestPanelPlacement)
#include "tst_panelplacement.moc"
