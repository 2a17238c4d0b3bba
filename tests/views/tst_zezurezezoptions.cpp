// The rewrite options: their rules on their own, then the button and popover driven like a user would, over
// a real application state (no service is reached: the options only read and set the state's values).
#include "views/options/ZezurezezOptions.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/menus/BrandPopup.h"

#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "support/MemorySecretStore.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace lorvane;
using namespace lorvane::test;
using namespace lorvane::ZezurezezOptionsRules;

// The listKeys table stores these three types in its columns, and Qt Test moves column values
// through Qt's metatype system. The macro specialises a Qt template, so it has to stand outside
// any namespace, with the type names written out in full.
Q_DECLARE_METATYPE(lorvane::ZezurezezOptionsRules::ListKey)
Q_DECLARE_METATYPE(lorvane::ZezurezezOptionsRules::ListKeyEffect)
Q_DECLARE_METATYPE(std::optional<lorvane::TranslationLanguage>)

namespace {

// The list shows en first and uk last. The rows of listKeys and the keyboard test count on that
// order: down from uk wraps to en, up from en wraps to uk.
constexpr auto en = TranslationLanguage::en;
constexpr auto uk = TranslationLanguage::uk;

} // namespace

// Two kinds of test share this class. The rule tests call plain functions with table rows and need
// no widget. The others build the control over the fresh state that init makes, drive it with
// synthetic clicks and keys, then check both the state and what the widgets show. Where the
// control may catch up only in a later turn of the event loop, the checks are the QTRY ones, which
// keep the loop running while they wait.
class ZezurezezOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rules_data();
    void rules();
    void listKeys_data();
    void listKeys();
    void styleChoicesAreNamedInTheirOwnLanguage();

    void buttonShowsWhetherAnOptionIsOn();
    void openPopoverIsNamed();
    void ownStyle_data();
    void ownStyle();
    void writingStyleMenuWritesTheRevision();
    void translateCheckKeepsTheTarget();
    void languageListByMouse();
    void languageListByKeyboard();
    void reopenedPopoverShowsTheListFolded();
    void startingAJobClosesListThenPopover();
    void textsFollowTheInterfaceLanguage();

private:
    // The returned reference is good until cleanup destroys the control, or until a second call
    // replaces it.
    ZezurezezOptions& openOptions();
    void press(Qt::Key key);
    QAbstractButton* find(const QString& name) const;

    // One directory serves the whole run, so a preference set by one test is still there for the
    // next unless init sets it again.
    QTemporaryDir m_home;
    // Declared before the control that is built on it: members are destroyed in reverse order, so
    // the state outlives the control even without cleanup.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ZezurezezOptions> m_options;
    // Counts the calls the state makes to its openSettings hook, which stands in for a real
    // settings window.
    int m_settingsOpened = 0;
};

void ZezurezezOptionsTest::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs without a
    // directory for its preferences.
    QVERIFY(m_home.isValid());
    Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    // The state never reaches the user's own secret store.
    Platform::install(testPlatform(std::make_shared<MemorySecretStore>()));
}

void ZezurezezOptionsTest::init()
{
    // Some tests switch the interface language and the preferences file outlives them, while most
    // expected texts are English. The language is therefore set again before each test, ahead of
    // the state and the control.
    Preferences::setUiLanguage(QStringLiteral("en"));
    m_state = std::make_unique<AppState>(false, false);
    m_settingsOpened = 0;
    m_state->openSettings = [this] { ++m_settingsOpened; };
}

void ZezurezezOptionsTest::cleanup()
{
    // The control goes first because it was built on a reference to the state.
    m_options.reset();
    m_state.reset();
}

// Opens the popover the way a user does, by a click on the button. That click toggles, so a test
// that clicks the button again closes it. State that has to be in place at opening must be set
// before this call.
ZezurezezOptions& ZezurezezOptionsTest::openOptions()
{
    m_options = std::make_unique<ZezurezezOptions>(*m_state);
    m_options->show();
    QTest::mouseClick(m_options->button(), Qt::LeftButton);
    return *m_options;
}

void ZezurezezOptionsTest::press(Qt::Key key)
{
    // The key goes to the popover's window and not to a chosen widget, so Qt routes it to whatever
    // has the focus there, as with a real key press. The window handle exists only once the
    // popover has been shown, so openOptions must come first.
    QTest::keyClick(m_options->popup()->windowHandle(), key);
}

QAbstractButton* ZezurezezOptionsTest::find(const QString& name) const
{
    // Finds hidden buttons too, so finding one does not show that it is visible. The result is
    // null when no button has that name.
    return m_options->popup()->findChild<QAbstractButton*>(name);
}

void ZezurezezOptionsTest::rules_data()
{
    QTest::addColumn<bool>("usesOwnStyle");
    QTest::addColumn<bool>("translating");
    QTest::addColumn<int>("ready");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("closesFirst");

    QTest::newRow("nothing on, nothing ready") << false << false << 0 << false << false << true;
    QTest::newRow("nothing on, one ready") << false << false << 1 << false << false << false;
    QTest::newRow("translating only") << false << true << 0 << true << false << true;
    // The menu needs own style on and at least two ready profiles. With one ready, "on" is true
    // but "menu" is false.
    QTest::newRow("own style, one ready: nothing to choose") << true << false << 1 << true << false << false;
    QTest::newRow("own style, two ready") << true << false << 2 << true << true << false;
    QTest::newRow("own style, three ready, translating") << true << true << 3 << true << true << false;
    // Two ready profiles are not enough for the menu while own style is off. Nor does the popover
    // close first, since there is a style to turn on.
    QTest::newRow("own style off, two ready") << false << false << 2 << false << false << false;
}

void ZezurezezOptionsTest::rules()
{
    QFETCH(bool, usesOwnStyle);
    QFETCH(bool, translating);
    QFETCH(int, ready);
    // QTEST compares the result with the named column of the current row.
    QTEST(anyOn(usesOwnStyle, translating), "on");
    QTEST(showsStyleMenu(usesOwnStyle, size_t(ready)), "menu");
    QTEST(closesBeforeOwnStyle(usesOwnStyle, size_t(ready)), "closesFirst");
    // What Escape does depends only on whether the list is open, so these two checks are the same
    // for every row.
    QCOMPARE(escape(true), EscapeEffect::foldList);
    QCOMPARE(escape(false), EscapeEffect::closePopover);
}

void ZezurezezOptionsTest::listKeys_data()
{
    QTest::addColumn<std::optional<TranslationLanguage>>("focused");
    QTest::addColumn<TranslationLanguage>("target");
    QTest::addColumn<ListKey>("key");
    QTest::addColumn<ListKeyEffect>("effect");

    // Qt Test checks each streamed value against the exact type of its column. An empty focus
    // therefore needs a typed optional, and the rows wrap en and uk in std::optional.
    const std::optional<TranslationLanguage> none;
    QTest::newRow("down moves on") << std::optional(en) << en << ListKey::down << ListKeyEffect{uk, false};
    // Focus is on uk and the target is en. A step counted from the target would give uk, so the
    // expected en shows that the step starts from the focus.
    QTest::newRow("down wraps to the first") << std::optional(uk) << en << ListKey::down << ListKeyEffect{en, false};
    QTest::newRow("up wraps to the last") << std::optional(en) << en << ListKey::up << ListKeyEffect{uk, false};
    QTest::newRow("up moves back") << std::optional(uk) << uk << ListKey::up << ListKeyEffect{en, false};
    // With nothing focused the step starts at the target uk, and down from there wraps to en.
    QTest::newRow("no focus starts from the target") << none << uk << ListKey::down << ListKeyEffect{en, false};
    QTest::newRow("focus wins over the target") << std::optional(uk) << uk << ListKey::down << ListKeyEffect{en, false};
    // The first part of an effect is the row to focus, the second says whether to fold the list.
    // Left folds and names no row.
    QTest::newRow("left folds") << std::optional(uk) << en << ListKey::left << ListKeyEffect{std::nullopt, true};
    QTest::newRow("right does nothing") << std::optional(uk) << en << ListKey::right << ListKeyEffect{};
}

void ZezurezezOptionsTest::listKeys()
{
    QFETCH(std::optional<TranslationLanguage>, focused);
    QFETCH(TranslationLanguage, target);
    QFETCH(ListKey, key);
    QTEST(listKey(focused, target, key), "effect");
}

void ZezurezezOptionsTest::styleChoicesAreNamedInTheirOwnLanguage()
{
    // German is neither of the expected title languages, so a title that followed the interface
    // language would fail the checks below.
    Preferences::setUiLanguage(QStringLiteral("de"));
    const auto choices = styleChoices({profileOf("r1", "uk"), profileOf("r2", "en"), profileOf("r3", "fr")});
    QCOMPARE(choices.size(), size_t(3));
    QCOMPARE(choices[0].id, QStringLiteral("r1"));
    QCOMPARE(choices[0].title, QStringLiteral("Українська"));
    QCOMPARE(choices[1].title, QStringLiteral("English"));
    // A profile in "fr" gets the English title as well, so titles are not unique and the id is
    // what tells r2 and r3 apart.
    QCOMPARE(choices[2].title, QStringLiteral("English"));
    QVERIFY(!choices[0].symbol);
}

void ZezurezezOptionsTest::buttonShowsWhetherAnOptionIsOn()
{
    // Built without openOptions: the button reports its state while the popover has never been
    // opened.
    m_options = std::make_unique<ZezurezezOptions>(*m_state);
    QPushButton* button = m_options->button();
    QCOMPARE(button->text(), QStringLiteral("Option"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Zezurezez options"));
    QCOMPARE(button->accessibleDescription(), QStringLiteral("Off"));
    // Measured while the description is "Off", as the base for the width check after an option
    // turns on.
    const int plainWidth = button->sizeHint().width();

    m_state->setTranslation(true, std::nullopt);
    QTRY_COMPARE(button->accessibleDescription(), QStringLiteral("On"));
    // The dot and its gap widen the button.
    QCOMPARE(button->sizeHint().width(), plainWidth + 5 + 8);

    m_state->setTranslation(false, std::nullopt);
    QTRY_COMPARE(button->accessibleDescription(), QStringLiteral("Off"));
    m_state->setProfiles({profileOf("r1", "en")});
    // Translation is off again by now, so own style alone has to bring the description back to
    // "On".
    m_state->setOwnStyle(true);
    QTRY_COMPARE(button->accessibleDescription(), QStringLiteral("On"));
}

void ZezurezezOptionsTest::openPopoverIsNamed()
{
    openOptions();
    QVERIFY(m_options->presented());
    // The popover holds the keyboard focus itself: a screen reader says its name.
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Zezurezez options"));
}

void ZezurezezOptionsTest::ownStyle_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<bool>("startsOn");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("settingsOpened");

    // With no profile to use, the click leaves own style off, closes the popover and asks for the
    // settings once.
    QTest::newRow("nothing ready: off to the settings") << QStringList{} << false << false << false << false << 1;
    QTest::newRow("one ready: on, no menu") << QStringList{"en"} << false << true << true << false << 0;
    QTest::newRow("two ready: on with the menu") << QStringList{"en", "uk"} << false << true << true << true << 0;
    QTest::newRow("turning off stays open") << QStringList{"en", "uk"} << true << false << true << false << 0;
}

void ZezurezezOptionsTest::ownStyle()
{
    QFETCH(QStringList, languages);
    QFETCH(bool, startsOn);
    std::vector<StyleProfile> profiles;
    for (int i = 0; i < languages.size(); ++i)
        profiles.push_back(profileOf(QStringLiteral("r%1").arg(i + 1), languages[i]));
    // The profiles are in the state before own style is turned on and before the popover opens, so
    // the control starts from the row's full setup.
    m_state->setProfiles(profiles);
    if (startsOn)
        m_state->setOwnStyle(true);

    auto& options = openOptions();
    QVERIFY(options.presented());
    // The spy starts after the popover has opened, so a count of one further down means exactly
    // the closing.
    QSignalSpy presented(&options, &ZezurezezOptions::presentedChanged);
    auto* row = find(QStringLiteral("ownStyleRow"));
    QCOMPARE(row->accessibleName(), QStringLiteral("Use my style"));
    QCOMPARE(row->accessibleDescription(), startsOn ? QStringLiteral("On") : QStringLiteral("Off"));
    QTest::mouseClick(row, Qt::LeftButton);

    QTEST(m_state->usesOwnStyle(), "on");
    QTEST(options.presented(), "open");
    QTEST(m_settingsOpened, "settingsOpened");
    auto* menuButton = options.popup()->findChild<BrandMenuButton*>(QStringLiteral("writingStyleMenu"));
    QFETCH(bool, menu);
    // isVisibleTo asks whether the menu would show if the popover did, so the check also holds in
    // the row where the popover has closed. The column is fetched by hand because QTEST does not
    // wait.
    QTRY_COMPARE(menuButton->isVisibleTo(options.popup()), menu);
    if (m_settingsOpened > 0) {
        // The popover was closed before the state went to the settings.
        QCOMPARE(presented.count(), 1);
        QCOMPARE(m_state->settingsPane(), SettingsPane::style);
    }
}

void ZezurezezOptionsTest::writingStyleMenuWritesTheRevision()
{
    m_state->setProfiles({profileOf("r1", "en"), profileOf("r2", "uk")});
    m_state->setOwnStyle(true);
    // Nobody has chosen a style yet, and the first of the two profiles is the one in use.
    QCOMPARE(m_state->styleRevision(), QStringLiteral("r1"));
    auto& options = openOptions();
    auto* menu = options.popup()->findChild<BrandMenu<QString>*>(QStringLiteral("writingStyleMenu"));
    QVERIFY(menu && menu->isVisibleTo(options.popup()));
    QCOMPARE(menu->title(), QStringLiteral("Writing style"));
    QCOMPARE(menu->entries(), (QStringList{"English", "Українська"}));
    QCOMPARE(menu->displayedText(), QStringLiteral("English"));

    // The menu opens a popup of its own, so the keys go to that window. Down moves from the
    // current r1 to r2, and Return chooses it.
    menu->openList();
    QTest::keyClick(menu->popup()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu->popup()->windowHandle(), Qt::Key_Return);
    QCOMPARE(m_state->styleRevision(), QStringLiteral("r2"));
    QVERIFY(m_state->usesOwnStyle());
    // Choosing in the nested menu leaves the popover open.
    QVERIFY(options.presented());
    QCOMPARE(menu->displayedText(), QStringLiteral("Українська"));
}

void ZezurezezOptionsTest::translateCheckKeepsTheTarget()
{
    // The target is stored while translation is still off. The two clicks below may flip only the
    // enabled flag, and uk has to survive both.
    m_state->setTranslationTarget(uk);
    openOptions();
    auto* check = find(QStringLiteral("translateCheck"));
    QCOMPARE(check->accessibleName(), QStringLiteral("Translate"));
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(m_state->translationEnabled());
    QCOMPARE(m_state->translationTarget(), uk);
    QTRY_COMPARE(check->accessibleDescription(), QStringLiteral("On"));
    // A reader hears a check box that is checked, not a button whose help text says "On".
    QAccessibleInterface* checkFace = QAccessible::queryAccessibleInterface(check);
    QCOMPARE(checkFace->role(), QAccessible::CheckBox);
    QVERIFY(checkFace->state().checked);
    QCOMPARE(checkFace->text(QAccessible::Value), QStringLiteral("On"));
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(!m_state->translationEnabled());
    QCOMPARE(m_state->translationTarget(), uk);
    // The interface fetched before the second click is read again, so it has to report the check
    // box as it is now.
    QTRY_VERIFY(!checkFace->state().checked);
    QCOMPARE(checkFace->text(QAccessible::Value), QStringLiteral("Off"));
    QVERIFY(m_options->presented());
}

void ZezurezezOptionsTest::languageListByMouse()
{
    m_state->setTranslationTarget(uk);
    auto& options = openOptions();
    QCOMPARE(options.popup()->width(), 242);
    auto* opener = find(QStringLiteral("translationLanguageButton"));
    QCOMPARE(opener->accessibleName(), QStringLiteral("Translation language"));
    QCOMPARE(opener->accessibleDescription(), QStringLiteral("Українська"));
    QAccessibleInterface* openerFace = QAccessible::queryAccessibleInterface(opener);
    QCOMPARE(openerFace->text(QAccessible::Value), QStringLiteral("Українська"));
    QVERIFY(openerFace->state().collapsed);
    QTest::mouseClick(opener, Qt::LeftButton);
    QVERIFY(options.languagesPresented());
    QVERIFY(openerFace->state().expanded);
    // Opening the list widens the popover from 242 to 439. Choosing a language folds it back to
    // 242, which the last line checks.
    QCOMPARE(options.popup()->width(), 242 + 8 + 1 + 8 + 180);
    QVERIFY(options.popup()->height() >= 136 + 16);

    // With translation off, the stored target is still the marked row.
    auto* english = find(QStringLiteral("languageRow-en"));
    auto* ukrainian = find(QStringLiteral("languageRow-uk"));
    QVERIFY(ukrainian->isChecked());
    QVERIFY(!english->isChecked());
    // The marked row is a selected list item, the other one only selectable.
    QAccessibleInterface* ukrainianFace = QAccessible::queryAccessibleInterface(ukrainian);
    QCOMPARE(ukrainianFace->role(), QAccessible::ListItem);
    QVERIFY(ukrainianFace->state().selected);
    QVERIFY(!ukrainianFace->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(english)->state().selected);

    // One click on a row does three things: it turns translation on, stores the target and folds
    // the list. The popover itself stays open.
    QTest::mouseClick(english, Qt::LeftButton);
    QVERIFY(m_state->translationEnabled());
    QCOMPARE(m_state->translationTarget(), en);
    QVERIFY(!options.languagesPresented());
    QVERIFY(options.presented());
    QTRY_COMPARE(opener->accessibleDescription(), QStringLiteral("English"));
    QCOMPARE(options.popup()->width(), 242);
}

void ZezurezezOptionsTest::languageListByKeyboard()
{
    m_state->setTranslationTarget(uk);
    auto& options = openOptions();
    // Opening the list puts the focus on the stored target. From uk the keys then go to en by
    // wrapping, back to uk by wrapping, and up to en, where Right changes nothing.
    options.setLanguagesPresented(true);
    QCOMPARE(options.focusedLanguage(), std::optional(uk));
    press(Qt::Key_Down);
    QCOMPARE(options.focusedLanguage(), std::optional(en));
    press(Qt::Key_Down);
    QCOMPARE(options.focusedLanguage(), std::optional(uk));
    press(Qt::Key_Up);
    QCOMPARE(options.focusedLanguage(), std::optional(en));
    press(Qt::Key_Right);
    QCOMPARE(options.focusedLanguage(), std::optional(en));
    // Moving chooses nothing.
    QCOMPARE(m_state->translationTarget(), uk);
    QVERIFY(!m_state->translationEnabled());

    // Space on the focused row chooses it.
    press(Qt::Key_Space);
    // The focus had moved to en while the target was still uk, so only the Space press can have
    // stored en.
    QCOMPARE(m_state->translationTarget(), en);
    QVERIFY(!options.languagesPresented());

    options.setLanguagesPresented(true);
    press(Qt::Key_Left);
    QVERIFY(!options.languagesPresented());
    QVERIFY(options.presented());

    // Escape folds the list first, then closes the popover.
    options.setLanguagesPresented(true);
    press(Qt::Key_Escape);
    QVERIFY(!options.languagesPresented());
    QVERIFY(options.presented());
    press(Qt::Key_Escape);
    QVERIFY(!options.presented());
}

void ZezurezezOptionsTest::reopenedPopoverShowsTheListFolded()
{
    auto& options = openOptions();
    options.setLanguagesPresented(true);
    // The list is still open when this click closes the popover, so closing has to fold it too, or
    // the next opening would show it unfolded.
    QTest::mouseClick(options.button(), Qt::LeftButton);
    QVERIFY(!options.presented());
    QVERIFY(!options.languagesPresented());
    QTest::mouseClick(options.button(), Qt::LeftButton);
    QVERIFY(options.presented());
    QVERIFY(!options.languagesPresented());
    // The flag alone could be right while the list widget still shows, so the widget is checked as
    // well.
    QVERIFY(
        !options.popup()->findChild<QWidget*>(QStringLiteral("translationLanguageList"))->isVisibleTo(options.popup()));
}

void ZezurezezOptionsTest::startingAJobClosesListThenPopover()
{
    auto& options = openOptions();
    options.setLanguagesPresented(true);
    QStringList order;
    // Connected after both have opened, so only the closings are recorded. A bool is written as 0
    // or 1, which makes "list 0" the folding of the list.
    connect(&options, &ZezurezezOptions::languagesPresentedChanged, this,
            [&](bool shown) { order << QStringLiteral("list %1").arg(shown); });
    connect(&options, &ZezurezezOptions::presentedChanged, this,
            [&](bool shown) { order << QStringLiteral("popover %1").arg(shown); });

    // A pending job closes both by itself, without a click, and the list has to report its folding
    // before the popover reports its closing.
    m_state->setPending(jobOf(ToolMode::zezurezez, QStringLiteral("some text")));
    QTRY_COMPARE(order, (QStringList{"list 0", "popover 0"}));

    // While the job runs the state refuses changes, and the control shows the unchanged state.
    m_state->setTranslation(true, uk);
    QCOMPARE(options.button()->accessibleDescription(), QStringLiteral("Off"));

    // The job ending opens nothing.
    order.clear();
    // The log was emptied just before, so anything in it now would come from the job ending.
    m_state->setPending(std::nullopt);
    QVERIFY(order.isEmpty());
    QVERIFY(!options.presented());
}

void ZezurezezOptionsTest::textsFollowTheInterfaceLanguage()
{
    m_state->setTranslationTarget(en);
    auto& options = openOptions();
    options.setLanguagesPresented(true);
    Preferences::setUiLanguage(QStringLiteral("uk"));
    // The test sends the event itself, after the preference has changed, because the texts are
    // read again in answer to it. sendEvent returns only once the event is handled, so the checks
    // below need no waiting. Only the control receives it directly, yet the texts inside the
    // popover must change too.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&options, &change);
    QCOMPARE(options.button()->text(), QStringLiteral("Параметри"));
    QCOMPARE(find(QStringLiteral("ownStyleRow"))->text(), QStringLiteral("Використовувати мій стиль"));
    QCOMPARE(find(QStringLiteral("languageRow-en"))->text(), QStringLiteral("Англійська"));
    QCOMPARE(find(QStringLiteral("translationLanguageButton"))->accessibleDescription(), QStringLiteral("Англійська"));
}

LORVANE_TEST_MAIN(ZezurezezOptionsTest)
#include "tst_zezurezezoptions.moc"
