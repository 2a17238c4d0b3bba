/*
 * Paints one image scaled into a rounded box, over an optional background and under an optional
 * border. The setters store their values and request a repaint; painting takes its target from
 * `imageRect`, so the reported and drawn positions agree.
 */
#include "views/editor/FittedImage.h"

#include <QPainter>
#include <QPainterPath>

namespace lorvane {

FittedImage::FittedImage(qreal cornerRadius, QWidget* parent) : QWidget(parent), m_radius(cornerRadius) {}

void FittedImage::setImage(const QImage& image)
{
    // The screen shows its preview again after every change of the state; the same picture needs no paint.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    update();
}

void FittedImage::setFrame(Colour background, Colour border, int padding)
{
    m_background = std::move(background);
    m_border = std::move(border);
    m_padding = padding;
    update();
}

QRectF FittedImage::imageRect() const
{
    // Padding that uses up the whole widget leaves an empty box, and nothing is drawn.
    const QRectF box = QRectF(rect()).adjusted(m_padding, m_padding, -m_padding, -m_padding);
    if (m_image.isNull() || box.isEmpty())
        return {};
    QSizeF size = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    // A 200×100 image in a 95×54 box is limited by the width: it becomes 95×47.5, with 3.25 left
    // above and below.
    size.scale(box.size(), Qt::KeepAspectRatio);
    QRectF placed(QPointF(), size);
    placed.moveCenter(box.center());
    return placed;
}

void FittedImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ColorScheme scheme = Brand::schemeOf(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    if (m_background)
        painter.fillPath(shape, m_background(scheme));
    painter.save();
    painter.setClipPath(shape);
    if (const QRectF target = imageRect(); !target.isEmpty())
        painter.drawImage(target, m_image);
    // Drops the clip, which would otherwise also cut the border's smoothed outer edge.
    painter.restore();
    if (m_border) {
        // Inside the edge, as an inner stroke.
        QPainterPath inner;
        // A pen of width 1 reaches 0.5 to each side of its path, so this inset keeps the stroke
        // within the widget.
        inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
        painter.setPen(QPen(m_border(scheme), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
    }
}

} // namespace lorvane
