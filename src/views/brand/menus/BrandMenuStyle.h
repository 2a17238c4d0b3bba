#pragma once

#include <QProxyStyle>

class QMenu;

namespace lorvane {

/// The house look of the menus the window system pops up (the tray item's menu, the selected-text command
/// menu): a rounded card in card fill, rows in the windows' face and line ink, the row under the pointer or
/// the keyboard on the ink's faint rounded highlight, symbols tinted like the text beside them. The menu keeps
/// its own behaviour (keyboard, grabs, never taking the focus from another application); only its drawing
/// changes.
class BrandMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 10;
    static constexpr int kPadding = 6;
    static constexpr qreal kFontSize = 13;
    static constexpr int kRowHeight = 28;
    static constexpr int kRowPadding = 10;
    static constexpr int kIconSide = 16;
    static constexpr int kIconSpacing = 8;
    static constexpr int kShortcutSpacing = 24;
    static constexpr int kSeparatorHeight = 9;
    /// The opacity of the ink that highlights the active row, as in the brand menu's list.
    static constexpr qreal kHighlight = 0.1;

    /// Draws `menu` in the house look and shapes its window: transparent around the card where a compositor
    /// runs, cut to it by a mask where none does. Call before the menu is first shown.
    static void apply(QMenu* menu);

    BrandMenuStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace lorvane
