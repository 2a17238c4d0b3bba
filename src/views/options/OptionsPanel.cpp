/*
 * Builds the popover's controls once and leaves their texts and states to its owner. The options
 * column, the divider and the language list stand side by side, aligned at the bottom, and the
 * last two start hidden. The layout ties the panel's size to what is visible, so showing the list
 * widens the panel. Arrow keys pressed in the list are caught by an event filter and passed on
 * through a callback; the panel itself decides nothing about them.
 */
#include "views/options/OptionsPanel.h"

#include "views/brand/controls/BrandLabel.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/menus/ChoiceRow.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/options/OptionRow.h"
#include "views/options/OwnStyleRow.h"
#include "views/options/TranslateRow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace lorvane {

namespace {

/// A language of the list is an option row: its type, colours, padding, height and highlight.
const ChoiceRowStyle kLanguageRow{
    OptionRow::kPadding, 0, int(OptionRow::kHeight), QFont::Medium, QFont::Medium, 0.08, 13, 12};

/// A thin rule in line ink.
class Rule : public QWidget
{
public:
    Rule(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        // A horizontal rule fixes only its height and stretches with its column, while a vertical
        // one has a fixed height as well, so it does not grow with the list beside it.
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedSize(1, ZezurezezOptionsRules::kDividerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::withOpacity(Brand::lineInk(Brand::schemeOf(this)), 0.12));
    }
};

} // namespace

OptionsPanel::OptionsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zezurezezOptionsPanel"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(ZezurezezOptionsRules::kPadding, ZezurezezOptionsRules::kPadding,
                               ZezurezezOptionsRules::kPadding, ZezurezezOptionsRules::kPadding);
    layout->setSpacing(8);
    // Keeps the panel at the layout's size hint. Without it, showing or hiding the list or the
    // style menu would not resize the panel by itself.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    column = new QWidget(this);
    column->setFixedWidth(ZezurezezOptionsRules::kColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(4);
    ownStyle = new OwnStyleRow(column);
    columnLayout->addWidget(ownStyle);

    // The menu sits in a box of its own so that hiding the box removes the menu together with its
    // side margins from the column.
    styleMenuBox = new QWidget(column);
    auto* styleLayout = new QHBoxLayout(styleMenuBox);
    styleLayout->setContentsMargins(10, 0, 10, 0);
    styleMenu = new BrandMenu<QString>(QString(), QString(), {}, QStringLiteral("signature"), styleMenuBox);
    styleMenu->setObjectName(QStringLiteral("writingStyleMenu"));
    styleLayout->addWidget(styleMenu, 0, Qt::AlignLeft);
    columnLayout->addWidget(styleMenuBox);

    auto* ruleBox = new QWidget(column);
    auto* ruleLayout = new QVBoxLayout(ruleBox);
    ruleLayout->setContentsMargins(8, 3, 8, 3);
    ruleLayout->addWidget(new Rule(Qt::Horizontal, ruleBox));
    columnLayout->addWidget(ruleBox);

    translate = new TranslateRow(column);
    columnLayout->addWidget(translate);
    layout->addWidget(column, 0, Qt::AlignBottom);

    divider = new Rule(Qt::Vertical, this);
    layout->addWidget(divider, 0, Qt::AlignBottom);

    list = new QWidget(this);
    list->setObjectName(QStringLiteral("translationLanguageList"));
    list->setFixedWidth(ZezurezezOptionsRules::kListWidth);
    // The list and each row need the filter, because a key press goes first to the widget that has
    // the focus.
    list->installEventFilter(this);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    listHeading = new BrandLabel(
        {}, Brand::font(11, QFont::DemiBold), [](ColorScheme scheme) { return Brand::mutedInk(scheme); }, list);
    listHeading->setContentsMargins(9, 9, 9, 9);
    listLayout->addWidget(listHeading);
    for (const TranslationLanguage language : allTranslationLanguages) {
        auto* row = new ChoiceRow(kLanguageRow, list);
        row->setObjectName(QStringLiteral("languageRow-") + toRaw(language));
        row->installEventFilter(this);
        listLayout->addWidget(row);
        // Rows are appended in the order of the language array; row() depends on this, since it
        // uses a language's position there as the index here.
        rows << row;
    }
    layout->addWidget(list, 0, Qt::AlignBottom);
    divider->hide();
    list->hide();
}

// Finds the row by position: the third language of the array gives index 2 and so rows.at(2). A
// language that is not in the array gives the array's length, which is past the last row, and the
// result is null.
ChoiceRow* OptionsPanel::row(TranslationLanguage language) const
{
    const auto found = std::find(allTranslationLanguages.begin(), allTranslationLanguages.end(), language);
    const auto index = qsizetype(found - allTranslationLanguages.begin());
    return index < rows.size() ? rows.at(index) : nullptr;
}

bool OptionsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys belong to the list while one of its rows (or the list) has the keyboard.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
            if (onListKey)
                onListKey(key == Qt::Key_Up     ? ZezurezezOptionsRules::ListKey::up
                          : key == Qt::Key_Down ? ZezurezezOptionsRules::ListKey::down
                          : key == Qt::Key_Left ? ZezurezezOptionsRules::ListKey::left
                                                : ZezurezezOptionsRules::ListKey::right);
            // The arrow key is consumed even when no callback is set. Otherwise the row, being a
            // button, would apply Qt's own arrow handling and move the focus a second time.
            return true;
        }
    }
    // Other keys, such as Tab and Space, and all other events go on to the watched widget as
    // usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace lorvane
