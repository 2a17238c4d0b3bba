#pragma once

#include "views/brand/menus/BrandMenu.h"

namespace lorvane {

/// A `BrandMenu` over language codes with the "globe" symbol, in one of two fixed lists: the interface
/// languages (each named in itself), or the languages a document can be written in (optionally led by
/// "Auto-detect"). Unlike the other branded controls it translates its own title and "Auto-detect", and
/// does so again on every language change event (QEvent::LanguageChange).
class LanguageMenu : public BrandMenu<QString>
{
public:
    /// `titleKey` is the English text of the title; `allowsAuto` is ignored for the interface list.
    LanguageMenu(const QString& titleKey, const QString& selection, bool interface, bool allowsAuto,
                 QWidget* parent = nullptr);

    /// The rows of a configuration, in the current interface language.
    static std::vector<BrandChoice<QString>> languageChoices(bool interface, bool allowsAuto);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString m_titleKey;
    bool m_interface;
    bool m_allowsAuto;
};

} // namespace lorvane
