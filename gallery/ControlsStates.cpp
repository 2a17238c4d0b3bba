// Gallery states of the branded controls: menus (closed and open), language menus, segments, switches,
// settings rows and the appearance cards.
#include "Gallery.h"

#include "views/brand/controls/AppearanceChoices.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/controls/BrandSwitch.h"
#include "views/brand/menus/LanguageMenu.h"
#include "views/brand/controls/SettingsRow.h"

#include "core/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace lorvane::gallery {

namespace {

// Registers pictures of single controls, each built with fixed values when the gallery asks for
// it. Most pass through a padded column that stacks the widgets given to it: without a width they
// keep their own size at the left, and with a positive width the column is fixed and they may fill
// it. Menus shown open go through a second helper, which opens the list, pictures it, closes it
// and sets the picture under the menu. One list of three choices is shared by several states, some
// of which ask for a value outside it to show a control with no match.
QWidget* controlsColumn(std::initializer_list<QWidget*> widgets, int width = -1)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, width < 0 ? Qt::AlignLeft : Qt::Alignment());
    if (width > 0)
        box->setFixedWidth(width);
    return box;
}

// The values are "neutral", "system" and "dark", none with a symbol. States that pass "sepia" or
// "nothing" rely on those being absent here, so adding either value would turn an unmatched
// picture into a matched one.
std::vector<BrandChoice<QString>> tones()
{
    return {{QStringLiteral("neutral"), lorvane::tr(QStringLiteral("Light")), std::nullopt},
            {QStringLiteral("system"), lorvane::tr(QStringLiteral("System")), std::nullopt},
            {QStringLiteral("dark"), lorvane::tr(QStringLiteral("Dark")), std::nullopt}};
}

/// A menu with its list open under it, as the user sees it: the list is rendered where the popup stands.
QWidget* openMenu(BrandMenuButton* menu)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(6);
    // The box becomes the menu's parent before the list is opened, so the menu is already in its
    // place in the widget tree and is deleted with the box.
    menu->setParent(box);
    layout->addWidget(menu, 0, Qt::AlignLeft);
    menu->openList();
    auto* list = new QLabel(box);
    // The picture must be taken between opening and closing. The label keeps its own pixmap, so
    // closing the list afterwards does not empty it; if there is no popup, the label stays blank
    // under the menu.
    if (menu->popup())
        list->setPixmap(shaped(menu->popup()));
    menu->closeList();
    layout->addWidget(list, 0, Qt::AlignLeft);
    return box;
}

} // namespace

LORVANE_GALLERY_STATE("controls/menu-closed", [](const Context&) {
    auto* chosen = new BrandMenu<QString>(lorvane::tr(QStringLiteral("Appearance")), QStringLiteral("dark"), tones(),
                                          QStringLiteral("globe"));
    // "sepia" is not among the values of `tones()`, so no entry matches the current value. It is
    // also the one menu of the three built without a symbol.
    auto* unmatched =
        new BrandMenu<QString>(lorvane::tr(QStringLiteral("Appearance")), QStringLiteral("sepia"), tones());
    auto* disabled = new BrandMenu<QString>(lorvane::tr(QStringLiteral("Appearance")), QStringLiteral("system"),
                                            tones(), QStringLiteral("globe"));
    disabled->setEnabled(false);
    return controlsColumn({chosen, unmatched, disabled});
});

LORVANE_GALLERY_STATE("controls/menu-open", [](const Context&) {
    return openMenu(new BrandMenu<QString>(lorvane::tr(QStringLiteral("Appearance")), QStringLiteral("system"), tones(),
                                           QStringLiteral("globe")));
});

LORVANE_GALLERY_STATE("controls/menu-open-unmatched", [](const Context&) {
    return openMenu(
        new BrandMenu<QString>(lorvane::tr(QStringLiteral("Appearance")), QStringLiteral("sepia"), tones()));
});

// The current value follows the language the gallery is run with, so this picture changes with the
// context, unlike the two document menus below, whose values are fixed.
LORVANE_GALLERY_STATE("controls/language-menu-interface", [](const Context& context) {
    return openMenu(new LanguageMenu(QStringLiteral("Interface language"), context.language, true, false));
});

LORVANE_GALLERY_STATE("controls/language-menu-document", [](const Context&) {
    return openMenu(new LanguageMenu(QStringLiteral("Text language"), QStringLiteral("auto"), false, true));
});

// Differs from the state above in its last argument and in its value: "auto" is replaced by a real
// language, "uk".
LORVANE_GALLERY_STATE("controls/language-menu-document-without-auto", [](const Context&) {
    return openMenu(new LanguageMenu(QStringLiteral("Text language"), QStringLiteral("uk"), false, false));
});

// With no choices the control is its padded ground alone, 6 points larger than its empty row.
LORVANE_GALLERY_STATE("controls/segments-empty", [](const Context&) {
    return controlsColumn({new BrandSegments<QString>(lorvane::tr(QStringLiteral("Appearance")), QString(), {})});
});

LORVANE_GALLERY_STATE("controls/segments", [](const Context&) {
    // Values and labels are independent: the value "system" belongs to the segment labelled
    // "Translate", so the middle one is chosen. The first segment has no symbol and the other two
    // have one, which shows both kinds side by side.
    auto* filter = new BrandSegments<QString>(
        lorvane::tr(QStringLiteral("Appearance")), QStringLiteral("system"),
        {{QStringLiteral("all"), lorvane::tr(QStringLiteral("System")), std::nullopt},
         {QStringLiteral("system"), lorvane::tr(QStringLiteral("Translate")), QStringLiteral("globe")},
         {QStringLiteral("dark"), lorvane::tr(QStringLiteral("Dark")), QStringLiteral("signature")}});
    // Here `false` is a value like the other, not a missing choice: it belongs to the second
    // segment, so "Dark" is the chosen one.
    auto* view = new BrandSegments<bool>(lorvane::tr(QStringLiteral("Appearance")), false,
                                         {{true, lorvane::tr(QStringLiteral("Light")), std::nullopt},
                                          {false, lorvane::tr(QStringLiteral("Dark")), std::nullopt}});
    auto* none =
        new BrandSegments<QString>(lorvane::tr(QStringLiteral("Appearance")), QStringLiteral("nothing"), tones());
    // A long title shrinks before it is cut short.
    auto* narrow = new BrandSegments<QString>(
        lorvane::tr(QStringLiteral("Appearance")), QStringLiteral("a"),
        {{QStringLiteral("a"), lorvane::tr(QStringLiteral("Interface language")), std::nullopt},
         {QStringLiteral("b"), lorvane::tr(QStringLiteral("Translation language")), std::nullopt}});
    // The column is 380 wide with margins of 16, which leaves 348 for the other bars. This one is
    // held to 260 so that its two long titles run short of room.
    narrow->setFixedWidth(260);
    return controlsColumn({filter, view, none, narrow}, 380);
});

LORVANE_GALLERY_STATE("controls/switch", [](const Context&) {
    // Label and checked state both come from `on`, so they cannot disagree. The four calls below
    // cover on and off, first enabled and then disabled.
    auto make = [](bool on, bool enabled) {
        auto* toggle = new BrandSwitch(lorvane::tr(on ? QStringLiteral("On") : QStringLiteral("Off")));
        toggle->setChecked(on);
        toggle->setEnabled(enabled);
        return toggle;
    };
    return controlsColumn({make(true, true), make(false, true), make(true, false), make(false, false)}, 260);
});

LORVANE_GALLERY_STATE("controls/settings-row", [](const Context& context) {
    auto* plain = new SettingsRow(QStringLiteral("Translate"), std::nullopt, new BrandSwitch);
    auto* language =
        new SettingsRow(QStringLiteral("Interface language"), QStringLiteral("Text language"),
                        new LanguageMenu(QStringLiteral("Interface language"), context.language, true, false));
    auto* on = new BrandSwitch;
    on->setChecked(true);
    // The long description is there to meet the column's limit: 520 less two margins of 16 leaves
    // 488 for the text and the switch together.
    auto* wrapped = new SettingsRow(
        QStringLiteral("Use my style"),
        QStringLiteral("Allow Accessibility for Lorvane to check selected text with the shortcut."), on);
    return controlsColumn({plain, language, wrapped}, 520);
});

LORVANE_GALLERY_STATE("controls/appearance", [](const Context&) {
    return controlsColumn({new AppearanceChoices(QStringLiteral("dark")), new AppearanceChoices(QString())}, 520);
});
// Together with the "dark" cards of the state above, these two show each of the three named values
// as the chosen one.
LORVANE_GALLERY_STATE("controls/appearance-system-and-light", [](const Context&) {
    return controlsColumn(
        {new AppearanceChoices(QStringLiteral("system")), new AppearanceChoices(QStringLiteral("light"))}, 520);
});

} // namespace lorvane::gallery
