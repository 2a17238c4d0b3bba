#pragma once

#include "views/panel/PanelView.h"

#include <QPointer>

namespace lorvane {

/// The floating panel's content: the toolbar, 394 × 43 points on its backdrop, inside the 12-point transparent
/// margin, always light. The toolbar and the drag areas are built elsewhere and put in with `setToolbar` and
/// `setDragAreas`; until then their places stay empty.
class PanelStrip : public PanelView
{
    Q_OBJECT

public:
    /// The strip's backdrop and border, and the toolbar's place inside the panel.
    static constexpr int kStripWidth = 394;
    static constexpr int kStripHeight = 43;
    static constexpr qreal kStripRadius = 7.2;
    static constexpr int kDragAreaHeight = 4;

    explicit PanelStrip(AppState& state, QWidget* parent = nullptr);

    /// The toolbar of the strip; it is given the strip's whole area. The view takes ownership.
    void setToolbar(QWidget* toolbar);
    QWidget* toolbar() const { return m_toolbar; }
    /// The areas that drag the panel: laid over the strip's top and bottom 4 points, above the toolbar.
    void setDragAreas(QWidget* top, QWidget* bottom);

protected:
    void reduceTransparencyChanged() override;
    void restyled() override;

private:
    void layOutStrip();

    QWidget* m_strip = nullptr;
    QWidget* m_stripBorder = nullptr;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_dragTop;
    QPointer<QWidget> m_dragBottom;
};

} // namespace lorvane
