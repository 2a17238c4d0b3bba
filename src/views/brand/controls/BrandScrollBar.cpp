#include "views/brand/controls/BrandScrollBar.h"

#include "views/brand/palette/ColourPairs.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>

namespace lorvane::BrandScrollBar {

namespace {

constexpr int kThumbWidth = 6;
constexpr int kThumbMinimumLength = 24;
/// Room left at both ends of the track, so the thumb keeps clear of a card's rounded corners.
constexpr int kEndInset = 3;

/// Lays out and draws scroll bars without arrow buttons; everything else is the application's style.
class Style : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ScrollBarExtent:
            return kExtent;
        case PM_ScrollBarSliderMin:
            return kThumbMinimumLength;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const bool vertical = bar->orientation == Qt::Vertical;
        const QRect box = bar->rect;
        // The track runs the whole length less the inset at its ends; along it, positions are one number.
        const int start = kEndInset;
        const int length = std::max(0, (vertical ? box.height() : box.width()) - 2 * kEndInset);
        const auto along = [&](int from, int size) {
            return vertical ? QRect(box.left(), box.top() + from, box.width(), size)
                            : QRect(box.left() + from, box.top(), size, box.height());
        };
        const int range = bar->maximum - bar->minimum;
        int thumb = length;
        if (range > 0) {
            const qint64 page = std::max(1, bar->pageStep);
            thumb = int(qint64(length) * page / (page + range));
            thumb = std::clamp(thumb, std::min(kThumbMinimumLength, length), length);
        }
        const int offset =
            sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
        switch (part) {
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
            return {};
        case SC_ScrollBarGroove:
            return along(start, length);
        case SC_ScrollBarSlider:
            return along(start + offset, thumb);
        // The pages reach the bar's ends, so a press in the inset pages as well.
        case SC_ScrollBarSubPage:
            return along(0, start + offset);
        case SC_ScrollBarAddPage:
            return along(start + offset + thumb, length - offset - thumb + kEndInset);
        default:
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The track stays clear; only the thumb is drawn, a little darker while it is held or pointed at.
        if (bar->maximum <= bar->minimum)
            return;
        const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
        const bool vertical = bar->orientation == Qt::Vertical;
        const QRectF thumb =
            vertical ? QRectF(slider.center().x() + 1 - kThumbWidth / 2.0, slider.top(), kThumbWidth, slider.height())
                     : QRectF(slider.left(), slider.center().y() + 1 - kThumbWidth / 2.0, slider.width(), kThumbWidth);
        const bool active =
            (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_Sunken | State_MouseOver));
        const double opacity = !(bar->state & State_Enabled) ? 0.12 : active ? 0.45 : 0.28;
        const ColorScheme scheme = widget ? Brand::schemeOf(widget) : Brand::applicationScheme();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(thumb, kThumbWidth / 2.0, kThumbWidth / 2.0);
        painter->fillPath(shape, Brand::withOpacity(Brand::ink(scheme), opacity));
        painter->restore();
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        // A press on the track pages towards it rather than jumping the thumb there.
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
            return false;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

Style* style()
{
    // One style for every bar, living as long as the application its bars belong to.
    static QPointer<Style> shared;
    if (!shared) {
        shared = new Style;
        shared->setParent(QCoreApplication::instance());
    }
    return shared;
}

} // namespace

void apply(QScrollBar* bar)
{
    if (!bar)
        return;
    bar->setStyle(style());
    bar->setAttribute(Qt::WA_Hover);
    bar->updateGeometry();
}

} // namespace lorvane::BrandScrollBar
