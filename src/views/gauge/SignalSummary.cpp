/*
 * Derives a level from an assessment and keeps the gauge, the dot, the texts and the card's
 * accessible name in step with it. The constructor builds the widgets with empty texts; refresh()
 * then fills them, and it runs again when the assessment, the size or the language changes. Within
 * this class only refresh() updates the child widgets after construction, so a new element of the
 * card needs its update there. The static functions hold the mapping from assessment to level,
 * colour and label, and take no state from the widget.
 */
#include "views/gauge/SignalSummary.h"

#include "views/Accessibility.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/gauge/SignalBand.h"
#include "views/gauge/SignalGauge.h"

#include "core/Localization.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lorvane {

namespace {

constexpr qreal kLabelSize = 16;
constexpr qreal kCompactLabelSize = 14;
constexpr int kDotSize = 8;
constexpr qreal kSummaryCornerRadius = 10;

// The coloured dot before the level's label; the label says the level in words.
class LevelDot : public QWidget
{
public:
    explicit LevelDot(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kDotSize, kDotSize);
        Accessibility::mark(this, Accessibility::Kind::decoration);
    }

    void setLevel(int level)
    {
        m_level = level;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SignalSummary::dot(m_level, Brand::schemeOf(this)));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    int m_level = 0;
};

} // namespace

SignalSummary::SignalSummary(const Assessment& assessment, bool compact, QWidget* parent)
    : QWidget(parent), m_assessment(assessment), m_compact(compact)
{
    setObjectName(QStringLiteral("signalSummary"));
    // Read as one element: its name joins the caption, the level and the caveat.
    Accessibility::mark(this, Accessibility::Kind::combined);
    const auto muted = [](ColorScheme scheme) { return Brand::mutedInk(scheme); };

    m_gauge = new SignalGauge(this);
    m_caption = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), muted, this);
    m_caption->setObjectName(QStringLiteral("signalCaption"));
    m_dot = new LevelDot(this);
    m_label = new BrandLabel(QString(), Brand::font(kLabelSize, QFont::DemiBold), Brand::ink, this);
    m_label->setObjectName(QStringLiteral("signalLevelLabel"));
    m_caveat = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), muted, this);
    m_caveat->setObjectName(QStringLiteral("signalCaveat"));
    m_caveat->setWordWrap(true);
    m_shortNote = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), muted, this);
    m_shortNote->setObjectName(QStringLiteral("signalShortTextNote"));
    m_shortNote->setWordWrap(true);

    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(7);
    labelRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    labelRow->addWidget(m_label, 1, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_caption);
    texts->addLayout(labelRow);
    texts->addWidget(m_caveat);
    texts->addWidget(m_shortNote);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);
    row->addWidget(m_gauge, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);

    // Needs the child widgets to exist already, since refresh() writes to all of them.
    refresh();
}

void SignalSummary::setAssessment(const Assessment& assessment)
{
    if (assessment == m_assessment)
        return;
    m_assessment = assessment;
    refresh();
}

void SignalSummary::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    refresh();
}

int SignalSummary::level(const Assessment& assessment)
{
    const auto& score = assessment.score;
    // A score that is not a number fails both comparisons and counts as outside.
    if (!score || !(*score >= 0 && *score <= 1))
        return 0;
    // Checked after the score: an experimental assessment without a usable score stays at 0, not
    // -1.
    if (assessment.experimental.value_or(false))
        return -1;
    // An unknown word count does not hold the score back. With a score of 0.8 and the label "AI
    // signal", 49 words give -1, while 50 words go on to band(), where 0.8 lies between the limits
    // 0.75 and 0.9 and gives 4.
    if (assessment.word_count && *assessment.word_count < kMinimumWords)
        return -1;
    return SignalBand::band(score, assessment.label, SignalBand::kCardLine);
}

QColor SignalSummary::dot(int level, ColorScheme scheme)
{
    // Levels count from 1 and the colour array from 0; the check also keeps -1 and 0 from indexing
    // outside it.
    if (level >= 1 && level <= 5)
        return SignalGauge::colors(ColorScheme::light)[size_t(level - 1)];
    return Brand::mutedInk(scheme);
}

QString SignalSummary::levelLabel(int level)
{
    // The strings are handed to tr() both by refresh() and by the gauge's describe(), so they stay
    // untranslated here.
    switch (level) {
    case -1:
        return QStringLiteral("Too little text to judge");
    case 1:
        return QStringLiteral("Human-written");
    case 2:
        return QStringLiteral("Mostly human");
    case 3:
        return QStringLiteral("Mixed: human and AI");
    case 4:
        return QStringLiteral("Mostly AI");
    case 5:
        return QStringLiteral("AI-generated");
    default:
        return QStringLiteral("Not assessed");
    }
}

void SignalSummary::refresh()
{
    const int level = SignalSummary::level(m_assessment);
    const int gaugeWidth = m_compact ? kCompactGaugeWidth : kGaugeWidth;
    // The height comes from the gauge's own proportions: 160 wide gives 87 high, 128 gives 70. The
    // size is fixed, so the layout gives spare width to the texts.
    m_gauge->setFixedSize(gaugeWidth, m_gauge->heightForWidth(gaugeWidth));
    m_gauge->setLevel(level);
    // m_dot is declared as a plain QWidget because LevelDot is local to this source file; the
    // constructor stores nothing else in it, so the cast holds.
    static_cast<LevelDot*>(m_dot)->setLevel(level);

    m_caption->setText(lorvane::tr(QStringLiteral("Likely author")));
    m_label->setFont(Brand::font(m_compact ? kCompactLabelSize : kLabelSize, QFont::DemiBold));
    m_label->setText(lorvane::tr(levelLabel(level)));
    m_caveat->setText(
        level == -1 ? lorvane::tr(QStringLiteral("Add more text — from 50 words the estimate is more reliable."))
                    : lorvane::tr(QStringLiteral("An estimate from the style of the text, not proof of authorship.")));
    m_shortNote->setText(lorvane::tr(QStringLiteral("Short text: the estimate is less reliable.")));
    // At level -1 the caveat already asks for more text, so the note is left out.
    m_shortNote->setVisible(m_assessment.short_text.value_or(false) && level != -1);

    // One element for assistive technology: what the card says, in reading order.
    QStringList spoken{m_caption->text() + QStringLiteral(": ") + m_label->text(), m_caveat->text()};
    // isVisibleTo() tells whether the note is hidden within the card, even while the card itself
    // is not on screen; isVisible() would be false during construction and drop the note from the
    // name.
    if (m_shortNote->isVisibleTo(this))
        spoken << m_shortNote->text();
    setAccessibleName(spoken.join(QLatin1Char(' ')));
    updateGeometry();
}

void SignalSummary::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kSummaryCornerRadius, kSummaryCornerRadius);
    painter.fillPath(card, Brand::pick(scheme, Brand::rgb(0.14, 0.15, 0.24, 0.04), Brand::grey(0.95, 0.04)));
}

void SignalSummary::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace lorvane
