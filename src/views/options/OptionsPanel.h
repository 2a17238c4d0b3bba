#pragma once

#include "views/options/ZezurezezOptionsRules.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace lorvane {

class BrandLabel;
class ChoiceRow;
class OwnStyleRow;
class TranslateRow;
template <typename ID> class BrandMenu;

/// The rewrite options' popover content: the options column and, while unfolded, the language list beside it.
/// It only lays the controls out; `ZezurezezOptions` fills them from the state.
class OptionsPanel : public QWidget
{
public:
    explicit OptionsPanel(QWidget* parent);

    /// The row of a language in the list.
    ChoiceRow* row(TranslationLanguage language) const;

    /// Called for the arrow keys while a row of the list, or the list, has the keyboard.
    std::function<void(ZezurezezOptionsRules::ListKey)> onListKey;

    QWidget* column;
    OwnStyleRow* ownStyle;
    QWidget* styleMenuBox;
    BrandMenu<QString>* styleMenu;
    TranslateRow* translate;
    QWidget* divider;
    QWidget* list;
    BrandLabel* listHeading;
    /// One row per language, in the order of `allTranslationLanguages`.
    QList<ChoiceRow*> rows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lorvane
