#include "views/editor/DocumentPage.h"

#include "views/ShapeMask.h"
#include "views/brand/palette/Brand.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>

namespace lorvane {

namespace {

QPainterPath pageShape(const QRectF& box)
{
    QPainterPath shape;
    shape.addRoundedRect(box, DocumentPage::kCornerRadius, DocumentPage::kCornerRadius);
    return shape;
}

/// The border, laid over the page's children so their square corners never cover it.
class PageBorder : public QWidget
{
public:
    explicit PageBorder(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Brand::black(0.1), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(pageShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

} // namespace

DocumentPage::DocumentPage(QWidget* parent) : QWidget(parent)
{
    m_border = new PageBorder(this);
    // The page draws its own smoothed corners; what it holds is cut to them, under the border above.
    ShapeMask::clipChildren(this, kCornerRadius, {m_border});
    // The page is white with dark text in both schemes, whatever surrounds it.
    Brand::pinScheme(this, ColorScheme::light);
}

void DocumentPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(pageShape(QRectF(rect())), Brand::white());
}

void DocumentPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_border->setGeometry(rect());
    m_border->raise();
}

void DocumentPage::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->added() && m_border)
        m_border->raise();
}

DocumentDivider::DocumentDivider(int length, QWidget* parent) : QWidget(parent), m_length(length)
{
    if (length > 0)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DocumentDivider::sizeHint() const
{
    return m_length > 0 ? QSize(1, m_length) : QSize(1, 1);
}

void DocumentDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Brand::black(0.1));
}

} // namespace lorvane
