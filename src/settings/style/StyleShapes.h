#pragma once

#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/Brand.h"

#include <QLabel>
#include <QWidget>

#include <functional>

namespace lorvane {

/// The painted pieces the "My style" page is made of: rounded boxes, symbols and text in the colours of the
/// scheme they are drawn in, picked at every paint.
namespace StyleShapes {

using Colour = std::function<QColor(ColorScheme)>;

/// The page's colours.
QColor ink(ColorScheme scheme);
QColor muted(ColorScheme scheme);
QColor cardFill(ColorScheme scheme);
/// 0.14, 0.15, 0.24 at 8% in the light scheme, white 0.95 at 8% in the dark one.
QColor cardBorder(ColorScheme scheme);
/// `colour`'s pair at an opacity.
Colour faded(Colour colour, double opacity);

/// A rounded rectangle with a fill and, optionally, a border drawn inside its edge, solid or dashed.
class Box : public QWidget
{
public:
    Box(qreal radius, Colour fill, Colour border = {}, QWidget* parent = nullptr);

    /// Dashes of `dash` points with gaps of `gap` points instead of a solid border.
    void setDashes(qreal dash, qreal gap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    Colour m_fill;
    Colour m_border;
    qreal m_dash = 0;
    qreal m_gap = 0;
};

/// A symbol of `Symbols` in a fixed square.
class Symbol : public QWidget
{
public:
    Symbol(const QString& name, qreal size, Colour colour, QWidget* parent = nullptr);

    void setName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    qreal m_size;
    Colour m_colour;
};

/// A wrapping label whose text the user can select and copy, in a colour of the scheme.
class SelectableLabel : public QLabel
{
public:
    SelectableLabel(QFont font, Colour colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour;
};

/// A wrapping brand label.
BrandLabel* text(const QString& text, QFont font, Colour colour, QWidget* parent = nullptr);

} // namespace StyleShapes

} // namespace lorvane
