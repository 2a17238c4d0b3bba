/*
 * Connects the options button and its popover to the application state. Clicks call the state's
 * operations; the state's signals then lead to refresh, which writes every text, check mark and
 * visibility back into the controls, so no option value is stored here. What is kept here is the
 * view's own: whether the language list is unfolded, which language has the focus, and the key of
 * the last pending job. Opening, folding and closing go through setPresented and
 * setLanguagesPresented, which ignore repeated requests and announce real changes.
 */
#include "views/options/ZezurezezOptions.h"

#include "views/Accessibility.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/menus/ChoiceRow.h"
#include "views/options/OptionsButton.h"
#include "views/options/OptionsPanel.h"
#include "views/options/OwnStyleRow.h"
#include "views/options/TranslateRow.h"

#include "core/Localization.h"
#include "session/state/AppState.h"

#include <QEvent>
#include <QHBoxLayout>

namespace lorvane {

namespace {

/// Names a control and states its value, only where either changed: a screen reader repeats the focused
/// control on every change it is told of, and the options refresh on every change of the state. The value is
/// also the control's accessible value; the description keeps it for readers that never ask for a value.
void describe(QWidget* control, const QString& name, const QString& value)
{
    if (control->accessibleName() != name)
        control->setAccessibleName(name);
    if (control->accessibleDescription() != value)
        control->setAccessibleDescription(value);
    Accessibility::setValue(control, value);
}

QString targetName(TranslationLanguage language)
{
    return lorvane::tr(title(language));
}

} // namespace

ZezurezezOptions::ZezurezezOptions(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new OptionsButton(this);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_popup = new BrandPopup(m_button);
    m_popup->setObjectName(QStringLiteral("zezurezezOptionsPopup"));
    m_panel = new OptionsPanel(this);
    m_panel->onListKey = [this](ZezurezezOptionsRules::ListKey key) { listKey(key); };
    m_popup->setContent(m_panel);
    // Escape works in steps: when the rules answer foldList only the language list goes and the
    // popover stays open; otherwise the popover closes.
    m_popup->onEscape = [this] {
        if (ZezurezezOptionsRules::escape(m_languagesPresented) == ZezurezezOptionsRules::EscapeEffect::foldList)
            setLanguagesPresented(false);
        else
            setPresented(false);
    };
    // Runs however the popover was closed, so it opens with the list folded next time. This is the
    // only place that emits presentedChanged(false); setPresented emits only true.
    connect(m_popup, &BrandPopup::closed, this, [this] {
        setLanguagesPresented(false);
        Q_EMIT presentedChanged(false);
    });

    connect(m_button, &QPushButton::clicked, this, [this] { setPresented(!presented()); });
    connect(this, &ZezurezezOptions::presentedChanged, m_button,
            [this](bool presented) { Accessibility::setExpanded(m_button, presented); });
    connect(this, &ZezurezezOptions::languagesPresentedChanged, m_panel->translate->language,
            [this](bool presented) { Accessibility::setExpanded(m_panel->translate->language, presented); });
    connect(m_panel->ownStyle, &QAbstractButton::clicked, this, [this] { chooseOwnStyle(); });
    connect(m_panel->styleMenu, &BrandMenuButton::chosen, this,
            [this] { m_state.setStyleRevision(m_panel->styleMenu->selection()); });
    // Flips the state's current value and passes no language, unlike chooseLanguage, which names
    // one.
    connect(m_panel->translate->check, &QAbstractButton::clicked, this,
            [this] { m_state.setTranslation(!m_state.translationEnabled(), std::nullopt); });
    connect(m_panel->translate->language, &QAbstractButton::clicked, this,
            [this] { setLanguagesPresented(!m_languagesPresented); });
    for (const TranslationLanguage language : allTranslationLanguages) {
        ChoiceRow* row = m_panel->row(language);
        connect(row, &QAbstractButton::clicked, this, [this, language] { chooseLanguage(language); });
        // Focus can also reach a row by Tab or a click, so the row reports it and
        // m_focusedLanguage stays the starting point for the next arrow key.
        connect(row, &ChoiceRow::focusEntered, this, [this, language] { focusLanguage(language); });
    }

    follow(this, [this] { refresh(); })
        .on(&m_state, &AppState::profilesChanged, &AppState::styleRevisionChanged, &AppState::translationEnabledChanged,
            &AppState::translationTargetChanged, &AppState::languageChanged);
    // Only later changes of the pending job close the popover, not the job there is when it is built.
    if (m_state.pending())
        m_pendingKey = m_state.pending()->key;
    follow(this, [this] { pendingDidChange(); }).on(&m_state, &AppState::pendingChanged);
}

ZezurezezOptions::~ZezurezezOptions() = default;

// The popup's visibility is the only record of being open, so there is no flag that could disagree
// with it.
bool ZezurezezOptions::presented() const
{
    return m_popup->isVisible();
}

void ZezurezezOptions::setPresented(bool presented)
{
    if (presented == this->presented())
        return;
    // Closing emits nothing here, because the popup's closed handler folds the list and sends the
    // signal.
    if (!presented) {
        m_popup->close();
        return;
    }
    // Fills the panel before it is shown, so the popup opens with current texts and at the right
    // size; refresh itself refits only a visible popup.
    refresh();
    m_popup->open(PopupPlacement::Edge::below);
    m_panel->setFocus(Qt::PopupFocusReason);
    Q_EMIT presentedChanged(true);
}

// Folds or unfolds the language list, moves the keyboard focus to match and fits the popup to the
// panel's new size. A repeated request returns at once, so the closed handler can call this freely
// after the list is already folded.
void ZezurezezOptions::setLanguagesPresented(bool presented)
{
    if (presented == m_languagesPresented)
        return;
    // The flag and the visibility are set before focusLanguage is called: it moves the focus only
    // while the flag is set, and a hidden row could not take the focus yet.
    m_languagesPresented = presented;
    m_panel->divider->setVisible(presented);
    m_panel->list->setVisible(presented);
    if (presented) {
        focusLanguage(m_state.translationTarget());
    } else {
        m_focusedLanguage.reset();
        // Folding may hide the row that had the focus, so the focus goes back to the button that
        // unfolds the list. With the popup closed there is nothing to hand it to.
        if (m_popup->isVisible())
            m_panel->translate->language->setFocus(Qt::OtherFocusReason);
    }
    if (m_popup->isVisible())
        m_popup->refit();
    Q_EMIT languagesPresentedChanged(presented);
}

// Records the focused language, gives its row the keyboard while the list is unfolded, and redraws
// the focus mark on every row. Moving the focus can bring a row's focusEntered signal back here
// with the same language; the hasFocus test then keeps the focus from being set again.
void ZezurezezOptions::focusLanguage(std::optional<TranslationLanguage> language)
{
    m_focusedLanguage = language;
    if (language && m_languagesPresented) {
        if (ChoiceRow* row = m_panel->row(*language); row && !row->hasFocus())
            row->setFocus(Qt::OtherFocusReason);
    }
    // An empty optional equals no language, so passing none clears the mark from every row.
    for (const TranslationLanguage each : allTranslationLanguages)
        m_panel->row(each)->setFocusShown(m_focusedLanguage == each);
}

void ZezurezezOptions::listKey(ZezurezezOptionsRules::ListKey key)
{
    const ZezurezezOptionsRules::ListKeyEffect effect =
        ZezurezezOptionsRules::listKey(m_focusedLanguage, m_state.translationTarget(), key);
    // Folding takes precedence over moving; an effect with neither leaves the list as it is.
    if (effect.fold)
        setLanguagesPresented(false);
    else if (effect.focus)
        focusLanguage(effect.focus);
}

void ZezurezezOptions::chooseOwnStyle()
{
    // Read once at the start, so the rule and the final toggle work from the same value whatever
    // closing the popover sets off.
    const bool uses = m_state.usesOwnStyle();
    if (ZezurezezOptionsRules::closesBeforeOwnStyle(uses, m_state.readyStyles().size()))
        setPresented(false);
    m_state.setOwnStyle(!uses);
}

// Picking a language also turns translation on, even if the check box was off. Only the list
// folds; the popover stays open for the other options.
void ZezurezezOptions::chooseLanguage(TranslationLanguage language)
{
    m_state.setTranslation(true, language);
    setLanguagesPresented(false);
}

// Compares job keys, since the signal may come without a different job. From A to A nothing
// happens, from A to no job only the stored key changes, and from no job or A to B the popover
// closes.
void ZezurezezOptions::pendingDidChange()
{
    const std::optional<QString> key =
        m_state.pending() ? std::optional<QString>(m_state.pending()->key) : std::nullopt;
    if (key == m_pendingKey)
        return;
    m_pendingKey = key;
    if (m_state.pending()) {
        // Folds first, so the closed handler finds the list already folded and
        // languagesPresentedChanged is emitted only once.
        setLanguagesPresented(false);
        setPresented(false);
    }
}

void ZezurezezOptions::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts are looked up when they are set, so a change of language must run the whole refresh to
    // replace them.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// Copies the state into every control, one way only. It runs on each followed signal, whether or
// not the popover is open, and can be repeated without harm. Names are given after texts, because
// some descriptions read the text back from the control.
void ZezurezezOptions::refresh()
{
    const bool usesOwnStyle = m_state.usesOwnStyle();
    const bool translating = m_state.translationEnabled();
    const std::vector<StyleProfile> ready = m_state.readyStyles();
    const QString on = lorvane::tr(QStringLiteral("On"));
    const QString off = lorvane::tr(QStringLiteral("Off"));

    auto* button = static_cast<OptionsButton*>(m_button);
    button->setText(lorvane::tr(QStringLiteral("Option")));
    button->setDot(ZezurezezOptionsRules::anyOn(usesOwnStyle, translating));
    const QString optionsName = lorvane::tr(QStringLiteral("Zezurezez options"));
    describe(button, optionsName, ZezurezezOptionsRules::anyOn(usesOwnStyle, translating) ? on : off);
    // The open popover holds the keyboard focus itself, so it carries the same name.
    describe(m_panel, optionsName, QString());
    button->updateGeometry();
    // The button's width depends on its text and dot, and this widget is fixed to its layout's
    // hint, so the layout around it has to be told too.
    updateGeometry();

    m_panel->ownStyle->setText(lorvane::tr(QStringLiteral("Use my style")));
    describe(m_panel->ownStyle, m_panel->ownStyle->text(), usesOwnStyle ? on : off);
    m_panel->ownStyle->setActive(usesOwnStyle);

    const bool showsMenu = ZezurezezOptionsRules::showsStyleMenu(usesOwnStyle, ready.size());
    m_panel->styleMenu->setTitle(lorvane::tr(QStringLiteral("Writing style")));
    m_panel->styleMenu->setChoices(ZezurezezOptionsRules::styleChoices(ready));
    m_panel->styleMenu->setSelection(m_state.styleRevision());
    // An open list is closed before its box is hidden, so that it does not stay on screen without
    // the menu it belongs to.
    if (!showsMenu)
        m_panel->styleMenu->closeList();
    m_panel->styleMenuBox->setVisible(showsMenu);

    const QString translateText = lorvane::tr(QStringLiteral("Translate"));
    m_panel->translate->setActive(translating);
    describe(m_panel->translate->check, translateText, translating ? on : off);
    const QString target = targetName(m_state.translationTarget());
    m_panel->translate->language->setTexts(translateText, target, translating);
    describe(m_panel->translate->language, lorvane::tr(QStringLiteral("Translation language")), target);

    m_panel->listHeading->setText(lorvane::tr(QStringLiteral("Translation language")));
    for (const TranslationLanguage language : allTranslationLanguages) {
        ChoiceRow* row = m_panel->row(language);
        row->setText(targetName(language));
        describe(row, row->text(), QString());
        // The target keeps its check mark while translation is off, so the list still shows which
        // language is set.
        row->setChecked(language == m_state.translationTarget());
        row->update();
    }
    // Comes last, because new texts and the style menu's visibility can change the panel's size. A
    // closed popup is skipped, as setPresented refreshes again before opening it.
    if (m_popup->isVisible())
        m_popup->refit();
}

} // namespace lorvane
