/*
 * Sizes and paints a push button that carries a symbol in place of text. The text handed to the
 * base class stays empty, so both the size and the label are worked out here from kGlyph and the
 * shared style's padding.
 */
#include "views/editor/SymbolActionButton.h"

#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace lorvane {

SymbolActionButton::SymbolActionButton(const QString& symbol, bool primary, QWidget* parent)
    : BrandActionButton(QString(), primary, parent), m_symbol(symbol)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolActionButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

QSize SymbolActionButton::sizeHint() const
{
    // As tall as a text button beside it, so the row's buttons line up.
    const int textHeight = QFontMetrics(font()).height();
    const int height = qCeil(std::max(textHeight, kGlyph) + 2 * BrandActionStyle::kVerticalPadding);
    return {qCeil(kGlyph + 2 * BrandActionStyle::kHorizontalPadding), height};
}

void SymbolActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor foreground =
        BrandActionStyle::paintBackground(painter, rect(), primary(), Brand::schemeOf(this), isEnabled(), isDown());
    // QRect::center() rounds down to a whole pixel, so half a pixel is given back: at a width of
    // 41 the centre is 20 and the symbol spans 12.5 to 28.5, with equal margins.
    const QRectF glyph(QPointF(rect().center()) - QPointF(kGlyph / 2.0 - 0.5, kGlyph / 2.0 - 0.5),
                       QSizeF(kGlyph, kGlyph));
    Symbols::draw(painter, m_symbol, glyph, foreground);
    FocusRing::paintIfShown(painter, this, BrandActionStyle::kCornerRadius);
}

} // namespace lorvane
