/*
 * Draws a link row itself, title and arrow, on top of a plain button that supplies clicks,
 * keyboard and focus. page() connects the click to opening an address; a row made with the
 * constructor leaves the click to its owner. The key is kept so that retranslate() can write the
 * title again.
 */
#include "settings/controls/WebRow.h"

#include "settings/panes/AboutRules.h"
#include "settings/controls/SettingsLabel.h"

#include "core/Localization.h"
#include "session/service/APIClient.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"

#include <QDesktopServices>
#include <QEvent>
#include <QPainter>

namespace lorvane {

WebRow* WebRow::page(const QString& titleKey, const QString& path, QWidget* parent)
{
    auto* row = new WebRow(titleKey, false, parent);
    row->m_path = path;
    // The service origin is read at the click, as the sidebar's link reads it.
    connect(row, &QAbstractButton::clicked, row, [row] { QDesktopServices::openUrl(row->target()); });
    return row;
}

WebRow::WebRow(const QString& titleKey, bool primaryArrow, QWidget* parent)
    : QAbstractButton(parent), m_titleKey(titleKey), m_primaryArrow(primaryArrow)
{
    setFont(Brand::font(TypeScale::kBody));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FocusRing::follow(this);
    retranslate();
}

QUrl WebRow::target() const
{
    // The address is put together at each call, so a change of the service origin reaches rows
    // already made.
    return AboutRules::page(APIClient::base(), m_path);
}

QSize WebRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text, a gap of 12 and the arrow: a title 120 wide asks for 142. paintEvent() divides the
    // width with the same gap, so the two must change together.
    return {qCeil(metrics.horizontalAdvance(text()) + 12 + kArrowSize), qMax(kMinimumHeight, metrics.height())};
}

QSize WebRow::minimumSizeHint() const
{
    // A layout may narrow the row to 22, the gap and the arrow; paintEvent() then shortens the
    // title.
    return {qCeil(kArrowSize) + 12, sizeHint().height()};
}

void WebRow::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const QColor ink = Brand::lineInk(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.7 : 1.0);
    painter.setFont(font());
    painter.setPen(ink);
    const qreal room = width() - kArrowSize - 12;
    painter.drawText(QRectF(0, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, qFloor(room)));
    // Centred in height: in a row 32 high the arrow starts at 11.
    const QRectF arrow(width() - kArrowSize, (height() - kArrowSize) / 2, kArrowSize, kArrowSize);
    Symbols::draw(painter, QStringLiteral("arrow.up.right"), arrow, m_primaryArrow ? ink : Brand::mutedInk(scheme));
    FocusRing::paintIfShown(painter, this, 6);
}

void WebRow::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void WebRow::retranslate()
{
    setText(lorvane::tr(m_titleKey));
    setAccessibleName(text());
    // Another language gives the title another width, which sizeHint() measures from the text.
    updateGeometry();
    update();
}

} // namespace lorvane
