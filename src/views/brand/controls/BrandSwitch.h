#pragma once

#include "views/brand/palette/Brand.h"

#include <QAbstractButton>
#include <QColor>
#include <QRectF>

namespace lorvane {

/// The house switch: a label, a flexible gap and a 44 × 26 capsule whose knob carries a check mark when
/// on and a minus when off. The whole row toggles; no animation, a change shows at once.
namespace BrandSwitchStyle {

inline constexpr qreal kWidth = 44;
inline constexpr qreal kHeight = 26;
inline constexpr qreal kKnobInset = 3;
inline constexpr qreal kSpacing = 14;
inline constexpr qreal kMinimumGap = 8;
inline constexpr qreal kLabelSize = 13;
inline constexpr qreal kDisabledOpacity = 0.45;

struct Colours
{
    QColor track;
    QColor knob;
    QColor mark;
};

Colours colours(bool on, ColorScheme scheme);
/// The knob inside the switch's rectangle: at the trailing end when on, the leading end when off.
QRectF knob(const QRectF& switchRect, bool on);
/// "checkmark" or "minus".
QString markSymbol(bool on);

} // namespace BrandSwitchStyle

/// A toggle drawn in `BrandSwitchStyle`. Its text is the label, drawn as given. To assistive technology it
/// is a checkable button with that label and its on state.
class BrandSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit BrandSwitch(const QString& label = {}, QWidget* parent = nullptr);

    /// The switch's rectangle inside the widget.
    QRectF switchRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lorvane
