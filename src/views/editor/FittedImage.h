#pragma once

#include "views/brand/palette/Brand.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace lorvane {

/// An image scaled to fit the widget's box whatever its own size (a small one is enlarged, a large one
/// shrunk), centred, keeping its proportions, and clipped to the box's rounded corners. Optionally on a
/// framed background with padding around the image.
class FittedImage : public QWidget
{
    Q_OBJECT

public:
    using Colour = std::function<QColor(ColorScheme)>;

    FittedImage(qreal cornerRadius, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    /// A background filling the rounded box, an inner border of width 1, and the padding between the box
    /// and the image.
    void setFrame(Colour background, Colour border, int padding);

    /// Where the image is drawn within the widget.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    qreal m_radius;
    Colour m_background;
    Colour m_border;
    int m_padding = 0;
};

} // namespace lorvane
