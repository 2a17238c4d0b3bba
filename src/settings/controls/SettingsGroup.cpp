/*
 * Builds a titled column with a rounded box beneath, into which callers put rows, gaps and
 * dividers from top to bottom. The title comes from a translated key until a title function is
 * set, which then takes precedence on every language change. The box and dividers look up the
 * colour scheme each time they paint, so they store no colours.
 */
#include "settings/controls/SettingsGroup.h"

#include "core/Localization.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace lorvane {

namespace {

/// The rounded box behind the rows.
class GroupBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        QPainterPath fill;
        fill.addRoundedRect(box, SettingsGroup::kRadius, SettingsGroup::kRadius);
        painter.fillPath(fill, Brand::cardFill(scheme));
        // Drawn inside the edge: the stroke's centre line runs half a point in.
        const QRectF edge = box.adjusted(0.5, 0.5, -0.5, -0.5);
        // With the half-point inset, a box 100 wide has its line centred at 0.5 and 99.5, so the
        // one-point stroke covers 0 to 1 and 99 to 100 and is not clipped. The radius shrinks by
        // the same half point to keep the corners concentric with the fill.
        painter.setPen(QPen(Brand::withOpacity(Brand::lineInk(scheme), SettingsGroup::kBorderOpacity), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(edge, SettingsGroup::kRadius - 0.5, SettingsGroup::kRadius - 0.5);
    }
};

/// The platform's thin separator line, in the scheme's ink.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("settingsDivider"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::withOpacity(Brand::lineInk(Brand::schemeOf(this)), 0.12));
    }
};

} // namespace

SettingsGroup::SettingsGroup(const QString& titleKey, QWidget* parent) : QWidget(parent), m_titleKey(titleKey)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    m_title = new BrandLabel(
        lorvane::tr(titleKey), Brand::font(kTitleSize, QFont::DemiBold),
        [](ColorScheme scheme) { return Brand::lineInk(scheme); }, this);
    m_title->setObjectName(QStringLiteral("settingsGroupTitle"));
    column->addWidget(m_title);
    auto* box = new GroupBox(this);
    box->setObjectName(QStringLiteral("settingsGroupBox"));
    m_rows = new QVBoxLayout(box);
    m_rows->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    // No automatic gap, so the distance between rows is just what addSpacing and addDivider
    // insert.
    m_rows->setSpacing(0);
    column->addWidget(box);
}

void SettingsGroup::addRow(QWidget* row)
{
    // The layout makes the row a child of the box, which then owns it.
    m_rows->addWidget(row);
}

void SettingsGroup::addSpacing(int points)
{
    m_rows->addSpacing(points);
}

// Takes the space twice plus the line: a space of 8 uses 17 points.
void SettingsGroup::addDivider(int space)
{
    m_rows->addSpacing(space);
    m_rows->addWidget(new Divider(this));
    m_rows->addSpacing(space);
}

// The function is called at once, so it must not be empty, and again on later language changes, so
// whatever it captures must stay valid as long as the group.
void SettingsGroup::setTitle(std::function<QString()> title)
{
    m_makeTitle = std::move(title);
    m_title->setText(m_makeTitle());
}

void SettingsGroup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_title->setText(m_makeTitle ? m_makeTitle() : lorvane::tr(m_titleKey));
}

} // namespace lorvane
