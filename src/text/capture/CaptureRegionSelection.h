#pragma once

#include "text/capture/CapturedRegion.h"

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QScreen;

namespace lorvane {

/// The overlay that covers one screen while the user drags out a rectangle on it. It dims the screen except
/// inside the selection and shows a hint. Main thread only.
class CaptureRegionSelection : public QWidget
{
    Q_OBJECT

public:
    /// Called with the finished rectangle in view coordinates, or with nothing to cancel.
    using Completion = std::function<void(std::optional<QRectF>)>;

    /// The smallest width and height of a selection that finishes a pick.
    static constexpr qreal kMinimumSide = 4;
    /// Caps of the captured size, so a capture stays within what recognition accepts.
    static constexpr double kMaxPixels = 12'000'000;
    static constexpr double kMaxSide = 12'000;

    explicit CaptureRegionSelection(QWidget* parent = nullptr);

    /// Shows an overlay on every screen and finishes once the user picked a region on one of them (the
    /// region) or cancelled (nothing). Escape, closing or hiding any overlay cancels. Every overlay is gone
    /// from the screen when the result arrives, and the caller is resumed exactly once.
    static QCoro::Task<std::optional<CapturedRegion>> select();

    /// The size in whole pixels at which a region is captured: the rectangle at the scale (at least 1),
    /// shrunk to at most 12,000,000 pixels and 12,000 pixels a side, never enlarged, each side at least 1.
    static QSize pixelSize(const QRectF& rect, double scale);

    /// The number `CapturedRegion::displayID` carries for a screen: derived from the screen's name, so it
    /// still finds the same screen when the list of screens is reordered.
    static quint32 displayNumber(const QScreen* screen);
    /// The screen with this number, or nullptr when no such screen is connected any more.
    static QScreen* screenWithNumber(quint32 displayID);

    /// Where the current drag began, in view coordinates; empty until the first mouse press.
    std::optional<QPointF> start() const { return m_start; }
    /// The current selection in view coordinates; the null rectangle when there is none.
    QRectF selection() const { return m_selection; }
    const Completion& completion() const { return m_completion; }
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

    /// The screen as it looked before the overlay opened, painted under the dimming where no compositor
    /// shows what lies beneath a translucent window.
    void setBackground(const QPixmap& background);

public Q_SLOTS:
    /// The standard cancel command: finishes with no rectangle.
    void cancelOperation();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class SelectionPanel;

    void track(const QPointF& point);
    void complete(std::optional<QRectF> rect);

    std::optional<QPointF> m_start;
    QRectF m_selection;
    Completion m_completion;
    QPixmap m_background;
};

} // namespace lorvane
