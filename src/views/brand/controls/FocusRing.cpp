#include "views/brand/controls/FocusRing.h"

#include "views/brand/palette/ColourPairs.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace lorvane::FocusRing {

namespace {

/// Unset until the control first takes the focus in a way that tells.
constexpr const char* kFromKeyboard = "lorvaneFocusFromKeyboard";
constexpr const char* kFollowed = "lorvaneFocusFollowed";

/// Watches a control's focus-in events for how the focus came. It runs before the control's own
/// handler, so the repaint that handler asks for already sees the new state.
class FocusReasonWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                watched->setProperty(kFromKeyboard, true);
                break;
            case Qt::MouseFocusReason:
                watched->setProperty(kFromKeyboard, false);
                break;
            case Qt::ActiveWindowFocusReason:
                // The control a window hands the keyboard to as it comes forward, before any click chose one:
                // the person only learns where typing goes from its ring.
                if (!watched->property(kFromKeyboard).isValid())
                    watched->setProperty(kFromKeyboard, true);
                break;
            default:
                break;
            }
        }
        return false;
    }
};

} // namespace

void follow(QWidget* widget)
{
    if (widget->property(kFollowed).toBool())
        return;
    widget->setProperty(kFollowed, true);
    widget->installEventFilter(new FocusReasonWatch(widget));
}

bool shown(const QWidget* widget)
{
    return widget->hasFocus() && widget->property(kFromKeyboard).toBool();
}

QColor colour(ColorScheme scheme)
{
    // A lighter cobalt, the same in both schemes: cobalt itself reached only 2.0–2.4:1 on the dark surfaces and
    // 2.1:1 inside the ink-filled primary button of the light scheme. This one stands out at 3.5:1 or more from
    // the surfaces of both schemes and from the primary buttons the ring is drawn inside.
    Q_UNUSED(scheme);
    return Brand::rgb(0.36, 0.46, 0.96);
}

void paint(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    QPainterPath ring;
    ring.addRoundedRect(rect.adjusted(1, 1, -1, -1), std::max<qreal>(radius - 1, 0), std::max<qreal>(radius - 1, 0));
    painter.save();
    painter.setOpacity(1.0);
    painter.strokePath(ring, QPen(colour(scheme), 2));
    painter.restore();
}

void paintIfShown(QPainter& painter, const QWidget* widget, qreal radius)
{
    if (shown(widget))
        paint(painter, widget->rect(), radius, Brand::schemeOf(widget));
}

} // namespace lorvane::FocusRing
