/*
 * Paints one option row as a single button: highlight, focus ring, check box, then text, each over
 * the one before. A click only emits the button's signal. The state shown changes through
 * setActive alone, so the owner has to call it after acting on the click.
 */
#include "views/options/OwnStyleRow.h"

#include "views/Accessibility.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/palette/LineBreaks.h"
#include "views/options/OptionRow.h"

#include <QPainter>

namespace lorvane {

OwnStyleRow::OwnStyleRow(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("ownStyleRow"));
    setFont(Brand::font(OptionRow::kFontSize, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    Accessibility::mark(this, Accessibility::Kind::option);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Sets the painted state and the one reported to assistive technology together, so the two cannot
// drift apart.
void OwnStyleRow::setActive(bool active)
{
    m_active = active;
    Accessibility::setChecked(this, active);
    update();
}

QSize OwnStyleRow::sizeHint() const
{
    // Padding on both sides, the check box, a gap of 10 and 8 free points after the text: a text
    // 100 wide gives 20 + 20 + 10 + 100 + 8 = 158. The text is measured on one line, although
    // painting may wrap it.
    return {
        qCeil(2 * OptionRow::kPadding + OptionRow::kCheckBox + 10 + QFontMetrics(font()).horizontalAdvance(text()) + 8),
        int(OptionRow::kHeight)};
}

void OwnStyleRow::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    OptionRow::paintBackground(painter, rect(), m_active, scheme);
    if (FocusRing::shown(this))
        FocusRing::paint(painter, rect(), OptionRow::kRadius, Brand::schemeOf(this));
    const QRectF content = QRectF(rect()).adjusted(OptionRow::kPadding, 0, -OptionRow::kPadding, 0);
    // Centres the box vertically: in a row 38 high the centre is 19, so the 20-point box runs from
    // 9 to 29.
    OptionRow::paintCheckBox(painter,
                             QRectF(content.left(), content.center().y() - OptionRow::kCheckBox / 2,
                                    OptionRow::kCheckBox, OptionRow::kCheckBox),
                             m_active, scheme);
    painter.setFont(font());
    painter.setPen(OptionRow::foreground(m_active, scheme));
    // The spacer after the text keeps at least 8 points free; a title longer than its line (Ukrainian) takes
    // a second line of the row's height rather than being cut short.
    const QRectF textBox = content.adjusted(OptionRow::kCheckBox + 10, 0, -8, 0);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     LineBreaks::keepLastWordsTogether(text(), QFontMetricsF(font()), textBox.width()));
}

} // namespace lorvane
