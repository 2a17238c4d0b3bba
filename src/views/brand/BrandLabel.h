#pragma once

#include "views/brand/Brand.h"

#include <QLabel>

#include <functional>

namespace lorvane {

/// A plain text label whose colour is a brand colour pair, picked by the scheme it draws in at every paint.
class BrandLabel : public QLabel
{
public:
    using Colour = std::function<QColor(ColorScheme)>;

    BrandLabel(const QString& text, const QFont& font, Colour colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour;
};

} // namespace lorvane
