#include "views/brand/controls/SettingsRow.h"

#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/BrandLabel.h"

#include "core/Localization.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace lorvane {

SettingsRow::SettingsRow(const QString& titleKey, std::optional<QString> detailKey, QWidget* control, QWidget* parent)
    : QWidget(parent), m_titleKey(titleKey), m_detailKey(std::move(detailKey)), m_control(control)
{
    setMinimumHeight(kMinimumHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title = new BrandLabel(
        {}, Brand::font(14, QFont::Medium), [](ColorScheme scheme) { return Brand::lineInk(scheme); }, this);
    m_title->setObjectName(QStringLiteral("settingsRowTitle"));
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    if (m_detailKey) {
        m_detail = new BrandLabel(
            {}, Brand::font(12), [](ColorScheme scheme) { return Brand::mutedInk(scheme); }, this);
        m_detail->setObjectName(QStringLiteral("settingsRowDetail"));
        m_detail->setWordWrap(true);
        texts->addWidget(m_detail);
    }
    // The texts keep their 5-point gap and stand centred beside a taller control: without the stretches
    // around them, the stack spread the row's spare height into the gap.
    texts->insertStretch(0, 1);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    // The flexible gap is at least 8 wide (with the row's spacing on both sides); the texts' stretch takes
    // what is left, so the control stays at the right edge.
    row->addSpacing(8);
    m_control->setParent(this);
    row->addWidget(m_control, 0, Qt::AlignVCenter);
    m_namesControl = m_control->accessibleName().isEmpty();
    retranslate();
}

void SettingsRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void SettingsRow::retranslate()
{
    m_title->setText(lorvane::tr(m_titleKey));
    if (m_detail)
        m_detail->setText(lorvane::tr(*m_detailKey));
    if (m_namesControl)
        m_control->setAccessibleName(m_title->text());
}

} // namespace lorvane
