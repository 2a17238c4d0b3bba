#include "views/brand/artwork/ToolArtwork.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace lorvane::ToolArtwork {

namespace {

QPainterPath ravizezu()
{
    QPainterPath p;
    // The page outline, open at the top right and at the bottom right where the lens sits. Qt's quadTo takes
    // the control point first, then the end point.
    p.moveTo(22, 11.5);
    p.lineTo(22, 6.2);
    p.quadTo(QPointF(22, 3.2), QPointF(19, 3.2));
    p.lineTo(6.2, 3.2);
    p.quadTo(QPointF(3.2, 3.2), QPointF(3.2, 6.2));
    p.lineTo(3.2, 22.3);
    p.quadTo(QPointF(3.2, 25.3), QPointF(6.2, 25.3));
    p.lineTo(12.2, 25.3);
    // Two lines of text.
    p.moveTo(7.8, 9.2);
    p.lineTo(17.3, 9.2);
    p.moveTo(7.8, 13.6);
    p.lineTo(12.6, 13.6);
    // The lens and its handle.
    p.addEllipse(QRectF(14.8, 14.8, 12.4, 12.4));
    p.moveTo(25.4, 25.4);
    p.lineTo(30, 30);
    return p;
}

QPainterPath zezurezez()
{
    QPainterPath p;
    // The feather's closed outline. Qt's cubicTo takes both control points first, then the end point.
    p.moveTo(7.2, 24.8);
    p.cubicTo(QPointF(7.5, 18.5), QPointF(10, 13.6), QPointF(12.7, 11.8));
    p.lineTo(13.6, 14.2);
    p.cubicTo(QPointF(16.3, 8.5), QPointF(22.8, 5.6), QPointF(29, 3));
    p.cubicTo(QPointF(27.5, 10.2), QPointF(24, 16), QPointF(18.9, 19.2));
    p.lineTo(21.7, 20.1);
    p.cubicTo(QPointF(17.5, 23.7), QPointF(12.1, 25.3), QPointF(7.2, 24.8));
    p.closeSubpath();
    // The shaft, then the base line.
    p.moveTo(3.4, 29.2);
    p.lineTo(22.1, 10.2);
    p.moveTo(9.3, 29.2);
    p.lineTo(20.1, 29.2);
    return p;
}

void strokeDrawing(QPainter& painter, const Drawing& drawing, const QColor& colour)
{
    if (!(drawing.lineWidth > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, drawing.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(drawing.path);
    painter.restore();
}

/// Strokes the glyph whenever the icon is drawn; no bitmap is kept between draws.
class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(ToolMode mode, QColor tint) : m_mode(mode), m_tint(tint) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor colour = m_tint.isValid() ? m_tint : QGuiApplication::palette().color(QPalette::WindowText);
        if (mode == QIcon::Disabled)
            colour = QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
        drawMenuBarImage(painter, m_mode, rect, colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (size.isEmpty())
            return {};
        QPixmap image(size * scale);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return image;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(kMenuBarImageSize, kMenuBarImageSize)};
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_mode, m_tint); }
    QString key() const override { return QStringLiteral("lorvane-tool-glyph"); }

private:
    ToolMode m_mode;
    QColor m_tint;
};

} // namespace

QPainterPath path(ToolMode mode)
{
    return mode == ToolMode::zezurezez ? zezurezez() : ravizezu();
}

Drawing drawing(ToolMode mode, const QRectF& rect)
{
    const QPainterPath glyph = path(mode);
    const QRectF bounds = glyph.boundingRect().adjusted(-kStrokeMargin, -kStrokeMargin, kStrokeMargin, kStrokeMargin);
    // A rectangle with no area (or a negative one) has no room for the glyph: scale 0, nothing to see.
    const qreal scale = std::max<qreal>(0, std::min(rect.width() / bounds.width(), rect.height() / bounds.height()));
    QTransform transform;
    transform.translate(rect.center().x() - bounds.center().x() * scale,
                        rect.center().y() - bounds.center().y() * scale);
    transform.scale(scale, scale);
    return {transform.map(glyph), kLineWidth * scale};
}

void stroke(QPainter& painter, ToolMode mode, const QRectF& rect, const QColor& colour)
{
    strokeDrawing(painter, drawing(mode, rect), colour);
}

bool drawMenuBarImage(QPainter* painter, ToolMode mode, const QRectF& rect, const QColor& colour)
{
    if (!painter || !painter->isActive())
        return false;
    strokeDrawing(*painter, drawing(mode, rect.adjusted(0.5, 0.5, -0.5, -0.5)), colour);
    return true;
}

QIcon menuBarImage(ToolMode mode, const QColor& tint)
{
    QIcon icon(new GlyphIconEngine(mode, tint));
    icon.setIsMask(!tint.isValid());
    return icon;
}

} // namespace lorvane::ToolArtwork
