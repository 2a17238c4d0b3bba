#pragma once

#include "views/brand/menus/PopupOutline.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lorvane {

/// A popover: a frameless top-level window in card fill beside the control it belongs to (its anchor),
/// placed by `PopupPlacement` on the screen the anchor is on, with an arrow on the side facing the anchor
/// that points at the anchor's middle. It closes on a click outside it and on Escape (unless `onEscape` says
/// otherwise). It is the anchor's child, so it draws in the anchor's scheme.
///
/// Where a compositor runs, the window is transparent around its rounded shape; where none does, it is cut
/// to that shape by a mask (transparent corners would paint black there).
class BrandPopup : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 10;
    /// The arrow: how far it stands out from the card and how wide its base is.
    static constexpr int kArrowHeight = PopupOutline::kArrowHeight;
    static constexpr qreal kArrowWidth = PopupOutline::kArrowWidth;
    /// The distance between the anchor and the arrow's tip.
    static constexpr int kArrowGap = 1;

    explicit BrandPopup(QWidget* anchor);

    /// The widget the popup shows; the popup takes it over and sizes itself to it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    QWidget* anchor() const { return m_anchor; }

    /// Shows the popup beside its anchor on the preferred side (or the other one when that has no room).
    void open(PopupPlacement::Edge preferred = PopupPlacement::Edge::below);
    /// Sizes the popup to its content again and places it anew; call after the content changed size.
    void refit();
    /// The side the popup stands on since it was last placed.
    PopupPlacement::Edge edge() const { return m_edge; }

    /// The popup's outline in its own coordinates: the rounded card and the arrow towards the anchor.
    QPainterPath shape() const;
    /// The rounded card without the arrow.
    QRectF card() const;

    /// Escape's effect while the popup is open; empty closes the popup.
    std::function<void()> onEscape;

Q_SIGNALS:
    /// The popup was closed, however that happened.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showEdge(PopupPlacement::Edge edge);
    void updateMask();

    QPointer<QWidget> m_anchor;
    QWidget* m_content = nullptr;
    PopupPlacement::Edge m_preferred = PopupPlacement::Edge::below;
    PopupPlacement::Edge m_edge = PopupPlacement::Edge::below;
    /// Where the arrow's tip is along the side facing the anchor, in the popup's coordinates.
    qreal m_arrowAt = 0;
    bool m_translucent = false;
};

/// The available area of the screen a widget stands on (the primary screen's when none is found).
QRect availableScreenArea(const QWidget* widget);

} // namespace lorvane
