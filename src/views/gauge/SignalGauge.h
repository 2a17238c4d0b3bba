#pragma once

#include "views/brand/palette/Brand.h"

#include <QColor>
#include <QWidget>

#include <array>

class QVariantAnimation;

namespace lorvane {

/// The half-ring gauge of the assessment card: five coloured sectors from human (left) to machine (right) and
/// a needle that sweeps from the left to the level's sector whenever it appears or its level changes. Level −1
/// (too little text) fades the sectors and draws no needle; level 0 (not assessed) rests the needle on the left.
class SignalGauge : public QWidget
{
    Q_OBJECT

public:
    /// The drawing's own units: 216 wide, 118 high, the ring's centre at (108, 104).
    static constexpr qreal kUnitWidth = 216;
    static constexpr qreal kUnitHeight = 118;
    /// The length of the needle's sweep.
    static constexpr int kSweepMs = 1100;

    explicit SignalGauge(QWidget* parent = nullptr);

    int level() const { return m_level; }
    /// −1 to 5; the needle sweeps again when the level changes.
    void setLevel(int level);

    /// Sweeps the needle from the left to the current level, or puts it there at once when motion is reduced.
    void move();

    /// The needle's current angle in degrees, clockwise from straight up.
    qreal needleAngle() const { return m_angle; }
    /// Whether the needle is sweeping now.
    bool sweeping() const;

    /// The angle the needle rests at for a level, clockwise from straight up: each of the levels 1 to 5 points at
    /// the middle of its sector (level 3 straight up), every other value to the left.
    static qreal restingAngle(int level);
    /// The five sector colours of a scheme, from level 1 to level 5.
    static std::array<QColor, 5> colors(ColorScheme scheme);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void describe();

    int m_level = 0;
    qreal m_angle = restingAngle(0);
    QVariantAnimation* m_sweep;
};

} // namespace lorvane
