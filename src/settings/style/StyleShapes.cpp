/*
 * Supplies the page's colours and small painted widgets. A colour is kept as a function of the
 * scheme and called inside each paint event, so a change of scheme needs only a repaint and no
 * stored colour goes stale. The widgets take their colours at construction and ask Brand::schemeOf
 * for the scheme of the place they are drawn in.
 */
#include "settings/style/StyleShapes.h"

#include "views/brand/artwork/Symbols.h"
#include "views/brand/palette/ColourPairs.h"

#include <QPainter>
#include <QPainterPath>

namespace lorvane::StyleShapes {

QColor ink(ColorScheme scheme)
{
    return Brand::ink(scheme);
}

QColor muted(ColorScheme scheme)
{
    return Brand::mutedInk(scheme);
}

QColor cardFill(ColorScheme scheme)
{
    return Brand::cardFill(scheme);
}

QColor cardBorder(ColorScheme scheme)
{
    return Brand::pick(scheme, Brand::rgb(0.14, 0.15, 0.24, 0.08), Brand::grey(0.95, 0.08));
}

Colour faded(Colour colour, double opacity)
{
    // The returned function owns its copy of `colour`, so it can outlive the caller's.
    return [colour = std::move(colour), opacity](ColorScheme scheme) {
        return Brand::withOpacity(colour(scheme), opacity);
    };
}

Box::Box(qreal radius, Colour fill, Colour border, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill)), m_border(std::move(border))
{}

void Box::setDashes(qreal dash, qreal gap)
{
    // A dash of 0, the initial value, means a solid border; the gap is then ignored.
    m_dash = dash;
    m_gap = gap;
    update();
}

void Box::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // An empty fill function leaves the inside unpainted, and an empty border function leaves out
    // the outline.
    if (m_fill)
        painter.fillPath(shape, m_fill(scheme));
    if (!m_border)
        return;
    QPen pen(m_border(scheme), 1);
    // Qt measures dashes in pen widths; the pen is one point wide.
    if (m_dash > 0)
        pen.setDashPattern({m_dash, m_gap});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen one wide is centred on its path, so the path moves in by half: in a box 100 wide it
    // runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to 100. The radius loses the same
    // half to stay parallel to the fill's corner.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
}

Symbol::Symbol(const QString& name, qreal size, Colour colour, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_colour(std::move(colour))
{
    // A fractional size is rounded up, and the symbol is drawn into the whole widget: 14.5 gives a
    // square of 15.
    setFixedSize(qCeil(size), qCeil(size));
}

void Symbol::setName(const QString& name)
{
    m_name = name;
    update();
}

void Symbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    Symbols::draw(painter, m_name, QRectF(rect()), m_colour(Brand::schemeOf(this)));
}

SelectableLabel::SelectableLabel(QFont font, Colour colour, QWidget* parent)
    : QLabel(parent), m_colour(std::move(colour))
{
    // Plain text keeps any markup in the text from being interpreted; it shows as typed.
    setTextFormat(Qt::PlainText);
    setFont(font);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void SelectableLabel::paintEvent(QPaintEvent* event)
{
    // The colour is the scheme's at this paint; the palette changes only when it differs, so this paint
    // asks for at most one more.
    const QColor colour = m_colour(Brand::schemeOf(this));
    if (palette().color(QPalette::WindowText) != colour) {
        QPalette shades = palette();
        shades.setColor(QPalette::WindowText, colour);
        shades.setColor(QPalette::Text, colour);
        setPalette(shades);
    }
    QLabel::paintEvent(event);
}

BrandLabel* text(const QString& text, QFont font, Colour colour, QWidget* parent)
{
    auto* label = new BrandLabel(text, std::move(font), std::move(colour), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace lorvane::StyleShapes
