#include "views/editor/PageFade.h"

#include "views/ShapeMask.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace lorvane {

PageFade::PageFade(QColor page, qreal radius, QWidget* widget) : QGraphicsEffect(widget), m_page(page), m_radius(radius)
{}

void PageFade::setOpacity(qreal opacity)
{
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void PageFade::draw(QPainter* painter)
{
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(ShapeMask::rounded(box, m_radius), m_page);
    painter->restore();
    if (qFuzzyIsNull(m_opacity))
        return;
    if (qFuzzyCompare(m_opacity, qreal(1))) {
        drawSource(painter);
        return;
    }
    // The widget is faded as one picture, so its own layers (a view's ground and its text) do not show
    // through one another; the picture is cut to the page's rounded shape first.
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    QImage layer = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter cut(&layer);
        cut.setRenderHint(QPainter::Antialiasing);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        cut.fillPath(ShapeMask::rounded(box.translated(-QPointF(offset)), m_radius), Qt::black);
    }
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawImage(QPointF(offset), layer);
    painter->restore();
}

} // namespace lorvane
