/*
 * Paints a named symbol across a fixed square widget. The colour function is kept rather than a
 * colour, so a new symbol or scheme needs only a repaint.
 */
#include "views/history/SymbolMark.h"

#include "views/brand/artwork/Symbols.h"

#include <QPainter>

namespace lorvane {

SymbolMark::SymbolMark(const QString& symbol, int size, Colour colour, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_colour(std::move(colour))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolMark::setSymbol(const QString& symbol, Colour colour)
{
    m_symbol = symbol;
    m_colour = std::move(colour);
    update();
}

void SymbolMark::paintEvent(QPaintEvent*)
{
    // Calling an empty std::function throws, so a mark without a colour function draws nothing.
    if (!m_colour)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::draw(painter, m_symbol, QRectF(rect()), m_colour(Brand::schemeOf(this)));
}

} // namespace lorvane
