/*
 * Shows one allowance as a line of title and amount over a bar. present() has AccountRules turn
 * the numbers into a text and a share, and passes the share as a whole step to the progress bar,
 * whose painting turns it back into a width.
 */
#include "settings/controls/UsageRow.h"

#include "settings/panes/AccountRules.h"
#include "settings/controls/SettingsLabel.h"

#include "core/Localization.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

namespace lorvane {

namespace {

/// The bar in the brand's ink over a faint track, the same on every desktop; assistive technology reads it
/// as the progress bar it is.
class UsageBar : public QProgressBar
{
public:
    explicit UsageBar(QWidget* parent) : QProgressBar(parent)
    {
        setObjectName(QStringLiteral("usageBar"));
        setRange(0, UsageRow::kBarSteps);
        setTextVisible(false);
        setFixedHeight(UsageRow::kBarHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect());
        const qreal radius = track.height() / 2;
        QPainterPath back;
        back.addRoundedRect(track, radius, radius);
        painter.fillPath(back, Brand::withOpacity(Brand::lineInk(scheme), 0.1));
        // A QProgressBar that has no value yet stands one below its minimum, so the share can be
        // negative as well as zero; either way the track alone is painted.
        const qreal share = double(value() - minimum()) / double(maximum() - minimum());
        if (share <= 0)
            return;
        QPainterPath filled;
        // The ink is at least as wide as it is high, so that its round ends keep their shape: a
        // share of 0.01 on a track 200 wide would give 2, and 6 is drawn.
        filled.addRoundedRect(
            QRectF(track.left(), track.top(), qMax(track.height(), track.width() * share), track.height()), radius,
            radius);
        painter.fillPath(filled, Brand::ink(scheme));
    }
};

} // namespace

UsageRow::UsageRow(const QString& titleKey, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_title = new SettingsLabel(titleKey, Brand::font(TypeScale::kBody), Brand::lineInk, this);
    m_title->setObjectName(QStringLiteral("usageTitle"));
    line->addWidget(m_title);
    line->addStretch(1);
    m_amount = new BrandLabel(QString(), Brand::font(TypeScale::kBody), Brand::mutedInk, this);
    m_amount->setObjectName(QStringLiteral("usageAmount"));
    m_amount->setTabularDigits(true);
    line->addWidget(m_amount);
    column->addLayout(line);
    m_bar = new UsageBar(this);
    column->addWidget(m_bar);
}

// The texts are written in the language of the moment of the call, so a change of language needs
// another call.
void UsageRow::present(qint64 used, std::optional<qint64> limit)
{
    m_amount->setText(AccountRules::amount(used, limit, QLocale(L10n::language())));
    m_amount->setAccessibleName(m_amount->text());
    const std::optional<double> fill = AccountRules::fill(used, limit);
    m_bar->setVisible(fill.has_value());
    // A fill of 0.25 becomes step 2,500 of 10,000; without a fill the hidden bar goes back to 0.
    m_bar->setValue(qRound(fill.value_or(0) * kBarSteps));
    m_bar->setAccessibleName(m_title->text());
}

QString UsageRow::amountText() const
{
    return m_amount->text();
}

} // namespace lorvane
