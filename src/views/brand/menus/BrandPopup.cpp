#include "views/brand/menus/BrandPopup.h"

#include "views/brand/menus/PopupOutline.h"

#include "views/Accessibility.h"
#include "views/ShapeMask.h"
#include "views/brand/palette/ColourPairs.h"

#include "platform/Appearance.h"
#include "platform/Platform.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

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
    // Without an appearance to ask (a control tried on its own) the popup takes the shape that works everywhere.
    const auto appearance = Platform::current().appearance;
    m_translucent = appearance && !appearance->reduceTransparency();
    // Decided before the window exists: the attribute picks the window's visual when it is created.
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFocusPolicy(Qt::StrongFocus);
    // Assistive technology finds the popup through its anchor, as one of the anchor's children: a button that
    // opens one says so, and lists it while it is open.
    Accessibility::mark(this, Accessibility::Kind::window);
    if (qobject_cast<QAbstractButton*>(anchor) && !Accessibility::kindOf(anchor))
        Accessibility::mark(anchor, Accessibility::Kind::menuButton);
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
    showEdge(m_preferred);
    // Layouts settle at the next turn of the event loop; the size is needed now, inside out.
    if (m_content && m_content->layout())
        m_content->layout()->activate();
    layout()->activate();
    adjustSize();
    if (!m_anchor) {
        updateMask();
        return;
    }
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    // The arrow bridges most of the gap to the anchor; its tip stops a point short of it.
    const auto placement =
        PopupPlacement::place(anchorRect, size(), availableScreenArea(m_anchor), m_preferred, kArrowGap);
    if (placement.edge != m_preferred) {
        // The opposite side: the arrow moves to the other edge, the size stays.
        showEdge(placement.edge);
        layout()->activate();
    }
    m_edge = placement.edge;
    move(placement.topLeft);
    // The arrow points at the anchor's middle, as far as the rounded corners let it.
    const QPointF towards = QRectF(anchorRect).center() - QPointF(placement.topLeft);
    const bool across = m_edge == PopupPlacement::Edge::below || m_edge == PopupPlacement::Edge::above;
    m_arrowAt = PopupOutline::arrowAt(across ? width() : height(), across ? towards.x() : towards.y(), kCornerRadius);
    updateMask();
    update();
}

void BrandPopup::showEdge(PopupPlacement::Edge edge)
{
    m_edge = edge;
    layout()->setContentsMargins(PopupOutline::margins(edge));
}

QRectF BrandPopup::card() const
{
    return PopupOutline::card(QRectF(rect()), m_edge);
}

QPainterPath BrandPopup::shape() const
{
    return PopupOutline::path(card(), m_edge, m_arrowAt, kCornerRadius);
}

void BrandPopup::updateMask()
{
    if (m_translucent) {
        clearMask();
        return;
    }
    const QRegion region = ShapeMask::region(shape(), size());
    if (!region.isEmpty())
        setMask(region);
}

void BrandPopup::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillPath(shape(), Brand::cardFill(scheme));
    } else {
        // Opaque: the mask keeps the pixels inside the shape, and those the smoothed edge would only partly
        // cover are filled whole, so no fringe of another colour runs along the cut.
        painter.fillRect(rect(), Brand::cardFill(scheme));
    }
    painter.setPen(QPen(Brand::withOpacity(Brand::lineInk(scheme), 0.16), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(PopupOutline::path(card(), m_edge, m_arrowAt, kCornerRadius, 0.5));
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

void BrandPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_anchor && Accessibility::kindOf(m_anchor) == Accessibility::Kind::menuButton)
        Accessibility::setExpanded(m_anchor, true);
}

void BrandPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_anchor && Accessibility::kindOf(m_anchor) == Accessibility::Kind::menuButton)
        Accessibility::setExpanded(m_anchor, false);
    Q_EMIT closed();
}

void BrandPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

} // namespace lorvane
