/*
 * Works out the colours and opacity of an action button and draws the button with them. The
 * background painter fills and outlines the shape, then hands back the text colour, leaving its
 * opacity set on the painter so that whatever the caller draws next is dimmed alike. The button
 * class holds the primary and destructive flags, sizes itself from its icon and text, and at each
 * paint calls the background first, then centres its content over it.
 */
#include "views/brand/controls/BrandActionStyle.h"

#include "views/brand/controls/FocusRing.h"

#include <QKeyEvent>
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
        if (pressed)
            shownFill.setAlphaF(0.85f);
        // The transparent border tells `paintBackground` to skip the outline. The pressed fill's
        // 0.85 is multiplied by the 0.82 from `opacity`, so it ends near 0.70.
        return {dark ? Brand::rgb(0.09, 0.11, 0.13) : Brand::white(), shownFill, Qt::transparent};
    }
    const QColor foreground = dark ? Brand::grey(0.95) : Brand::rgb(0.14, 0.15, 0.24);
    QColor fill = dark ? Brand::rgb(0.14, 0.16, 0.21) : Brand::white();
    if (pressed) {
        // Pressing swaps the fill for a faint 8% tint of the text colour, so whatever lies behind
        // the button shows through.
        fill = foreground;
        fill.setAlphaF(0.08f);
    }
    return {foreground, fill, dark ? Brand::white(0.16) : Brand::rgb(0.875, 0.882, 0.925)};
}

qreal opacity(bool enabled, bool pressed)
{
    // Disabled is tested first and wins over pressed.
    if (!enabled)
        return 0.4;
    return pressed ? 0.82 : 1.0;
}

QColor paintBackground(QPainter& painter, const QRectF& rect, bool primary, ColorScheme scheme, bool enabled,
                       bool pressed)
{
    const Colours shown = colours(primary, scheme, pressed);
    // Stays in force after the return; a caller that draws something at full strength must reset
    // it or save the painter beforehand.
    painter.setOpacity(opacity(enabled, pressed));
    // The border lies along the inside of the edge: inset the outline by half its width.
    const qreal inset = kBorderWidth / 2;
    const QRectF outline = rect.adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(outline, kCornerRadius - inset, kCornerRadius - inset);
    painter.fillPath(shape, shown.fill);
    if (shown.border.alpha() > 0) {
        QPen pen(shown.border, kBorderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(shape, pen);
    }
    return shown.foreground;
}

} // namespace BrandActionStyle

BrandActionButton::BrandActionButton(const QString& text, bool primary, QWidget* parent)
    : QPushButton(text, parent), m_primary(primary)
{
    setFont(Brand::font(BrandActionStyle::kFontSize, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    FocusRing::follow(this);
}

void BrandActionButton::setPrimary(bool primary)
{
    if (m_primary == primary)
        return;
    m_primary = primary;
    update();
}

void BrandActionButton::setDestructive(bool destructive)
{
    if (m_destructive == destructive)
        return;
    m_destructive = destructive;
    if (destructive)
        m_primary = false;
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
    if (!text().isEmpty())
        width += (width > 0 ? 6 : 0) + metrics.horizontalAdvance(text());
    return QSize(qCeil(width + 2 * BrandActionStyle::kHorizontalPadding),
                 qCeil(height + 2 * BrandActionStyle::kVerticalPadding));
}

QSize BrandActionButton::minimumSizeHint() const
{
    return sizeHint();
}

void BrandActionButton::keyPressEvent(QKeyEvent* event)
{
    // Return presses the focused button as Space does, in a window as in a dialog (where Qt alone does it).
    if (m_returnPresses && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat() && isEnabled()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BrandActionButton::paintEvent(QPaintEvent*)
{
    const bool pressed = isDown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Brand::schemeOf(this);
    // Has to come first: it lays the fill under the content and sets the opacity for icon, text
    // and focus ring.
    const QColor plain = BrandActionStyle::paintBackground(painter, rect(), m_primary, scheme, isEnabled(), pressed);
    // Only the text turns red; the icon is painted as it is.
    const QColor foreground = m_destructive ? Brand::red(scheme) : plain;

    const QRectF content =
        QRectF(rect()).adjusted(BrandActionStyle::kHorizontalPadding, BrandActionStyle::kVerticalPadding,
                                -BrandActionStyle::kHorizontalPadding, -BrandActionStyle::kVerticalPadding);
    const QFontMetrics metrics(font());
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const qreal iconWidth = icon().isNull() ? 0 : iconSize().width();
    const qreal gap = (textWidth > 0 && iconWidth > 0) ? 6 : 0;
    // Centres icon, gap and text as one group: widths 16, 6 and 50 start 36 left of the centre,
    // and the text then starts 14 left of it.
    qreal x = content.center().x() - (textWidth + iconWidth + gap) / 2;
    if (iconWidth > 0) {
        const QRect iconRect(qRound(x), qRound(content.center().y() - iconSize().height() / 2.0), iconSize().width(),
                             iconSize().height());
        icon().paint(&painter, iconRect);
        x += iconWidth + gap;
    }
    if (textWidth > 0) {
        painter.setPen(foreground);
        painter.setFont(font());
        // The extra pixel of width gives the last glyph some room, as `drawText` clips to its
        // rectangle.
        painter.drawText(QRectF(x, content.top(), textWidth + 1, content.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }
    FocusRing::paintIfShown(painter, this, BrandActionStyle::kCornerRadius);
}

} // namespace lorvane
