#include "views/editor/PageFade.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace lorvane {

PageFade::PageFade(QColor page, QWidget* widget) : QGraphicsEffect(widget), m_page(page) {}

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
    // A widget's mask cuts its own painting, not its effect's: the page keeps to the mask by itself.
    const auto* widget = qobject_cast<const QWidget*>(parent());
    const QRegion mask = widget ? widget->mask() : QRegion();
    painter->save();
    if (!mask.isEmpty())
        painter->setClipRegion(mask, Qt::IntersectClip);
    painter->fillRect(sourceBoundingRect(Qt::LogicalCoordinates), m_page);
    painter->restore();
    if (qFuzzyIsNull(m_opacity))
        return;
    if (qFuzzyCompare(m_opacity, qreal(1))) {
        drawSource(painter);
        return;
    }
    // The widget is faded as one picture, so its own layers (a view's ground and its text) do not show
    // through one another.
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(offset, picture);
    painter->restore();
}

} // namespace lorvane
