/*
 * Draws a QMenu as a rounded card by sitting between the menu and the Fusion style. `apply` gives
 * a menu its own style instance and decides how the window gets its shape: a translucent
 * background, or a mask that `MenuShape` recomputes. After that the menu itself drives the code,
 * asking for metrics and row sizes, then for the panel and each row. The space `sizeFromContents`
 * reserves for icon, text and shortcut has to match what `drawControl` paints, so both build on
 * the same constants and must change together.
 */
#include "views/brand/menus/BrandMenuStyle.h"

#include "views/ShapeMask.h"
#include "views/brand/palette/ColourPairs.h"

#include "platform/Appearance.h"
#include "platform/Platform.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace lorvane {

namespace {

/// Keeps a menu without a compositor cut to its rounded card as it changes size.
class MenuShape : public QObject
{
public:
    // The menu is the parent, so the filter lives exactly as long as the menu it watches.
    explicit MenuShape(QMenu* menu) : QObject(menu) { menu->installEventFilter(this); }

protected:
    // A mask is fixed to the size it was built for, so it is rebuilt on each resize and show. The
    // event is only observed and still reaches the menu.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* menu = static_cast<QWidget*>(watched);
            menu->setMask(ShapeMask::region(ShapeMask::rounded(QRectF(menu->rect()), BrandMenuStyle::kCornerRadius),
                                            menu->size()));
        }
        return QObject::eventFilter(watched, event);
    }
};

// Style calls may come without a widget; the application's scheme stands in then.
ColorScheme schemeOf(const QWidget* widget)
{
    return widget ? Brand::schemeOf(widget) : Brand::applicationScheme();
}

/// `icon` drawn in one colour, as the tool symbols are: their shape, in the ink of the text beside them.
void paintTinted(QPainter* painter, const QIcon& icon, const QRect& box, const QColor& colour, qreal ratio)
{
    QPixmap shape = icon.pixmap(box.size(), ratio);
    if (shape.isNull())
        return;
    QImage tinted = shape.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&tinted);
        // SourceIn keeps the alpha of the symbol and replaces its colour, so smoothed edges stay
        // smooth. The inner scope ends this painter before the image is drawn.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), colour);
    }
    tinted.setDevicePixelRatio(shape.devicePixelRatio());
    painter->drawImage(box, tinted);
}

} // namespace

BrandMenuStyle::BrandMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void BrandMenuStyle::apply(QMenu* menu)
{
    auto* style = new BrandMenuStyle;
    // QWidget::setStyle does not take ownership, so the menu is made the parent and deletes the
    // style with itself.
    style->setParent(menu);
    menu->setStyle(style);
    menu->setFont(Brand::font(kFontSize));
    menu->setWindowFlag(Qt::NoDropShadowWindowHint);
    const auto appearance = Platform::current().appearance;
    // With no appearance to ask, the menu takes the masked shape, which needs no compositor.
    if (appearance && !appearance->reduceTransparency())
        menu->setAttribute(Qt::WA_TranslucentBackground);
    else
        new MenuShape(menu);
}

int BrandMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // The frame's 1 and the margin's 5 add up to `kPadding`, 6 from the window's edge to the rows.
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return kPadding - 1;
    case PM_SmallIconSize:
        return kIconSide;
    case PM_MenuDesktopFrameWidth:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize BrandMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {size.width(), kSeparatorHeight};
    const QFontMetrics metrics(item->font);
    QString text = item->text;
    QString shortcut;
    // Menu item text carries its shortcut after a tab: "Copy\tCtrl+C" splits into "Copy" and
    // "Ctrl+C". `drawControl` splits it the same way.
    if (const int tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        shortcut = text.mid(tab + 1);
        text.truncate(tab);
    }
    // For a text 50 wide, an icon column and a shortcut 40 wide: 20 + 50 + 1, then 16 + 8, then 24
    // + 40 gives 159, which the minimum raises to 160.
    int width = 2 * kRowPadding + metrics.horizontalAdvance(text) + 1;
    if (item->maxIconWidth > 0)
        width += kIconSide + kIconSpacing;
    // The reserved width covers the menu's shortcut column, so a row without a shortcut still
    // leaves room for it.
    if (!shortcut.isEmpty() || item->reservedShortcutWidth > 0)
        width += kShortcutSpacing + std::max(metrics.horizontalAdvance(shortcut), item->reservedShortcutWidth);
    // The row grows past `kRowHeight` once the font is taller than 20.
    return {std::max(width, 160), std::max(kRowHeight, metrics.height() + 8)};
}

void BrandMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    if (element != PE_PanelMenu && element != PE_FrameMenu) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const ColorScheme scheme = schemeOf(widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(option->rect);
    const bool translucent = widget && widget->testAttribute(Qt::WA_TranslucentBackground);
    if (element == PE_PanelMenu) {
        if (translucent) {
            // Source mode overwrites the pixels, alpha included; painting transparent in the
            // normal mode would change nothing and leave the corners as they were.
            painter->setCompositionMode(QPainter::CompositionMode_Source);
            painter->fillRect(box, Qt::transparent);
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter->fillPath(ShapeMask::rounded(box, kCornerRadius), Brand::cardFill(scheme));
        } else {
            // Cut to the card by the mask: the pixels the smoothed edge would half cover are filled whole.
            painter->fillRect(box, Brand::cardFill(scheme));
        }
    }
    painter->setPen(QPen(Brand::withOpacity(Brand::lineInk(scheme), 0.16), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ShapeMask::rounded(box.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));
    painter->restore();
}

void BrandMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Nothing is painted here, so the card from `drawPrimitive` stays visible around the rows.
    if (element == CE_MenuEmptyArea || element == CE_MenuVMargin || element == CE_MenuHMargin)
        return;
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const ColorScheme scheme = schemeOf(widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row(option->rect);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const qreal y = row.center().y();
        painter->setPen(QPen(Brand::withOpacity(Brand::lineInk(scheme), 0.16), 1));
        painter->drawLine(QPointF(row.left() + kRowPadding, y), QPointF(row.right() - kRowPadding, y));
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // A disabled row can still be the selected one; it gets no highlight.
    const bool active = enabled && (item->state & State_Selected);
    if (active)
        painter->fillPath(ShapeMask::rounded(row, 7), Brand::withOpacity(Brand::ink(scheme), kHighlight));
    const QColor ink = enabled ? Brand::lineInk(scheme) : Brand::mutedInk(scheme);

    QRectF content = row.adjusted(kRowPadding, 0, -kRowPadding, 0);
    // The width is that of the whole menu's icon column, so rows without an icon are indented too
    // and all texts start 10 + 16 + 8 = 34 from the row's left.
    if (item->maxIconWidth > 0) {
        if (!item->icon.isNull()) {
            // Centred in height: in a row 28 high the icon starts 14 - 8 = 6 below the top.
            const QRect box(qRound(content.left()), qRound(content.center().y() - kIconSide / 2.0), kIconSide,
                            kIconSide);
            paintTinted(painter, item->icon, box, ink, painter->device()->devicePixelRatioF());
        }
        content.setLeft(content.left() + kIconSide + kIconSpacing);
    }
    QString text = item->text;
    QString shortcut;
    if (const int tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        shortcut = text.mid(tab + 1);
        text.truncate(tab);
    }
    painter->setFont(item->font);
    if (!shortcut.isEmpty()) {
        painter->setPen(Brand::mutedInk(scheme));
        painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, shortcut);
    }
    painter->setPen(ink);
    // TextShowMnemonic turns the "&" in the text into an underline under the next letter.
    painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
    painter->restore();
}

int BrandMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    // Zero tells QMenu that the style supplies no mask, so it does not replace the one set by
    // `MenuShape`.
    if (hint == SH_Menu_Mask)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace lorvane
