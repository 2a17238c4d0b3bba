/*
 * Measures and paints a push button whose content runs from left to right: text, optional dot,
 * chevron. The size hint and the paint code add up the same widths and gaps separately, so a
 * change to one must be made in the other. The dot is set from outside and alters the width, which
 * is why changing it asks for a new layout as well as a repaint.
 */
#include "views/options/OptionsButton.h"

#include "views/Accessibility.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"

#include <QPainter>

namespace lorvane {

OptionsButton::OptionsButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("zezurezezOptionsButton"));
    setFont(Brand::font(BrandActionStyle::kFontSize, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    FocusRing::follow(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Accessibility::mark(this, Accessibility::Kind::menuButton);
}

void OptionsButton::setDot(bool dot)
{
    // An unchanged dot stops here, so frequent refreshes cause no needless layout.
    if (m_dot == dot)
        return;
    m_dot = dot;
    updateGeometry();
    update();
}

QSize OptionsButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    qreal width = metrics.horizontalAdvance(text()) + kGap + kChevron;
    // The dot brings its own gap: a text 50 wide gives 50 + 8 + 11 = 69 without it and 69 + 5 + 8
    // = 82 with it, before the padding.
    if (m_dot)
        width += kDot + kGap;
    const qreal height = std::max<qreal>({qreal(metrics.height()), 16.0, kChevron});
    return {qCeil(width + 2 * BrandActionStyle::kHorizontalPadding),
            qCeil(height + 2 * BrandActionStyle::kVerticalPadding)};
}

void OptionsButton::paintEvent(QPaintEvent*)
{
    const bool pressed = isDown();
    const ColorScheme scheme = Brand::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor foreground = BrandActionStyle::paintBackground(painter, rect(), false, scheme, isEnabled(), pressed);

    const QRectF content =
        QRectF(rect()).adjusted(BrandActionStyle::kHorizontalPadding, 0, -BrandActionStyle::kHorizontalPadding, 0);
    const QFontMetricsF metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(text());
    qreal x = content.left();
    painter.setFont(font());
    painter.setPen(foreground);
    // The box is one unit wider than the measured text as slack for rounding; x then advances by
    // the measured width alone, so the gap stays exact.
    painter.drawText(QRectF(x, content.top(), textWidth + 1, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    x += textWidth + kGap;
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::ink(scheme));
        painter.drawEllipse(QRectF(x, content.center().y() - kDot / 2, kDot, kDot));
        x += kDot + kGap;
    }
    Symbols::drawChevron(painter, Symbols::Chevron::up, QPointF(x + kChevron / 2, content.center().y()),
                         kChevronPointSize, foreground);
    FocusRing::paintIfShown(painter, this, BrandActionStyle::kCornerRadius);
}

} // namespace lorvane
