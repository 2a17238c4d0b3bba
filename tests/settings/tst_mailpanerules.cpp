// The Mail pane's rules without widgets: the exclusion lists read from the editors, the statistics lines, the
// date of a move and what the pane shows for a connection, the chosen action and the permission.
#include "settings/mail/MailPaneRules.h"
#include "support/TestMain.h"

#include "core/Preferences.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lorvane;

// Checks the decisions behind a mail settings pane by calling plain functions of MailPaneRules and
// comparing what they return. The tests go from small helpers (list text, statistics line, move
// date) to layout(), which turns a connection, a provider, the chosen action and a permission flag
// into one MailPaneLayout. connectionOf() supplies the record that the layout tests then alter.
// Expected texts are mostly English, so they rely on init() having set the language. This
// declaration lets a vector of strings be a column of test data.
Q_DECLARE_METATYPE(std::vector<QString>)

namespace {

// Gives a Gmail mailbox that is available and allows actions, so a test changes just the fields it
// is about. The stored action is "label", which may differ from the action a test passes to
// layout().
MailConnection connectionOf(const QString& state)
{
    MailConnection connection;
    connection.provider = QStringLiteral("gmail");
    connection.available = true;
    connection.state = state;
    connection.email = QStringLiteral("admin@example.com");
    connection.action = QStringLiteral("label");
    connection.actions_available = true;
    return connection;
}

} // namespace

// The directory is held by pointer so that init() can replace it and cleanup() can delete it
// around a single test or data row.
class TestMailPaneRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The file is chosen before
    // the language is set, so that the setting goes to the temporary file.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        Preferences::setUiLanguage(QStringLiteral("en"));
    }

    void cleanup()
    {
        // The path is given up before the directory is deleted, so Preferences is not left
        // pointing into a directory that is gone.
        Preferences::useFile({});
        m_home.reset();
    }

    void exclusionList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<QString>>("entries");
        QTest::newRow("empty") << QString() << std::vector<QString>{};
        QTest::newRow("line feeds only") << QStringLiteral("\n\n") << std::vector<QString>{};
        // Empty lines are dropped before trimming, not after. The pieces are "alpha", "", "  beta
        // ", "   " and ""; the two empty ones go, the rest are trimmed, and the line of spaces
        // survives as an empty entry.
        QTest::newRow("blank lines dropped, spaces kept as an empty entry")
            << QStringLiteral("alpha\n\n  beta  \n   \n") << std::vector<QString>{"alpha", "beta", ""};
        QTest::newRow("tabs and space separators trimmed")
            << QStringLiteral("\t\u00A0a@example.com\u3000\t") << std::vector<QString>{"a@example.com"};
        QTest::newRow("inner spaces stay") << QStringLiteral(" a b ") << std::vector<QString>{"a b"};
        // The line feed alone separates entries, so text with Windows line ends keeps the "\r" as
        // part of the entry.
        QTest::newRow("a carriage return is not trimmed")
            << QStringLiteral("a\r\nb") << std::vector<QString>{"a\r", "b"};
        QTest::newRow("order kept") << QStringLiteral("z\ny\nx") << std::vector<QString>{"z", "y", "x"};
    }

    void exclusionList()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<QString>, entries);
        QCOMPARE(MailPaneRules::exclusionList(text), entries);
    }

    void editorTextJoinsWithLineFeeds()
    {
        // An empty entry becomes a blank line, which exclusionList() drops when it reads the text
        // back: "a\n\nb" returns as "a" and "b".
        QCOMPARE(MailPaneRules::editorText({"a", "", "b"}), QStringLiteral("a\n\nb"));
        QCOMPARE(MailPaneRules::editorText({}), QString());
    }

    void statisticsLine_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("line");
        QTest::newRow("24h") << "1" << QStringLiteral("24h \u00B7 AI-like pattern: 3 \u00B7 Inconclusive signal: 0");
        QTest::newRow("7d") << "7" << QStringLiteral("7d \u00B7 AI-like pattern: 0 \u00B7 Inconclusive signal: 12345");
        // The statistics used below have no entry for 30, so an absent period reads as two zeros
        // and not as an empty line.
        QTest::newRow("30d missing") << "30"
                                     << QStringLiteral("30d \u00B7 AI-like pattern: 0 \u00B7 Inconclusive signal: 0");
    }

    void statisticsLine()
    {
        QFETCH(QString, period);
        QFETCH(QString, line);
        // Each period here holds one of the two counts, so the rows also show that an absent count
        // is 0. The 12345 is printed without a thousands separator.
        const MailConnection::Stats stats{{"1", {{"ai_signal", 3}}}, {"7", {{"inconclusive", 12345}}}};
        QCOMPARE(MailPaneRules::statisticsLine(stats, period), line);
    }

    void statisticsFollowTheLanguage()
    {
        // German is not put back at the end; init() sets English again before the next test.
        Preferences::setUiLanguage(QStringLiteral("de"));
        const QString line = MailPaneRules::statisticsLine({}, QStringLiteral("7"));
        QVERIFY(line.startsWith(QStringLiteral("7d \u00B7 ")));
        QVERIFY(!line.contains(QStringLiteral("AI-like pattern")));
    }

    void moveDate_data()
    {
        QTest::addColumn<double>("createdAt");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a day in 2024") << 1717400000.5 << true;
        // Zero is a real date and must not be taken for a missing one.
        QTest::newRow("the epoch") << 0.0 << true;
        // The value is finite but far outside the range of qint64, so the rule must return an
        // empty text for it.
        QTest::newRow("beyond any calendar") << 1e300 << false;
        QTest::newRow("far before") << -1e300 << false;
    }

    void moveDate()
    {
        QFETCH(double, createdAt);
        QFETCH(bool, shown);
        const QLocale locale(QStringLiteral("de"));
        const QString date = MailPaneRules::moveDate(createdAt, locale);
        QCOMPARE(!date.isEmpty(), shown);
        // The expected day is worked out only for values that fit, as casting 1e300 to qint64 is
        // undefined. fromSecsSinceEpoch() gives local time, so the day follows the machine's time
        // zone.
        if (shown) {
            const QDate day = QDateTime::fromSecsSinceEpoch(qint64(createdAt)).date();
            QCOMPARE(date, locale.toString(day, QLocale::ShortFormat));
        }
    }

    void layoutWithoutRecord()
    {
        const MailPaneLayout shown =
            MailPaneRules::layout(std::nullopt, QStringLiteral("gmail"), QStringLiteral("label"), false, QLocale());
        // The provider and action passed in leave no trace when there is no record.
        QCOMPARE(shown, MailPaneLayout{});
    }

    void layoutOfConnection_data()
    {
        // The first four columns are inputs, the last four expectations. In these rows
        // "disconnected" alone hides the controls, the permission shows for an action other than
        // "label" while the controls show, and saving needs the controls plus either "label" or
        // the permission.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("actionsAvailable");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("save");
        QTest::newRow("active, labels") << "active" << true << "label" << false << true << false << false << true;
        QTest::newRow("paused") << "paused" << true << "label" << false << true << true << false << true;
        QTest::newRow("disconnected") << "disconnected" << true << "archive" << false << false << false << false
                                      << false;
        QTest::newRow("archive without permission")
            << "active" << true << "archive" << false << true << false << true << false;
        QTest::newRow("archive with permission")
            << "active" << true << "archive" << true << true << false << true << true;
        QTest::newRow("labels, permission kept")
            << "active" << true << "label" << true << true << false << false << true;
        QTest::newRow("stored spam, actions unavailable")
            << "active" << false << "spam" << false << true << false << true << false;
        QTest::newRow("unknown state shown as it is")
            << "syncing" << true << "label" << false << true << false << false << true;
    }

    void layoutOfConnection()
    {
        QFETCH(QString, state);
        QFETCH(bool, actionsAvailable);
        QFETCH(QString, action);
        QFETCH(bool, confirm);
        QFETCH(bool, controls);
        QFETCH(bool, paused);
        QFETCH(bool, permission);
        QFETCH(bool, save);
        // The record keeps "label" while the row's action goes in as an argument, so the
        // permission and saving follow the choice passed in, not the stored one.
        MailConnection connection = connectionOf(state);
        connection.actions_available = actionsAvailable;
        const MailPaneLayout shown =
            MailPaneRules::layout(connection, QStringLiteral("gmail"), action, confirm, QLocale());
        QVERIFY(shown.connectionShown);
        QCOMPARE(shown.stateKey, state);
        QCOMPARE(shown.controlsShown, controls);
        QCOMPARE(shown.paused, paused);
        QCOMPARE(shown.permissionShown, permission);
        QCOMPARE(shown.saveEnabled, save);
        // The disconnected row allows actions in its record and still expects false, because its
        // controls are hidden.
        QCOMPARE(shown.actionsAvailable, controls && actionsAvailable);
        QCOMPARE(shown.statistics.size(), size_t(controls ? 3 : 0));
    }

    void layoutHeadingNotesAndMoves()
    {
        MailConnection connection = connectionOf(QStringLiteral("active"));
        connection.provider = QStringLiteral("outlook");
        connection.email.reset();
        connection.available = false;
        connection.error = QStringLiteral("Token expired");
        connection.recent_moves = std::vector<MailMove>{
            {"m1", "archive", "moved", 0}, {"m2", "spam", "moved", 0}, {"m3", "junk", "moved", 0}};
        const QLocale locale(QStringLiteral("en"));
        const MailPaneLayout shown =
            MailPaneRules::layout(connection, QStringLiteral("outlook"), QStringLiteral("label"), false, locale);
        QCOMPARE(shown.heading, QStringLiteral("Outlook"));
        QVERIFY(shown.awaitingReview);
        QCOMPARE(shown.errorKey, std::optional<QString>(QStringLiteral("Token expired")));
        // The day comes from the rule itself, so the expected rows hold in any time zone.
        const QString day = MailPaneRules::moveDate(0, locale);
        const std::vector<MailMoveRow> moves{
            {"m1", day, "Archive"}, {"m2", day, "Spam or Junk"}, {"m3", day, "Spam or Junk"}};
        QCOMPARE(shown.moves, moves);

        connection.email = QStringLiteral("box@example.com");
        QCOMPARE(MailPaneRules::layout(connection, "outlook", "label", false, locale).heading,
                 QStringLiteral("box@example.com"));
        connection.email.reset();
        // The record still says "outlook" here, so the name used in place of an address comes from
        // the provider argument.
        QCOMPARE(MailPaneRules::layout(connection, "gmail", "label", false, locale).heading, QStringLiteral("Gmail"));
    }

    void serviceTextsAreFilteredAndMovesPaged()
    {
        MailConnection connection = connectionOf(QStringLiteral("active\u202E"));
        // U+202E reverses the display of the text after it, so an address could read as another
        // one. It is dropped and the text around it closes up.
        connection.email = QStringLiteral("admin@gnp.exe\u202Etxt.evil") + QString(20'000, QLatin1Char('x'));
        connection.error = QStringLiteral("Token\u2066 expired\n") + QString(5'000, QLatin1Char('e'));
        connection.recent_moves = std::vector<MailMove>(25, MailMove{"m", "archive", "moved", 0});
        connection.more_moves = 1000;
        const QLocale locale(QStringLiteral("en"));
        const MailPaneLayout shown =
            MailPaneRules::layout(connection, QStringLiteral("gmail"), QStringLiteral("label"), false, locale);
        QVERIFY(shown.heading.startsWith(QStringLiteral("admin@gnp.exetxt.evilx")));
        QCOMPARE(shown.heading.size(), 255);
        QCOMPARE(shown.stateKey, QStringLiteral("active"));
        // The line feed turns into a space, while U+2066 disappears without one.
        QVERIFY(shown.errorKey && shown.errorKey->startsWith(QStringLiteral("Token expired eee")));
        QCOMPARE(shown.errorKey->size(), 301);
        QCOMPARE(shown.moves.size(), size_t(20));
        // Of 25 moves 20 are shown; the 5 left over are added to the 1000 the record already
        // counts.
        QCOMPARE(shown.moreMoves, 1005);
    }

    void currentPicksTheSelectedProvider()
    {
        MailConnection outlook = connectionOf(QStringLiteral("paused"));
        outlook.provider = QStringLiteral("outlook");
        // Outlook stands second, so picking by position would fail the first check below.
        const std::vector<MailConnection> list{connectionOf(QStringLiteral("active")), outlook};
        QCOMPARE(MailPaneRules::current(list, QStringLiteral("outlook"))->state, QStringLiteral("paused"));
        QCOMPARE(MailPaneRules::current(list, QStringLiteral("gmail"))->state, QStringLiteral("active"));
        QVERIFY(!MailPaneRules::current({outlook}, QStringLiteral("gmail")));
    }

    void actionChoices()
    {
        QCOMPARE(MailPaneRules::actionChoices(false).size(), size_t(1));
        QCOMPARE(MailPaneRules::actionChoices(false).front().id, QStringLiteral("label"));
        QStringList ids;
        for (const auto& choice : MailPaneRules::actionChoices(true))
            ids << choice.id;
        // Comparing whole lists fixes the order of the choices as well as their number.
        QCOMPARE(ids, (QStringList{"label", "archive", "spam"}));
    }
};

LORVANE_TEST_GUILESS_MAIN(TestMailPaneRules)
#include "tst_mailpanerules.moc"
