#pragma once

#include <QAbstractButton>
#include <QFont>

#include <optional>

namespace lorvane {

/// The look of a choice row. The brand menu's list and the rewrite options' language list paint the same
/// row; they differ in these measures.
struct ChoiceRowStyle
{
    qreal horizontalPadding = 0;
    qreal verticalPadding = 0;
    /// A fixed height; without one the row is as high as its text and its vertical padding.
    std::optional<int> height;
    QFont::Weight weight = QFont::Normal;
    QFont::Weight chosenWeight = QFont::Normal;
    /// The opacity of the ink that highlights the chosen row.
    qreal highlight = 0;
    qreal checkmarkSize = 0;
    /// The least space between the title and the checkmark, which every row keeps room for.
    qreal spacing = 0;
};

/// One choice of a list: its title in ink on a rounded highlight with a checkmark while it is the chosen one
/// (checked), in line ink otherwise. The list decides which row shows the focus ring and handles the arrow
/// keys, Return and Escape; the row keeps only Space. Clicking never unchecks a row: the list checks the
/// chosen one.
class ChoiceRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal kFontSize = 13;
    static constexpr qreal kRadius = 7;

    ChoiceRow(const ChoiceRowStyle& style, QWidget* parent);

    /// Whether the row draws the focus ring of the list's keyboard focus.
    void setFocusShown(bool shown);
    bool focusShown() const { return m_focusShown; }

    QSize sizeHint() const override;

Q_SIGNALS:
    /// The row took the keyboard focus.
    void focusEntered();

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    ChoiceRowStyle m_style;
    bool m_focusShown = false;
};

} // namespace lorvane
