// The Mail pane against the fake service: the list it loads as it comes on screen, each change's request and
// the fresh list after it, the save body, error replies, an unreachable service, the provider switch, and
// replies that arrive after the pane went. A non-administrator never sees the pane nor sends its requests.
#include "settings/mail/MailPane.h"
#include "settings/mail/NativeMailSettings.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsSidebar.h"
#include "settings/window/SettingsView.h"
#include "settings/window/SettingsWindow.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/service/MailConnectionRequests.h"
#include "session/state/AppState.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/controls/BrandSwitch.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/TypeScale.h"

#include "support/Await.h"
#include "support/FakeLaunchAtLogin.h"
#include "support/StateFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

// Callers leave out the lists they don't need, yet the object still carries all three keys. The
// served records and the expected save body are both built here, so they share one shape.
QJsonObject rulesOf(const QJsonArray& senders = {}, const QJsonArray& domains = {}, const QJsonArray& labels = {})
{
    return QJsonObject{{"senders", senders}, {"domains", domains}, {"labels", labels}};
}

QJsonObject connectionOf(const QString& provider, const QString& state)
{
    return QJsonObject{
        {"provider", provider},
        {"available", true},
        {"state", state},
        {"email", provider + "-admin@example.com"},
        {"rules", rulesOf({"news@example.com"}, {"example.org"}, {"Label_7"})},
        {"action", "label"},
        {"actions_available", true},
        {"stats", QJsonObject{{"1", QJsonObject{{"ai_signal", 2}, {"inconclusive", 1}}},
                              {"7", QJsonObject{{"ai_signal", 9}, {"inconclusive", 4}}}}},
        {"recent_moves",
         QJsonArray{QJsonObject{{"id", "move/1"}, {"action", "archive"}, {"status", "moved"}, {"created_at", 1.7e9}},
                    QJsonObject{{"id", "move-2"}, {"action", "spam"}, {"status", "moved"}, {"created_at", 1.7e9}}}},
    };
}

/// Records the pages the pane opens in the browser.
class BrowserSpy : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Has to be a slot of a QObject with Q_OBJECT, because QDesktopServices calls its handler by
    // method name.
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// Each test gets its own fake service, client, state and preferences from init(), and cleanup()
// takes them down again. A test shapes the service first, through its connections or scripted
// replies, then opens the pane, usually clears the recorded requests, and clicks. Requests and
// layout finish later in the event loop, so results are awaited with the QTRY macros before plain
// comparisons look at the rest.
class TestMailPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Owns the fake service and the client. The state is given a bare pointer to that client, so
    // the fixture has to outlive the state, and the state has to outlive the window that refers to
    // it.
    std::unique_ptr<StateFixture> m_fixture;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<SettingsWindow> m_window;

    // Dereferences the fixture's pointer, so it must not be called once a test has reset the
    // service to make it unreachable.
    FakeService& service() { return *m_fixture->service; }
    AppState& state() { return *m_state; }

    // Stores tokens the fake service issued itself, then sets the account, then picks the Mail
    // pane. Call it before makeWindow(), so that the window starts with the account and the pane
    // already chosen.
    void signIn(const QString& accountType)
    {
        m_fixture->client->store(TokenSet::fromJson(service().issueTokens()));
        Account account = test::accountOf(QStringLiteral("a1"));
        account.account_type = accountType;
        state().setAccount(account);
        state().selectSettingsPane(SettingsPane::mail);
    }

    // Replaces the permission and launch-at-login readings with fixed ones, so the result does not
    // depend on the machine running the test. The window stays hidden: tests show it themselves,
    // once their replies are scripted.
    void makeWindow()
    {
        SettingsModel::Readings readings;
        readings.screenPermission = [] { return true; };
        readings.selectionPermission = [] { return true; };
        readings.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        m_window = std::make_unique<SettingsWindow>(state(), new SettingsModel(readings));
    }

    // Counts the list requests recorded since the start or the last clearRequests(), including the
    // one settleLateReplies() sends. The cast gives QCOMPARE the same type as the int literals it
    // is compared with.
    int listRequests() { return int(service().requestsTo("GET", QStringLiteral("/connections")).size()); }

    /// The window on the Mail pane of an administrator, once its first list has arrived.
    NativeMailSettings* openPane()
    {
        signIn(QStringLiteral("admin"));
        makeWindow();
        m_window->show();
        NativeMailSettings* pane = shownPane();
        if (!pane)
            return nullptr;
        // The list has arrived and the pane has been laid out from it.
        if (!QTest::qWaitFor([&] { return !pane->connections().empty() && !text(pane, "mailHeading").isEmpty(); },
                             10'000))
            return nullptr;
        return pane;
    }

    // Searches the current page, so it gives null while another pane is open. Ask again after
    // switching panes: a pointer from before the switch belongs to the pane that went.
    NativeMailSettings* shownPane()
    {
        SettingsPage* page = m_window->view()->page();
        return page ? page->findChild<NativeMailSettings*>() : nullptr;
    }

    // Finds the first descendant with that object name and type, at any depth, or null. Without a
    // type argument it looks for a button, so child(pane, "saveMailButton") is enough for a click.
    template <typename T = QAbstractButton> static T* child(QWidget* pane, const QString& name)
    {
        return pane->findChild<T*>(name);
    }

    static QString text(QWidget* pane, const QString& name)
    {
        if (auto* label = pane->findChild<QLabel*>(name))
            return label->text();
        if (auto* button = pane->findChild<QAbstractButton*>(name))
            return button->text();
        return QStringLiteral("<none>");
    }

    // Asks whether the widget would be visible inside the pane, regardless of whether the window
    // itself is on screen. A missing widget counts as not shown, so a negated check passes for
    // hidden and absent alike.
    static bool shown(QWidget* pane, const QString& name)
    {
        QWidget* widget = pane->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(pane);
    }

    /// Sends a list request of the test's own and waits for its reply: a reply the service sent before it has
    /// been handled by then.
    void settleLateReplies()
    {
        const Outcome<MailConnections> own = await(MailConnectionRequests::list(m_fixture->client.get()));
        QVERIFY(own.value);
    }

    // Makes one trip only, to the given pane. Leaving and returning takes two calls, first with
    // another pane and then with the Mail pane.
    void leaveAndComeBack(SettingsPane other)
    {
        QTest::mouseClick(rowOf(other), Qt::LeftButton);
        QTRY_COMPARE(m_window->view()->currentPane(), other);
    }

    // Gives null when the sidebar has no row for the pane.
    SidebarRow* rowOf(SettingsPane pane)
    {
        for (SidebarRow* row : m_window->view()->sidebar()->rows())
            if (row->pane() == pane)
                return row;
        return nullptr;
    }

private Q_SLOTS:
    // Runs once before the tests and points QStandardPaths at its test locations, away from the
    // user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before each test, and before each data row. The language is fixed to English because
    // the tests compare interface texts word for word. The records are set before a window exists,
    // so the first list already holds an active gmail and a paused outlook; a test that needs
    // others replaces them before it opens the pane.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        Preferences::setUiLanguage(QStringLiteral("en"));
        m_fixture = std::make_unique<StateFixture>(StateFixture::Service::fake);
        service().connections = QJsonArray{connectionOf("gmail", "active"), connectionOf("outlook", "paused")};
        m_state = std::make_unique<AppState>(false, false, m_fixture->client.get());
    }

    // Takes things down in reverse order of use: the window refers to the state, and the state to
    // the fixture's client. The preferences let go of their file before the temporary directory
    // holding it is deleted. Qt Test also runs this after a failed test.
    void cleanup()
    {
        m_window.reset();
        m_state.reset();
        m_fixture.reset();
        Preferences::useFile({});
        m_home.reset();
    }

    void showsTheConnectionItLoads()
    {
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        // Exactly one: coming on screen must not load the list twice.
        QCOMPARE(listRequests(), 1);
        const RecordedRequest list = service().requestsTo("GET", QStringLiteral("/connections")).first();
        QVERIFY(list.body.isEmpty());
        QVERIFY(list.header("Authorization").startsWith("Bearer "));

        QTRY_COMPARE(text(pane, "mailHeading"), QStringLiteral("gmail-admin@example.com"));
        QCOMPARE(text(pane, "mailState"), QStringLiteral("Active"));
        QVERIFY(!shown(pane, "mailAwaitingReview"));
        QVERIFY(!shown(pane, "mailConnectionError"));
        QCOMPARE(text(pane, "pauseMailButton"), QStringLiteral("Pause"));
        // Taken from the record's period "1", with ai_signal 2 and inconclusive 1.
        QCOMPARE(text(pane, "mailStatistics1"),
                 QStringLiteral("24h \u00B7 AI-like pattern: 2 \u00B7 Inconclusive signal: 1"));
        // The record has no period "30", so the line is still shown, with zeros.
        QCOMPARE(text(pane, "mailStatistics30"),
                 QStringLiteral("30d \u00B7 AI-like pattern: 0 \u00B7 Inconclusive signal: 0"));
        QCOMPARE(child<QPlainTextEdit>(pane, "excludedSendersEditor")->toPlainText(),
                 QStringLiteral("news@example.com"));
        QCOMPARE(child<QPlainTextEdit>(pane, "excludedDomainsEditor")->toPlainText(), QStringLiteral("example.org"));
        QCOMPARE(child<QPlainTextEdit>(pane, "excludedLabelsEditor")->toPlainText(), QStringLiteral("Label_7"));
        // The editors are set in the windows' face like every other control, not the toolkit's default.
        for (const char* editor : {"excludedSendersEditor", "excludedDomainsEditor", "excludedLabelsEditor"})
            QCOMPARE(QFontInfo(child<QPlainTextEdit>(pane, editor)->font()).family(),
                     QFontInfo(Brand::font(TypeScale::kBody)).family());
        QCOMPARE(pane->findChildren<QWidget*>("mailMoveRow").size(), 2);
        QVERIFY(!shown(pane, "mailMoreMoves"));
        // The rows that come with a list get their full height in the window, the last one too.
        for (QAbstractButton* restore : pane->findChildren<QAbstractButton*>("restoreMailButton"))
            QTRY_COMPARE(restore->height(), restore->sizeHint().height());
        QVERIFY(!shown(pane, "mailPermission"));
        QVERIFY(child(pane, "saveMailButton")->isEnabled());
        QCOMPARE(m_window->view()->page()->findChild<QLabel*>("mailNote")->text(),
                 QStringLiteral("Connect explicitly in your browser. Only new mail is checked. Labels are the default; "
                                "uncertain results remain inconclusive."));
        QVERIFY(!state().error());
    }

    // Serves 10,000 moves and expects 20 rows, so the pane does not build a widget for each move.
    // The remainder is 10,000 - 20 = 9,980, written with the English thousands separator.
    void aLongListOfMovesShowsAPageAndCountsTheRest()
    {
        QJsonObject connection = connectionOf("gmail", "active");
        QJsonArray moves;
        for (int i = 0; i < 10'000; ++i)
            moves.append(QJsonObject{{"id", QStringLiteral("move-%1").arg(i)}, {"action", "archive"},
                                     {"status", "moved"}, {"created_at", 1.7e9}});
        connection.insert("recent_moves", moves);
        // U+202E turns the direction of the text after it, so the address would read differently
        // from what it contains. The heading is expected to be the same address with that
        // character taken out.
        connection.insert("email", QStringLiteral("admin@gnp.exe\u202Etxt.evil"));
        service().connections = QJsonArray{connection};
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        QTRY_COMPARE(text(pane, "mailHeading"), QStringLiteral("admin@gnp.exetxt.evil"));
        QCOMPARE(pane->findChildren<QWidget*>("mailMoveRow").size(), 20);
        QVERIFY(shown(pane, "mailMoreMoves"));
        QCOMPARE(text(pane, "mailMoreMoves"), QStringLiteral("More moves not shown: 9,980"));
        // The first page is the service's first moves.
        QVERIFY(child<QWidget>(pane, "mailMoves")->isVisible());
    }

    // Each row names the provider to select, the button to click, the request expected from it,
    // and what the pane shows after the refresh. Byte arrays are spelled out because Qt Test
    // stores a plain literal as a QString, which would not match a QByteArray column.
    void eachChangeSendsItsRequestThenRefreshes_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("stateAfter");
        QTest::addColumn<int>("movesAfter");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("pause") << "gmail"
                               << "pauseMailButton" << QByteArray("POST") << "/connections/gmail/pause"
                               << QByteArray("{}") << "paused" << 2 << "Paused";
        // Outlook starts out paused, so the same button sends a resume here. The service then
        // reports "connected", a state without interface text, which is why the raw word is
        // expected.
        QTest::newRow("resume") << "outlook"
                                << "pauseMailButton" << QByteArray("POST") << "/connections/outlook/resume"
                                << QByteArray("{}") << "connected" << 2 << "connected";
        // Has no body, unlike the POST rows, which send an empty JSON object. The two moves remain
        // in the record, but the test expects no rows for a disconnected mailbox.
        QTest::newRow("disconnect") << "gmail"
                                    << "disconnectMailButton" << QByteArray("DELETE") << "/connections/gmail"
                                    << QByteArray() << "disconnected" << 2 << "Disconnected";
        // The id "move/1" has to travel as move%2F1; an unescaped slash would split it into two
        // path segments. One of the two moves is left afterwards.
        QTest::newRow("restore") << "gmail"
                                 << "restoreMailButton" << QByteArray("POST") << "/connections/gmail/restore/move%2F1"
                                 << QByteArray("{}") << "active" << 1 << "Active";
    }

    void eachChangeSendsItsRequestThenRefreshes()
    {
        QFETCH(QString, provider);
        QFETCH(QString, button);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, stateAfter);
        QFETCH(int, movesAfter);
        // The state's interface text; a state the program has no text for shows as the service sent it.
        QFETCH(QString, shownAfter);
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        if (provider != pane->selected()) {
            auto* providers = child<BrandSegmentsBar>(pane, "mailProviderSwitch");
            QVERIFY(providers);
            pane->setSelected(provider);
        }
        // The request record is cleared only once the right mailbox is showing, so the first list
        // is not counted with the change.
        QTRY_COMPARE(text(pane, "mailHeading"), provider + "-admin@example.com");
        service().clearRequests();

        // The first restore button is the first move's.
        QTest::mouseClick(child(pane, button), Qt::LeftButton);
        // The list follows the change's reply, so once it has been recorded the change has been
        // too. The total is then exactly two, with the change first.
        QTRY_COMPARE(listRequests(), 1);
        const QList<RecordedRequest> requests = service().requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, method);
        // Compares the path as it was sent, with its percent escapes and the API prefix, while
        // requestsTo() takes paths without that prefix.
        QCOMPARE(QString::fromUtf8(requests[0].path), QStringLiteral("/api/desktop/v1") + path);
        QCOMPARE(requests[0].body, body);
        // Content-Type goes with a body: present on the POST rows, absent on the DELETE.
        QCOMPARE(requests[0].hasHeader("Content-Type"), !body.isEmpty());
        // The recorded request only shows that the list was asked for. The text changes once its
        // reply has come and been laid out, hence another wait.
        QTRY_COMPARE(text(pane, "mailState"), shownAfter);
        QTRY_COMPARE(pane->findChildren<QWidget*>("mailMoveRow").size(), stateAfter == "disconnected" ? 0 : movesAfter);
        QCOMPARE(shown(pane, "mailControls"), stateAfter != QLatin1String("disconnected"));
        // Only "paused" turns the label into Resume. After a disconnect the button is hidden
        // inside the controls but still exists and reads Pause.
        QCOMPARE(text(pane, "pauseMailButton"),
                 stateAfter == "paused" ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        QVERIFY(!state().error());
    }

    void saveSendsTheListsTheActionAndThePermission()
    {
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        // Covers both kinds of blank line. The empty line and the end after the last newline are
        // dropped, then what remains is trimmed: "alpha", "  beta  " and "   " become "alpha",
        // "beta" and "". The line of spaces therefore survives as an empty entry.
        child<QPlainTextEdit>(pane, "excludedSendersEditor")->setPlainText(QStringLiteral("alpha\n\n  beta  \n   \n"));
        child<QPlainTextEdit>(pane, "excludedDomainsEditor")->setPlainText(QString());
        child<QPlainTextEdit>(pane, "excludedLabelsEditor")->setPlainText(QStringLiteral("\tL1\nL2"));

        auto* menu = child<BrandMenuButton>(pane, "mailActionMenu");
        QCOMPARE(menu->entries(), (QStringList{"Labels only", "Archive", "Spam or Junk"}));
        menu->openList();
        QTRY_VERIFY(menu->popup());
        QAbstractButton* archive = nullptr;
        // The menu's rows share one object name, so the wanted one is picked by its accessible
        // name.
        for (QAbstractButton* row : menu->popup()->findChildren<QAbstractButton*>(QStringLiteral("brandMenuRow")))
            if (row->accessibleName() == QLatin1String("Archive"))
                archive = row;
        QVERIFY(archive);
        QTest::mouseClick(archive, Qt::LeftButton);
        QCOMPARE(pane->action(), QStringLiteral("archive"));
        // A moving action waits for the permission.
        QTRY_VERIFY(shown(pane, "mailPermission"));
        QVERIFY(!child(pane, "saveMailButton")->isEnabled());
        auto* permission = child<BrandSwitch>(pane, "mailPermissionSwitch");
        QTest::mouseClick(permission, Qt::LeftButton);
        QVERIFY(pane->confirmAction());
        QTRY_VERIFY(child(pane, "saveMailButton")->isEnabled());

        // Cleared just before the click, so the list awaited next is the refresh after the save
        // and not the first load.
        service().clearRequests();
        QTest::mouseClick(child(pane, "saveMailButton"), Qt::LeftButton);
        QTRY_COMPARE(listRequests(), 1);
        const QList<RecordedRequest> saves =
            service().requestsTo("POST", QStringLiteral("/connections/gmail/settings"));
        QCOMPARE(saves.size(), 1);
        // The emptied domains editor sends an empty list rather than leaving the key out, and the
        // tab before L1 is trimmed.
        const QJsonObject expected{{"rules", rulesOf({"alpha", "beta", ""}, {}, {"L1", "L2"})},
                                   {"action", "archive"},
                                   {"confirm_action", true}};
        QCOMPARE(saves.first().json(), expected);

        // The fresh list puts the stored lists back into the editors and clears the permission.
        QTRY_COMPARE(child<QPlainTextEdit>(pane, "excludedSendersEditor")->toPlainText(),
                     QStringLiteral("alpha\nbeta\n"));
        QVERIFY(!pane->confirmAction());
        // The moving action comes back with the fresh list while the permission does not, so Save
        // is disabled again until the permission is given anew.
        QCOMPARE(pane->action(), QStringLiteral("archive"));
        QTRY_VERIFY(!permission->isChecked());
        // The switch follows at once; the button with the pane's next layout, a turn later.
        QTRY_VERIFY(!child(pane, "saveMailButton")->isEnabled());
    }

    // Going back to labels hides the permission but keeps it, and it is sent as it stands.
    void labelsAfterThePermissionSendItUnchanged()
    {
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        pane->setAction(QStringLiteral("spam"));
        QTRY_VERIFY(shown(pane, "mailPermission"));
        QTest::mouseClick(child<BrandSwitch>(pane, "mailPermissionSwitch"), Qt::LeftButton);
        pane->setAction(QStringLiteral("label"));
        QTRY_VERIFY(!shown(pane, "mailPermission"));
        QVERIFY(pane->confirmAction());
        QTest::mouseClick(child(pane, "saveMailButton"), Qt::LeftButton);
        QTRY_COMPARE(service().requestsTo("POST", QStringLiteral("/connections/gmail/settings")).size(), 1);
        const QJsonObject body =
            service().requestsTo("POST", QStringLiteral("/connections/gmail/settings")).first().json();
        QCOMPARE(body.value("action").toString(), QStringLiteral("label"));
        QCOMPARE(body.value("confirm_action"), QJsonValue(true));
    }

    // Three rows fail a change and the last fails the list itself. A reply with a detail is shown
    // in the service's words; one without, or one that can't be decoded, gives the general
    // sentence. The star in the restore route stands for whichever move id is sent.
    void failuresAreShownAndChangeNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("pause refused") << "pauseMailButton" << QByteArray("POST") << "/connections/gmail/pause"
                                       << FakeReply::detail(409, "Mailbox is busy.") << "Mailbox is busy.";
        QTest::newRow("save refused") << "saveMailButton" << QByteArray("POST") << "/connections/gmail/settings"
                                      << FakeReply::detail(422, "Invalid settings.") << "Invalid settings.";
        QTest::newRow("restore without detail")
            << "restoreMailButton" << QByteArray("POST") << "/connections/gmail/restore/*" << FakeReply::raw(500, "{}")
            << "The request could not be completed.";
        QTest::newRow("list that does not decode")
            << "refreshMailButton" << QByteArray("GET") << "/connections"
            << FakeReply::json(QJsonObject{{"connections", QJsonArray{QJsonObject{{"provider", "gmail"}}}}})
            << "The request could not be completed.";
    }

    void failuresAreShownAndChangeNothing()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        QTRY_COMPARE(text(pane, "mailHeading"), QStringLiteral("gmail-admin@example.com"));
        auto* senders = child<QPlainTextEdit>(pane, "excludedSendersEditor");
        senders->setPlainText(QStringLiteral("typed@example.com"));
        // Scripted only after the pane has opened. Earlier, the row that breaks the list would
        // have spent its reply on the pane's first load.
        service().script(method, route, {reply});
        service().clearRequests();

        QTest::mouseClick(child(pane, button), Qt::LeftButton);
        QTRY_COMPARE(state().error(), std::optional<QString>(error));
        QTRY_COMPARE(m_window->findChild<QLabel*>("settingsError")->text(), error);
        // Nothing is refreshed after a failed change; the editors and the list stay.
        QCOMPARE(listRequests(), method == "GET" ? 1 : 0);
        QCOMPARE(senders->toPlainText(), QStringLiteral("typed@example.com"));
        QCOMPARE(pane->connections().size(), size_t(2));
        QCOMPARE(text(pane, "mailHeading"), QStringLiteral("gmail-admin@example.com"));
        // These error replies leave the user signed in, unlike the 401 in
        // aRefusedSessionSignsOut().
        QVERIFY(state().account());
    }

    void aChangeCutShortBySignInOrOutIsReported_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("signed out") << true;
        QTest::newRow("signed in anew") << false;
    }

    // A change whose reply belongs to a sign-in that has ended since did not happen: the window says so, even
    // when the sign-out took the pane away.
    void aChangeCutShortBySignInOrOutIsReported()
    {
        QFETCH(bool, signOut);
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        QTRY_COMPARE(text(pane, "mailHeading"), QStringLiteral("gmail-admin@example.com"));
        // The held reply is a success, so the error expected below can only come from the change
        // of sign-in, not from the service's answer.
        service().script("POST", QStringLiteral("/connections/gmail/pause"), {FakeReply::json({}).held()});
        QTest::mouseClick(child(pane, "pauseMailButton"), Qt::LeftButton);
        // Makes sure the request reached the service under the old sign-in before that sign-in
        // ends.
        QTRY_COMPARE(service().heldCount(), 1);
        if (signOut) {
            m_fixture->client->clear();
            state().setAccount(std::nullopt);
        } else {
            // Replaces only the tokens. The account stays set, so this row tests a new sign-in
            // apart from any loss of the account.
            m_fixture->client->store(TokenSet::fromJson(service().issueTokens()));
        }
        service().releaseHeld();
        QTRY_COMPARE(state().error(), std::optional<QString>(QStringLiteral("The request could not be completed.")));
        // Looked up from the window, because after a sign-out the Mail pane is no longer there to
        // hold it.
        QTRY_COMPARE(m_window->findChild<QLabel*>("settingsError")->text(),
                     QStringLiteral("The request could not be completed."));
    }

    void anUnreachableServiceDoesNotSignOut()
    {
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        // Only the service goes; the client stays alive, since the state still points to it. From
        // here on the test must not call service().
        m_fixture->service.reset();
        QTest::mouseClick(child(pane, "pauseMailButton"), Qt::LeftButton);
        QTRY_COMPARE(state().error(), std::optional<QString>(QStringLiteral("Server unavailable.")));
        QVERIFY(state().account());
        QCOMPARE(m_window->view()->currentPane(), SettingsPane::mail);
        QCOMPARE(pane->connections().size(), size_t(2));
    }

    // A 401 ends the session instead of merely showing an error. With the account gone the Mail
    // pane is no longer allowed, and the window falls back to General.
    void aRefusedSessionSignsOut()
    {
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        service().script("POST", QStringLiteral("/connections/gmail/pause"),
                         {FakeReply::detail(401, "Session expired.")});
        QTest::mouseClick(child(pane, "pauseMailButton"), Qt::LeftButton);
        QTRY_VERIFY(!state().account());
        QTRY_COMPARE(m_window->view()->currentPane(), SettingsPane::general);
    }

    // Both records came with the first list, so switching needs no request. Choosing the other
    // provider refills the editors from its record and withdraws the permission, so neither
    // unsaved text nor consent carries over from one mailbox to the other.
    void theProviderSwitchSendsNothing()
    {
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        pane->setConfirmAction(true);
        child<QPlainTextEdit>(pane, "excludedSendersEditor")->setPlainText(QStringLiteral("unsaved"));
        service().clearRequests();
        auto* providers = child<BrandSegmentsBar>(pane, "mailProviderSwitch");
        QVERIFY(providers);
        QList<QAbstractButton*> segments = providers->findChildren<QAbstractButton*>();
        QCOMPARE(segments.size(), 2);
        // The provider already shown keeps what was typed.
        QTest::mouseClick(segments.at(0), Qt::LeftButton);
        QCOMPARE(child<QPlainTextEdit>(pane, "excludedSendersEditor")->toPlainText(), QStringLiteral("unsaved"));
        QVERIFY(pane->confirmAction());
        QTest::mouseClick(segments.at(1), Qt::LeftButton);
        QCOMPARE(pane->selected(), QStringLiteral("outlook"));
        QTRY_COMPARE(text(pane, "mailHeading"), QStringLiteral("outlook-admin@example.com"));
        // Outlook's record is paused, so the button changes along with the heading.
        QCOMPARE(text(pane, "pauseMailButton"), QStringLiteral("Resume"));
        QCOMPARE(child<QPlainTextEdit>(pane, "excludedSendersEditor")->toPlainText(),
                 QStringLiteral("news@example.com"));
        QVERIFY(!pane->confirmAction());
        QVERIFY(service().requests().isEmpty());
    }

    // Without a record for the provider only the switch and Refresh show; the editors keep their text.
    void aProviderWithoutRecord()
    {
        service().connections = QJsonArray{connectionOf("outlook", "active")};
        signIn(QStringLiteral("admin"));
        makeWindow();
        m_window->show();
        QTRY_VERIFY(shownPane());
        NativeMailSettings* pane = shownPane();
        QTRY_COMPARE(pane->connections().size(), size_t(1));
        QVERIFY(shown(pane, "mailProviderSwitch"));
        QVERIFY(shown(pane, "refreshMailButton"));
        QVERIFY(!shown(pane, "mailConnection"));
        // The editor exists although its part of the pane is hidden, so its text can be set and
        // read here.
        child<QPlainTextEdit>(pane, "excludedSendersEditor")->setPlainText(QStringLiteral("kept"));
        QTest::mouseClick(child(pane, "refreshMailButton"), Qt::LeftButton);
        // One list from opening the pane and one from the click.
        QTRY_COMPARE(listRequests(), 2);
        QCOMPARE(child<QPlainTextEdit>(pane, "excludedSendersEditor")->toPlainText(), QStringLiteral("kept"));
    }

    // Heading, state and the way to the service's page remain, while whatever would act on the
    // mailbox is gone. Passing the name to QVERIFY2 tells which widget failed.
    void aDisconnectedConnectionOffersNoControls()
    {
        service().connections = QJsonArray{connectionOf("gmail", "disconnected")};
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        QTRY_COMPARE(text(pane, "mailState"), QStringLiteral("Disconnected"));
        for (const char* name : {"mailHeading", "mailState", "manageMailButton", "mailPermissionNote"})
            QVERIFY2(shown(pane, name), name);
        for (const char* name : {"mailControls", "pauseMailButton", "mailStatistics1", "excludedSendersEditor",
                                 "mailActionMenu", "saveMailButton", "mailMoveRow"})
            QVERIFY2(!shown(pane, name), name);
    }

    void manageOpensTheServicePage()
    {
        BrowserSpy browser;
        // Set before the click, so the address goes to the spy instead of a real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        service().clearRequests();
        QTest::mouseClick(child(pane, "manageMailButton"), Qt::LeftButton);
        // Removed before the comparisons: a failing one returns at once and would leave the
        // handler registered for a spy that no longer exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // The page lies directly under the service's origin, without the API prefix the requests
        // use.
        QUrl page = service().origin();
        page.setPath(QStringLiteral("/connections"));
        QCOMPARE(browser.opened, QList<QUrl>{page});
        QVERIFY(service().requests().isEmpty());
    }

    // A reply that arrives after its pane went, or after the window closed, changes nothing: no list, no
    // error, no refresh.
    void aLateReplyChangesNothing_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("pane left") << false;
        QTest::newRow("window closed") << true;
    }

    void aLateReplyChangesNothing()
    {
        QFETCH(bool, closeWindow);
        NativeMailSettings* pane = openPane();
        QVERIFY(pane);
        // The held reply is an error, so if the pane's old request were still followed, its text
        // would turn up in the state.
        service().script("POST", QStringLiteral("/connections/gmail/pause"),
                         {FakeReply::detail(500, "Late failure.").held()});
        service().script("POST", QStringLiteral("/connections/gmail/resume"), {FakeReply::json({}).held()});
        QTest::mouseClick(child(pane, "pauseMailButton"), Qt::LeftButton);
        QTRY_COMPARE(service().heldCount(), 1);
        if (closeWindow) {
            m_window.reset();
        } else {
            leaveAndComeBack(SettingsPane::privacy);
            leaveAndComeBack(SettingsPane::mail);
            // The new pane has its own list before the old one's reply comes.
            QTRY_VERIFY(shownPane() && !shownPane()->connections().empty());
        }
        // Taken before the release, so a refresh set off by the late reply would show up as an
        // extra list.
        const int lists = listRequests();
        service().releaseHeld();
        QTRY_COMPARE(service().heldCount(), 0);
        settleLateReplies();
        QCOMPARE(state().error(), std::optional<QString>());
        // Only the test's own list: the gone pane refreshed nothing.
        QCOMPARE(listRequests(), lists + 1);
    }

    // The list the pane asks for as it comes on screen is dropped when the pane goes before it arrives.
    void theFirstListIsDroppedWithThePane()
    {
        service().script("GET", QStringLiteral("/connections"), {FakeReply::detail(500, "Too late.").held()});
        signIn(QStringLiteral("admin"));
        makeWindow();
        m_window->show();
        QTRY_COMPARE(service().heldCount(), 1);
        m_window->hide();
        service().releaseHeld();
        QTRY_COMPARE(service().heldCount(), 0);
        settleLateReplies();
        QVERIFY(!state().error());
        // Coming back shows the pane again and loads it again.
        m_window->show();
        // The dropped first list, the test's own from settleLateReplies(), and the new load make
        // three. The scripted error was used up by the first, so this load gets the real records.
        QTRY_COMPARE(listRequests(), 3);
        QTRY_COMPARE(shownPane()->connections().size(), size_t(2));
    }

    // "Admin" is there because the account type has to match "admin" exactly, capitals included.
    // The null string leaves the type as accountOf() made it.
    void onlyAnAdministratorHasThePane_data()
    {
        QTest::addColumn<QString>("accountType");
        QTest::newRow("member") << "member";
        QTest::newRow("no type") << QString();
        QTest::newRow("Admin") << "Admin";
    }

    void onlyAnAdministratorHasThePane()
    {
        QFETCH(QString, accountType);
        m_fixture->client->store(TokenSet::fromJson(service().issueTokens()));
        Account account = test::accountOf(QStringLiteral("a1"));
        if (!accountType.isNull())
            account.account_type = accountType;
        state().setAccount(account);
        // The Mail pane is asked for on purpose, to see that the window turns to General instead
        // of opening it.
        state().selectSettingsPane(SettingsPane::mail);
        makeWindow();
        m_window->show();
        QTRY_COMPARE(m_window->view()->currentPane(), SettingsPane::general);
        QVERIFY(!m_window->findChild<NativeMailSettings*>());
        settleLateReplies();
        QCOMPARE(listRequests(), 1);
        // One request of any kind, and it is the test's own list. The whole record is counted, so
        // a request to some other path would fail here too.
        QCOMPARE(service().requests().size(), 1);
    }
};

// The moc output is included below because classes with Q_OBJECT are defined in this source file
// and not in a header.
LORVANE_TEST_MAIN(TestMailPane)
#include "tst_mailpane.moc"
