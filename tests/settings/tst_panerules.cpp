// The rules of the Account, Privacy and About panes and of the update card, without widgets: the usage amounts
// and bars (the largest counts and absent limits included), the plan's name, the update status line, what the
// card and its popover show in each phase of an installation, the version line, the site's pages, and the
// licence notices the build puts beside the program.
#include "settings/panes/AboutRules.h"
#include "settings/panes/AccountRules.h"
#include "settings/panes/PrivacyPane.h"
#include "settings/update/UpdateRules.h"
#include "support/TestMain.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/update/UpdateError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace lorvane;

// Checks the rules behind the account, privacy, about and update parts of the settings by passing
// plain values to functions and comparing the texts and flags they return. Most tests are pairs: a
// _data slot fills a table, and the slot of the same name runs once for a row of it. The
// preferences file and the English language are set once for the whole run, so a test that changes
// the language or the default locale must put it back. The notices tests also touch the disk.
// These declarations let the optional and update types be table columns.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(lorvane::UpdatePhase)
Q_DECLARE_METATYPE(std::optional<lorvane::UpdateLookup>)
Q_DECLARE_METATYPE(lorvane::UpdateRules::Body)

namespace {

// Used as both count and limit, to show that the extreme of the type is held to a printable amount
// and still gives a full bar.
constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

// Callers choose just the version, as that is the part the expected texts contain.
ReleaseInfo release(const QString& version)
{
    ReleaseInfo info;
    info.version = version;
    info.build = 212;
    return info;
}

// The phase is made with failed() and a text, just like an ordinary failure, yet body() must
// answer "refused" for it. The text is built when the function is called, which is after
// initTestCase() has set the language.
UpdatePhase refusedBySignature()
{
    return UpdatePhase::failed(UpdateError(UpdateError::Kind::signature).description());
}

// The second refusal. Like the signature one, it must leave no way to retry from the card.
UpdatePhase refusedByLocation()
{
    return UpdatePhase::failed(UpdateError(UpdateError::Kind::location).description());
}

// A failure that a new attempt may get past, made from an UpdateError like the two refusals, so
// that origin alone does not decide between failed and refused.
UpdatePhase lostConnection()
{
    return UpdatePhase::failed(UpdateError(UpdateError::Kind::download).description());
}

// This failure has a text of its own and no UpdateError behind it. It must count as one that can
// be retried.
UpdatePhase stillBusy()
{
    return UpdatePhase::failed(QStringLiteral("Finish or stop the current process before updating."));
}

} // namespace

// One temporary directory serves the whole run as a plain member. It outlives cleanupTestCase(),
// which moves Preferences off the file before the directory is removed.
class TestPaneRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // Qt Test calls this once, before the first test and not before each one. The file comes
    // first, so that the language is written to the temporary file.
    void initTestCase()
    {
        Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
        Preferences::setUiLanguage(QStringLiteral("en"));
    }

    void cleanupTestCase() { Preferences::useFile({}); }

    void amount_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped") << qint64(12500) << std::optional<qint64>(50000) << "en"
                                 << "12,500 / 50,000";
        // An absent limit is shown as an infinity sign.
        QTest::newRow("no limit") << qint64(12500) << std::optional<qint64>() << "en"
                                  << "12,500 / \u221e";
        QTest::newRow("small, no limit") << qint64(340) << std::optional<qint64>() << "en"
                                         << "340 / \u221e";
        // A limit of 0 is a real limit and is printed as one; it must not be confused with an
        // absent limit.
        QTest::newRow("zero of zero") << qint64(0) << std::optional<qint64>(0) << "en"
                                      << "0 / 0";
        // Use above the limit is shown as it is. Only the bar is capped, in fill().
        QTest::newRow("over the limit") << qint64(1200) << std::optional<qint64>(1000) << "en"
                                        << "1,200 / 1,000";
        // Counts are held between 0 and 999,999,999,999, so the text stays short even for the
        // largest qint64.
        QTest::newRow("largest counts held") << kLargest << std::optional<qint64>(kLargest) << "en"
                                             << "999,999,999,999 / 999,999,999,999";
        // Both sides are raised to 0: the smallest qint64 as the used count, and -5 as the limit.
        QTest::newRow("negative counts held") << std::numeric_limits<qint64>::min() << std::optional<qint64>(-5)
                                              << "en" << "0 / 0";
        QTest::newRow("German grouping") << qint64(12500) << std::optional<qint64>(1000000) << "de"
                                         << "12.500 / 1.000.000";
        // Ukrainian groups digits with a no-break space, so the expected text holds U+00A0 and not
        // an ordinary space.
        QTest::newRow("Ukrainian grouping") << qint64(12500) << std::optional<qint64>() << "uk"
                                            << "12\u00a0500 / \u221e";
    }

    void amount()
    {
        QFETCH(qint64, used);
        QFETCH(std::optional<qint64>, limit);
        QFETCH(QString, locale);
        // QTEST compares the result with the column of that name in the current row, so the
        // expected value needs no QFETCH.
        QTEST(AccountRules::amount(used, limit, QLocale(locale)), "shown");
    }

    void fill_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<std::optional<double>>("fill");
        // No value means there is no bar to draw, which differs from an empty bar at 0.0. An
        // absent, zero or negative limit gives this result, which also keeps the division away
        // from 0.
        QTest::newRow("no limit") << qint64(340) << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("limit 0") << qint64(0) << std::optional<qint64>(0) << std::optional<double>();
        QTest::newRow("negative limit") << qint64(3) << std::optional<qint64>(-1) << std::optional<double>();
        // The fill is used divided by limit: 250 / 1000 = 0.25. In the next row 1200 / 1000 would
        // be 1.2 and is cut to 1.0.
        QTest::newRow("a quarter") << qint64(250) << std::optional<qint64>(1000) << std::optional<double>(0.25);
        QTest::newRow("over the limit is full")
            << qint64(1200) << std::optional<qint64>(1000) << std::optional<double>(1.0);
        // The smallest limit that gives a bar; with none used it is empty but present.
        QTest::newRow("limit 1, none used") << qint64(0) << std::optional<qint64>(1) << std::optional<double>(0.0);
        QTest::newRow("largest counts") << kLargest << std::optional<qint64>(kLargest) << std::optional<double>(1.0);
        QTest::newRow("nothing of the largest")
            << qint64(0) << std::optional<qint64>(kLargest) << std::optional<double>(0.0);
    }

    void fill()
    {
        QFETCH(qint64, used);
        QFETCH(std::optional<qint64>, limit);
        QTEST(AccountRules::fill(used, limit), "fill");
    }

    void plan_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one word") << "pro"
                                  << "Pro";
        QTest::newRow("two words") << "team plus"
                                   << "Team Plus";
        // The rest of a word is lowered as well as its first letter raised, so "TEAM PLUS" does
        // not stay in capitals.
        QTest::newRow("shouting") << "TEAM PLUS"
                                  << "Team Plus";
        // White space starts a new word but is copied unchanged, so tabs, line ends and outer
        // spaces survive.
        QTest::newRow("tab and line end kept") << "team\tplus\nmax"
                                               << "Team\tPlus\nMax";
        QTest::newRow("spaces around kept") << "  free  "
                                            << "  Free  ";
        // A hyphen does not start a new word, so only the first "p" is raised.
        QTest::newRow("hyphen is inside a word") << "pay-as-you-go"
                                                 << "Pay-as-you-go";
        // The first letter may lie outside ASCII, so a mapping of a to z alone would fail here.
        QTest::newRow("accented") << "élite"
                                  << "Élite";
        QTest::newRow("empty") << ""
                               << "";
    }

    void plan()
    {
        QFETCH(QString, plan);
        QTEST(AccountRules::capitalised(plan), "shown");
    }

    // The account's texts come from the service: direction overrides are dropped and long texts cut.
    void accountTextsAreFilteredAndBounded()
    {
        QCOMPARE(AccountRules::email(QStringLiteral("me@gnp.exe\u202Etxt.evil")), QStringLiteral("me@gnp.exetxt.evil"));
        const QString longEmail = AccountRules::email(QString(20'000, QLatin1Char('a')) + QStringLiteral("@example.com"));
        // The cut leaves 254 characters and adds an ellipsis, 255 in all. The domain at the end is
        // lost with the rest.
        QCOMPARE(longEmail, QString(254, QLatin1Char('a')) + QChar(0x2026));
        // planName() filters and also capitalises, while capitalised() does the case mapping
        // alone.
        QCOMPARE(AccountRules::planName(QStringLiteral("team\u202E plus\u2069")), QStringLiteral("Team Plus"));
        QCOMPARE(AccountRules::planName(QString(1000, QLatin1Char('p'))).size(), 61);
    }

    // The case mapping is the same in every locale: a Turkish locale does not dot the capital I.
    void planIgnoresLocale()
    {
        // A default QLocale copies the current default, which is kept here to be restored.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish));
        const QString shown = AccountRules::capitalised(QStringLiteral("istanbul INFINITY"));
        // The locale is restored before the comparison because a failed QCOMPARE returns from the
        // function at once and would leave Turkish set for the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(shown, QStringLiteral("Istanbul Infinity"));
    }

    void manageTitle()
    {
        QCOMPARE(AccountRules::manageTitle(QUrl(QStringLiteral("https://lorvane.example"))),
                 QStringLiteral("Manage on lorvane.example"));
        // The title takes only the host from the address, so the scheme and the port 8080 do not
        // appear.
        QCOMPARE(AccountRules::manageTitle(QUrl(QStringLiteral("http://127.0.0.1:8080"))),
                 QStringLiteral("Manage on 127.0.0.1"));
    }

    void status_data()
    {
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("known");
        QTest::addColumn<std::optional<UpdateLookup>>("lookup");
        QTest::addColumn<QString>("shown");
        // A typed empty value is needed because a row's value must have exactly the type its
        // column was declared with.
        const std::optional<UpdateLookup> none;
        QTest::newRow("no outcome yet") << false << false << none << "Check whether a newer version is available.";
        QTest::newRow("checking") << true << false << none << "Checking for updates\u2026";
        // A running check comes before a known release, and a known release comes before the last
        // lookup. The next row shows the second half: the lookup says current, yet the release is
        // announced.
        QTest::newRow("checking while a release is known") << true << true << none << "Checking for updates\u2026";
        QTest::newRow("release known") << false << true << std::optional(UpdateLookup::current())
                                       << "A new version is available: 1.4.0";
        QTest::newRow("up to date") << false << false << std::optional(UpdateLookup::current())
                                    << "Lorvane is up to date.";
        QTest::newRow("unreachable") << false << false << std::optional(UpdateLookup::unreachable())
                                     << "Could not check for updates. Check your connection and try again.";
    }

    void status()
    {
        QFETCH(bool, checking);
        QFETCH(bool, known);
        QFETCH(std::optional<UpdateLookup>, lookup);
        // The table holds a flag in place of a release; true becomes version 1.4.0, the number in
        // the expected text.
        const std::optional<ReleaseInfo> update =
            known ? std::optional(release(QStringLiteral("1.4.0"))) : std::nullopt;
        QTEST(UpdateRules::status(checking, update, lookup), "shown");
    }

    // What the card and its popover show, and what a click does, in each phase. The installer's refusal is
    // told apart from failures a new attempt may get past: it offers no retry and no new download.
    void phases_data()
    {
        // The phase and the last column, selfInstalls, are inputs; the six columns between them
        // are expectations.
        QTest::addColumn<UpdatePhase>("phase");
        QTest::addColumn<UpdateRules::Body>("body");
        QTest::addColumn<bool>("cardEnabled");
        QTest::addColumn<bool>("spins");
        QTest::addColumn<bool>("clickInstalls");
        QTest::addColumn<bool>("offersUpdate");
        QTest::addColumn<bool>("checkEnabled");
        QTest::addColumn<bool>("selfInstalls");
        using B = UpdateRules::Body;
        // Idle gives the same body as downloading. The two differ in the card: idle can be clicked
        // and does not spin.
        QTest::newRow("idle") << UpdatePhase::idle() << B::downloading << true << false << true << true << true << true;
        QTest::newRow("downloading") << UpdatePhase::downloading() << B::downloading << false << true << false << false
                                     << false << true;
        // While a download or an installation runs, the card is disabled and a new check is
        // barred, so a second run cannot be started from here.
        QTest::newRow("installing") << UpdatePhase::installing() << B::installing << false << true << false << false
                                    << false << true;
        QTest::newRow("failed: connection")
            << lostConnection() << B::failed << true << false << true << true << true << true;
        QTest::newRow("failed: job running")
            << stillBusy() << B::failed << true << false << true << true << true << true;
        // The card stays enabled so that it can be clicked, but the click does not install.
        // Checking for updates remains possible.
        QTest::newRow("refused: no signature to accept")
            << refusedBySignature() << B::refused << true << false << false << false << true << true;
        QTest::newRow("refused: cannot replace itself")
            << refusedByLocation() << B::refused << true << false << false << false << true << true;
        // A build that cannot install a new version only says how to get it: a click downloads nothing.
        QTest::newRow("cannot install: idle")
            << UpdatePhase::idle() << B::manual << true << false << false << false << true << false;
        // The manual body wins over the failure: the same phase gives "failed" in a build that can
        // install.
        QTest::newRow("cannot install: after a failure")
            << lostConnection() << B::manual << true << false << false << false << true << false;
    }

    void phases()
    {
        QFETCH(UpdatePhase, phase);
        QFETCH(bool, selfInstalls);
        // body(), cardInstalls() and offersUpdate() depend on whether the build can install. The
        // enabled state, the spinning and the check button follow from the phase alone.
        QTEST(UpdateRules::body(phase, selfInstalls), "body");
        QTEST(UpdateRules::cardEnabled(phase), "cardEnabled");
        QTEST(UpdateRules::cardSpins(phase), "spins");
        QTEST(UpdateRules::cardInstalls(phase, selfInstalls), "clickInstalls");
        QTEST(UpdateRules::offersUpdate(release(QStringLiteral("1.4.0")), phase, selfInstalls), "offersUpdate");
        QTEST(UpdateRules::checkEnabled(false, phase), "checkEnabled");
        // Without a release nothing is offered; while a check runs, no new one can start.
        QVERIFY(!UpdateRules::offersUpdate(std::nullopt, phase, selfInstalls));
        QVERIFY(!UpdateRules::checkEnabled(true, phase));
    }

    void cardTexts()
    {
        QCOMPARE(UpdateRules::popoverTitle(QStringLiteral("1.4.0")), QStringLiteral("Update Lorvane \u00b7 1.4.0"));
        QCOMPARE(UpdateRules::cardName(QStringLiteral("1.4.0")), QStringLiteral("Update Lorvane, Version 1.4.0"));
        QCOMPARE(UpdateRules::versionLine(QStringLiteral("1.4.0")), QStringLiteral("Version 1.4.0"));
        // A build that cannot install says a version is available, and how to get it by the way this copy came:
        // with its package, or built by hand; in the interface language.
        QCOMPARE(UpdateRules::cardName(QStringLiteral("1.4.0"), false),
                 QStringLiteral("Update available, Version 1.4.0"));
        QVERIFY(UpdateRules::manualUpdate(true).contains(QStringLiteral("package")));
        QVERIFY(UpdateRules::manualUpdate(false).contains(QStringLiteral("Build and install")));
        Preferences::setUiLanguage(QStringLiteral("de"));
        // The German texts are kept in variables so that English is back before they are checked.
        // A failed check returns at once and would otherwise leave German set for later tests.
        const QString german = UpdateRules::manualUpdate(true);
        const QString title = UpdateRules::popoverTitle(QStringLiteral("1.4.0"));
        Preferences::setUiLanguage(QStringLiteral("en"));
        QVERIFY(german.contains(QStringLiteral("Paket")));
        QCOMPARE(title, QStringLiteral("Lorvane aktualisieren \u00b7 1.4.0"));
    }

    void versionLine_data()
    {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << std::optional<QString>("1.4.0") << std::optional<QString>("212")
                              << "Version 1.4.0 (212)";
        // A missing build leaves the brackets empty; they are not removed.
        QTest::newRow("no build") << std::optional<QString>("1.4.0") << std::optional<QString>() << "Version 1.4.0 ()";
        // A missing version is replaced by 0.1.0, while the build number is still shown.
        QTest::newRow("no version") << std::optional<QString>() << std::optional<QString>("7") << "Version 0.1.0 (7)";
    }

    void versionLine()
    {
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, build);
        QTEST(AboutRules::versionLine(version, build), "shown");
    }

    // The program shows the version it was built as.
    void builtVersion() { QCOMPARE(AboutRules::builtVersion(), std::optional<QString>(QStringLiteral("0.1.0"))); }

    void page_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        // An empty path leaves the origin as it is, without a slash added at the end.
        QTest::newRow("website") << "https://lorvane.example"
                                 << ""
                                 << "https://lorvane.example";
        QTest::newRow("account") << "https://lorvane.example"
                                 << "/account"
                                 << "https://lorvane.example/account";
        QTest::newRow("devices") << "https://lorvane.example"
                                 << "/account/devices"
                                 << "https://lorvane.example/account/devices";
        // A slash at the end of the origin must not be doubled when the path brings its own.
        QTest::newRow("origin with a slash") << "http://127.0.0.1:8080/"
                                             << "/account"
                                             << "http://127.0.0.1:8080/account";
    }

    void page()
    {
        QFETCH(QString, origin);
        QFETCH(QString, path);
        QTEST(AboutRules::page(QUrl(origin), path).toString(), "url");
    }

    void noticesFile()
    {
        QTemporaryDir root;
        // The lookup starts at the program's folder and finds share/doc/lorvane beside it, so the
        // test builds both under one root.
        const QString program = root.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(program));
        // Nothing but the program's folder exists yet, and the answer is empty.
        QCOMPARE(AboutRules::noticesFile(program), std::nullopt);
        const QString folder = root.filePath(QStringLiteral("share/doc/lorvane"));
        QVERIFY(QDir().mkpath(folder));
        // A folder of that name is no file to open.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/THIRD_PARTY_NOTICES.txt")));
        QCOMPARE(AboutRules::noticesFile(program), std::nullopt);
        // The folder has to go first, since a file cannot be created under a name that a folder
        // holds.
        QVERIFY(QDir().rmdir(folder + QStringLiteral("/THIRD_PARTY_NOTICES.txt")));
        QFile notices(folder + QStringLiteral("/THIRD_PARTY_NOTICES.txt"));
        // Opening for writing creates the file. It stays empty, as the lookup asks for a file and
        // not for any content.
        QVERIFY(notices.open(QIODevice::WriteOnly));
        notices.close();
        // canonicalFilePath() resolves links and dots, which matters where the temporary directory
        // is reached through a link. It needs an existing file, so it is called after the file is
        // made.
        QCOMPARE(AboutRules::noticesFile(program), std::optional(QFileInfo(notices).canonicalFilePath()));
    }

    // The build puts the notices where a program in the build finds them, as the installed one does, and they
    // name every library the program links.
    void buildCarriesTheNotices()
    {
        // The starting point is the folder of this test program, so the test passes only if the
        // build has put the notices in place relative to it.
        const std::optional<QString> path = AboutRules::noticesFile(QCoreApplication::applicationDirPath());
        QVERIFY(path);
        QFile file(*path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The names are searched for exactly as spelled, capitals included. A missing one is
        // printed as the failure message, and the test stops at it.
        for (const char* library :
             {"Qt 6", "Qt PDF", "QCoro", "Tesseract OCR", "Tesseract language data", "Leptonica", "OpenSSL",
              "libsecret", "GLib", "AT-SPI", "XCB", "xcb-xtest", "xcb-util-keysyms", "libzip"})
            QVERIFY2(text.contains(QLatin1String(library)), library);
    }

    void clearingNeedsAFreeSignedInState_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("capturing");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("signed out") << false << false << false << false;
        // Clearing is allowed in this row alone: signed in, no job pending and no capture running.
        // The other rows change one of the three conditions each, so any one of them is shown to
        // be enough to block it.
        QTest::newRow("free") << true << false << false << true;
        QTest::newRow("job pending") << true << true << false << false;
        QTest::newRow("capturing") << true << false << true << false;
    }

    void clearingNeedsAFreeSignedInState()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, pending);
        QFETCH(bool, capturing);
        QTEST(PrivacyPane::canClear(signedIn, pending, capturing), "enabled");
    }
};

// The moc output is included below because a class with Q_OBJECT defined in a source file needs
// its generated code in the same unit.
LORVANE_TEST_GUILESS_MAIN(TestPaneRules)
#include "tst_panerules.moc"
