/*
 * Builds a row of selectable cards and keeps one selection string in step with their checked
 * states. A click on a card goes through the picker, which stores the value, re-marks the cards
 * and only then emits its signal, so a listener already reads the new selection. The cards never
 * toggle themselves: their checked state changes only when the picker sets it. Each card paints
 * itself from that state, its value and the current scheme, and takes its text from the
 * translation of its value.
 */
#include "views/brand/controls/AppearanceChoices.h"

#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"

#include "core/Localization.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace lorvane {

namespace {

constexpr qreal kChoicePadding = 10;
constexpr qreal kChoiceSpacing = 10;
constexpr qreal kRadius = 12;
constexpr qreal kCaptionGap = 6;
constexpr qreal kChoiceMarkBox = 16;
constexpr qreal kChoiceLabelSize = 12;
// Least width a card asks for; a long translated name can raise it, see `sizeHint`.
constexpr int kCardWidth = 150;

QPainterPath rounded(const QRectF& box, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

const QStringList& AppearanceChoices::values()
{
    static const QStringList list{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};
    return list;
}

QString AppearanceChoices::nameKey(const QString& value)
{
    // Empty text has no first letter to raise and comes back as it is; "system" becomes "System".
    if (value.isEmpty())
        return value;
    return value.left(1).toUpper() + value.mid(1);
}

AppearanceChoices::AppearanceChoices(const QString& selection, QWidget* parent)
    : QWidget(parent), m_selection(selection)
{
    setObjectName(QStringLiteral("appearanceChoices"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const QString& value : values()) {
        auto* card = new AppearanceCard(value, this);
        layout->addWidget(card);
        // The value is captured by copy, since the lambda outlives the loop. The signal comes
        // after the selection is set, so handlers can call `selection()`.
        connect(card, &QAbstractButton::clicked, this, [this, value] {
            setSelection(value);
            Q_EMIT chosen();
        });
        m_cards << card;
    }
    // Needs the cards to exist: it is what checks the initial one.
    setSelection(selection);
}

void AppearanceChoices::setSelection(const QString& selection)
{
    m_selection = selection;
    for (AppearanceCard* card : std::as_const(m_cards)) {
        // Sets each card outright instead of relying on button exclusivity, so a click on the
        // selected card leaves it checked and an unknown value clears them all.
        card->setChecked(card->value() == selection);
        card->update();
    }
}

void AppearanceChoices::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        for (AppearanceCard* card : std::as_const(m_cards))
            card->retranslate();
    }
}

AppearanceCard::AppearanceCard(const QString& value, QWidget* parent) : QAbstractButton(parent), m_value(value)
{
    setObjectName(QStringLiteral("appearance-") + value);
    // Checked stands for "selected" to assistive technology.
    setCheckable(true);
    setFont(Brand::font(kChoiceLabelSize, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    retranslate();
}

void AppearanceCard::retranslate()
{
    // The text must be set first, as the accessible name is copied from it. The size hint depends
    // on the text's width, hence the geometry update.
    setText(lorvane::tr(AppearanceChoices::nameKey(m_value)));
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize AppearanceCard::sizeHint() const
{
    const QFontMetrics metrics(font());
    const qreal caption = std::max<qreal>(metrics.height(), kChoiceMarkBox);
    // Name, gap, mark and both paddings: a name 120 wide gives 120 + 6 + 16 + 20 = 162, which
    // exceeds the 150 floor; one 60 wide gives 102, and the card asks for 150.
    const int natural = qCeil(metrics.horizontalAdvance(text()) + kCaptionGap + kChoiceMarkBox + 2 * kChoicePadding);
    return {std::max(kCardWidth, natural), qCeil(2 * kChoicePadding + kMiniatureHeight + kChoiceSpacing + caption)};
}

QSize AppearanceCard::minimumSizeHint() const
{
    // The width at which the miniature still shows something: paddings 20, miniature insets 26,
    // side bar 17, gap 5 and 8 left for the column, 76 in all. The 13, 17 and 5 repeat numbers in
    // `paintMiniature` and must change with them.
    return {qCeil(2 * kChoicePadding + 2 * 13 + 17 + 5 + 8), sizeHint().height()};
}

void AppearanceCard::paintMiniature(QPainter& painter, const QRectF& box, const QString& value)
{
    const bool dark = value == QLatin1String("dark");
    const QColor night = Brand::rgb(0.1, 0.12, 0.19);
    const QColor navy = Brand::rgb(0.141, 0.141, 0.239);
    const QPainterPath base = rounded(box, 7);
    painter.fillPath(base, dark ? night : Brand::rgb(0.93, 0.94, 0.98));
    // "system" starts from the light base and gets its right half painted dark. The clip keeps
    // that plain rectangle inside the rounded corners, and the restore lifts it before the content
    // is drawn. Since `dark` is false here, side bar and column use the light colours over both
    // halves.
    if (value == QLatin1String("system")) {
        painter.save();
        painter.setClipPath(base);
        painter.fillRect(QRectF(box.center().x(), box.top(), box.width() / 2, box.height()), night);
        painter.restore();
    }
    const QRectF content = box.adjusted(13, 13, -13, -13);
    const QRectF sideBar(content.left(), content.top(), 17, content.height());
    painter.fillPath(rounded(sideBar, 3), dark ? Brand::white(0.8) : Brand::rgb(0.141, 0.141, 0.239, 0.8));
    const qreal columnLeft = sideBar.right() + 5;
    const qreal columnHeight = 5 + 5 + 19;
    const qreal top = content.center().y() - columnHeight / 2;
    const QRectF line(columnLeft, top, content.right() - columnLeft, 5);
    const QRectF field(columnLeft, top + 10, content.right() - columnLeft, 19);
    QColor lineColour = navy;
    lineColour.setAlphaF(0.35f);
    painter.fillPath(rounded(line, 2), dark ? Brand::white(0.7) : lineColour);
    painter.fillPath(rounded(field, 2), dark ? Brand::white(0.18) : Brand::white());
}

void AppearanceCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const bool selected = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The border lies along the inside of the card's edge.
    const qreal border = selected ? 2 : 1;
    // Insetting by half the pen width keeps the whole stroke within the widget, and the radius
    // shrinks by the same amount so the outer corner stays at 12: a selected card is inset by 1
    // with radius 11, others by 0.5 with radius 11.5.
    const QRectF outline = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const QPainterPath card = rounded(outline, kRadius - border / 2);
    painter.fillPath(card, Brand::cardFill(scheme));
    painter.setPen(QPen(selected ? Brand::ink(scheme) : Brand::withOpacity(Brand::lineInk(scheme), 0.12), border));
    painter.drawPath(card);
    if (FocusRing::shown(this))
        FocusRing::paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), kRadius - 2, Brand::schemeOf(this));

    const QRectF content = QRectF(rect()).adjusted(kChoicePadding, kChoicePadding, -kChoicePadding, -kChoicePadding);
    paintMiniature(painter, QRectF(content.left(), content.top(), content.width(), kMiniatureHeight), m_value);

    const QRectF caption(content.left(), content.top() + kMiniatureHeight + kChoiceSpacing, content.width(),
                         content.bottom() - (content.top() + kMiniatureHeight + kChoiceSpacing));
    const QRectF mark(caption.right() - kChoiceMarkBox, caption.center().y() - kChoiceMarkBox / 2, kChoiceMarkBox,
                      kChoiceMarkBox);
    painter.setFont(font());
    painter.setPen(Brand::lineInk(scheme));
    // The name gets what the mark and gap leave over and is elided to that width, so on a narrow
    // card it shortens instead of running under the mark.
    const QRectF textBox(caption.left(), caption.top(), mark.left() - kCaptionGap - caption.left(), caption.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, qFloor(textBox.width())));
    if (selected)
        Symbols::draw(painter, QStringLiteral("checkmark.circle.fill"), mark, Brand::ink(scheme));
    else
        Symbols::draw(painter, QStringLiteral("circle"), mark, Brand::withOpacity(Brand::mutedInk(scheme), 0.45));
}

} // namespace lorvane
