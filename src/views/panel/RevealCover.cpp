#include "views/panel/RevealCover.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace lorvane {

RevealCover::RevealCover(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("revealCover"));
    // Clicks and drops reach the card beneath, which keeps working while it comes.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every pixel of the box is painted, the transparent ones too: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void RevealCover::present(const QImage& card, QPoint cardTopLeft, const PanelRules::RevealEffect& effect)
{
    int spread = 0;
    m_picture = effect.blurRadius > 0 && !card.isNull() ? blurred(card, effect.blurRadius, &spread) : card;
    m_at = QPointF(cardTopLeft) + QPointF(-spread, qRound(effect.offset) - spread);
    m_opacity = effect.opacity;
    show();
    raise();
    update();
}

void RevealCover::clear()
{
    m_picture = QImage();
    hide();
}

QImage RevealCover::blurred(const QImage& picture, qreal radius, int* spread)
{
    // Qt's own blur, as the card had it as an effect, applied once to the picture.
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

void RevealCover::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The card beneath must not show through: the cover starts from a clear box.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    if (m_picture.isNull() || m_opacity <= 0)
        return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(m_opacity);
    painter.drawImage(m_at, m_picture);
}

} // namespace lorvane
