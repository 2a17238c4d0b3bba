// Gallery states of the rewrite options: the button with and without an option on, and the open popover
// plain, with the writing-style menu, and with translation on and its language list unfolded.
#include "Gallery.h"

#include "views/options/ZezurezezOptions.h"
#include "views/brand/menus/BrandPopup.h"

#include "session/state/AppState.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace lorvane::gallery {

namespace {

StyleProfile readyStyle(const QString& revision, const QString& language)
{
    StyleProfile style;
    style.revision = revision;
    style.language = language;
    style.state = QStringLiteral("ready");
    return style;
}

struct OptionsSetup
{
    int readyStyles = 0;
    bool ownStyle = false;
    bool translation = false;
    TranslationLanguage target = TranslationLanguage::en;
};

/// A state of the picture's own, for the picture's widget to take over: widgets may not outlive the application
/// object, so nothing that holds them (a state holds its tools' text views) may be kept by the application.
AppState* stateFor(const OptionsSetup& setup)
{
    auto* state = new AppState(false, false, &client());
    state->setLanguage(QStringLiteral("auto"));
    state->setTranslation(false, setup.target);
    std::vector<StyleProfile> styles;
    const QStringList languages{QStringLiteral("en"), QStringLiteral("uk"), QStringLiteral("en")};
    for (int i = 0; i < setup.readyStyles; ++i)
        styles.push_back(readyStyle(QStringLiteral("r%1").arg(i + 1), languages[i % languages.size()]));
    state->setProfiles(styles);
    if (setup.ownStyle)
        state->setOwnStyle(true);
    if (setup.translation)
        state->setTranslation(true, setup.target);
    return state;
}

QWidget* button(const OptionsSetup& setup)
{
    AppState* state = stateFor(setup);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new ZezurezezOptions(*state), 0, Qt::AlignLeft);
    // Taken last, so the state goes after the views that show it.
    state->setParent(box);
    return box;
}

/// The button with its popover open under it, rendered where the popover stands.
QWidget* popover(const OptionsSetup& setup, bool unfolded, std::optional<Qt::Key> key = std::nullopt)
{
    AppState* state = stateFor(setup);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(6);
    auto* options = new ZezurezezOptions(*state, box);
    layout->addWidget(options, 0, Qt::AlignLeft);
    options->setPresented(true);
    options->setLanguagesPresented(unfolded);
    if (key) {
        // The keyboard moves the focus through the language list, away from the chosen row.
        QWidget* focused = options->popup()->focusWidget();
        QTest::keyClick(focused ? focused : options->popup(), *key);
    }
    auto* picture = new QLabel(box);
    picture->setPixmap(shaped(options->popup()));
    options->setPresented(false);
    layout->addWidget(picture, 0, Qt::AlignLeft);
    state->setParent(box);
    return box;
}

} // namespace

LORVANE_GALLERY_STATE("options/button-off", [](const Context&) { return button({}); });
LORVANE_GALLERY_STATE("options/button-on", [](const Context&) { return button({1, true, false}); });
LORVANE_GALLERY_STATE("options/popover-plain", [](const Context&) { return popover({}, false); });
LORVANE_GALLERY_STATE("options/popover-one-style", [](const Context&) { return popover({1, true, false}, false); });
LORVANE_GALLERY_STATE("options/popover-styles", [](const Context&) { return popover({2, true, false}, false); });
LORVANE_GALLERY_STATE("options/popover-translation", [](const Context&) {
    return popover({0, false, true, TranslationLanguage::uk}, true);
});
LORVANE_GALLERY_STATE("options/popover-translation-focus-on-other-language", [](const Context&) {
    return popover({0, false, true, TranslationLanguage::uk}, true, Qt::Key_Up);
});
LORVANE_GALLERY_STATE("options/popover-styles-translation-off-list", [](const Context&) {
    return popover({3, true, false, TranslationLanguage::uk}, true);
});

} // namespace lorvane::gallery
