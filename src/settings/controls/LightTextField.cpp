#include "settings/controls/LightTextField.h"

#include "views/brand/palette/Brand.h"

#include <QAbstractScrollArea>
#include <QPalette>
#include <QWidget>

namespace lorvane::LightTextField {

void apply(QWidget* field)
{
    const QColor text = Brand::grey(kTextGrey);
    // An editor's viewport paints its own background over ours unless told not to.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) {
        area->viewport()->setAutoFillBackground(false);
        area->setFrameShape(QFrame::NoFrame);
    }
    QPalette palette = field->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::AlternateBase})
        palette.setColor(role, Brand::white());
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::PlaceholderText, Brand::grey(kTextGrey, 0.45));
    field->setPalette(palette);
    // Scroll bars and other branded parts inside the field draw in the light scheme whatever the window's.
    Brand::pinScheme(field, ColorScheme::light);
    const QColor border = Brand::black(kBorderOpacity);
    // A type selector, so the frame applies to the field alone and not to the scroll bars inside it.
    QString selector = QStringLiteral("QWidget");
    for (const char* kind : {"QLineEdit", "QPlainTextEdit", "QTextEdit"})
        if (field->inherits(kind))
            selector = QString::fromLatin1(kind);
    field->setStyleSheet(QStringLiteral("%1 { background: white; color: rgb(%2, %2, %2); padding: %3px;"
                                        " border: 1px solid rgba(0, 0, 0, %4); border-radius: %5px; }")
                             .arg(selector)
                             .arg(text.red())
                             .arg(kPadding)
                             .arg(border.alpha())
                             .arg(kRadius));
}

} // namespace lorvane::LightTextField
