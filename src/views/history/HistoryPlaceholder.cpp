/*
 * Stacks a symbol, a title, an explanation and an optional button in a column, centred by equal
 * stretches above and below. The constructor creates the labels empty, and `retranslate` fills
 * them from the stored keys, so a change of language runs the same code as the first display.
 */
#include "views/history/HistoryPlaceholder.h"

#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/history/SymbolMark.h"

#include "core/Localization.h"

#include <QFontMetrics>
#include <QVBoxLayout>

#include <algorithm>

namespace lorvane {

HistoryPlaceholder::HistoryPlaceholder(const QString& symbol, const QString& title, const QString& detail,
                                       QWidget* action, QWidget* parent)
    : QWidget(parent), m_titleKey(title), m_detailKey(detail), m_action(action)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(13);
    column->addStretch(1);
    auto* mark = new SymbolMark(
        symbol, kSymbolSize, [](ColorScheme scheme) { return Brand::ink(scheme); }, this);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(5);
    m_title = new BrandLabel(
        QString(), Brand::font(19, QFont::DemiBold), [](ColorScheme scheme) { return Brand::lineInk(scheme); }, this);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_detail = new BrandLabel(
        QString(), Brand::font(13), [](ColorScheme scheme) { return Brand::mutedInk(scheme); }, this);
    m_detail->setAlignment(Qt::AlignHCenter);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail, 0, Qt::AlignHCenter);
    // The action may be null, which leaves out its gap as well. Otherwise the reparenting makes Qt
    // delete it with the placeholder.
    if (action) {
        action->setParent(this);
        column->addSpacing(5);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    // Both labels must exist by now, since this call writes to them.
    retranslate();
}

void HistoryPlaceholder::retranslate()
{
    m_title->setText(lorvane::tr(m_titleKey));
    m_detail->setText(lorvane::tr(m_detailKey));
    // A wrapping label in a centring layout is given its one-line size: fix its size to the wrapped text.
    const int lineWidth = QFontMetrics(m_detail->font()).horizontalAdvance(m_detail->text()) + 2;
    // A text 180 pixels wide gets 182 and stays on one line; one of 700 is capped at 300 and
    // wraps, with its height taken from that width.
    const int width = std::min(kDetailWidth, lineWidth);
    m_detail->setFixedSize(width, m_detail->heightForWidth(width));
}

} // namespace lorvane
