// The tools' glyphs: their paths as drawn from the fixed coordinates, their fitting into a rectangle, and
// the tray and menu image.
#include "views/brand/artwork/ToolArtwork.h"
#include "views/brand/artwork/ToolIcon.h"
#include "support/TestMain.h"
#include "support/MetaTypes.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace lorvane;

namespace {

/// One drawing step of a path as Qt stores it: a move, a line, or a cubic curve (quadratic curves are
/// stored as the cubic curve they equal).
struct Step
{
    char kind; // 'M', 'L' or 'C'
    // One point for a move or a line; three for a curve, in the order first control point, second
    // control point, end point.
    QList<QPointF> points;
};

// Turns the path's flat element list into steps that can be compared one by one. Qt stores a curve
// as three elements in a row: the first carries the curve type and the first control point, the
// next two the second control point and the end.
QList<Step> stepsOf(const QPainterPath& path)
{
    QList<Step> steps;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            steps.append({'M', {e}});
        } else if (e.type == QPainterPath::LineToElement) {
            steps.append({'L', {e}});
        } else if (e.type == QPainterPath::CurveToElement) {
            steps.append({'C', {e, path.elementAt(i + 1), path.elementAt(i + 2)}});
            // Passes the curve's two data elements; the loop's own increment then reaches the next
            // step.
            i += 2;
        }
    }
    return steps;
}

/// The cubic curve equal to a quadratic one from `from` to `to` with control point `control`.
Step quad(QPointF from, QPointF to, QPointF control)
{
    // Each cubic control point lies two thirds of the way from an end point to the quadratic
    // control point. From (22, 6.2) to (19, 3.2) with control (22, 3.2) this gives (22, 4.2), (21,
    // 3.2) and the end (19, 3.2). Swapping the end point and the control point in the artwork
    // would therefore change all three.
    return {'C', {from + 2.0 / 3.0 * (control - from), to + 2.0 / 3.0 * (control - to), to}};
}

// The tolerance is absolute and applies to each axis by itself. It absorbs the rounding from the
// two-thirds factors and from scaling, yet is far below any visible shift.
bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

// Counts every pixel that is not fully transparent, faint antialiased edges included. The image
// must start out transparent, or its background would be counted too.
int paintedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
    return count;
}

} // namespace

class ToolArtworkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ravizezuOutlineCurvesTowardsTheirEndPoints();
    void zezurezezFeatherCurvesUseBothControlPoints();
    void bounds_data();
    void bounds();
    void fitsCentredKeepingItsAspect_data();
    void fitsCentredKeepingItsAspect();
    void emptyRectangleDrawsNothing_data();
    void emptyRectangleDrawsNothing();
    void menuBarImage();
    void menuBarImageNeedsAPainter();
    void toolIconStrokesItsGlyph();
};

void ToolArtworkTest::ravizezuOutlineCurvesTowardsTheirEndPoints()
{
    // The page's rounded corners: each quadratic curve ends at its end point and bends towards its
    // control point, not the other way round.
    const QList<Step> steps = stepsOf(ToolArtwork::path(ToolMode::ravizezu));
    const QList<Step> expected = {
        {'M', {{22, 11.5}}},
        {'L', {{22, 6.2}}},
        quad({22, 6.2}, {19, 3.2}, {22, 3.2}),
        {'L', {{6.2, 3.2}}},
        quad({6.2, 3.2}, {3.2, 6.2}, {3.2, 3.2}),
        {'L', {{3.2, 22.3}}},
        quad({3.2, 22.3}, {6.2, 25.3}, {3.2, 25.3}),
        {'L', {{12.2, 25.3}}},
        {'M', {{7.8, 9.2}}},
        {'L', {{17.3, 9.2}}},
        {'M', {{7.8, 13.6}}},
        {'L', {{12.6, 13.6}}},
    };
    // Guards the indexing below. The path must be longer than this list because the lens and the
    // handle follow the page and its text lines.
    QVERIFY(steps.size() > expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // The kind is compared first because it fixes the number of points: once the kinds agree,
        // every index p below exists in both steps.
        QCOMPARE(steps[i].kind, expected[i].kind);
        for (int p = 0; p < expected[i].points.size(); ++p)
            QVERIFY2(near(steps[i].points[p], expected[i].points[p]), qPrintable(QStringLiteral("step %1").arg(i)));
    }
    // The lens is a circle of radius 6.2 about (21, 21), then the handle.
    const QList<Step> last = steps.mid(steps.size() - 2);
    QCOMPARE(last[0].kind, 'M');
    // The handle starts where the diagonal leaves the lens: 21 + 6.2 × 0.707 is about 25.4 on both
    // axes.
    QVERIFY(near(last[0].points[0], {25.4, 25.4}));
    QVERIFY(near(last[1].points[0], {30, 30}));
    QPainterPath lens;
    lens.addEllipse(QRectF(14.8, 14.8, 12.4, 12.4));
    // The open page outline counts as closed for this test, by a line from (12.2, 25.3) back to
    // (22, 11.5). At height 21 that line is near x = 15.3, so the point lies outside the page and
    // must be enclosed by the lens.
    QVERIFY(ToolArtwork::path(ToolMode::ravizezu).contains(QPointF(21, 21)));
    QCOMPARE(lens.boundingRect(), QRectF(14.8, 14.8, 12.4, 12.4));
}

void ToolArtworkTest::zezurezezFeatherCurvesUseBothControlPoints()
{
    const QList<Step> steps = stepsOf(ToolArtwork::path(ToolMode::zezurezez));
    // A curve starts where the step before it ended, so each entry lists only its two control
    // points and its end point.
    const QList<Step> expected = {
        {'M', {{7.2, 24.8}}},
        {'C', {{7.5, 18.5}, {10, 13.6}, {12.7, 11.8}}},
        {'L', {{13.6, 14.2}}},
        {'C', {{16.3, 8.5}, {22.8, 5.6}, {29, 3}}},
        {'C', {{27.5, 10.2}, {24, 16}, {18.9, 19.2}}},
        {'L', {{21.7, 20.1}}},
        {'C', {{17.5, 23.7}, {12.1, 25.3}, {7.2, 24.8}}},
        {'M', {{3.4, 29.2}}},
        {'L', {{22.1, 10.2}}},
        {'M', {{9.3, 29.2}}},
        {'L', {{20.1, 29.2}}},
    };
    // The outline ends where it started, so closing it adds no line.
    const QList<Step>& drawn = steps;
    // The sizes must match exactly, so an extra closing line or a missing stroke fails here before
    // any step is indexed.
    QCOMPARE(drawn.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(drawn[i].kind, expected[i].kind);
        for (int p = 0; p < expected[i].points.size(); ++p)
            QVERIFY2(near(drawn[i].points[p], expected[i].points[p]), qPrintable(QStringLiteral("step %1").arg(i)));
    }
}

void ToolArtworkTest::bounds_data()
{
    QTest::addColumn<ToolMode>("mode");
    QTest::addColumn<QRectF>("bounds");
    // Curves reach no further than their end points here, so the glyphs' bounds are these corners.
    QTest::newRow("ravizezu") << ToolMode::ravizezu << QRectF(QPointF(3.2, 3.2), QPointF(30, 30));
    // The left and bottom edges come from the line that starts at (3.4, 29.2), the top and right
    // edges from the feather's tip at (29, 3).
    QTest::newRow("zezurezez") << ToolMode::zezurezez << QRectF(QPointF(3.4, 3), QPointF(29, 29.2));
}

void ToolArtworkTest::bounds()
{
    QFETCH(ToolMode, mode);
    QFETCH(QRectF, bounds);
    const QRectF actual = ToolArtwork::path(mode).boundingRect();
    QVERIFY2(
        near(actual.topLeft(), bounds.topLeft()) && near(actual.bottomRight(), bounds.bottomRight()),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));
}

void ToolArtworkTest::fitsCentredKeepingItsAspect_data()
{
    QTest::addColumn<ToolMode>("mode");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("limitedByHeight");
    // Grown by the stroke, the first glyph measures 29 by 29 and the second 27.8 by 28.4. In the
    // square the first glyph's two ratios tie, which counts as limited by height, while the second
    // is limited by its greater height. The 44 by 40 row is limited by height for both, and the 20
    // by 80 row by width.
    for (const ToolMode mode : allToolModes) {
        const QByteArray name = toRaw(mode).toLatin1();
        QTest::newRow((name + " square").constData()) << mode << QRectF(10, 20, 60, 60) << true;
        QTest::newRow((name + " button icon 44x40").constData()) << mode << QRectF(0, 0, 44, 40) << true;
        QTest::newRow((name + " tall").constData()) << mode << QRectF(5, 5, 20, 80) << false;
    }
}

void ToolArtworkTest::fitsCentredKeepingItsAspect()
{
    QFETCH(ToolMode, mode);
    QFETCH(QRectF, rect);
    QFETCH(bool, limitedByHeight);
    // Half of the 2.2 line width lies outside the path on each side, so the bounds grow by 1.1 all
    // round. Fitting the bare path would let the stroke spill over the rectangle.
    const QRectF own = ToolArtwork::path(mode).boundingRect().adjusted(-1.1, -1.1, 1.1, 1.1);
    const qreal scale = std::min(rect.width() / own.width(), rect.height() / own.height());
    // Checks the row itself before the artwork: std::min returns one of its two arguments
    // unchanged, so an exact comparison tells which side set the scale.
    QCOMPARE(scale == rect.height() / own.height(), limitedByHeight);

    const ToolArtwork::Drawing drawing = ToolArtwork::drawing(mode, rect);
    // The line width scales with the glyph. For the 29-wide glyph in the 20 by 80 rectangle the
    // scale is 20 / 29, about 0.69, and the line about 1.52 wide.
    QCOMPARE(drawing.lineWidth, 2.2 * scale);
    const QRectF fitted = drawing.path.boundingRect().adjusted(-1.1 * scale, -1.1 * scale, 1.1 * scale, 1.1 * scale);
    // The spare room must be shared equally between both sides: in the square at (10, 20) with
    // side 60, the centre has to be (40, 50).
    QVERIFY(near(fitted.center(), rect.center()));
    QVERIFY(std::abs(fitted.width() - own.width() * scale) < 1e-6);
    QVERIFY(std::abs(fitted.height() - own.height() * scale) < 1e-6);
    // The limiting side is filled exactly; the other has room to spare.
    if (limitedByHeight)
        QVERIFY(std::abs(fitted.height() - rect.height()) < 1e-6 && fitted.width() <= rect.width() + 1e-6);
    else
        QVERIFY(std::abs(fitted.width() - rect.width()) < 1e-6 && fitted.height() <= rect.height() + 1e-6);
}

void ToolArtworkTest::emptyRectangleDrawsNothing_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("no width") << QRectF(10, 10, 0, 30);
    QTest::newRow("no height") << QRectF(10, 10, 30, 0);
    // QRectF keeps a negative width as given, so a test for a width equal to zero would miss this
    // row.
    QTest::newRow("negative width") << QRectF(10, 10, -20, 30);
}

void ToolArtworkTest::emptyRectangleDrawsNothing()
{
    QFETCH(QRectF, rect);
    for (const ToolMode mode : allToolModes) {
        const ToolArtwork::Drawing drawing = ToolArtwork::drawing(mode, rect);
        // QCOMPARE's tolerance for floating-point numbers is relative, so against zero it leaves
        // practically none: the width has to be zero, not merely small.
        QCOMPARE(drawing.lineWidth, 0.0);
        // A zero-width pen would be Qt's one-pixel cosmetic pen: the stroke must be skipped instead.
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ToolArtwork::stroke(painter, mode, rect, Qt::black);
        painter.end();
        QCOMPARE(paintedPixels(image), 0);
    }
}

void ToolArtworkTest::menuBarImage()
{
    for (const ToolMode mode : allToolModes) {
        const QIcon template_ = ToolArtwork::menuBarImage(mode);
        // Without a colour the icon is marked as a mask, which lets the platform tint it to suit
        // its bar. With a colour, as below, it must not be one, or the platform could replace that
        // colour.
        QVERIFY(template_.isMask());
        QCOMPARE(template_.availableSizes(), QList<QSize>{QSize(18, 18)});
        const QImage drawn = template_.pixmap(QSize(18, 18)).toImage();
        QCOMPARE(drawn.size(), QSize(18, 18));
        // The threshold is low, 20 of 324 pixels: it rules out a blank or nearly blank image
        // without fixing how the edges are antialiased.
        QVERIFY(paintedPixels(drawn) > 20);

        const QIcon tinted = ToolArtwork::menuBarImage(mode, Qt::red);
        QVERIFY(!tinted.isMask());
        const QImage red = tinted.pixmap(QSize(18, 18)).toImage();
        bool sawRed = false;
        // One fully covered pixel is enough, and both loops stop at it. Full opacity is required
        // because antialiased edge pixels carry only part of the colour.
        for (int y = 0; y < 18 && !sawRed; ++y)
            for (int x = 0; x < 18 && !sawRed; ++x)
                sawRed = qAlpha(red.pixel(x, y)) == 255 && qRed(red.pixel(x, y)) == 255 && qGreen(red.pixel(x, y)) == 0;
        QVERIFY(sawRed);
    }
    // The two glyphs differ.
    QVERIFY(ToolArtwork::menuBarImage(ToolMode::ravizezu).pixmap(18).toImage() !=
            ToolArtwork::menuBarImage(ToolMode::zezurezez).pixmap(18).toImage());
}

void ToolArtworkTest::menuBarImageNeedsAPainter()
{
    QVERIFY(!ToolArtwork::drawMenuBarImage(nullptr, ToolMode::ravizezu, QRectF(0, 0, 18, 18), Qt::black));
    // A painter made without a device is not active, so it has to be refused just like a null one.
    QPainter idle;
    QVERIFY(!ToolArtwork::drawMenuBarImage(&idle, ToolMode::ravizezu, QRectF(0, 0, 18, 18), Qt::black));
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QVERIFY(ToolArtwork::drawMenuBarImage(&painter, ToolMode::zezurezez, QRectF(0, 0, 18, 18), Qt::black));
    // Painting is ended before the pixels are read, so the image is complete and no longer in use
    // by the painter.
    painter.end();
    QVERIFY(paintedPixels(image) > 20);
}

void ToolArtworkTest::toolIconStrokesItsGlyph()
{
    ToolIcon icon(ToolMode::zezurezez);
    icon.resize(40, 40);
    icon.setColour(Qt::blue);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background flag. With the background drawn, all
    // 1600 pixels could count as painted and the check below would pass without a glyph.
    icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(paintedPixels(image) > 50);
    QCOMPARE(icon.objectName(), QStringLiteral("toolIcon.zezurezez"));
}

LORVANE_TEST_MAIN(ToolArtworkTest)
#include "tst_toolartwork.moc"
