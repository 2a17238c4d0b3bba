/*
 * Draws named symbols as vector paths and wraps them as icons that are redrawn at the size asked
 * for. A table maps each name to a function that builds its outline and filled part on the grid;
 * drawGlyph looks the name up, centres and scales the grid into the target box, strokes the
 * outline and then fills the rest. draw, drawWeighted and the icon engine all end there, so a new
 * table entry is available to them at once. The chevron function stands apart: it computes its
 * points directly and uses no table entry.
 */
#include "views/brand/artwork/Symbols.h"

#include <optional>

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <functional>

namespace lorvane::Symbols {

namespace {

// Every symbol is a stroked outline (and sometimes a filled part) on a 24 × 24 grid.
struct Glyph
{
    QPainterPath stroke;
    QPainterPath fill;
    // In grid units, so it grows and shrinks with the symbol unless drawWeighted overrides it.
    // Table entries that leave it out get this value.
    qreal lineWidth = 1.8;
};

QPainterPath circle(qreal cx, qreal cy, qreal r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// Joins the points in order and leaves the path open; a closed shape has to repeat its first point
// or call closeSubpath. An empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath checkmarkPath()
{
    return polyline({{6.5, 12.5}, {10.5, 16.5}, {17.5, 8}});
}

// The inset is the distance from the grid's edges to the ends of the strokes: 6 runs them between
// 6 and 18 on both axes.
QPainterPath xmarkPath(qreal inset)
{
    QPainterPath path = polyline({{inset, inset}, {24 - inset, 24 - inset}});
    path.addPath(polyline({{24 - inset, inset}, {inset, 24 - inset}}));
    return path;
}

QPainterPath arrowUpRight()
{
    QPainterPath path = polyline({{7, 17}, {17, 7}});
    path.addPath(polyline({{9, 7}, {17, 7}, {17, 15}}));
    return path;
}

QPainterPath gear()
{
    QPainterPath path = circle(12, 12, 3.2);
    QPainterPath outer;
    const int teeth = 8;
    // Sixteen points, 22.5° apart, alternate between radius 9.5 and 7.3, so even steps form the
    // tips of the eight teeth and odd steps the valleys.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal angle = i * M_PI / teeth;
        const qreal r = (i % 2 == 0) ? 9.5 : 7.3;
        const QPointF p(12 + r * std::cos(angle), 12 + r * std::sin(angle));
        if (i == 0)
            outer.moveTo(p);
        else
            outer.lineTo(p);
    }
    // Joins the last valley to the first tip; without it the stroked outline would have a gap
    // there.
    outer.closeSubpath();
    path.addPath(outer);
    return path;
}

QPainterPath document(bool folded = true)
{
    // The outline cuts the top right corner from (14, 3) to (19, 8); the optional second line adds
    // the turned-down flap at that cut.
    QPainterPath path = polyline({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}, {6, 3}});
    if (folded)
        path.addPath(polyline({{14, 3}, {14, 8}, {19, 8}}));
    return path;
}

QPainterPath clockWithArrow()
{
    QPainterPath path;
    // Qt measures these angles counter-clockwise from three o'clock, so the negative sweep runs
    // clockwise from 200° over the top to 240°, leaving a 40° opening at the lower left. Without
    // arcMoveTo, arcTo would first draw a line from the path's origin.
    path.arcMoveTo(QRectF(3.5, 3.5, 17, 17), 200);
    path.arcTo(QRectF(3.5, 3.5, 17, 17), 200, -320);
    path.addPath(polyline({{3, 9}, {4.4, 12.6}, {7.6, 10.6}}));
    path.addPath(polyline({{12, 7.5}, {12, 12}, {15, 14}}));
    return path;
}

QPainterPath circularArrows()
{
    QPainterPath path;
    // Two arcs of 150° each, from 30° to 180° and from 210° to 360°, leave gaps of 30° between
    // them. The arrowheads have their tips at (4, 12) and (20, 12), where the arcs end.
    path.arcMoveTo(QRectF(4, 4, 16, 16), 30);
    path.arcTo(QRectF(4, 4, 16, 16), 30, 150);
    path.addPath(polyline({{4.2, 8}, {4, 12}, {7.8, 11}}));
    QPainterPath second;
    second.arcMoveTo(QRectF(4, 4, 16, 16), 210);
    second.arcTo(QRectF(4, 4, 16, 16), 210, 150);
    path.addPath(second);
    path.addPath(polyline({{19.8, 16}, {20, 12}, {16.2, 13}}));
    return path;
}

QPainterPath uturn(bool backward)
{
    QPainterPath path;
    if (backward) {
        path.moveTo(6, 9);
        path.lineTo(15, 9);
        path.cubicTo(21, 9, 21, 19, 15, 19);
        path.lineTo(9, 19);
        path.addPath(polyline({{10, 5}, {6, 9}, {10, 13}}));
    } else {
        // The mirror image of the backward arrow: each x is 24 minus its counterpart above, so
        // both branches must be edited together.
        path.moveTo(18, 9);
        path.lineTo(9, 9);
        path.cubicTo(3, 9, 3, 19, 9, 19);
        path.lineTo(15, 19);
        path.addPath(polyline({{14, 5}, {18, 9}, {14, 13}}));
    }
    return path;
}

const QHash<QString, std::function<Glyph()>>& glyphs()
{
    // Built once, on the first call, and kept for the life of the program. It holds functions
    // rather than finished glyphs, so a path is built only when its symbol is drawn.
    static const QHash<QString, std::function<Glyph()>> table = {
        {QStringLiteral("checkmark"),
         [] {
             return Glyph{checkmarkPath(), {}, 2.2};
         }},
        {QStringLiteral("checkmark.circle"),
         [] {
             QPainterPath p = circle(12, 12, 9);
             p.addPath(checkmarkPath());
             return Glyph{p, {}};
         }},
        {QStringLiteral("checkmark.circle.fill"),
         [] {
             // The mark is cut out of the filled disc.
             QPainterPath disc = circle(12, 12, 10);
             // The stroker turns the open line into a closed area 2.2 wide that can be subtracted.
             // The mark is therefore a real hole showing the background, and since the glyph has
             // no stroke part, drawWeighted does not change its thickness.
             QPainterPathStroker stroker;
             stroker.setWidth(2.2);
             stroker.setCapStyle(Qt::RoundCap);
             stroker.setJoinStyle(Qt::RoundJoin);
             return Glyph{{}, disc.subtracted(stroker.createStroke(checkmarkPath()))};
         }},
        {QStringLiteral("checkmark.square.fill"),
         [] {
             QPainterPath box = roundedRect(3, 3, 18, 18, 4);
             QPainterPathStroker stroker;
             stroker.setWidth(2.2);
             stroker.setCapStyle(Qt::RoundCap);
             return Glyph{{}, box.subtracted(stroker.createStroke(checkmarkPath()))};
         }},
        {QStringLiteral("xmark"),
         [] {
             return Glyph{xmarkPath(6), {}, 2.0};
         }},
        {QStringLiteral("xmark.circle.fill"),
         [] {
             QPainterPathStroker stroker;
             stroker.setWidth(2.0);
             stroker.setCapStyle(Qt::RoundCap);
             // With an inset of 8.5 the arms and their round caps reach about 6 from the centre,
             // well inside the disc of radius 10.
             return Glyph{{}, circle(12, 12, 10).subtracted(stroker.createStroke(xmarkPath(8.5)))};
         }},
        {QStringLiteral("minus"),
         [] {
             return Glyph{polyline({{5, 12}, {19, 12}}), {}, 2.0};
         }},
        {QStringLiteral("minus.circle"),
         [] {
             QPainterPath p = circle(12, 12, 9);
             p.addPath(polyline({{7.5, 12}, {16.5, 12}}));
             return Glyph{p, {}};
         }},
        {QStringLiteral("chevron.down"),
         [] {
             return Glyph{polyline({{6, 9}, {12, 15}, {18, 9}}), {}, 2.0};
         }},
        {QStringLiteral("chevron.up"),
         [] {
             return Glyph{polyline({{6, 15}, {12, 9}, {18, 15}}), {}, 2.0};
         }},
        {QStringLiteral("chevron.right"),
         [] {
             return Glyph{polyline({{9, 6}, {15, 12}, {9, 18}}), {}, 2.0};
         }},
        {QStringLiteral("arrow.up.right"),
         [] {
             return Glyph{arrowUpRight(), {}};
         }},
        {QStringLiteral("arrow.up.forward.app"),
         [] {
             // The frame stops at (11, 4) and (20, 13), leaving the top right corner open for the
             // arrow that passes through it.
             QPainterPath p = polyline({{11, 4}, {4, 4}, {4, 20}, {20, 20}, {20, 13}});
             p.addPath(polyline({{11, 13}, {20, 4}}));
             p.addPath(polyline({{14, 4}, {20, 4}, {20, 10}}));
             return Glyph{p, {}};
         }},
        {QStringLiteral("arrow.down.circle.fill"),
         [] {
             QPainterPathStroker stroker;
             stroker.setWidth(2.0);
             stroker.setCapStyle(Qt::RoundCap);
             stroker.setJoinStyle(Qt::RoundJoin);
             QPainterPath arrow = polyline({{12, 6.5}, {12, 17}});
             arrow.addPath(polyline({{7.5, 12.5}, {12, 17}, {16.5, 12.5}}));
             return Glyph{{}, circle(12, 12, 10).subtracted(stroker.createStroke(arrow))};
         }},
        {QStringLiteral("arrow.triangle.2.circlepath"),
         [] {
             return Glyph{circularArrows(), {}};
         }},
        {QStringLiteral("arrow.uturn.backward"),
         [] {
             return Glyph{uturn(true), {}};
         }},
        {QStringLiteral("arrow.uturn.forward"),
         [] {
             return Glyph{uturn(false), {}};
         }},
        {QStringLiteral("clock.arrow.circlepath"),
         [] {
             return Glyph{clockWithArrow(), {}};
         }},
        {QStringLiteral("circle.dashed"),
         [] {
             // Filled dashes with square ends: stroked arcs with round caps closed their gaps at small
             // sizes, and the circle read as solid.
             QPainterPath p;
             const QRectF outer(2.2, 2.2, 19.6, 19.6);
             const QRectF inner(3.8, 3.8, 16.4, 16.4);
             for (int i = 0; i < 10; ++i) {
                 // Ten dashes of 20° repeat every 36°, which leaves gaps of 16°: the first spans
                 // 9° to 29° and the next begins at 45°.
                 const qreal start = i * 36 + 9;
                 const qreal sweep = 20;
                 p.arcMoveTo(outer, start);
                 p.arcTo(outer, start, sweep);
                 // Runs back along the inner circle in the opposite direction; arcTo adds the
                 // straight edge between the two arcs and closeSubpath the other, making a closed
                 // band 1.6 thick.
                 p.arcTo(inner, start + sweep, -sweep);
                 p.closeSubpath();
             }
             return Glyph{{}, p};
         }},
        {QStringLiteral("gearshape"),
         [] {
             return Glyph{gear(), {}, 1.6};
         }},
        {QStringLiteral("doc.on.doc"),
         [] {
             QPainterPath p = roundedRect(8, 7, 12, 15, 2);
             // Only the part of the rear sheet that shows is drawn. It stops short of the front
             // one, because stroked outlines do not hide what is behind them.
             p.addPath(polyline({{5, 17}, {4, 17}, {4, 2}, {15, 2}, {15, 4}}));
             return Glyph{p, {}};
         }},
        {QStringLiteral("doc.on.clipboard"),
         [] {
             QPainterPath p = roundedRect(5, 4, 14, 18, 2);
             p.addPath(roundedRect(9, 2, 6, 4, 1));
             p.addPath(polyline({{8.5, 11}, {15.5, 11}}));
             p.addPath(polyline({{8.5, 15}, {15.5, 15}}));
             return Glyph{p, {}};
         }},
        {QStringLiteral("doc.badge.plus"),
         [] {
             QPainterPath p = document();
             p.addPath(polyline({{12.5, 11}, {12.5, 18}}));
             p.addPath(polyline({{9, 14.5}, {16, 14.5}}));
             return Glyph{p, {}};
         }},
        {QStringLiteral("square.and.arrow.up"),
         [] {
             QPainterPath p = polyline({{9, 9}, {5, 9}, {5, 21}, {19, 21}, {19, 9}, {15, 9}});
             p.addPath(polyline({{12, 15}, {12, 2.5}}));
             p.addPath(polyline({{8, 6.5}, {12, 2.5}, {16, 6.5}}));
             return Glyph{p, {}};
         }},
        {QStringLiteral("magnifyingglass"),
         [] {
             QPainterPath p = circle(10, 10, 6.5);
             p.addPath(polyline({{14.8, 14.8}, {20.5, 20.5}}));
             return Glyph{p, {}, 2.0};
         }},
        {QStringLiteral("lock"),
         [] {
             QPainterPath p = roundedRect(5, 11, 14, 10, 2);
             // The shackle starts and ends on the body's top edge at y = 11. Its curve peaks at
             // about y = 4, since a cubic does not reach its control points at 2.7.
             p.moveTo(8, 11);
             p.lineTo(8, 8);
             p.cubicTo(8, 2.7, 16, 2.7, 16, 8);
             p.lineTo(16, 11);
             return Glyph{p, {}};
         }},
        {QStringLiteral("keyboard"),
         [] {
             QPainterPath p = roundedRect(2.5, 6, 19, 12, 2);
             // Each key is a line one unit long that the round caps widen to 2.4 at this line
             // width of 1.4. With keys 3.5 apart that leaves gaps of 1.1, which a heavier line
             // would narrow.
             for (const qreal x : {6.0, 9.5, 13.0, 16.5}) {
                 p.addPath(polyline({{x, 9.5}, {x + 1, 9.5}}));
                 p.addPath(polyline({{x, 12.5}, {x + 1, 12.5}}));
             }
             p.addPath(polyline({{7.5, 15.2}, {16.5, 15.2}}));
             return Glyph{p, {}, 1.4};
         }},
        {QStringLiteral("envelope"),
         [] {
             QPainterPath p = roundedRect(3, 5.5, 18, 13, 2);
             p.addPath(polyline({{3.5, 7}, {12, 13}, {20.5, 7}}));
             return Glyph{p, {}, 1.5};
         }},
        {QStringLiteral("tag"),
         [] {
             QPainterPath p = polyline({{3.5, 4.5}, {3.5, 11.5}, {12.5, 20.5}, {20.5, 12.5}, {11.5, 3.5}, {4.5, 3.5}});
             // Closing the path draws the short slanted edge from (4.5, 3.5) to (3.5, 4.5) that
             // trims the tag's corner.
             p.closeSubpath();
             p.addPath(circle(8, 8, 1.6));
             return Glyph{p, {}, 1.5};
         }},
        {QStringLiteral("globe"),
         [] {
             QPainterPath p = circle(12, 12, 9);
             // The narrow ellipse has the circle's vertical radius, so the meridian touches it at
             // top and bottom.
             p.addEllipse(QPointF(12, 12), 4, 9);
             p.addPath(polyline({{3, 12}, {21, 12}}));
             return Glyph{p, {}, 1.5};
         }},
        {QStringLiteral("person.crop.circle"),
         [] {
             QPainterPath p = circle(12, 12, 9.5);
             p.addPath(circle(12, 9.5, 3.2));
             p.moveTo(6, 18.5);
             p.cubicTo(8, 13.5, 16, 13.5, 18, 18.5);
             return Glyph{p, {}, 1.5};
         }},
        {QStringLiteral("person.crop.circle.fill"),
         [] {
             QPainterPath head = circle(12, 9.5, 3.6);
             QPainterPath body;
             body.moveTo(5.5, 19);
             body.cubicTo(7.5, 13, 16.5, 13, 18.5, 19);
             body.closeSubpath();
             QPainterPath disc = circle(12, 12, 10);
             // The head ends at y = 13.1 and the shoulders begin at y = 14.5, so a strip of the
             // disc separates the two holes. The shoulders' lower corners lie about 9.6 from the
             // centre, just inside the rim of radius 10, which keeps the disc's edge unbroken.
             return Glyph{{}, disc.subtracted(head).subtracted(body)};
         }},
        {QStringLiteral("viewfinder.rectangular"),
         [] {
             QPainterPath p = polyline({{3, 8}, {3, 5}, {7, 5}});
             p.addPath(polyline({{17, 5}, {21, 5}, {21, 8}}));
             p.addPath(polyline({{21, 16}, {21, 19}, {17, 19}}));
             p.addPath(polyline({{7, 19}, {3, 19}, {3, 16}}));
             return Glyph{p, {}, 2.0};
         }},
        {QStringLiteral("signature"),
         [] {
             QPainterPath p;
             p.moveTo(3, 16);
             // Each curve begins where the one before ends, so moving an end point changes two
             // curves.
             p.cubicTo(6, 6, 9, 4, 9, 9);
             p.cubicTo(9, 14, 6, 18, 8, 18);
             p.cubicTo(11, 18, 12, 11, 14, 13);
             p.cubicTo(15, 15, 17, 15, 21, 12);
             p.addPath(polyline({{3, 21}, {21, 21}}));
             return Glyph{p, {}, 1.5};
         }},
        {QStringLiteral("exclamationmark.circle"),
         [] {
             QPainterPath p = circle(12, 12, 9);
             p.addPath(polyline({{12, 7}, {12, 13}}));
             // The dot is a filled part, so its size follows the box only, while the circle and
             // the bar can also take a stroke from drawWeighted.
             QPainterPath dot = circle(12, 16.5, 1.2);
             return Glyph{p, dot};
         }},
        {QStringLiteral("info.circle"),
         [] {
             QPainterPath p = circle(12, 12, 9);
             p.addPath(polyline({{12, 11}, {12, 17}}));
             return Glyph{p, circle(12, 7.7, 1.2)};
         }},
        {QStringLiteral("hand.raised"),
         [] {
             QPainterPath p;
             p.moveTo(8, 12);
             p.lineTo(8, 5);
             // Each moveTo lifts the pen, so the fingers stay separate lines. The last one returns
             // to (17, 12) to trace the palm round to the first finger at (8, 12).
             p.moveTo(11, 11);
             p.lineTo(11, 3.5);
             p.moveTo(14, 11);
             p.lineTo(14, 4.5);
             p.moveTo(17, 12);
             p.lineTo(17, 7);
             p.moveTo(17, 12);
             p.lineTo(17, 15);
             p.cubicTo(17, 19, 15, 21, 12, 21);
             p.cubicTo(9, 21, 8, 20, 5, 15);
             p.lineTo(8, 14);
             p.lineTo(8, 12);
             return Glyph{p, {}, 1.5};
         }},
        {QStringLiteral("slider.horizontal.3"),
         [] {
             QPainterPath p = polyline({{3, 6}, {21, 6}});
             p.addPath(polyline({{3, 12}, {21, 12}}));
             p.addPath(polyline({{3, 18}, {21, 18}}));
             // The knobs go in the filled part, which is painted after the lines and so covers
             // them where they cross.
             QPainterPath knobs = circle(15, 6, 2.2);
             knobs.addPath(circle(8, 12, 2.2));
             knobs.addPath(circle(13, 18, 2.2));
             return Glyph{p, knobs, 1.5};
         }},
        {QStringLiteral("text.cursor"),
         [] {
             QPainterPath p = polyline({{12, 4}, {12, 20}});
             p.addPath(polyline({{9, 4}, {15, 4}}));
             p.addPath(polyline({{9, 20}, {15, 20}}));
             return Glyph{p, {}};
         }},
        {QStringLiteral("format.type"),
         [] {
             QPainterPath p = polyline({{5, 20}, {12, 4}, {19, 20}});
             p.addPath(polyline({{8, 14}, {16, 14}}));
             return Glyph{p, {}};
         }},
        {QStringLiteral("circle"),
         [] {
             return Glyph{circle(12, 12, 9), {}, 1.6};
         }},
        {QStringLiteral("square"),
         [] {
             return Glyph{roundedRect(3.8, 3.8, 16.4, 16.4, 3.5), {}, 1.6};
         }},
        {QStringLiteral("eye.slash"),
         [] {
             QPainterPath p;
             p.moveTo(2.5, 12);
             // The two curves share their end points at the eye's corners and mirror each other
             // about y = 12.
             p.cubicTo(7, 5, 17, 5, 21.5, 12);
             p.cubicTo(17, 19, 7, 19, 2.5, 12);
             p.addPath(circle(12, 12, 3));
             p.addPath(polyline({{4, 4}, {20, 20}}));
             return Glyph{p, {}, 1.6};
         }},
        {QStringLiteral("bold"),
         [] {
             // The stem runs the whole height; the upper bowl meets it at the waist, the wider lower bowl
             // leaves the upper one there.
             QPainterPath p;
             p.moveTo(7, 11.6);
             p.lineTo(7, 4);
             p.lineTo(12.5, 4);
             p.cubicTo(17.4, 4, 17.4, 11.6, 12.5, 11.6);
             p.lineTo(7, 11.6);
             p.lineTo(7, 20);
             p.lineTo(13.5, 20);
             p.cubicTo(19, 20, 19, 11.6, 13.5, 11.6);
             p.lineTo(12.5, 11.6);
             // The heaviest line in the table; the weight is what sets this letter apart.
             return Glyph{p, {}, 2.6};
         }},
        {QStringLiteral("italic"),
         [] {
             QPainterPath p = polyline({{10, 4}, {18, 4}});
             p.addPath(polyline({{6, 20}, {14, 20}}));
             // The slanted stem joins the midpoints of the two bars, x = 14 at the top and x = 10
             // at the bottom.
             p.addPath(polyline({{14, 4}, {10, 20}}));
             return Glyph{p, {}, 1.8};
         }},
        {QStringLiteral("underline"),
         [] {
             QPainterPath p;
             p.moveTo(7, 3.5);
             p.lineTo(7, 11);
             p.cubicTo(7, 17.5, 17, 17.5, 17, 11);
             p.lineTo(17, 3.5);
             p.addPath(polyline({{5, 21}, {19, 21}}));
             return Glyph{p, {}, 1.8};
         }},
        {QStringLiteral("eraser"),
         [] {
             // A block lying at an angle, its rubber end marked off, above the line it wipes.
             QPainterPath p = polyline({{9.5, 19}, {3.8, 13.3}, {13.3, 3.8}, {20.2, 10.7}, {11.9, 19}, {9.5, 19}});
             // Both ends lie on the block's long edges: the coordinates add up to 17.1 on one edge
             // and 30.9 on the other, which a change to the block must carry over.
             p.addPath(polyline({{8.5, 8.6}, {15.4, 15.5}}));
             p.addPath(polyline({{11.9, 19}, {21, 19}}));
             return Glyph{p, {}, 1.6};
         }},
    };
    return table;
}

} // namespace

// Lets a caller find out beforehand that a name is unknown, since drawing an unknown name leaves
// no trace.
bool has(const QString& name)
{
    return glyphs().contains(name);
}

namespace {

void drawGlyph(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour,
               std::optional<qreal> stroke)
{
    const auto found = glyphs().constFind(name);
    // An unknown name draws nothing. The empty box must be turned away here too, because the side
    // is a divisor below.
    if (found == glyphs().constEnd() || box.isEmpty())
        return;
    // A fresh glyph is built for each call, so the line width can be replaced without affecting
    // later draws.
    Glyph glyph = (*found)();
    const qreal side = qMin(box.width(), box.height());
    // The requested stroke is in the painter's units before scaling, so it is converted to grid
    // units to cancel the scale below: 1.5 in a box of side 16 becomes 2.25, and 2.25 × 16 / 24 is
    // 1.5 again.
    if (stroke)
        glyph.lineWidth = *stroke * 24.0 / side;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves to the corner of the centred square first, then scales the grid to it. A 40 × 20 box
    // at the origin gives a side of 20, starting at (10, 0), and a scale of about 0.83.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    if (!glyph.stroke.isEmpty()) {
        QPen pen(colour, glyph.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(glyph.stroke);
    }
    if (!glyph.fill.isEmpty())
        painter.fillPath(glyph.fill, colour);
    painter.restore();
}

} // namespace

void draw(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour)
{
    // No stroke is passed, so the glyph's own line width scales with the box.
    drawGlyph(painter, name, box, colour, std::nullopt);
}

void drawWeighted(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour, qreal stroke)
{
    drawGlyph(painter, name, box, colour, stroke);
}

void drawChevron(QPainter& painter, Chevron direction, QPointF centre, qreal pointSize, const QColor& colour)
{
    // At 9 points: 7.2 wide, 3.8 high, with a 1.8-pixel stroke.
    constexpr qreal kStroke = 1.8;
    const qreal halfWidth = 0.4 * pointSize;
    // The sign flips the figure vertically. As y grows downwards, a positive value puts the middle
    // point below the two ends and the chevron points down.
    const qreal halfHeight = (direction == Chevron::down ? 1 : -1) * 0.211 * pointSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Unlike the table's symbols, the stroke stays the same width whatever pointSize is.
    painter.setPen(QPen(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF points[] = {centre + QPointF(-halfWidth, -halfHeight), centre + QPointF(0, halfHeight),
                              centre + QPointF(halfWidth, -halfHeight)};
    painter.drawPolyline(points, 3);
    painter.restore();
}

namespace {

/// Draws the symbol whenever the icon is drawn, at the device's own resolution: pixmaps made ahead for one and
/// two device pixels per point were scaled, and blurred, on screens in between.
class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(QString name, QColor colour, int size) : m_name(std::move(name)), m_colour(colour), m_size(size) {}

    // Ignores mode and state and uses the one colour given at construction; the look of other
    // modes is added in scaledPixmap.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        draw(*painter, m_name, QRectF(rect), m_colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (size.isEmpty())
            return {};
        // The pixmap is sized in device pixels but painted in logical ones: 16 × 16 at a scale of
        // 1.5 becomes 24 × 24 pixels, and the device pixel ratio lets the paint call below still
        // use a 16 × 16 rectangle.
        QPixmap pixmap(QSizeF(QSizeF(size) * scale).toSize());
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's contents are undefined, so it has to be cleared before the symbol is
        // drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        // Painting must end before the pixmap is handed to the style or returned.
        painter.end();
        // Disabled and selected icons look as the style makes them of any other icon's pixmap.
        if (mode != QIcon::Normal && QApplication::style()) {
            QStyleOption option;
            // No widget is known here, so the style works from the application's palette.
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Reports the largest square that fits, matching how drawGlyph places a symbol: a request
        // for 30 × 20 gives 20 × 20.
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    // The size given at construction is only reported here as the preferred one; painting works at
    // other sizes too.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }

    // QIcon asks for a copy when it detaches and owns the result. The three members are the
    // engine's whole state, so a new member has to be passed on here.
    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_colour, m_size); }
    // Names the kind of engine and is the same for each symbol, so it cannot tell two icons apart.
    QString key() const override { return QStringLiteral("lorvane-symbol"); }

private:
    QString m_name;
    QColor m_colour;
    int m_size;
};

} // namespace

QIcon icon(const QString& name, const QColor& colour, int size)
{
    // The QIcon takes ownership of the engine. The name is not checked here, so an unknown one
    // gives an icon that is not null but draws blank.
    return QIcon(new SymbolIconEngine(name, colour, size));
}

} // namespace lorvane::Symbols
