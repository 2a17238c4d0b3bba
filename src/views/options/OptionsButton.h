#pragma once

#include <QPushButton>

namespace lorvane {

/// The "Option" button: the house's secondary push button whose label is the text, the dot while an option
/// is on, and an upward chevron.
class OptionsButton : public QPushButton
{
public:
    explicit OptionsButton(QWidget* parent);

    void setDot(bool dot);
    bool dot() const { return m_dot; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr qreal kGap = 8;
    static constexpr qreal kDot = 5;
    static constexpr qreal kChevron = 11;
    /// The chevron is a 10-point bold symbol.
    static constexpr qreal kChevronPointSize = 10;
    bool m_dot = false;
};

} // namespace lorvane
