// The settings window's rules without widgets: which panes the sidebar lists and which one is shown for an
// account, and what the launch-at-login switch asks of the desktop.
#include "settings/window/SettingsRules.h"
#include "support/TestMain.h"
#include "support/MetaTypes.h"

#include "core/Preferences.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;

// Registers the optionals as metatypes, because addColumn, the row operator and QFETCH all
// identify a column by its type.
Q_DECLARE_METATYPE(std::optional<lorvane::Account>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Builds an account that differs from row to row only in its type. Passing std::nullopt gives a
// signed-in account with no type at all, which is a different case from being signed out.
std::optional<Account> signedIn(std::optional<QString> type)
{
    Account account;
    account.id = QStringLiteral("a1");
    account.email = QStringLiteral("writer@example.com");
    account.account_type = std::move(type);
    return account;
}

} // namespace

class TestSettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownPane_data()
    {
        QTest::addColumn<std::optional<Account>>("account");
        QTest::addColumn<SettingsPane>("selected");
        QTest::addColumn<SettingsPane>("shown");
        QTest::addColumn<bool>("mailListed");
        // The row operator checks the exact type against the column, so the signed-out case has to
        // be an empty optional of Account and not a bare std::nullopt.
        const std::optional<Account> none;
        QTest::newRow("signed out, mail selected") << none << SettingsPane::mail << SettingsPane::general << false;
        // Only Mail is withheld from a signed-out person: Style is passed through unchanged, so
        // the fall-back to General must not depend on the sign-in alone.
        QTest::newRow("signed out, style selected") << none << SettingsPane::style << SettingsPane::style << false;
        QTest::newRow("admin, mail selected")
            << signedIn(QStringLiteral("admin")) << SettingsPane::mail << SettingsPane::mail << true;
        QTest::newRow("type missing") << signedIn(std::nullopt) << SettingsPane::mail << SettingsPane::general << false;
        QTest::newRow("member") << signedIn(QStringLiteral("member")) << SettingsPane::mail << SettingsPane::general
                                << false;
        // The comparison is exact.
        QTest::newRow("Admin capitalised")
            << signedIn(QStringLiteral("Admin")) << SettingsPane::mail << SettingsPane::general << false;
        // The trailing space is part of the value, so a rule that trimmed the type before
        // comparing would fail here.
        QTest::newRow("admin with a space")
            << signedIn(QStringLiteral("admin ")) << SettingsPane::mail << SettingsPane::general << false;
        QTest::newRow("member, about selected")
            << signedIn(QStringLiteral("member")) << SettingsPane::about << SettingsPane::about << false;
    }

    // Checks three rules against one row, so that they cannot drift apart: the pane shown, the
    // sidebar's list and the availability of each pane.
    void shownPane()
    {
        QFETCH(std::optional<Account>, account);
        QFETCH(SettingsPane, selected);
        QFETCH(bool, mailListed);
        QTEST(SettingsRules::currentPane(selected, account), "shown");
        // The order matters, since the vectors are compared element by element: Mail, when listed,
        // stands between Style and Privacy.
        std::vector<SettingsPane> expected{SettingsPane::general, SettingsPane::account, SettingsPane::style};
        if (mailListed)
            expected.push_back(SettingsPane::mail);
        expected.push_back(SettingsPane::privacy);
        expected.push_back(SettingsPane::about);
        QCOMPARE(SettingsRules::sidebarPanes(account), expected);
        // Mail is the one pane whose availability varies. For "member" the expected value is false
        // for Mail and true for the others.
        for (const SettingsPane pane : allSettingsPanes)
            QCOMPARE(SettingsRules::available(pane, account), pane != SettingsPane::mail || mailListed);
    }

    // Every pane has its subtitle and a symbol that can be drawn.
    void paneTexts()
    {
        for (const SettingsPane pane : allSettingsPanes) {
            QVERIFY(!SettingsRules::subtitleKey(pane).isEmpty());
            QVERIFY(!SettingsRules::symbol(pane).isEmpty());
        }
        // This compares the lookup key and not the words on screen, so the key has to stay exactly
        // as it is even where the text shown is worded differently.
        QCOMPARE(SettingsRules::subtitleKey(SettingsPane::general),
                 QStringLiteral("Make Lorvane feel at home on your Mac."));
    }

    void windowTitle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << "en" << QStringLiteral("Settings \u2014 Lorvane");
        QTest::newRow("de") << "de" << QStringLiteral("Einstellungen \u2014 Lorvane");
    }

    void windowTitle()
    {
        QTemporaryDir home;
        // The file must be set before the language is written, so that the write lands in the
        // temporary folder.
        Preferences::useFile(home.filePath(QStringLiteral("preferences.ini")));
        QFETCH(QString, language);
        Preferences::setUiLanguage(language);
        QTEST(SettingsRules::windowTitle(), "title");
        // Moves the preferences off the temporary file while its folder still exists; home deletes
        // the folder when the function ends.
        Preferences::useFile({});
    }

    void launchAtLoginCall_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<std::optional<bool>>("call");
        QTest::newRow("turned on") << true << false << std::optional<bool>(true);
        QTest::newRow("turned off") << false << true << std::optional<bool>(false);
        // An empty optional means that no call is made, while an optional holding false means a
        // call to unregister. A call is expected only where wanted and registered differ.
        QTest::newRow("on, already registered") << true << true << std::optional<bool>();
        QTest::newRow("off, not registered") << false << false << std::optional<bool>();
    }

    void launchAtLoginCall()
    {
        QFETCH(bool, wanted);
        QFETCH(bool, registered);
        QTEST(SettingsRules::launchAtLoginCall(wanted, registered), "call");
    }
};

// The class is defined in a .cpp file, so the moc output has to be included after it; Qt Test
// finds the private slots through that meta-object.
LORVANE_TEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
