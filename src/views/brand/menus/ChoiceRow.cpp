/*
 * Sizes and paints one selectable row and passes the list's keys on to its parent. The checked
 * state drives the whole look: sizeHint() reserves room for the chosen appearance, and
 * paintEvent() switches ink, weight, highlight and checkmark on it. Taking the keyboard focus only
 * emits focusEntered(); the ring appears when setFocusShown() is called, so focus and ring are
 * separate states.
 */
#include "views/brand/menus/ChoiceRow.h"

#include "views/Accessibility.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace lorvane {

ChoiceRow::ChoiceRow(const ChoiceRowStyle& style, QWidget* parent) : QAbstractButton(parent), m_style(style)
{
    // Checked keeps the choice; assistive technology hears it as selected.
    setCheckable(true);
    Accessibility::mark(this, Accessibility::Kind::choice);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    if (style.height)
        setFixedHeight(*style.height);
}

void ChoiceRow::setFocusShown(bool shown)
{
    if (m_focusShown == shown)
        return;
    m_focusShown = shown;
    update();
}

QSize ChoiceRow::sizeHint() const
{
    // Measured in the chosen weight even while unchecked, so the hint stays the same when the
    // choice moves to this row. With a horizontal padding of 10, a title 50 wide, spacing 8 and a
    // checkmark of 12, the width is 20 + 50 + 1 + 8 + 12 = 91.
    const QFontMetrics metrics(Brand::font(kFontSize, m_style.chosenWeight));
    // One pixel of slack: the row's text is measured in whole pixels but drawn at fractional advances.
    const int width = qCeil(2 * m_style.horizontalPadding + metrics.horizontalAdvance(text()) + 1 + m_style.spacing +
                            m_style.checkmarkSize);
    return {width, m_style.height.value_or(qCeil(2 * m_style.verticalPadding + metrics.height()))};
}

void ChoiceRow::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const bool chosen = isChecked();
    const QColor foreground = chosen ? Brand::ink(scheme) : Brand::lineInk(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (chosen) {
        QPainterPath shape;
        shape.addRoundedRect(box, kRadius, kRadius);
        painter.fillPath(shape, Brand::withOpacity(foreground, m_style.highlight));
    }
    if (m_focusShown)
        FocusRing::paint(painter, box, kRadius, Brand::schemeOf(this));

    const QRectF content = box.adjusted(m_style.horizontalPadding, m_style.verticalPadding, -m_style.horizontalPadding,
                                        -m_style.verticalPadding);
    const qreal check = m_style.checkmarkSize;
    const QRectF mark(content.right() - check, content.center().y() - check / 2, check, check);
    const QFont face = Brand::font(kFontSize, chosen ? m_style.chosenWeight : m_style.weight);
    painter.setFont(face);
    painter.setPen(foreground);
    // The title ends before the checkmark's place in unchecked rows too, so titles elide at the
    // same point whether or not the mark is drawn.
    const QRectF textBox(content.left(), content.top(), mark.left() - m_style.spacing - content.left(),
                         content.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(face).elidedText(text(), Qt::ElideRight, qFloor(textBox.width())));
    if (chosen)
        Symbols::draw(painter, QStringLiteral("checkmark"), mark, foreground);
}

void ChoiceRow::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event travels on to the parent widget. Without this, QAbstractButton would
    // use the arrow keys itself to move the focus between buttons.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The list moves the focus, chooses and closes.
        event->ignore();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void ChoiceRow::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    Q_EMIT focusEntered();
}

} // namespace lorvane
