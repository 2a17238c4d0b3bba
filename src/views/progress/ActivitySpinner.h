#pragma once

#include "views/brand/palette/Brand.h"

#include <QWidget>

#include <functional>

class QTimer;

namespace lorvane {

/// The small indeterminate spinner of the progress views: a ring of spokes whose brightest spoke goes round. It
/// turns only while shown, and stands still when motion is reduced, so it still says "working" without moving.
class ActivitySpinner : public QWidget
{
    Q_OBJECT

public:
    using Tint = std::function<QColor(ColorScheme)>;

    static constexpr int kSpokes = 8;
    /// One spoke further this often: a full turn in about a second.
    static constexpr int kStepMs = 125;
    static constexpr int kSmallSize = 16;

    /// `tint` picks the spokes' colour by the scheme the spinner is drawn in.
    explicit ActivitySpinner(Tint tint, QWidget* parent = nullptr);

    /// Whether the spokes are going round now.
    bool turning() const;
    /// The spoke drawn brightest, 0 to kSpokes − 1.
    int phase() const { return m_phase; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Tint m_tint;
    QTimer* m_timer;
    int m_phase = 0;
};

} // namespace lorvane
