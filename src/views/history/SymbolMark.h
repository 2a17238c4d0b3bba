#pragma once

#include "views/brand/palette/Brand.h"

#include <QWidget>

#include <functional>

namespace lorvane {

/// A line symbol as a view, in a colour of the palette picked at every paint, so it follows the scheme. It
/// takes no clicks and says nothing to a screen reader: the text beside it does.
class SymbolMark : public QWidget
{
    Q_OBJECT

public:
    using Colour = std::function<QColor(ColorScheme)>;

    SymbolMark(const QString& symbol, int size, Colour colour, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol, Colour colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Colour m_colour;
};

} // namespace lorvane
