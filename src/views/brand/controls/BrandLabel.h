#pragma once

#include "views/brand/palette/Brand.h"

#include <QLabel>

#include <functional>

namespace lorvane {

/// A plain-text label drawn in a colour of the brand palette, picked by the scheme it is drawn in at every
/// paint, so it follows a pinned or changed scheme without being told.
class BrandLabel : public QLabel
{
    Q_OBJECT

public:
    using Colour = std::function<QColor(ColorScheme)>;

    BrandLabel(const QString& text, QFont font, Colour colour, QWidget* parent = nullptr);

    void setColour(Colour colour);
    QColor colour() const;

    /// One line, cut with an ellipsis where it does not fit, instead of wrapping or growing.
    void setElided(bool elided);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour;
    bool m_elided = false;
};

} // namespace lorvane
