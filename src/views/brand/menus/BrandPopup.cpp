#include "views/brand/menus/BrandPopup.h"

#include "views/Accessibility.h"
#include "views/brand/palette/ColourPairs.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace lorvane {

QRect availableScreenArea(const QWidget* widget)
{
    QScreen* screen = nullptr;
    if (widget) {
        screen = QGuiApplication::screenAt(widget->mapToGlobal(widget->rect().center()));
        if (!screen)
            screen = widget->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

BrandPopup::BrandPopup(QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_anchor(anchor)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFocusPolicy(Qt::StrongFocus);
    // Assistive technology finds the popup through its anchor, as one of the anchor's children.
    Accessibility::mark(this, Accessibility::Kind::window);
}

void BrandPopup::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    layout()->addWidget(content);
}

void BrandPopup::open(PopupPlacement::Edge preferred)
{
    m_preferred = preferred;
    refit();
    show();
    raise();
    activateWindow();
}

void BrandPopup::refit()
{
    // Layouts settle at the next turn of the event loop; the size is needed now, inside out.
    if (m_content && m_content->layout())
        m_content->layout()->activate();
    layout()->activate();
    adjustSize();
    if (!m_anchor)
        return;
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const auto placement =
        PopupPlacement::place(anchorRect, size(), availableScreenArea(m_anchor), m_preferred, PopupPlacement::kGap);
    m_edge = placement.edge;
    move(placement.topLeft);
}

void BrandPopup::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The window is opaque (no compositor is needed): the fill covers it all and the mask cuts the corners,
    // the hairline smooths the cut edge.
    painter.fillRect(rect(), Brand::cardFill(scheme));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
    painter.setPen(QPen(Brand::withOpacity(Brand::lineInk(scheme), 0.16), 1));
    painter.drawPath(outline);
}

void BrandPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onEscape)
            onEscape();
        else
            close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BrandPopup::mousePressEvent(QMouseEvent* event)
{
    // A click on the anchor closes the popup and must not reach the anchor again, or it would open at once.
    if (m_anchor && !rect().contains(event->position().toPoint())) {
        const QPoint onAnchor = m_anchor->mapFromGlobal(event->globalPosition().toPoint());
        if (m_anchor->rect().contains(onAnchor))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    QWidget::mousePressEvent(event);
}

void BrandPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

void BrandPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace lorvane
