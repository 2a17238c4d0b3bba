#include "views/brand/menus/BrandMenu.h"

#include "views/Accessibility.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/menus/ChoiceRow.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lorvane {

namespace MenuFocus {

std::optional<int> moved(std::optional<int> focused, int count, Move move, Unfocused unfocused)
{
    if (count <= 0)
        return std::nullopt;
    const bool known = focused && *focused >= 0 && *focused < count;
    if (!known && unfocused == Unfocused::beforeFirstRow)
        return 0;
    const int position = known ? *focused : 0;
    return move == Move::up ? std::max(position - 1, 0) : std::min(position + 1, count - 1);
}

bool answerKey(QKeyEvent* event, std::optional<int> focused, int count, Unfocused unfocused,
               const std::function<void(int)>& focus, const std::function<void(std::optional<int>)>& choose)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (const auto next = moved(focused, count, event->key() == Qt::Key_Up ? Move::up : Move::down, unfocused))
            focus(*next);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(focused);
        break;
    default:
        return false;
    }
    event->accept();
    return true;
}

} // namespace MenuFocus

namespace {

constexpr qreal kButtonHorizontalPadding = 12;
constexpr qreal kButtonVerticalPadding = 9;
constexpr qreal kButtonRadius = 9;
constexpr qreal kLabelSpacing = 8;
constexpr qreal kRowSymbolBox = 16;
constexpr qreal kChevronBox = 10;
constexpr qreal kRowDisabledOpacity = 0.45;

constexpr int kListPadding = 8;
constexpr int kListSpacing = 4;
constexpr int kListMinimumWidth = 190;
/// A choice of the list: semibold while chosen, regular otherwise, on the ink's highlight.
const ChoiceRowStyle kMenuRow{11, 9, std::nullopt, QFont::Normal, QFont::DemiBold, 0.1, 12, 12};

/// The drop-down arrow is a 9-point bold symbol: a hairline chevron in muted ink was too faint to see at a glance.
constexpr qreal kChevronPointSize = 9;

} // namespace

/// The heading of a list: small semibold text in muted ink.
class MenuHeading : public QWidget
{
public:
    MenuHeading(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setFont(Brand::font(11, QFont::DemiBold));
        // Painted, not a label: a screen reader learns the heading from its name, and reads it as a label.
        setAccessibleName(text);
        Accessibility::mark(this, Accessibility::Kind::combined);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(m_text) + 20, metrics.height() + 14};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Brand::mutedInk(Brand::schemeOf(this)));
        painter.drawText(rect().adjusted(10, 7, -10, -7), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

class BrandMenuList : public QWidget
{
public:
    explicit BrandMenuList(BrandMenuButton* menu) : QWidget(menu), m_menu(menu)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMinimumWidth(kListMinimumWidth);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kListPadding, kListPadding, kListPadding, kListPadding);
        layout->setSpacing(kListSpacing);
        rebuild();
    }

    void rebuild()
    {
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_rows.clear();
        layout->addWidget(new MenuHeading(m_menu->title(), this));
        for (int i = 0; i < m_menu->entries().size(); ++i) {
            auto* row = new ChoiceRow(kMenuRow, this);
            row->setObjectName(QStringLiteral("brandMenuRow"));
            row->setText(m_menu->entries().at(i));
            row->setAccessibleName(row->text());
            row->setChecked(i == m_menu->selectedIndex());
            connect(row, &QAbstractButton::clicked, this, [this, i] { chooseRow(i); });
            connect(row, &ChoiceRow::focusEntered, this, [this, i] { noteFocus(i); });
            layout->addWidget(row);
            m_rows << row;
        }
    }

    /// Shows new titles or another selection; rows are only rebuilt when their number changed, so a row
    /// that is being clicked is never deleted under its own click.
    void refreshRows()
    {
        if (m_rows.size() != m_menu->entries().size()) {
            rebuild();
            return;
        }
        for (int i = 0; i < m_rows.size(); ++i) {
            ChoiceRow* row = m_rows.at(i);
            row->setText(m_menu->entries().at(i));
            row->setAccessibleName(row->text());
            row->setChecked(i == m_menu->selectedIndex());
            row->update();
        }
    }

    void chooseRow(int index) { m_menu->choose(index); }

    /// Moves the keyboard focus to a row, or to the list itself for none.
    void focusRow(int index)
    {
        m_focused = (index >= 0 && index < m_rows.size()) ? index : -1;
        if (m_focused >= 0)
            m_rows[m_focused]->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
        showFocus();
    }
    void noteFocus(int index)
    {
        if (m_focused == index)
            return;
        m_focused = index;
        showFocus();
    }
    int focused() const { return m_focused; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const std::optional<int> focused = m_focused >= 0 ? std::optional(m_focused) : std::nullopt;
        const bool taken = MenuFocus::answerKey(
            event, focused, int(m_rows.size()), MenuFocus::Unfocused::atFirstRow, [this](int row) { focusRow(row); },
            [this](std::optional<int> row) {
                if (row)
                    m_menu->choose(*row);
                else
                    m_menu->closeList();
            });
        if (!taken)
            QWidget::keyPressEvent(event);
    }

private:
    void showFocus()
    {
        for (int i = 0; i < m_rows.size(); ++i)
            m_rows.at(i)->setFocusShown(i == m_focused);
    }

    BrandMenuButton* m_menu;
    QList<ChoiceRow*> m_rows;
    int m_focused = -1;
};

BrandMenuButton::BrandMenuButton(const QString& title, std::optional<QString> symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol))
{
    setFont(Brand::font(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Accessibility::mark(this, Accessibility::Kind::menuButton);
    setTitle(title);
    connect(this, &BrandMenuButton::openChanged, this, [this](bool open) { Accessibility::setExpanded(this, open); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isOpen())
            closeList();
        else
            openList();
    });
}

BrandMenuButton::~BrandMenuButton() = default;

void BrandMenuButton::setTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
    updateAccessibility();
    keepIdealSize();
    update();
    if (m_list)
        m_list->rebuild();
}

void BrandMenuButton::setEntries(const QStringList& titles, int selected)
{
    // Views show their selection again after every change of the state, each keystroke included: the same
    // entries neither repaint the button nor lay out its window again.
    if (titles == m_entries && selected == m_selected)
        return;
    m_entries = titles;
    m_selected = selected;
    updateAccessibility();
    keepIdealSize();
    update();
    if (m_list) {
        const int focused = m_list->focused();
        m_list->refreshRows();
        m_list->focusRow(focused);
        m_popup->refit();
    }
}

QString BrandMenuButton::displayedText() const
{
    return m_selected >= 0 ? m_entries.at(m_selected) : m_title;
}

void BrandMenuButton::updateAccessibility()
{
    // The chosen entry is the button's value; readers that do not ask for a value find it in the description.
    const QString value = m_selected >= 0 ? m_entries.at(m_selected) : QString();
    Accessibility::setValue(this, value);
    setAccessibleDescription(value);
}

bool BrandMenuButton::isOpen() const
{
    return m_popup && m_popup->isVisible();
}

void BrandMenuButton::openList()
{
    if (isOpen() || !isEnabled())
        return;
    m_popup = new BrandPopup(this);
    m_popup->setObjectName(QStringLiteral("brandMenuPopup"));
    m_popup->setAccessibleName(title());
    m_list = new BrandMenuList(this);
    m_popup->setContent(m_list);
    connect(m_popup, &BrandPopup::closed, this, [this, popup = m_popup.data()] {
        if (m_popup != popup)
            return;
        m_list = nullptr;
        m_popup = nullptr;
        popup->deleteLater();
        Q_EMIT openChanged(false);
    });
    m_popup->open(PopupPlacement::Edge::below);
    m_list->focusRow(m_selected);
    Q_EMIT openChanged(true);
}

void BrandMenuButton::closeList()
{
    if (m_popup)
        m_popup->close();
}

int BrandMenuButton::focusedIndex() const
{
    return m_list ? m_list->focused() : -1;
}

void BrandMenuButton::choose(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    Q_EMIT rowChosen(index);
    Q_EMIT chosen();
    closeList();
}

QSize BrandMenuButton::sizeHint() const
{
    // Measured at fractional advances plus one pixel of slack, as the text is drawn: a width rounded down
    // left the text a fraction too narrow, and it was cut short with an ellipsis.
    const QFontMetricsF metrics(font());
    qreal width = std::ceil(metrics.horizontalAdvance(displayedText())) + 1 + kLabelSpacing + kChevronBox;
    if (m_symbol)
        width += kRowSymbolBox + kLabelSpacing;
    const qreal height = std::max<qreal>(metrics.height(), kRowSymbolBox);
    return {qCeil(width + 2 * kButtonHorizontalPadding), qCeil(height + 2 * kButtonVerticalPadding)};
}

void BrandMenuButton::keepIdealSize()
{
    // The button keeps its ideal size, one line, wherever it stands: a layout short of room squeezes widgets
    // below their size hints, and the label was cut short with room to spare beside it. A minimum size is
    // the one limit a layout cannot take away.
    setMinimumSize(sizeHint());
    updateGeometry();
}

void BrandMenuButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        keepIdealSize();
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        closeList();
}

void BrandMenuButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const QColor foreground = Brand::lineInk(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : kRowDisabledOpacity);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kButtonRadius - 0.5, kButtonRadius - 0.5);
    painter.fillPath(shape, Brand::cardFill(scheme));
    QColor border = foreground;
    border.setAlphaF(0.14f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
    if (FocusRing::shown(this) && !isOpen())
        FocusRing::paint(painter, rect(), kButtonRadius, Brand::schemeOf(this));

    const QRectF content = QRectF(rect()).adjusted(kButtonHorizontalPadding, kButtonVerticalPadding,
                                                   -kButtonHorizontalPadding, -kButtonVerticalPadding);
    qreal x = content.left();
    if (m_symbol) {
        Symbols::draw(painter, *m_symbol,
                      QRectF(x, content.center().y() - kRowSymbolBox / 2, kRowSymbolBox, kRowSymbolBox),
                      Brand::ink(scheme));
        x += kRowSymbolBox + kLabelSpacing;
    }
    const QRectF chevron(content.right() - kChevronBox, content.center().y() - kChevronBox / 2, kChevronBox,
                         kChevronBox);
    const QRectF textBox(x, content.top(), chevron.left() - kLabelSpacing - x, content.height());
    painter.setFont(font());
    painter.setPen(foreground);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(displayedText(), Qt::ElideRight, qCeil(textBox.width())));
    Symbols::drawChevron(painter, Symbols::Chevron::down, chevron.center(), kChevronPointSize, Brand::mutedInk(scheme));
}

} // namespace lorvane
