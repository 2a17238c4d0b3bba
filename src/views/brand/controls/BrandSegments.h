#pragma once

#include "views/brand/menus/BrandChoice.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace lorvane {

class SegmentButton;

/// The segmented control: one segment per choice across the width it is given, the chosen one on card
/// fill. Pressing a segment writes its choice, also when it is already chosen. Titles are drawn as given.
///
/// This class works on segment indices; `BrandSegments<ID>` keeps the selection of the caller's type.
class BrandSegmentsBar : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QString title;
        std::optional<QString> symbol;
    };

    static constexpr qreal kFontSize = 12;
    /// A long title shrinks to this share of its size before it is cut short.
    static constexpr qreal kMinimumScale = 0.8;

    /// `title` names the control for assistive technology; it is not drawn.
    explicit BrandSegmentsBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    /// The chosen segment, -1 when the selection matches none.
    int selectedIndex() const { return m_selected; }
    int count() const { return int(m_segments.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    /// A segment was pressed: its index. The selection is written before `chosen`.
    void segmentPressed(int index);
    /// The selection was written by the user, also with the value it already had.
    void chosen();

protected:
    void setSegments(std::vector<Segment> segments, int selected);
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Segment> m_segments;
    QList<SegmentButton*> m_buttons;
    int m_selected = -1;
};

template <typename ID> class BrandSegments : public BrandSegmentsBar
{
public:
    BrandSegments(const QString& title, ID selection, std::vector<BrandChoice<ID>> choices, QWidget* parent = nullptr)
        : BrandSegmentsBar(title, parent), m_selection(std::move(selection)), m_choices(std::move(choices))
    {
        connect(this, &BrandSegmentsBar::segmentPressed, this, [this](int index) {
            m_selection = m_choices[size_t(index)].id;
            refresh();
        });
        refresh();
    }

    const ID& selection() const { return m_selection; }
    /// Shows another selection; emits nothing.
    void setSelection(ID selection)
    {
        m_selection = std::move(selection);
        refresh();
    }
    const std::vector<BrandChoice<ID>>& choices() const { return m_choices; }
    void setChoices(std::vector<BrandChoice<ID>> choices)
    {
        m_choices = std::move(choices);
        refresh();
    }

private:
    void refresh()
    {
        std::vector<Segment> segments;
        int selected = -1;
        for (size_t i = 0; i < m_choices.size(); ++i) {
            segments.push_back({m_choices[i].title, m_choices[i].symbol});
            if (selected < 0 && m_choices[i].id == m_selection)
                selected = int(i);
        }
        setSegments(std::move(segments), selected);
    }

    ID m_selection;
    std::vector<BrandChoice<ID>> m_choices;
};

} // namespace lorvane
