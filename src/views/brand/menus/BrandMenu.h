#pragma once

#include "views/brand/menus/BrandChoice.h"
#include "views/brand/menus/BrandPopup.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>

#include <functional>

#include <optional>
#include <vector>

class QKeyEvent;

namespace lorvane {

class BrandMenuList;

/// How the arrow keys move the keyboard focus through a menu's rows.
namespace MenuFocus {

enum class Move {
    up,
    down,
};

/// Where a move starts when no row has focus.
enum class Unfocused {
    /// From the first row, as if it had the focus: a list whose selection matches no choice.
    atFirstRow,
    /// Before the first row: the first move lands on it, for a menu that opens with nothing focused.
    beforeFirstRow,
};

/// The row that has focus after a move. `focused` is the focused row, or nothing when no row has focus; such a
/// move starts as `unfocused` says. Up stops at the first row and down at the last; nothing when the menu has no
/// rows.
std::optional<int> moved(std::optional<int> focused, int count, Move move, Unfocused unfocused = Unfocused::atFirstRow);

/// A menu's list answering a key: Up and Down move the focus (`focus` gets the row), Left and Right are taken
/// and do nothing, Return and Enter `choose` the focused row (nothing when none has the focus). False for any
/// other key, which the list passes on (Escape to its popup, which closes).
bool answerKey(QKeyEvent* event, std::optional<int> focused, int count, Unfocused unfocused,
               const std::function<void(int)>& focus, const std::function<void(std::optional<int>)>& choose);

} // namespace MenuFocus

/// The drop-down choice control: a compact button showing the current choice (or the title when the
/// selection matches no choice) that opens a list of all choices beside it. Up and Down move the keyboard
/// focus through the rows without choosing, Return chooses the focused row, Escape closes the list.
///
/// This class works on row indices; `BrandMenu<ID>` below keeps the selection of the caller's type.
class BrandMenuButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit BrandMenuButton(const QString& title, std::optional<QString> symbol, QWidget* parent = nullptr);
    ~BrandMenuButton() override;

    /// The name of the setting: the list's heading, the accessible name, and the button's text while the
    /// selection matches no choice. Shown as given (the caller translates it).
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    /// The row titles and the selected row (-1 when the selection matches none).
    QStringList entries() const { return m_entries; }
    int selectedIndex() const { return m_selected; }

    /// The button's text: the selected row's title, else the title.
    QString displayedText() const;

    bool isOpen() const;
    /// Opens the list with the keyboard focus on the selected row (on no row when nothing is selected).
    void openList();
    void closeList();
    /// The row with keyboard focus while the list is open, -1 when none has it.
    int focusedIndex() const;
    /// The open list's window, for tests and the gallery; null while closed.
    BrandPopup* popup() const { return m_popup; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    /// A row was chosen (by click, Space or Return): its index. The selection is written before `chosen`.
    void rowChosen(int index);
    /// The selection was written by the user, also when it was already the chosen value.
    void chosen();
    void openChanged(bool open);

protected:
    void setEntries(const QStringList& titles, int selected);
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class BrandMenuList;
    void choose(int index);
    void updateAccessibility();
    void keepIdealSize();

    QString m_title;
    std::optional<QString> m_symbol;
    QStringList m_entries;
    int m_selected = -1;
    QPointer<BrandPopup> m_popup;
    BrandMenuList* m_list = nullptr;
};

/// A `BrandMenuButton` over choices identified by `ID`; it keeps the caller's selection and writes the chosen
/// row's `id` into it before `chosen()` is emitted. Each choice's `symbol` is not used.
template <typename ID> class BrandMenu : public BrandMenuButton
{
public:
    BrandMenu(const QString& title, ID selection, std::vector<BrandChoice<ID>> choices,
              std::optional<QString> symbol = std::nullopt, QWidget* parent = nullptr)
        : BrandMenuButton(title, std::move(symbol), parent), m_selection(std::move(selection)),
          m_choices(std::move(choices))
    {
        connect(this, &BrandMenuButton::rowChosen, this, [this](int index) {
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
        QStringList titles;
        int selected = -1;
        for (size_t i = 0; i < m_choices.size(); ++i) {
            titles << m_choices[i].title;
            if (selected < 0 && m_choices[i].id == m_selection)
                selected = int(i);
        }
        setEntries(titles, selected);
    }

    ID m_selection;
    std::vector<BrandChoice<ID>> m_choices;
};

} // namespace lorvane
