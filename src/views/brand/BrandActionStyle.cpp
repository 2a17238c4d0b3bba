/*
 * Turns a button's state into colours and an opacity, and draws a push button from them. Each
 * paint reads the pressed state, enabled state and scheme afresh, asks colours() and opacity() for
 * the matching values, then lays down the filled shape, the border, the icon and the text in that
 * order. The button itself stores only whether it is primary. The size hint and the painting
 * measure the same content with the same gap and padding, so a change to one needs the same change
 * in the other.
 */
#include "views/brand/BrandActionStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace lorvane {

namespace BrandActionStyle {

Colours colours(bool primary, ColorScheme scheme, bool pressed)
{
    const bool dark = scheme == ColorScheme::dark;
    if (primary) {
        const QColor fill = dark ? Brand::rgb(0.93, 0.95, 0.96) : Brand::rgb(0.141, 0.141, 0.239);
        QColor shownFill = fill;
        // This alpha multiplies with the painter opacity from opacity(): a pressed primary fill
        // ends at 0.85 × 0.82, about 0.70, while its text gets only the 0.82.
        if (pressed)
            shownFill.setAlphaF(0.85f);
        return {dark ? Brand::rgb(0.09, 0.11, 0.13) : Brand::white(), shownFill, Qt::transparent};
    }
    const QColor foreground = dark ? Brand::grey(0.95) : Brand::rgb(0.14, 0.15, 0.24);
    QColor fill = dark ? Brand::rgb(0.14, 0.16, 0.21) : Brand::white();
    // The pressed fill replaces the opaque one with a faint tint of the text colour, so what lies
    // behind the button shows through.
    if (pressed) {
        fill = foreground;
        fill.setAlphaF(0.08f);
    }
    return {foreground, fill, dark ? Brand::white(0.16) : Brand::rgb(0.875, 0.882, 0.925)};
}

qreal opacity(bool enabled, bool pressed)
{
    // Tested first, so a disabled button gets 0.4 even if it is also down.
    if (!enabled)
        return 0.4;
    return pressed ? 0.82 : 1.0;
}

} // namespace BrandActionStyle

BrandActionButton::BrandActionButton(const QString& text, bool primary, QWidget* parent)
    : QPushButton(text, parent), m_primary(primary)
{
    setFont(Brand::font(BrandActionStyle::kFontSize, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void BrandActionButton::setPrimary(bool primary)
{
    if (m_primary == primary)
        return;
    m_primary = primary;
    // A repaint is enough, since the size hint does not depend on m_primary.
    update();
}

QSize BrandActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    qreal width = 0;
    qreal height = metrics.height();
    if (!icon().isNull()) {
        width += iconSize().width();
        height = qMax<qreal>(height, iconSize().height());
    }
    // The gap of 6 counts only between an icon and a text: a 16 wide icon and a 40 wide text need
    // 62 before padding, the text alone 40.
    if (!text().isEmpty())
        width += (width > 0 ? 6 : 0) + metrics.horizontalAdvance(text());
    return QSize(qCeil(width + 2 * BrandActionStyle::kHorizontalPadding),
                 qCeil(height + 2 * BrandActionStyle::kVerticalPadding));
}

QSize BrandActionButton::minimumSizeHint() const
{
    return sizeHint();
}

void BrandActionButton::paintEvent(QPaintEvent*)
{
    const bool pressed = isDown();
    const auto colours = BrandActionStyle::colours(m_primary, Brand::schemeOf(this), pressed);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(BrandActionStyle::opacity(isEnabled(), pressed));

    // The border lies along the inside of the edge: inset the outline by half its width.
    const qreal inset = BrandActionStyle::kBorderWidth / 2;
    const QRectF outline = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    // The radius shrinks with the inset so that the border's outer edge still curves at
    // kCornerRadius.
    shape.addRoundedRect(outline, BrandActionStyle::kCornerRadius - inset, BrandActionStyle::kCornerRadius - inset);
    painter.fillPath(shape, colours.fill);
    // Primary buttons have a transparent border and skip the stroke.
    if (colours.border.alpha() > 0) {
        QPen pen(colours.border, BrandActionStyle::kBorderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(shape, pen);
    }

    const QRectF content =
        QRectF(rect()).adjusted(BrandActionStyle::kHorizontalPadding, BrandActionStyle::kVerticalPadding,
                                -BrandActionStyle::kHorizontalPadding, -BrandActionStyle::kVerticalPadding);
    const QFontMetrics metrics(font());
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const qreal iconWidth = icon().isNull() ? 0 : iconSize().width();
    const qreal gap = (textWidth > 0 && iconWidth > 0) ? 6 : 0;
    // Icon, gap and text are centred as one block; x then moves past the icon to where the text
    // begins.
    qreal x = content.center().x() - (textWidth + iconWidth + gap) / 2;
    if (iconWidth > 0) {
        const QRect iconRect(qRound(x), qRound(content.center().y() - iconSize().height() / 2.0), iconSize().width(),
                             iconSize().height());
        icon().paint(&painter, iconRect);
        x += iconWidth + gap;
    }
    if (textWidth > 0) {
        painter.setPen(colours.foreground);
        painter.setFont(font());
        // The extra unit of width keeps rounding in the measured advance from cutting off the last
        // glyph.
        painter.drawText(QRectF(x, content.top(), textWidth + 1, content.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }
}

} // namespace lorvane
