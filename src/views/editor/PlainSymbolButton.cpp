#include "views/editor/PlainSymbolButton.h"

#include "views/brand/controls/FocusRing.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/artwork/Symbols.h"

#include <QPainter>

namespace lorvane {

PlainSymbolButton::PlainSymbolButton(const QString& symbol, int frame, int glyph, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_frame(frame), m_glyph(glyph), m_colour(Brand::grey(0.1))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The editor window keeps the keyboard in the text: a click on a tool must not take it away, while Tab
    // still reaches it (Space runs it), the ring showing where the keyboard is.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::follow(this);
}

void PlainSymbolButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void PlainSymbolButton::setColour(const QColor& colour)
{
    m_colour = colour;
    m_pick = nullptr;
    update();
}

void PlainSymbolButton::setColour(std::function<QColor(ColorScheme)> pick)
{
    m_pick = std::move(pick);
    update();
}

QSize PlainSymbolButton::sizeHint() const
{
    return {m_frame, m_frame};
}

void PlainSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.3);
    else if (isDown())
        painter.setOpacity(0.6);
    const qreal inset = (m_frame - m_glyph) / 2.0;
    Symbols::draw(painter, m_symbol, QRectF(inset, inset, m_glyph, m_glyph),
                  m_pick ? m_pick(Brand::schemeOf(this)) : m_colour);
    painter.setOpacity(1);
    FocusRing::paintIfShown(painter, this, m_frame / 2.0);
}

} // namespace lorvane
