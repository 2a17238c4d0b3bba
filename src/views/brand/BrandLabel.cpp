#include "views/brand/BrandLabel.h"

namespace lorvane {

BrandLabel::BrandLabel(const QString& text, const QFont& font, Colour colour, QWidget* parent)
    : QLabel(text, parent), m_colour(std::move(colour))
{
    setFont(font);
    setTextFormat(Qt::PlainText);
}

void BrandLabel::paintEvent(QPaintEvent* event)
{
    // The scheme can change between paints (the desktop's or the theme preference's); the palette follows.
    const QColor wanted = m_colour(Brand::schemeOf(this));
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette shown = palette();
        shown.setColor(QPalette::WindowText, wanted);
        setPalette(shown);
    }
    QLabel::paintEvent(event);
}

} // namespace lorvane
