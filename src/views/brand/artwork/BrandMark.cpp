/*
 * Paints the light or dark rendering of the mark, centred in the widget, choosing the image again
 * at each paint so that a scheme change needs only a repaint.
 */
#include "views/brand/artwork/BrandMark.h"

#include "views/Accessibility.h"
#include "views/brand/artwork/AppIcon.h"
#include "views/brand/palette/Brand.h"

#include <QPainter>

namespace lorvane {

BrandMark::BrandMark(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandMark"));
    // The product name, the same in every language.
    setAccessibleName(QStringLiteral("Lorvane"));
    Accessibility::mark(this, Accessibility::Kind::image);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize BrandMark::sizeHint() const
{
    return {64, 64};
}

void BrandMark::paintEvent(QPaintEvent*)
{
    const QImage& mark = Brand::schemeOf(this) == ColorScheme::dark ? AppIcon::darkImage() : AppIcon::image();
    if (mark.isNull())
        return;
    // Fits the whole image inside the widget: at 100 × 64 the square mark becomes 64 × 64 and
    // starts at x = 18, with equal space on both sides.
    QSizeF fitted = QSizeF(mark.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, mark);
}

} // namespace lorvane
