/*
 * Builds a row from two buttons that act separately but look like one. The row paints the
 * highlight behind both, the left button paints the check box, and the right one paints two lines
 * of text and a chevron. Neither button changes its own state on a click; the owner pushes new
 * values in. The active flag arrives by two routes, the row's setActive and the language button's
 * setTexts, so both must be given the same value.
 */
#include "views/options/TranslateRow.h"

#include "views/Accessibility.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"
#include "views/options/OptionRow.h"

#include <QHBoxLayout>
#include <QPainter>

namespace lorvane {

TranslateCheck::TranslateCheck(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("translateCheck"));
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    setCursor(Qt::PointingHandCursor);
    // The whole 38 by 44 cell takes clicks, not just the 20-point box drawn in its middle.
    setFixedSize(int(TranslateRow::kCheckColumn), int(TranslateRow::kHeight));
    Accessibility::mark(this, Accessibility::Kind::option);
}

void TranslateCheck::setActive(bool active)
{
    m_active = active;
    Accessibility::setChecked(this, active);
    update();
}

void TranslateCheck::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (FocusRing::shown(this))
        FocusRing::paint(painter, rect(), OptionRow::kRadius, Brand::schemeOf(this));
    // Steps back half a box from the centre: in a 38 by 44 cell the centre is (19, 22), so the box
    // starts at (9, 12).
    const QRectF box(QRectF(rect()).center() - QPointF(OptionRow::kCheckBox / 2, OptionRow::kCheckBox / 2),
                     QSizeF(OptionRow::kCheckBox, OptionRow::kCheckBox));
    OptionRow::paintCheckBox(painter, box, m_active, Brand::schemeOf(this));
}

LanguageButton::LanguageButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("translationLanguageButton"));
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    Accessibility::mark(this, Accessibility::Kind::menuButton);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(TranslateRow::kHeight));
}

// Takes both lines and the flag together, so the button is not repainted with a new heading over
// an old target.
void LanguageButton::setTexts(const QString& heading, const QString& target, bool active)
{
    setText(heading);
    m_target = target;
    m_active = active;
    // setText does nothing when the heading is unchanged, so a new target alone needs this call to
    // have the width measured again.
    updateGeometry();
    update();
}

QSize LanguageButton::sizeHint() const
{
    const qreal texts =
        std::max(QFontMetrics(Brand::font(OptionRow::kFontSize, QFont::Medium)).horizontalAdvance(text()),
                 QFontMetrics(Brand::font(11)).horizontalAdvance(m_target));
    // The wider of the two lines decides, plus a gap of 8, the chevron and 12 at the right edge: a
    // widest line of 90 gives 90 + 8 + 11 + 12 = 121.
    return {qCeil(texts + 8 + kChevron + 12), int(TranslateRow::kHeight)};
}

void LanguageButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const QColor foreground = OptionRow::foreground(m_active, scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (FocusRing::shown(this))
        FocusRing::paint(painter, rect(), OptionRow::kRadius, Brand::schemeOf(this));
    // There is no inset on the left, because the check box cell already leaves space there.
    const QRectF content = QRectF(rect()).adjusted(0, 0, -12, 0);
    const QRectF chevron(content.right() - kChevron, content.center().y() - kChevron / 2, kChevron, kChevron);
    const QFont headingFont = Brand::font(OptionRow::kFontSize, QFont::Medium);
    const QFont targetFont = Brand::font(11);
    const QFontMetricsF headingMetrics(headingFont);
    const QFontMetricsF targetMetrics(targetFont);
    const qreal textsHeight = headingMetrics.height() + 3 + targetMetrics.height();
    // Centres the two lines as one block: with line heights of 16 and 14 the block is 16 + 3 + 14
    // = 33 high, so in a height of 44 it starts at 5.5.
    const qreal top = content.center().y() - textsHeight / 2;
    // What is left for text once the chevron is placed: a width of 150 puts the chevron at 127,
    // leaving 119. A longer line is cut with an ellipsis, so it cannot run under the chevron.
    const qreal textWidth = chevron.left() - 8 - content.left();
    painter.setFont(headingFont);
    painter.setPen(foreground);
    painter.drawText(QRectF(content.left(), top, textWidth, headingMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     headingMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(targetFont);
    painter.setPen(Brand::mutedInk(scheme));
    painter.drawText(QRectF(content.left(), top + headingMetrics.height() + 3, textWidth, targetMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, targetMetrics.elidedText(m_target, Qt::ElideRight, textWidth));
    Symbols::draw(painter, QStringLiteral("chevron.right"), chevron, foreground);
}

TranslateRow::TranslateRow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    check = new TranslateCheck(this);
    language = new LanguageButton(this);
    layout->addWidget(check);
    layout->addWidget(language, 1);
}

// Updates the highlight and the check box only; the language button keeps its old colour until
// setTexts is called.
void TranslateRow::setActive(bool active)
{
    m_active = active;
    check->setActive(active);
    update();
}

void TranslateRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt paints a parent before its children, so this one highlight lies under both buttons,
    // across the seam between them.
    OptionRow::paintBackground(painter, rect(), m_active, Brand::schemeOf(this));
}

} // namespace lorvane
