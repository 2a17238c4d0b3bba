/*
 * Paints the shared button background, then its own red label and the focus ring on top. The
 * English key is kept so that the label can be translated again.
 */
#include "settings/controls/DestructiveButton.h"

#include "core/Localization.h"
#include "views/brand/controls/FocusRing.h"

#include <QEvent>
#include <QPainter>

namespace lorvane {

// The qualified call is needed because a plain tr would find the one inherited from QObject.
DestructiveButton::DestructiveButton(const QString& titleKey, QWidget* parent)
    : BrandActionButton(lorvane::tr(titleKey), false, parent), m_titleKey(titleKey)
{}

void DestructiveButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BrandActionStyle::paintBackground(painter, rect(), false, scheme, isEnabled(), isDown());
    painter.setPen(Brand::red(scheme));
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    FocusRing::paintIfShown(painter, this, BrandActionStyle::kCornerRadius);
}

void DestructiveButton::changeEvent(QEvent* event)
{
    BrandActionButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setText(lorvane::tr(m_titleKey));
        // A translated label can differ in width, so the layout has to ask for the size again.
        updateGeometry();
    }
}

} // namespace lorvane
