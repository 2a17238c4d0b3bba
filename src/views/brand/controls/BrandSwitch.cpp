/*
 * Draws a labelled on/off switch from the button's own checked state and keeps no copy of it. Each
 * repaint picks colours, knob place and mark from that state, then paints label, track, focus
 * ring, knob and mark in that order, so later parts lie over earlier ones. sizeHint and paintEvent
 * use the same width sum and must change together, or a label at its ideal width would be cut
 * short.
 */
#include "views/brand/controls/BrandSwitch.h"

#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace lorvane {

namespace BrandSwitchStyle {

namespace {
constexpr qreal kKnobMarkBox = 10;
} // namespace

Colours colours(bool on, ColorScheme scheme)
{
    // When on, the mark has the track's own ink, so it looks cut through the knob. The braces fill
    // track, knob and mark in that order.
    if (on) {
        return {Brand::ink(scheme), Brand::pick(scheme, Brand::white(), Brand::rgb(0.09, 0.11, 0.13)),
                Brand::ink(scheme)};
    }
    return {Brand::withOpacity(Brand::mutedInk(scheme), 0.45), Brand::white(), Brand::grey(0.42)};
}

QRectF knob(const QRectF& switchRect, bool on)
{
    // The knob sits in a square frame the switch's height across, padded on every side.
    const qreal frame = switchRect.height();
    // QRectF's right() is left plus width: a 44 by 26 switch at 0 gives 44 - 26 = 18 when on. The
    // inset of 3 then leaves a 20-wide knob at x 21, or at x 3 when off.
    const qreal left = on ? switchRect.right() - frame : switchRect.left();
    return QRectF(left, switchRect.top(), frame, frame).adjusted(kKnobInset, kKnobInset, -kKnobInset, -kKnobInset);
}

QString markSymbol(bool on)
{
    return on ? QStringLiteral("checkmark") : QStringLiteral("minus");
}

} // namespace BrandSwitchStyle

BrandSwitch::BrandSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setText(label);
    setFont(Brand::font(BrandSwitchStyle::kLabelSize));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QRectF BrandSwitch::switchRect() const
{
    return QRectF(width() - BrandSwitchStyle::kWidth, (height() - BrandSwitchStyle::kHeight) / 2,
                  BrandSwitchStyle::kWidth, BrandSwitchStyle::kHeight);
}

QSize BrandSwitch::sizeHint() const
{
    using namespace BrandSwitchStyle;
    const QFontMetrics metrics(font());
    qreal width = kWidth;
    if (!text().isEmpty())
        width += metrics.horizontalAdvance(text()) + 2 * kSpacing + kMinimumGap;
    return {qCeil(width), qCeil(std::max<qreal>(kHeight, metrics.height()))};
}

void BrandSwitch::paintEvent(QPaintEvent*)
{
    using namespace BrandSwitchStyle;
    const ColorScheme scheme = Brand::schemeOf(this);
    const bool on = isChecked();
    const Colours shown = colours(on, scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);

    if (!text().isEmpty()) {
        // Takes back what sizeHint added: a 100-wide label asks for 44 + 100 + 28 + 8 = 180, and
        // 180 - 44 - 28 - 8 is 100 again. In a narrower row the label ends in an ellipsis.
        const QRectF labelBox(0, 0, width() - kWidth - 2 * kSpacing - kMinimumGap, height());
        painter.setFont(font());
        painter.setPen(Brand::lineInk(scheme));
        painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, qFloor(labelBox.width())));
    }

    const QRectF track = switchRect();
    QPainterPath capsule;
    capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(capsule, shown.track);
    if (FocusRing::shown(this))
        FocusRing::paint(painter, track.adjusted(-3, -3, 3, 3), track.height() / 2 + 3, Brand::schemeOf(this));
    const QRectF knobRect = knob(track, on);
    // Without this, the pen left from the label would outline the knob.
    painter.setPen(Qt::NoPen);
    painter.setBrush(shown.knob);
    painter.drawEllipse(knobRect);
    const QRectF markBox(knobRect.center().x() - kKnobMarkBox / 2, knobRect.center().y() - kKnobMarkBox / 2,
                         kKnobMarkBox, kKnobMarkBox);
    Symbols::draw(painter, markSymbol(on), markBox, shown.mark);
}

} // namespace lorvane
