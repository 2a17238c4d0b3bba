#include "views/editor/ErrorLabel.h"

#include "views/brand/palette/Brand.h"

namespace lorvane {

ErrorLabel::ErrorLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void ErrorLabel::paintEvent(QPaintEvent* event)
{
    // The scheme can change above this label without telling it, so the colour is checked at every paint.
    const QColor red = Brand::red(Brand::schemeOf(this));
    if (palette().color(QPalette::WindowText) != red) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, red);
        palette.setColor(QPalette::Text, red);
        setPalette(palette);
    }
    QLabel::paintEvent(event);
}

} // namespace lorvane
