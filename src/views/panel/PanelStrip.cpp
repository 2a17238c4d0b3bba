/*
 * Builds a fixed-size toolbar strip inside a transparent margin and stacks its parts on one
 * painted surface. The toolbar and drag areas are handed in later through setters, which reparent
 * them to that surface and then call layOutStrip to restore geometry and stacking. Colours stay
 * those of the light scheme, in both the painting and the palette.
 */
#include "views/panel/PanelStrip.h"

#include "views/brand/palette/Brand.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/panel/PaintedSurface.h"

namespace lorvane {

// The strip: backdrop, toolbar, border and drag areas, stacked in that order.
PanelStrip::PanelStrip(AppState& state, QWidget* parent) : PanelView(state, parent)
{
    setObjectName(QStringLiteral("panelStrip"));
    setFixedSize(kStripWidth + 2 * kMargin, kStripHeight + 2 * kMargin);
    m_strip = new PaintedSurface(this, [this](QPainter& painter, const QWidget& strip) {
        const QPainterPath shape = PaintedSurface::rounded(QRectF(strip.rect()), kStripRadius);
        // Read on each paint, so a change of the preference needs only a repaint. The reduced form
        // is a single fill without an alpha argument, in place of the two layers below.
        if (reduceTransparency()) {
            painter.fillPath(shape, Brand::grey(0.94));
            return;
        }
        // Without a blurring material under X, the popover material is stood in for by its light tone.
        painter.fillPath(shape, Brand::grey(0.93, 0.86));
        painter.fillPath(shape, Brand::white(0.55));
    });
    m_strip->setObjectName(QStringLiteral("toolbarStrip"));
    m_strip->setGeometry(kMargin, kMargin, kStripWidth, kStripHeight);
    // The strip is light whatever the theme.
    Brand::pinScheme(m_strip, ColorScheme::light);
    setSurface(m_strip, kStripRadius);

    m_stripBorder = new PaintedSurface(m_strip, [](QPainter& painter, const QWidget& border) {
        const qreal width = 0.5;
        // A pen is centred on its path, so the path moves in by half the width, 0.25, to keep the
        // whole stroke inside the widget. The radius shrinks by the same amount to stay concentric
        // with the backdrop's corner.
        const QRectF inside = QRectF(border.rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(Brand::black(0.19), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(PaintedSurface::rounded(inside, kStripRadius - width / 2));
    });
    m_stripBorder->setObjectName(QStringLiteral("toolbarStripBorder"));
    // The border covers the whole strip, so without this it would take the clicks meant for the
    // toolbar beneath it.
    m_stripBorder->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needs both the strip and its border to exist already; the toolbar and drag areas may still
    // be absent.
    layOutStrip();
    followPreferences();
}

void PanelStrip::layOutStrip()
{
    const QRect area = m_strip->rect();
    if (m_toolbar)
        m_toolbar->setGeometry(area);
    m_stripBorder->setGeometry(area);
    // The order of the raise calls sets the stacking: border above the toolbar, then the drag
    // areas above the border. A newly parented child lands on top, so this has to run after each
    // insertion.
    m_stripBorder->raise();
    if (m_dragTop) {
        m_dragTop->setGeometry(0, 0, area.width(), kDragAreaHeight);
        m_dragTop->raise();
    }
    if (m_dragBottom) {
        m_dragBottom->setGeometry(0, area.height() - kDragAreaHeight, area.width(), kDragAreaHeight);
        m_dragBottom->raise();
    }
}

void PanelStrip::setToolbar(QWidget* toolbar)
{
    if (!toolbar || toolbar == m_toolbar)
        return;
    delete m_toolbar;
    m_toolbar = toolbar;
    toolbar->setParent(m_strip);
    // setParent hides a widget, so it must be shown again explicitly.
    toolbar->show();
    layOutStrip();
}

void PanelStrip::setDragAreas(QWidget* top, QWidget* bottom)
{
    for (auto [slot, area] : {std::pair{&m_dragTop, top}, std::pair{&m_dragBottom, bottom}}) {
        // An area passed again is kept, while a null one deletes the old area and leaves the slot
        // empty.
        if (*slot && *slot != area)
            delete slot->data();
        *slot = area;
        if (area) {
            area->setParent(m_strip);
            area->show();
        }
    }
    layOutStrip();
}

void PanelStrip::reduceTransparencyChanged()
{
    m_strip->update();
}

void PanelStrip::restyled()
{
    if (!m_strip)
        return;
    QPalette light = m_strip->palette();
    light.setColor(QPalette::WindowText, Brand::ink(ColorScheme::light));
    light.setColor(QPalette::Highlight, Brand::ink(ColorScheme::light));
    m_strip->setPalette(light);
}

} // namespace lorvane
