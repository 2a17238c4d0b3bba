#pragma once

#include "views/brand/menus/PopupPlacement.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace lorvane {

/// A popover: a frameless top-level window in card fill beside the control it belongs to (its anchor),
/// placed by `PopupPlacement` on the screen the anchor is on. It closes on a click outside it and on
/// Escape (unless `onEscape` says otherwise). It is the anchor's child, so it draws in the anchor's scheme.
class BrandPopup : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 10;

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

    /// Escape's effect while the popup is open; empty closes the popup.
    std::function<void()> onEscape;

Q_SIGNALS:
    /// The popup was closed, however that happened.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
    QWidget* m_content = nullptr;
    PopupPlacement::Edge m_preferred = PopupPlacement::Edge::below;
    PopupPlacement::Edge m_edge = PopupPlacement::Edge::below;
};

/// The available area of the screen a widget stands on (the primary screen's when none is found).
QRect availableScreenArea(const QWidget* widget);

} // namespace lorvane
