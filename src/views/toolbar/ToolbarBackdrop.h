#pragma once

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace lorvane {

/// What the floating toolbar stands on: a light translucent material under white at 55% opacity, or, where
/// no translucency is possible (the reduce-transparency setting, or no compositor running, where translucent
/// pixels come out black), an opaque white 0.94. Rounded to a corner radius of 7.2 with a 0.5-point inner
/// border in black at 19%. Always light, whatever the scheme: the toolbar's ink is drawn for it.
///
/// The backdrop does not probe the display: its host tells it whether translucency is available.
class ToolbarBackdrop : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 7.2;
    static constexpr qreal kBorderWidth = 0.5;

    explicit ToolbarBackdrop(QWidget* parent = nullptr);

    bool reduceTransparency() const { return m_reduceTransparency; }
    void setReduceTransparency(bool reduce);

    /// The rounded outline of a backdrop filling `rect`.
    static QPainterPath shape(const QRectF& rect);
    /// The same outline as a region, for a window mask where the window cannot be translucent.
    static QRegion mask(const QRect& rect);

    /// The colours it fills with: the translucent material and the white laid over it, or the opaque fill.
    static QColor material();
    static QColor materialOverlay();
    static QColor opaqueFill();
    static QColor border();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_reduceTransparency = false;
};

} // namespace lorvane
