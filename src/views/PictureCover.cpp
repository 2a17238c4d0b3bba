#include "views/PictureCover.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace lorvane {

PictureCover::PictureCover(QWidget* parent, std::optional<QColor> ground, qreal radius)
    : QWidget(parent), m_ground(ground), m_radius(radius)
{
    setObjectName(QStringLiteral("pictureCover"));
    // Clicks and drops reach the widget beneath, which keeps working while it comes and goes.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a ground every pixel of the box is painted, the transparent ones too: nothing beneath needs
    // drawing first. A rounded ground leaves its corners to what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_ground);
    hide();
}

void PictureCover::present(QWidget* source, const QRect& box, QPoint at, const Frame& frame)
{
    const QImage shot = frame.opacity > 0 && source ? picture(source) : QImage();
    int spread = 0;
    m_picture = frame.blurRadius > 0 && !shot.isNull() ? blurred(shot, frame.blurRadius, &spread) : shot;
    m_at = QPointF(at - box.topLeft()) + QPointF(-spread, qRound(frame.offset) - spread);
    m_opacity = frame.opacity;
    setGeometry(box);
    show();
    raise();
    update();
}

void PictureCover::clear()
{
    m_picture = QImage();
    hide();
}

QImage PictureCover::picture(QWidget* widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QImage result(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    // Without a window background: rounded corners stay clear.
    widget->render(&result, QPoint(), QRegion(), QWidget::DrawChildren);
    return result;
}

QImage PictureCover::blurred(const QImage& picture, qreal radius, int* spread)
{
    // Qt's own blur, as an effect would have it, applied once to the picture.
    const int grow = int(std::ceil(radius * 3));
    if (spread)
        *spread = grow;
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(picture));
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    blur->setBlurRadius(radius);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    const qreal ratio = picture.devicePixelRatio();
    const QSizeF size = QSizeF(picture.size()) / ratio + QSizeF(2 * grow, 2 * grow);
    QImage result((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(-grow, -grow), size));
    return result;
}

void PictureCover::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_ground) {
        // The widget beneath must not show through: the page covers it, and the picture keeps to the page.
        QPainterPath page;
        page.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(page, *m_ground);
        painter.setClipPath(page);
    } else {
        // The widget beneath must not show through: the cover starts from a clear box.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(event->rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_picture.isNull() || m_opacity <= 0)
        return;
    painter.setOpacity(m_opacity);
    painter.drawImage(m_at, m_picture);
}

} // namespace lorvane
