// The Account, Privacy and About panes and the update card in the settings window on the offscreen platform,
// against the fake service and a small update host: refresh, sign-out, an error reply and an unreachable
// service; the permissions from the platform and the button that checks them again; clearing saved work; the
// version, the site's pages and the licence notices; and the card and its popover through each phase of an
// installation, the installer's refusal included.
#include "settings/panes/AboutPane.h"
#include "settings/panes/AccountPane.h"
#include "settings/panes/PrivacyPane.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsView.h"
#include "settings/window/SettingsWindow.h"
#include "settings/update/UpdateCard.h"
#include "settings/controls/UsageRow.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "core/account/TokenSet.h"
#include "platform/LaunchAtLogin.h"
#include "platform/Platform.h"
#include "platform/SignatureVerifier.h"
#include "session/state/AppState.h"
#include "session/update/AppUpdate.h"
#include "session/update/UpdateError.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/progress/ActivitySpinner.h"

#include "support/FakeLaunchAtLogin.h"
#include "support/FakePermissions.h"
#include "support/MetaTypes.h"
#include "support/StateFixture.h"
#include "support/TestMain.h"
#include "support/UpdateHost.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

using namespace lorvane;
using lorvane::test::FakeReply;
using lorvane::test::UpdateHost;

namespace {

// publish() routes the image under this path and imageRequests() counts by it, so both have to use
// the one constant.
const QString kImagePath = QStringLiteral("/desktop/Lorvane-2.0.dmg");
// The build number the updater is told it runs. publish() offers this plus one, 101 against 100,
// so the release counts as newer.
constexpr qint64 kRunningBuild = 100;

// Looks for a label of that name first and for a button only when there is none. A missing child
// gives a marker with its name instead of a crash, so a failed comparison prints which widget was
// not there. Hidden widgets are read too; whether one is seen is a question for shown().
QString textOf(const QWidget& parent, const QString& name)
{
    if (const auto* label = parent.findChild<QLabel*>(name))
        return label->text();
    if (const auto* button = parent.findChild<QAbstractButton*>(name))
        return button->text();
    return QStringLiteral("<no %1>").arg(name);
}

/// Whether the named child is there and would be seen with its window.
bool shown(const QWidget& parent, const QString& name)
{
    // Asking relative to the window leaves out whether the window itself is on screen, but takes
    // in every parent between. A child that does not exist counts as not shown, so a negative
    // check also holds for a page that never built the widget.
    const auto* widget = parent.findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(parent.window());
}

// Builds an account whose amounts alone vary. A limit of nullopt stands for no limit, which the
// pane shows as an infinity sign without a bar. The plan is in lower case so that the pane's
// capitalising can be seen, and the id is the one the pending jobs below carry.
Account accountWith(qint64 scanned, std::optional<qint64> scanLimit, qint64 rewrites,
                    std::optional<qint64> rewriteLimit)
{
    Account account;
    account.id = QStringLiteral("acct-1");
    account.email = QStringLiteral("writer@example.com");
    account.plan = QStringLiteral("team plus");
    account.usage.scan_words = scanned;
    account.usage.rewrites = rewrites;
    account.limits.scan_words = scanLimit;
    account.limits.rewrites = rewriteLimit;
    account.limits.period = QStringLiteral("month");
    return account;
}

/// The verifier of a build that can install updates, which this image does not pass.
class PublisherSignatures final : public SignatureVerifier
{
public:
    bool accepts(const QString&, const QString&) override { return false; }
};

// Puts a verifier into the platform that init() installed, keeping the rest of it, the fake
// permissions included. With one in place the card offers to install; without one it only explains
// how to get the new version. Call it before the release is set and the window made. The next
// init() installs a platform anew, so the change does not reach the following test.
void installSelfUpdatingBuild()
{
    Platform platform = Platform::current();
    platform.signatureVerifier = std::make_shared<PublisherSignatures>();
    Platform::install(platform);
}

} // namespace

// Every test gets its own home folder, fake service, platform and state from init(), and cleanup()
// takes them down again. A test first prepares the state with signIn() or publish(), then opens a
// window on one pane with makeWindow(), then acts through the widgets, found by object name, or
// through the state. Results that arrive through the event loop are awaited with the QTRY macros;
// plain checks after such a wait rely on the same change having arrived.
class TestSettingsPanes : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Owns the fake service and the client. m_state works with a bare pointer to that client, so
    // the fixture has to outlive the state.
    std::unique_ptr<StateFixture> m_fixture;
    std::unique_ptr<AppState> m_state;
    // Shared with the installed platform, so a test can change the answers and count the probes
    // while a window is open.
    std::shared_ptr<FakePermissions> m_permissions;
    // Null until publish() is called; imageRequests() must not be used before that.
    std::unique_ptr<UpdateHost> m_host;
    // The addresses that open() caught in place of a browser, in the order of the clicks; emptied
    // for each test.
    QList<QUrl> m_opened;

    // This and service() are valid only between init() and cleanup().
    AppState& state() { return *m_state; }
    test::FakeService& service() { return *m_fixture->service; }

    // Opens the settings on the given pane. The caller keeps the window in a local variable, so it
    // is gone before cleanup() resets the state it was built on, also when a failed check returns
    // early.
    std::unique_ptr<SettingsWindow> makeWindow(SettingsPane pane)
    {
        // Chosen before the window is built, so that it comes up with this pane.
        state().selectSettingsPane(pane);
        // The permissions come from the platform, as in the program; the login item is a fake.
        SettingsModel::Readings readings;
        readings.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        auto window = std::make_unique<SettingsWindow>(state(), new SettingsModel(readings));
        window->show();
        return window;
    }

    /// Signed in on the fake service, with the account it reports.
    void signIn(const Account& account)
    {
        // Three places have to agree: the client holds the tokens for its requests, the service
        // holds the account a refresh will return, and the state holds the one the pane shows.
        // None of this sends an account request, so a test can count those that follow from its
        // clicks.
        m_fixture->client->store(TokenSet::fromJson(service().issueTokens()));
        service().account = account.toJson();
        state().setAccount(account);
    }

    /// The updater works against the update host; the running copy is a plain folder, as on Linux, which the
    /// installer cannot replace.
    ReleaseInfo publish(bool answersImage)
    {
        // Starts the host, points the updater at it and returns a release for the test to set on
        // the state; nothing is offered until it does. With answersImage false the request for the
        // image is taken but never answered, which holds a download in its running phase for as
        // long as the test needs.
        m_host = std::make_unique<UpdateHost>();
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // release; without a host no check after this would mean anything.
        if (!m_host->listen())
            qFatal("no update host");
        qputenv(AppUpdate::kOriginVariable, m_host->origin().toLatin1());
        const QString program = m_home->filePath(QStringLiteral("program"));
        QDir().mkpath(program);
        AppUpdate::Setup setup;
        setup.applicationBundle = program;
        setup.buildText = QString::number(kRunningBuild);
        // QFAIL returns only from the lambda, but it marks the running test as failed, so a quit
        // asked for at any moment is noticed.
        setup.quit = [] { QFAIL("the program must not quit"); };
        AppUpdate::configure(setup);
        const QByteArray bytes("an image the installer will refuse");
        UpdateHost::Reply image;
        image.body = bytes;
        image.silent = !answersImage;
        m_host->route(kImagePath, image);
        // The digest and the size are taken from the very bytes the host serves, so a mismatch of
        // the content is not what ends the installation. The refusal then comes from where the
        // program lies.
        return ReleaseInfo{QStringLiteral("2.0"), kRunningBuild + 1, m_host->url(kImagePath),
                           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
                           bytes.size()};
    }

    // Counts the host's requests that contain the image's path. The tests use it to prove that
    // nothing was downloaded, or not a second time.
    int imageRequests() const { return int(m_host->requests().filter(kImagePath).size()); }

public Q_SLOTS:
    // QDesktopServices calls this by its name. It stands among the public slots because Qt Test
    // runs the private ones as tests.
    void open(const QUrl& url) { m_opened.append(url); }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard locations to Qt's test folders, away from the data of the user who
        // runs the tests.
        QStandardPaths::setTestModeEnabled(true);
        // The fake service is reached over http and the licence notices are a local file, so these
        // two schemes cover the rows that are clicked. Without the handlers a click would start a
        // real browser or viewer.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }

    void cleanupTestCase()
    {
        // The handlers belong to the whole process and point at this object, so they must not
        // outlast it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // The order matters: the preferences move to the temporary home before the language is
    // written, the fixture exists before the platform that takes its secrets, and the platform and
    // the service's address are in place before the state is built.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        // The tests compare English texts. Some of them switch the language, and setting it here
        // undoes that for the next one.
        Preferences::setUiLanguage(QStringLiteral("en"));
        // On Unix, Qt takes its temporary folder from this variable, so such files land in the
        // home and are removed with it.
        qputenv("TMPDIR", QFile::encodeName(m_home->path()));
        m_fixture = std::make_unique<StateFixture>(StateFixture::Service::fake);
        m_permissions = std::make_shared<FakePermissions>();
        Platform platform = testPlatform(m_fixture->secrets);
        platform.permissions = m_permissions;
        Platform::install(platform);
        // The links on the panes are expected under this address, so a click leads to the fake
        // service's origin and not to the real site.
        qputenv("LORVANE_SERVICE_ORIGIN", service().origin().toString().toLatin1());
        m_state = std::make_unique<AppState>(false, false, m_fixture->client.get());
        m_opened.clear();
    }

    // Takes things down in the reverse order of their dependence: the state before the client it
    // uses, the preferences off their file before its folder is deleted. Qt Test calls this after
    // a failed test as well.
    void cleanup()
    {
        m_state.reset();
        // A download still waiting for the host ends when the host goes.
        m_host.reset();
        // Lets whatever the closed connections have queued run now, while the updater's setup and
        // the variables are still those of this test.
        QCoreApplication::processEvents();
        // The setup is global; left in place, the next test would still run as build 100 from a
        // folder that has been deleted.
        AppUpdate::configure({});
        qunsetenv(AppUpdate::kOriginVariable);
        qunsetenv("LORVANE_SERVICE_ORIGIN");
        m_fixture.reset();
        Preferences::useFile({});
        m_home.reset();
    }

    // The amounts over their limits, a bar only where there is one, the plan capitalised, and the account's
    // pages on the service's site.
    void accountShowsTheAllowance()
    {
        // 12500 of 50000 has a limit and so a bar; 340 with nullopt has none and becomes "340 /
        // ∞".
        signIn(accountWith(12500, 50000, 340, std::nullopt));
        auto window = makeWindow(SettingsPane::account);
        QVERIFY(!shown(*window, QStringLiteral("signInBlock")));
        QCOMPARE(textOf(*window, QStringLiteral("accountEmail")), QStringLiteral("writer@example.com"));
        QCOMPARE(textOf(*window, QStringLiteral("accountPlan")), QStringLiteral("Team Plus"));
        auto* scanned = window->findChild<UsageRow*>(QStringLiteral("scannedWordsRow"));
        auto* humanized = window->findChild<UsageRow*>(QStringLiteral("humanizationsRow"));
        QCOMPARE(scanned->amountText(), QStringLiteral("12,500 / 50,000"));
        QVERIFY(scanned->bar()->isVisibleTo(window.get()));
        QCOMPARE(scanned->bar()->accessibleName(), QStringLiteral("Scanned words"));
        QCOMPARE(humanized->amountText(), QStringLiteral("340 / \u221e"));
        QVERIFY(!humanized->bar()->isVisibleTo(window.get()));

        const QString origin = service().origin().toString();
        // Groups share the object name of their title, so the label is looked up inside this one.
        // The title carries only the host of the service's address, without the scheme.
        QCOMPARE(window->findChild<QWidget*>(QStringLiteral("manageGroup"))
                     ->findChild<QLabel*>(QStringLiteral("settingsGroupTitle"))
                     ->text(),
                 QStringLiteral("Manage on 127.0.0.1"));
        QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("accountPageRow")), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("devicesRow")), Qt::LeftButton);
        // Comparing the whole list checks the order as well and that no click opened more than one
        // page.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(origin + QStringLiteral("/account")),
                                        QUrl(origin + QStringLiteral("/account/devices"))}));

        // In German the amounts are grouped the German way, at once.
        Preferences::setUiLanguage(QStringLiteral("de"));
        // The row found before the switch is still the one asked, so the language has to change
        // the text of the existing widget and not replace it.
        QTRY_COMPARE(scanned->amountText(), QStringLiteral("12.500 / 50.000"));
    }

    void refreshShowsTheNewAccount()
    {
        signIn(accountWith(12500, 50000, 340, 1000));
        auto window = makeWindow(SettingsPane::account);
        // Only the service learns of the new amounts, so they can reach the pane through a request
        // alone.
        service().account = accountWith(13000, 50000, 1200, 1000).toJson();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("refreshAccountButton")), Qt::LeftButton);
        auto* humanized = window->findChild<UsageRow*>(QStringLiteral("humanizationsRow"));
        // After this wait the other row needs none, as both amounts come from the same account.
        QTRY_COMPARE(humanized->amountText(), QStringLiteral("1,200 / 1,000"));
        QCOMPARE(window->findChild<UsageRow*>(QStringLiteral("scannedWordsRow"))->amountText(),
                 QStringLiteral("13,000 / 50,000"));
        // Over the limit, the bar is full.
        QCOMPARE(humanized->bar()->value(), humanized->bar()->maximum());
        // One click, one request: opening the pane must not fetch the account by itself.
        QCOMPARE(service().requestsTo("GET", QStringLiteral("/account")).size(), 1);
        QVERIFY(!state().error());
    }

    // A failed refresh or sign-out shows its message under the pane and leaves the user signed in.
    void failuresShowAndKeepTheAccount_data()
    {
        // Each row names the button, the request it causes, how the service fails and the text
        // expected. An error reply is shown in the service's own words; without a reply there is
        // nothing to quote, and the program uses its own sentence.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("refresh, error reply")
            << "refreshAccountButton" << QByteArray("GET") << "/account" << false << "The service is resting.";
        QTest::newRow("refresh, unreachable")
            << "refreshAccountButton" << QByteArray("GET") << "/account" << true << "Server unavailable.";
        QTest::newRow("sign out, error reply")
            << "signOutButton" << QByteArray("POST") << "/auth/logout" << false << "The service is resting.";
        QTest::newRow("sign out, unreachable")
            << "signOutButton" << QByteArray("POST") << "/auth/logout" << true << "Server unavailable.";
    }

    void failuresShowAndKeepTheAccount()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(bool, unreachable);
        QFETCH(QString, message);
        const Account account = accountWith(12500, 50000, 340, 1000);
        signIn(account);
        auto window = makeWindow(SettingsPane::account);
        // Three dropped replies are queued, so that a repeat of the request would be dropped as
        // well. The error reply is queued once.
        service().script(method, route,
                         unreachable
                             ? QList<FakeReply>(3, FakeReply::dropped())
                             : QList<FakeReply>{FakeReply::detail(503, QStringLiteral("The service is resting."))});
        QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
        QTRY_COMPARE(textOf(*window, QStringLiteral("settingsError")), message);
        QVERIFY(shown(*window, QStringLiteral("settingsErrorLine")));
        // The account must be equal in every compared part and the tokens still held: a sign-out
        // the service did not confirm does not sign out on this computer either.
        QCOMPARE(state().account(), std::optional(account));
        QVERIFY(m_fixture->client->tokens());
        QVERIFY(shown(*window, QStringLiteral("accountDetails")));
        QVERIFY(!shown(*window, QStringLiteral("signInBlock")));
    }

    // A later success takes away the message of a failure it ends: a reply of the service ends "the service is
    // out of reach", a Refresh that goes through ends a login item refused earlier in the window. Messages of
    // refusals a success does not end, or of something still in force, stay.
    void aLaterSuccessEndsItsFailure_data()
    {
        // The later success differs by pane: on Account it is a Refresh, on About a call for the
        // style lists. That is why the refused login item ends in one row and stays in the other.
        QTest::addColumn<SettingsPane>("pane");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("ended");
        QTest::newRow("about, unreachable") << SettingsPane::about << "unreachable" << true;
        QTest::newRow("about, unavailable") << SettingsPane::about << "unavailable" << true;
        QTest::newRow("about, refused") << SettingsPane::about << "refused" << false;
        QTest::newRow("about, login item") << SettingsPane::about << "login item" << false;
        QTest::newRow("account, login item") << SettingsPane::account << "login item" << true;
        QTest::newRow("account, unreachable") << SettingsPane::account << "unreachable" << true;
        QTest::newRow("account, in force") << SettingsPane::account << "in force" << false;
    }

    void aLaterSuccessEndsItsFailure()
    {
        QFETCH(SettingsPane, pane);
        QFETCH(QString, failure);
        QFETCH(bool, ended);
        const Account account = accountWith(12500, 50000, 340, 1000);
        signIn(account);
        auto window = makeWindow(pane);
        if (failure == QLatin1String("unreachable") || failure == QLatin1String("unavailable") ||
            failure == QLatin1String("refused")) {
            // Three ways for the account request to fail: no reply at all, a 503 without a text,
            // and a 409 with a reason. The first two tell of a service out of reach, which any
            // later reply disproves; the reason in the third still holds after one.
            const QList<FakeReply> replies =
                failure == QLatin1String("unreachable") ? QList<FakeReply>(2, FakeReply::dropped())
                : failure == QLatin1String("unavailable")
                    ? QList<FakeReply>{FakeReply::detail(503, QString())}
                    : QList<FakeReply>{FakeReply::detail(409, QStringLiteral("This account is being moved."))};
            // The refresh below has to use up these replies. One left over would meet the Refresh
            // clicked later on the Account pane, which is meant to succeed.
            service().script("GET", QStringLiteral("/account"), replies);
            // Called directly because the About pane has no Refresh button; waitFor runs the event
            // loop until the call is finished, its failure included.
            QCoro::waitFor(state().refreshAccount());
        } else if (failure == QLatin1String("login item")) {
            // Handed over as an exception, the way a refused login item reaches the state's error
            // handling, without any request to the service.
            state().handle(
                std::make_exception_ptr(LaunchAtLoginError(QString::fromLatin1(LaunchAtLogin::kEnableFailed))));
        } else {
            state().setError(QStringLiteral("Your work could not be saved on this computer."));
        }
        // Kept before the success, so that a message expected to stay is compared with itself and
        // not merely found to be there.
        const std::optional<QString> message = state().error();
        QVERIFY(message);
        QTRY_VERIFY(shown(*window, QStringLiteral("settingsErrorLine")));

        if (pane == SettingsPane::account) {
            // Amounts other than those signed in with, so that seeing 1,200 proves the refresh has
            // gone through before the error is looked at.
            service().account = accountWith(13000, 50000, 1200, 1000).toJson();
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("refreshAccountButton")), Qt::LeftButton);
            QTRY_COMPARE(window->findChild<UsageRow*>(QStringLiteral("humanizationsRow"))->amountText(),
                         QStringLiteral("1,200 / 1,000"));
        } else {
            // Any later call: here the style lists the page asks for.
            QCoro::waitFor(state().refreshStylePage());
        }
        // For "about, refused" the reason given with the 409 must still be there word for word;
        // for "about, unreachable" nothing may be left.
        QCOMPARE(state().error(), ended ? std::nullopt : message);
        QTRY_COMPARE(shown(*window, QStringLiteral("settingsErrorLine")), !ended);
    }

    void signOutShowsTheSignInBlock()
    {
        signIn(accountWith(1, 10, 0, 10));
        auto window = makeWindow(SettingsPane::account);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("signOutButton")), Qt::LeftButton);
        QTRY_VERIFY(shown(*window, QStringLiteral("signInBlock")));
        QVERIFY(!shown(*window, QStringLiteral("accountDetails")));
        // The service is told exactly once, and then both the account and the tokens are dropped.
        QCOMPARE(service().requestsTo("POST", QStringLiteral("/auth/logout")).size(), 1);
        QVERIFY(!state().account());
        QVERIFY(!m_fixture->client->tokens());
        // Signing in again shows the account without reopening the window.
        state().setAccount(accountWith(2, 10, 0, 10));
        // Only the state is given an account here, no tokens: the pane follows the state and does
        // not ask the client.
        QTRY_VERIFY(shown(*window, QStringLiteral("accountDetails")));
    }

    // While a job runs, Sign out waits and Refresh does not; signed out, the sign-in button says what it does.
    void busyState()
    {
        signIn(accountWith(1, 10, 0, 10));
        auto window = makeWindow(SettingsPane::account);
        state().setBusy(true);
        auto* signOut = window->findChild<QPushButton*>(QStringLiteral("signOutButton"));
        auto* refresh = window->findChild<QPushButton*>(QStringLiteral("refreshAccountButton"));
        QTRY_VERIFY(!signOut->isEnabled());
        // Checked after Sign out has reacted, so the busy flag has already reached the pane when
        // Refresh is found enabled.
        QVERIFY(refresh->isEnabled());
        state().setBusy(false);
        QTRY_VERIFY(signOut->isEnabled());

        // Signs out in the state alone, without a request, to get to the sign-in button.
        state().setAccount(std::nullopt);
        // Signing out rebuilds the window's pages, so the button is looked up afresh each time.
        const auto signInButton = [&] {
            // Several buttons may bear this name, so the visible one is taken. Null when there is
            // none, which lets the QTRY checks wait for the new page.
            for (auto* button : window->findChildren<QPushButton*>(QStringLiteral("signInButton")))
                if (button->isVisibleTo(window.get()))
                    return button;
            // The cast gives both returns the same type, which the deduced return type of the
            // lambda requires.
            return static_cast<QPushButton*>(nullptr);
        };
        QTRY_VERIFY(signInButton());
        QCOMPARE(signInButton()->text(), QStringLiteral("Sign in with browser"));
        QVERIFY(signInButton()->isEnabled());
        state().setBusy(true);
        QTRY_COMPARE(signInButton()->text(), QStringLiteral("Opening browser\u2026"));
        QVERIFY(!signInButton()->isEnabled());
    }

    // Each row shows the platform's answer; "Check again" asks afresh and, while the answer stays no, says in
    // this desktop's words what to look at.
    void permissions()
    {
        // Set before the window is made, as the rows show what they read when they are built.
        m_permissions->screen = true;
        m_permissions->selection = false;
        auto window = makeWindow(SettingsPane::privacy);
        auto* screen = window->findChild<PermissionRow*>(QStringLiteral("screenPermissionRow"));
        auto* selection = window->findChild<PermissionRow*>(QStringLiteral("selectionPermissionRow"));
        QCOMPARE(textOf(*screen, QStringLiteral("permissionStatus")), QStringLiteral("Granted"));
        QCOMPARE(textOf(*selection, QStringLiteral("permissionStatus")), QStringLiteral("Not granted"));
        QVERIFY(!selection->hintShown());
        auto* check = selection->findChild<QPushButton*>(QStringLiteral("permissionCheckButton"));
        QCOMPARE(check->text(), QStringLiteral("Check again"));
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("permissionCheckButton"))->isVisibleTo(window.get()));

        // Building the window may have probed already, so the click is measured against the count
        // at this point.
        const int probes = m_permissions->selectionProbes;
        QTest::mouseClick(check, Qt::LeftButton);
        // Checked without waiting: the click asks the platform before it returns.
        QCOMPARE(m_permissions->selectionProbes, probes + 1);
        QVERIFY(selection->hintShown());
        // XTest is the X11 extension for synthetic input; the hint has to name what matters on
        // this desktop.
        QVERIFY(textOf(*selection, QStringLiteral("permissionHint")).contains(QStringLiteral("XTest")));
        QVERIFY(!screen->hintShown());

        // The hint has to go with the answer: once the permission is there, the next check must
        // not leave the old advice standing.
        m_permissions->selection = true;
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(textOf(*selection, QStringLiteral("permissionStatus")), QStringLiteral("Granted"));
        QVERIFY(!selection->hintShown());

        // Coming back to the application reads them again, without a click.
        m_permissions->screen = false;
        // Sent by hand, since nothing switches between applications on the offscreen platform.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(textOf(*screen, QStringLiteral("permissionStatus")), QStringLiteral("Not granted"));
        // The answer is now no, yet there is no hint: only a click on "Check again" brings it up,
        // not a reading made on return.
        QVERIFY(!screen->hintShown());
    }

    // No text of the pane names a place or key of another system, in any interface language.
    void privacyTextsAreThisDesktops()
    {
        // The match is case-sensitive, so "Mac" at the start of a word and "macOS" are listed
        // separately. The German and Ukrainian entries are names of a settings page, which an
        // English word would not find.
        static const QRegularExpression otherSystem(
            QStringLiteral("\\bMac|macOS|Keychain|System Settings|Bedienungshilfen|Універсальний доступ"));
        for (const QString& language : L10n::languages()) {
            Preferences::setUiLanguage(language);
            // Refused in every round, so that the clicks below fill in the hints and their texts
            // are searched too.
            m_permissions->screen = false;
            m_permissions->selection = false;
            auto window = makeWindow(SettingsPane::privacy);
            for (QPushButton* check : window->findChildren<QPushButton*>(QStringLiteral("permissionCheckButton")))
                check->click();
            QStringList texts;
            // Takes every label and button of the window, hidden ones included, so a text need not
            // be on screen to be caught.
            for (const QLabel* label : window->findChildren<QLabel*>())
                texts << label->text();
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
                texts << button->text();
            // The language stands in front of the text in the failure message, as all languages
            // run in one test function.
            for (const QString& text : texts)
                QVERIFY2(!otherSystem.match(text).hasMatch(), qPrintable(language + QStringLiteral(": ") + text));
        }
    }

    void clearSavedWork_data()
    {
        // Clearing is open only to a signed-in user with neither a job pending nor a capture
        // running; each of the other rows breaks one of these conditions.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("capturing");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("signed out") << false << false << false << false;
        QTest::newRow("signed in") << true << false << false << true;
        QTest::newRow("job pending") << true << true << false << false;
        QTest::newRow("capturing") << true << false << true << false;
    }

    void clearSavedWork()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, pending);
        QFETCH(bool, capturing);
        QFETCH(bool, enabled);
        if (signedIn)
            signIn(accountWith(1, 10, 0, 10));
        auto window = makeWindow(SettingsPane::privacy);
        // Set after the window is there, so the button has to follow the change and not just start
        // out right.
        if (pending)
            state().setPending(PendingJob::fromMode(ToolMode::ravizezu, RichDocument::fromText(QStringLiteral("text")),
                                                    QStringLiteral("auto"), std::nullopt, QStringLiteral("acct-1"),
                                                    std::nullopt));
        state().setCapturing(capturing);
        auto* clear = window->findChild<QPushButton*>(QStringLiteral("clearSavedWorkButton"));
        QTRY_COMPARE(clear->isEnabled(), enabled);
        if (!enabled) {
            // Enabled again as soon as the job or capture ends.
            if (pending || capturing) {
                // Both are reset, though in each row only one was set. The signed-out row is left
                // out, since ending a job would not enable its button.
                state().setPending(std::nullopt);
                state().setCapturing(false);
                QTRY_VERIFY(clear->isEnabled());
            }
            return;
        }
        // The click only asks. The question must open without blocking, or the next lines would
        // not run until someone had answered it.
        clear->click();
        QVERIFY(window->view()->model().confirmClear());
        QVERIFY(window->view()->clearDataAlert());
        // Declining has to take back the model's flag as well, not just close the alert.
        window->view()->clearDataAlert()->reject();
        QVERIFY(!window->view()->model().confirmClear());
    }

    void aboutShowsTheBuildAndOpensItsPages()
    {
        auto window = makeWindow(SettingsPane::about);
        // No updater setup is made here, so this is the version and build the program itself
        // carries; the text has to change together with them.
        QCOMPARE(textOf(*window, QStringLiteral("aboutVersion")), QStringLiteral("Version 0.1.0 (1)"));
        QCOMPARE(textOf(*window, QStringLiteral("updateStatus")),
                 QStringLiteral("Check whether a newer version is available."));
        QVERIFY(!shown(*window, QStringLiteral("installUpdateButton")));
        QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("websiteRow")), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("licencesRow")), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.at(0), service().origin());
        QVERIFY(m_opened.at(1).isLocalFile());
        // Only the end of the path is fixed, as the part before it depends on where the build
        // lies. The file must exist there too, or the row would open nothing.
        QVERIFY(m_opened.at(1).toLocalFile().endsWith(QStringLiteral("/share/doc/lorvane/THIRD_PARTY_NOTICES.txt")));
        QVERIFY(QFile::exists(m_opened.at(1).toLocalFile()));
    }

    void checkForUpdates_data()
    {
        QTest::addColumn<bool>("hostAnswers");
        QTest::addColumn<QString>("status");
        QTest::newRow("up to date") << true << "Lorvane is up to date.";
        QTest::newRow("unreachable") << false << "Could not check for updates. Check your connection and try again.";
    }

    void checkForUpdates()
    {
        QFETCH(bool, hostAnswers);
        QFETCH(QString, status);
        // The returned release is not used: nothing puts it on the state, so the status can come
        // only from the check itself.
        publish(true);
        // Replaces the origin publish() has just set, so it has to come after that call and before
        // the click.
        if (!hostAnswers)
            qputenv(AppUpdate::kOriginVariable, "http://127.0.0.1:9");
        auto window = makeWindow(SettingsPane::about);
        auto* check = window->findChild<QPushButton*>(QStringLiteral("checkForUpdatesButton"));
        QTest::mouseClick(check, Qt::LeftButton);
        QTRY_COMPARE(textOf(*window, QStringLiteral("updateStatus")), status);
        // Either result must leave the button ready for another try.
        QVERIFY(check->isEnabled());
    }

    void noReleaseNoCard()
    {
        auto window = makeWindow(SettingsPane::about);
        QVERIFY(!shown(*window, QStringLiteral("updateCard")));
    }

    // The sidebar's card shows its title whole in every language, at most shrunk, never cut
    // ("Lorvane aktualisier…").
    void cardTitleFitsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        // One row per language the program offers, so a new translation is tested without a change
        // here.
        for (const QString& language : L10n::languages())
            QTest::newRow(qPrintable(language)) << language;
    }

    void cardTitleFitsInEveryLanguage()
    {
        QFETCH(QString, language);
        Preferences::setUiLanguage(language);
        state().setUpdate(publish(false));
        auto window = makeWindow(SettingsPane::about);
        auto* card = window->findChild<UpdateCard*>(QStringLiteral("updateCard"));
        QTRY_VERIFY(card->isVisibleTo(window.get()));
        // The title is fitted to the card's width, which means nothing until the layout has run.
        QTRY_VERIFY(card->width() > 100);
        QVERIFY(!card->text().isEmpty());
        // The second part of shownTitle() is the text as drawn. It equals the full title only when
        // nothing was cut off; a smaller font is allowed.
        QCOMPARE(card->shownTitle().second, card->text());
    }

    // A job still running refuses the installation; the popover says so with "Try again", which starts the
    // download once the job has ended. While it downloads the card spins and takes no clicks.
    void cardThroughAFailureAndADownload()
    {
        installSelfUpdatingBuild();
        state().setUpdate(publish(false));
        // The waiting job is what stands in the way of the installation.
        state().setPending(PendingJob::fromMode(ToolMode::ravizezu, RichDocument::fromText(QStringLiteral("text")),
                                                QStringLiteral("auto"), std::nullopt, QStringLiteral("acct-1"),
                                                std::nullopt));
        auto window = makeWindow(SettingsPane::about);
        auto* card = window->findChild<UpdateCard*>(QStringLiteral("updateCard"));
        QTRY_VERIFY(card->isVisibleTo(window.get()));
        QCOMPARE(card->accessibleName(), QStringLiteral("Update Lorvane, Version 2.0"));
        QCOMPARE(textOf(*window, QStringLiteral("updateStatus")), QStringLiteral("A new version is available: 2.0"));
        QVERIFY(shown(*window, QStringLiteral("installUpdateButton")));

        QTest::mouseClick(card, Qt::LeftButton);
        BrandPopup* popover = card->popover();
        QVERIFY(popover && popover->isVisible());
        QTRY_VERIFY(shown(*popover, QStringLiteral("updateFailure")));
        QCOMPARE(textOf(*popover, QStringLiteral("updateFailure")),
                 QStringLiteral("Finish or stop the current process before updating."));
        QCOMPARE(textOf(*popover, QStringLiteral("updatePopoverTitle")), QStringLiteral("Update Lorvane \u00b7 2.0"));
        QVERIFY(shown(*popover, QStringLiteral("updateTryAgain")));
        QVERIFY(!shown(*popover, QStringLiteral("updateRefusal")));
        // The refusal comes before the download, so the host has not been asked for anything yet.
        QCOMPARE(imageRequests(), 0);

        state().setPending(std::nullopt);
        popover->findChild<QPushButton*>(QStringLiteral("updateTryAgain"))->click();
        // The host has the request and will not answer it, so the phase stays at downloading for
        // all the checks that follow.
        QTRY_COMPARE(imageRequests(), 1);
        QVERIFY(popover->isVisible());
        QTRY_VERIFY(shown(*popover, QStringLiteral("updateProgressText")));
        QCOMPARE(textOf(*popover, QStringLiteral("updateProgressText")),
                 QStringLiteral("Downloading the update\u2026"));
        QTRY_VERIFY(!card->isEnabled());
        QVERIFY(card->findChild<ActivitySpinner*>()->isVisibleTo(window.get()));
        QVERIFY(!shown(*window, QStringLiteral("installUpdateButton")));
        // While a download runs, neither installing nor checking can be started from the pane.
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("checkForUpdatesButton"))->isEnabled());
        // Closing the popover clears the window's flag; the download goes on.
        popover->close();
        QTRY_VERIFY(!window->view()->model().updatePresented());
        // Closing hides only the popover; the phase must be the same as before.
        QCOMPARE(state().updatePhase(), UpdatePhase::downloading());
    }

    // The installer refuses a version it cannot put in place. The card says so where it happens, offers no
    // retry, and a click shows the refusal again without downloading the image once more.
    void cardShowsTheRefusalAndDoesNotLoop()
    {
        installSelfUpdatingBuild();
        state().setUpdate(publish(true));
        auto window = makeWindow(SettingsPane::about);
        auto* card = window->findChild<UpdateCard*>(QStringLiteral("updateCard"));
        QTRY_VERIFY(card->isVisibleTo(window.get()));
        // Each change of phase is recorded as it happens, because downloading may be over before a
        // waiting check would look.
        QList<UpdatePhase> phases;
        const QMetaObject::Connection following =
            connect(m_state.get(), &AppState::updatePhaseChanged, this, [&] { phases.append(state().updatePhase()); });

        QTest::mouseClick(card, Qt::LeftButton);
        BrandPopup* popover = card->popover();
        QVERIFY(popover);
        QTRY_VERIFY(shown(*popover, QStringLiteral("updateRefusal")));
        QCOMPARE(phases.first(), UpdatePhase::downloading());
        // The expected text is made from the error kind, so rewording the message does not break
        // the test while a refusal for another reason does.
        QCOMPARE(phases.last(), UpdatePhase::failed(UpdateError(UpdateError::Kind::location).description()));
        QCOMPARE(textOf(*popover, QStringLiteral("updateRefusal")),
                 UpdateError(UpdateError::Kind::location).description());
        QVERIFY(!shown(*popover, QStringLiteral("updateTryAgain")));
        QVERIFY(!shown(*popover, QStringLiteral("updateFailure")));
        QVERIFY(!shown(*popover, QStringLiteral("updateProgressText")));
        QCOMPARE(imageRequests(), 1);
        // Unlike during a download, the card must take clicks, or the refusal could not be shown
        // again.
        QVERIFY(card->isEnabled());
        // Nothing offers to start it again, and the status says only what is true.
        QTRY_VERIFY(!shown(*window, QStringLiteral("installUpdateButton")));
        QCOMPARE(textOf(*window, QStringLiteral("updateStatus")), QStringLiteral("A new version is available: 2.0"));

        popover->close();
        // The card gives up its popover once it is closed, so the next click has to make a new one
        // that shows the refusal from the kept phase.
        QTRY_VERIFY(!card->popover());
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(card->popover());
        QVERIFY(shown(*card->popover(), QStringLiteral("updateRefusal")));
        // Gives a download started by mistake the chance to show itself before the counts are
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(imageRequests(), 1);
        // The whole course has three changes, from downloading to the refusal. The second click
        // adds none; a new start would.
        QCOMPARE(phases.size(), 3);
        // The lambda writes to a local list, while the state lives on until cleanup(), so the
        // connection ends with the test.
        disconnect(following);
    }

    // This build cannot install a new version (Linux has no signature to check one against): the card says
    // at once that one is available, and the About pane and the card's popover how to get it. Nothing is
    // downloaded, however often the card is clicked.
    void aBuildThatCannotInstallSaysHowToGetIt()
    {
        // installSelfUpdatingBuild() is not called here, so the platform is the one from init(),
        // without a verifier. The host would serve the image, so a count of zero below means that
        // nobody asked for it.
        state().setUpdate(publish(true));
        auto window = makeWindow(SettingsPane::about);
        auto* card = window->findChild<UpdateCard*>(QStringLiteral("updateCard"));
        QTRY_VERIFY(card->isVisibleTo(window.get()));
        QCOMPARE(card->text(), QStringLiteral("Update available"));
        QCOMPARE(card->accessibleName(), QStringLiteral("Update available, Version 2.0"));
        const QString how = QStringLiteral("Lorvane cannot update itself on this computer. Build and install the new "
                                           "version the way you installed this one.");
        QTRY_VERIFY(shown(*window, QStringLiteral("updateManual")));
        QCOMPARE(textOf(*window, QStringLiteral("updateManual")), how);
        QVERIFY(!shown(*window, QStringLiteral("installUpdateButton")));
        QCOMPARE(textOf(*window, QStringLiteral("updateStatus")), QStringLiteral("A new version is available: 2.0"));

        // Twice, because the second click meets a card whose popover has been opened and closed
        // before.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(card, Qt::LeftButton);
            QVERIFY(card->popover());
            QTRY_VERIFY(shown(*card->popover(), QStringLiteral("updateManual")));
            QCOMPARE(textOf(*card->popover(), QStringLiteral("updateManual")), how);
            QVERIFY(!shown(*card->popover(), QStringLiteral("updateProgressText")));
            QVERIFY(!shown(*card->popover(), QStringLiteral("updateTryAgain")));
            card->popover()->close();
            // Waiting until the card has let go of the popover makes sure that the next round
            // tests a new one.
            QTRY_VERIFY(!card->popover());
        }
        QCoreApplication::processEvents();
        QCOMPARE(imageRequests(), 0);
        // Not even a failed phase: a build that cannot install never starts, so the phase stays as
        // it was.
        QCOMPARE(state().updatePhase(), UpdatePhase::idle());
    }
};

LORVANE_TEST_MAIN(TestSettingsPanes)
#include "tst_settingspanes.moc"
