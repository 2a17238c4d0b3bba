#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

namespace lorvane {

/// Stands in for a widget while it fades, blurs or shifts: a picture of the widget drawn over it, at the
/// frame's opacity, blur and offset, while the widget itself rests unchanged beneath the cover.
///
/// A graphics effect on the widget would not do. Qt redraws a widget under an effect without the parts its
/// opaque descendants cover (a text view paints its whole ground), so once the effect changes those parts
/// keep whatever an earlier frame left there: black where the widget was still transparent, a faded grey,
/// a blank page, or a copy shifted by an effect nested inside the first. The cover has no children; each of
/// its frames is drawn whole, and when it goes the window draws the widget beneath anew.
class PictureCover : public QWidget
{
public:
    /// How one frame shows the picture.
    struct Frame
    {
        qreal opacity = 1;
        qreal blurRadius = 0;
        /// Points downwards.
        qreal offset = 0;
    };

    /// Without a ground the cover clears its box, so the window's transparency shows where the picture is
    /// faded; with one it lays a page of that colour, with rounded corners of `radius`, under the picture.
    explicit PictureCover(QWidget* parent, std::optional<QColor> ground = std::nullopt, qreal radius = 0);

    /// Covers `box` (in the parent's coordinates) and draws a picture of `source`, taken now, with its
    /// top-left corner at `at` as `frame` has it; nothing of the source is drawn at opacity 0.
    void present(QWidget* source, const QRect& box, QPoint at, const Frame& frame);
    /// Lets go of the picture and uncovers the widget.
    void clear();

    /// A picture of `widget` and its children as they are drawn now, without a window background.
    static QImage picture(QWidget* widget);
    /// `picture` blurred by `radius` points, grown by the blur's spread on every side (`spread` tells by how
    /// much).
    static QImage blurred(const QImage& picture, qreal radius, int* spread = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_ground;
    qreal m_radius = 0;
    QImage m_picture;
    QPointF m_at;
    qreal m_opacity = 0;
};

} // namespace lorvane
