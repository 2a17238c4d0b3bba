/*
 * Drives a real AppState against a fake service, an in-memory secret store and a local update
 * host, and checks what a user's session goes through: start-up restore, sign-in, sign-out, style
 * page refresh, update check and installation. A test first prepares tokens, a saved workspace or
 * scripted replies and then creates the state, because the start-up restore reads what is there by
 * then. Requests reaching the fake service are logged in order in m_events, which the tests
 * compare to prove both what was sent and what was not. Update tests start with setUpUpdater(),
 * which changes process-wide settings that cleanup() takes back after the test.
 */
#include "core/account/Account.h"
#include "core/Bundle.h"
#include "core/json/Json.h"
#include "core/json/ReferenceDate.h"
#include "core/account/TokenSet.h"
#include "platform/SignatureVerifier.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/update/AppUpdate.h"
#include "session/signin/BrowserAuthentication.h"
#include "session/update/BundleFiles.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "session/update/UpdateError.h"
#include "support/StateFixture.h"
#include "support/Await.h"
#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/UpdateHost.h"
#include "support/TestPlatform.h"
#include "support/Files.h"
#include "support/UpdateFixtures.h"
#include "support/TextSamples.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/RichBridge.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <chrono>
#include <memory>
#include <unistd.h>

using namespace lorvane;

namespace lorvane {
// Says which phase a failed comparison saw, with the message of a failure.
char* toString(const UpdatePhase& phase)
{
    // The name is looked up by the number of the kind, so this list has to keep the order of the
    // enumerators and needs an entry for each of them.
    static const char* const names[] = {"failed", "idle", "downloading", "installing"};
    // A phase without a message prints as its bare name, such as "idle"; one with a message prints
    // as "failed: " and the text.
    const QByteArray text = QByteArray(names[int(phase.kind())]) +
                            (phase.message().isEmpty() ? QByteArray() : ": " + phase.message().toUtf8());
    // Qt Test releases the returned string with delete[], so it has to be a qstrdup() copy and not
    // a pointer into the local byte array.
    return qstrdup(text.constData());
}
} // namespace lorvane
using lorvane::test::FakeReply;
using lorvane::test::FakeService;
using lorvane::test::RecordedRequest;
using lorvane::test::UpdateHost;

namespace {
using test::contentsOf;
using test::kImagePath;
using test::kManifestPath;
using test::kRunningBuild;
using test::words;
using test::writeFile;
using test::writeScript;

// Saved workspaces and pending jobs carry this ID. It has to equal the ID of the account the fake
// service returns, or the restore would look for another workspace file.
const QString kAccount = QStringLiteral("acct-1");
// Plays the disk-image tool: the image is a tar archive that "attach" unpacks into the mount point.
constexpr char kImageToolScript[] = R"SH(#!/bin/sh
case "$1" in
attach) tar -xf "$7" -C "$6" || exit 1 ;;
detach) rm -rf "$2"/* ;;
esac
exit 0
)SH";

// Stands in for the shell of the relaunch: writes its arguments to the file it is told.
constexpr char kLaunchLoggerScript[] = R"SH(#!/bin/sh
printf '%s\n' "$@" > "$LORVANE_TEST_LAUNCH_LOG"
)SH";

// The default of setUpUpdater(): with it an installation can run through to the replaced bundle,
// although the test image carries no signature.
class AcceptingVerifier final : public SignatureVerifier
{
public:
    bool accepts(const QString&, const QString&) override { return true; }
};

/// A verifier that could accept a release, but not this one.
class RefusingVerifier final : public SignatureVerifier
{
public:
    // This answer ends an installation in the failed phase with the signature message, and the
    // installed program stays the old one.
    bool accepts(const QString&, const QString&) override { return false; }
};

// Builds a job for kAccount. With an ID it counts as accepted by the service and is polled after a
// restore; with nullopt it is submitted again under its own key.
PendingJob jobOf(const QString& text, std::optional<QString> id)
{
    // fromMode() is not given the ID, so it is set on the finished job below.
    PendingJob job = PendingJob::fromMode(ToolMode::ravizezu, RichDocument::fromText(text), QStringLiteral("auto"),
                                          std::nullopt, kAccount, std::nullopt);
    job.id = std::move(id);
    return job;
}

// The smallest answer to a status poll that the tests need: the ID and the status, with no result
// in it.
FakeReply jobStatusReply(const QString& id, const QString& status)
{
    return FakeReply::json(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("status"), status}});
}

// Only the revision, language and state matter to the tests; the two counts are fixed fillers.
QJsonObject profileJson(const QString& revision, const QString& language, const QString& state)
{
    return QJsonObject{{QStringLiteral("revision"), revision},
                       {QStringLiteral("language"), language},
                       {QStringLiteral("state"), state},
                       {QStringLiteral("word_count"), 1000},
                       {QStringLiteral("sample_count"), 3}};
}

// Writes a minimal application bundle: a property list with identifier and build number, and the
// program file. The installed application and the one in the image are both made here, so they
// share the identifier and differ in build and program bytes; tests read the program file to see
// which version is in place.
void makeInstalledBundle(const QString& path, const QByteArray& program, qint64 build)
{
    writeFile(path + QStringLiteral("/Contents/Info.plist"),
              QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                "  <key>CFBundleIdentifier</key>\n  <string>") +
                  kBundleIdentifier + QByteArrayLiteral("</string>\n  <key>CFBundleVersion</key>\n  <string>") +
                  QByteArray::number(build) + QByteArrayLiteral("</string>\n</dict>\n</plist>\n"));
    writeFile(path + QStringLiteral("/Contents/MacOS/Lorvane"), program);
}

} // namespace

// Qt Test runs the private slots as tests and calls init() and cleanup() around every data row as
// well, so rows of one test do not see each other's state. A slot ending in _data supplies the
// rows for the slot of the same name.
class TestSessionOps : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> m_fixture;
    // Declared after the fixture, so that destruction in reverse order also ends the state before
    // the client it holds a plain pointer to.
    std::unique_ptr<AppState> m_state;
    // Makes the requests of the pretended browser, apart from the client under test.
    QNetworkAccessManager m_browser;
    // The time the state sees. init() sets it once and it then stands still, so ages computed from
    // it are exact to the second.
    QDateTime m_now;
    // Requests the fake service has received, oldest first, in the form "GET /account". Tests
    // clear it to look only at what follows.
    QStringList m_events;
    // How often the state has called its resize callback.
    int m_resizes = 0;
    // Pages opened through followingBrowser(); an opener that a test sets itself is not counted
    // here.
    int m_opened = 0;
    // The updater's stand-ins.
    QByteArray m_originalTemp;
    // Exists only in tests that call setUpUpdater(); null in the others.
    std::unique_ptr<UpdateHost> m_host;
    // Folder inside the fixture's home that holds the installed bundle, the tools, the image and
    // the temporary files of an update test.
    QString m_updateRoot;
    // Counts the calls to quit, which would otherwise end the test process.
    int m_quits = 0;
    // Every phase change in order, so that a test can check the phases passed through and not just
    // the last one.
    QList<UpdatePhase> m_phases;

    // Usable only after makeState(), since it dereferences the pointer unchecked; helpers that may
    // run without a state test m_state first.
    AppState& state() { return *m_state; }

    // Creates the state as the application does (or without the start-up restore), with a clock and waits
    // the test controls. The start-up restore runs from the event loop, after this has returned.
    void makeState(bool restoreSession)
    {
        // With restoreSession set, tokens and the saved workspace must already be in place when
        // the event loop next runs.
        m_state = std::make_unique<AppState>(restoreSession, true, m_fixture->client.get());
        // The lambda reads m_now at each call, so a later change of the member would reach the
        // state too.
        state().setClock([this] { return m_now; });
        // Waits run a hundred times faster: a wait of 2 seconds becomes 2 * 10 = 20 milliseconds.
        // The stop token is handed on, so a cancelled wait still ends early.
        state().setWait([](double seconds, std::stop_token stop) {
            return AppState::sleep(std::chrono::milliseconds(qRound(seconds * 10)), std::move(stop));
        });
        state().resize = [this] { ++m_resizes; };
        // This replaces the opener on every new state, so a test that wants another browser has to
        // set it after makeState().
        state().authentication().setOpener(followingBrowser());
    }

    // A browser that opens the service's sign-in page, which hands the callback straight back.
    BrowserAuthentication::Opener followingBrowser()
    {
        // The opener returns at once and the callback follows from the event loop when the page
        // request finishes, much as with a real browser.
        return [this](const QUrl& url) {
            ++m_opened;
            QNetworkRequest request(url);
            // The callback address is in the Location header of the sign-in page's answer.
            // Following the redirect automatically would try to load that address instead of
            // handing it over.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply = m_browser.get(request);
            connect(reply, &QNetworkReply::finished, this, [this, reply] {
                // The reply is still emitting its signal here, so it is deleted later from the
                // event loop and not directly.
                reply->deleteLater();
                // The answer can arrive after cleanup() or the test has dropped the state, in
                // which case there is nobody to hand it to.
                if (m_state)
                    m_state->authentication().receiveCallback(QUrl::fromEncoded(reply->rawHeader("Location")));
            });
            // Tells the sign-in that the page was opened; false would end it with "Could not open
            // the browser."
            return true;
        };
    }

    // Puts tokens issued by the service straight into the client, without a browser, so m_opened
    // stays 0. Call it before makeState(true), whose restore needs them.
    void signIn() { m_fixture->client->store(TokenSet::fromJson(m_fixture->service->issueTokens())); }

    // Stores the workspace under the file name of its own account, which is where the restore
    // looks once it knows who is signed in.
    void saveWorkspace(const StoredWorkspace& workspace)
    {
        EncryptedStore::save(workspace, StoredWorkspace::fileName(workspace.accountID));
    }

    // Makes a workspace saved one minute before the test's clock, well within the 30 days it may
    // be restored. The text belongs to the "ravizezu" mode; a pending job brings its own text,
    // which may differ so that tests can tell which of the two the editor shows.
    StoredWorkspace workspaceOf(const QString& text, std::optional<PendingJob> pending = std::nullopt)
    {
        StoredWorkspace workspace;
        workspace.accountID = kAccount;
        workspace.savedAt = m_now.addSecs(-60);
        workspace.documents.insert(QStringLiteral("ravizezu"), RichDocument::fromText(text));
        workspace.pending = std::move(pending);
        return workspace;
    }

    /// What is on disk once the saves asked for so far are written.
    std::optional<StoredWorkspace> saved()
    {
        // Saves are written in the background, so reading without this wait could find the
        // previous file or none. Without a state there are none to wait for.
        if (m_state)
            m_state->workspace().waitForSaves();
        return EncryptedStore::read<StoredWorkspace>(StoredWorkspace::fileName(kAccount));
    }

    // Spells the path out so that tests can damage the file or check that it exists without going
    // through the store. It has to agree with StoredWorkspace::fileName().
    QString workspacePath() const
    {
        return EncryptedStore::folder() + QStringLiteral("/workspace-") + kAccount + QStringLiteral(".encrypted");
    }

    // Reduces the editor's content to plain text; formatting plays no part in these comparisons.
    QString inputText() { return RichBridge::document(state().input()).text(); }

    // The updater works with stand-ins: an update host on 127.0.0.1, a disk-image tool that unpacks tar
    // archives, a verifier that accepts, a shell that only logs its arguments, and a counted quit.
    void setUpUpdater(std::shared_ptr<SignatureVerifier> verifier = std::make_shared<AcceptingVerifier>())
    {
        m_updateRoot = m_fixture->home->filePath(QStringLiteral("update"));
        QVERIFY(QDir().mkpath(m_updateRoot + QStringLiteral("/tmp")));
        // Keeps the updater's temporary files inside the fixture's home; cleanup() restores the
        // previous value for the next test.
        qputenv("TMPDIR", QFile::encodeName(m_updateRoot + QStringLiteral("/tmp")));
        // The logging script inherits this variable and writes its arguments there, so the file's
        // existence shows that the relaunch was started.
        qputenv("LORVANE_TEST_LAUNCH_LOG", QFile::encodeName(m_updateRoot + QStringLiteral("/launch.log")));
        writeScript(m_updateRoot + QStringLiteral("/tools/hdiutil"), kImageToolScript);
        writeScript(m_updateRoot + QStringLiteral("/tools/logger"), kLaunchLoggerScript);
        // The program text "old program" is what tests look for when an installation must not have
        // changed anything.
        makeInstalledBundle(installedBundle(), "old program", kRunningBuild);
        m_host = std::make_unique<UpdateHost>();
        QVERIFY(m_host->listen());
        // Points the update requests at the local host. It has to listen first, because its origin
        // is read here.
        qputenv(AppUpdate::kOriginVariable, m_host->origin().toLatin1());
        m_quits = 0;
        AppUpdate::Setup setup;
        setup.applicationBundle = installedBundle();
        // The running build is the yardstick for updates: publish(kRunningBuild + 1) offers a
        // newer one.
        setup.buildText = QString::number(kRunningBuild);
        setup.diskImageTool = m_updateRoot + QStringLiteral("/tools/hdiutil");
        setup.shell = m_updateRoot + QStringLiteral("/tools/logger");
        setup.quit = [this] { ++m_quits; };
        AppUpdate::configure(setup);
        Platform platform = testPlatform(m_fixture->secrets);
        // The replacement is made on the local copy, so it has to happen before that copy is
        // installed below.
        if (verifier)
            platform.signatureVerifier = std::move(verifier);
        Platform::install(platform);

        // No start-up restore runs here, so the account is set by hand and no session traffic
        // mixes with the update requests.
        makeState(false);
        state().setAccount(Account::fromJson(m_fixture->service->account));
        // Cleared before the connection is made, so that m_phases holds only what the test itself
        // causes.
        m_phases.clear();
        connect(m_state.get(), &AppState::updatePhaseChanged, this, [this] { m_phases.append(state().updatePhase()); });
    }

    // Depends on m_updateRoot, so it gives a usable path only once setUpUpdater() has set that.
    QString installedBundle() const { return m_updateRoot + QStringLiteral("/Applications/Lorvane.app"); }

    // Serves a manifest of build `build` and an image holding that build; the release the manifest names.
    ReleaseInfo publish(qint64 build)
    {
        // The archive is made from inside this folder, which puts Lorvane.app at the top of the
        // image and so directly in the mount point after unpacking.
        const QString content = m_updateRoot + QStringLiteral("/content");
        makeInstalledBundle(content + QStringLiteral("/Lorvane.app"), "new program", build);
        const QString image = m_updateRoot + QStringLiteral("/image.tar");
        QProcess tar;
        // The same build always makes the same bytes: the archive keeps no time, owner or listing order
        // that could differ between two publications, which would change the image's checksum.
        tar.start(QStringLiteral("tar"),
                  {QStringLiteral("--sort=name"), QStringLiteral("--mtime=@0"), QStringLiteral("--owner=0"),
                   QStringLiteral("--group=0"), QStringLiteral("--numeric-owner"), QStringLiteral("-C"), content,
                   QStringLiteral("-cf"), image, QStringLiteral(".")});
        tar.waitForFinished(30000);
        const QByteArray bytes = contentsOf(image);
        // Checksum and size are taken from the very bytes that are served, so the release
        // describes its image exactly.
        const ReleaseInfo release{
            QStringLiteral("2.0"), build, m_host->url(kImagePath),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()), bytes.size()};
        UpdateHost::Reply imageReply;
        imageReply.body = bytes;
        // Setting the route again replaces the earlier reply; a second publish() thus brings back
        // an image that a test had made answer 404.
        m_host->route(kImagePath, imageReply);
        UpdateHost::Reply manifest;
        manifest.body = Json::compact(release.toJson());
        // The manifest is served as the compact JSON of the same release that is returned, so a
        // lookup must yield a value equal to it.
        m_host->route(kManifestPath, manifest);
        return release;
    }

    // Replaces only the manifest's answer; the image stays as published. The tests use 404, which
    // a user's check reports as up to date, and 500, which it reports as unreachable.
    void routeManifest(int status)
    {
        UpdateHost::Reply reply;
        reply.status = status;
        reply.body = "{}";
        m_host->route(kManifestPath, reply);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Remembered before a test changes it; it is empty when the variable was not set.
        m_originalTemp = qgetenv("TMPDIR");
        // Sends Qt's standard locations to test folders, so the user's own settings and data are
        // not touched.
        QStandardPaths::setTestModeEnabled(true);
        // Registers the type so that the service's signal can also carry it through a queued
        // connection.
        qRegisterMetaType<RecordedRequest>();
    }

    void init()
    {
        // A new fixture per test means that tokens, secrets, scripted replies and files do not
        // carry over.
        m_fixture = std::make_unique<StateFixture>(StateFixture::Service::fake);
        QVERIFY(m_fixture->home->isValid());
        QVERIFY(m_fixture->service->isListening());
        m_now = QDateTime::currentDateTimeUtc();
        // Only the counters used by all tests are reset here; setUpUpdater() resets m_quits and
        // m_phases.
        m_events.clear();
        m_resizes = 0;
        m_opened = 0;
        connect(m_fixture->service.get(), &FakeService::requestReceived, this, [this](const RecordedRequest& request) {
            QByteArray path = request.path;
            // Cuts the service's common prefix, so the tests can write the same short paths they
            // use for script().
            if (path.startsWith(FakeService::kPrefix))
                path = path.mid(qstrlen(FakeService::kPrefix));
            // Keeps the query in the log: path "/style" with query "view=page" becomes "GET
            // /style?view=page", which tells the page request from the plain "GET /style".
            if (!request.query.isEmpty())
                path += '?' + request.query;
            m_events.append(QString::fromLatin1(request.method + ' ' + path));
        });
    }

    void cleanup()
    {
        // The state goes first, since it points to the fixture's client and may still have work
        // under way.
        m_state.reset();
        // The updater's configuration is static and would otherwise reach the next test, with a
        // quit callback into this object and paths in a deleted folder.
        AppUpdate::configure({});
        qunsetenv(AppUpdate::kOriginVariable);
        // An empty value stands for a variable that was not set, so it is removed rather than set
        // to an empty path.
        if (m_originalTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_originalTemp);
        m_host.reset();
        m_fixture.reset();
    }

    void startWithoutSessionSendsAndReadsNothing()
    {
        // The workspace is there to be found, but no tokens are stored: being signed out is the
        // only reason to leave it alone.
        saveWorkspace(workspaceOf(QStringLiteral("Saved text")));
        // Saving the workspace used the store itself, so the log of calls is emptied before the
        // part under test.
        m_fixture->secrets->calls.clear();
        makeState(true);
        // Nothing is expected to happen, so there is no event to wait for; the pause gives the
        // restore from the event loop time to show itself.
        QTest::qWait(100);
        QVERIFY(m_fixture->service->requests().isEmpty());
        // The saved workspace is left alone as well: nothing containing "draft-key" was asked of
        // the secret store.
        QVERIFY(m_fixture->secrets->calls.filter(QStringLiteral("draft-key")).isEmpty());
        QCOMPARE(state().account(), std::nullopt);
    }

    void startResumesThePendingJob_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted by the service: polled again") << true;
        QTest::newRow("never accepted: submitted again with its key") << false;
    }

    void startResumesThePendingJob()
    {
        QFETCH(bool, accepted);
        signIn();
        m_fixture->service->styleProfiles = QJsonArray{profileJson("rev-1", "en", "ready")};
        // The job's six words differ from the workspace's "Editor text", so the editor check below
        // shows which one won.
        const PendingJob job = jobOf(words(6), accepted ? std::optional(QStringLiteral("job-7")) : std::nullopt);
        // Only the job with an ID needs a scripted status; the other one is created on the service
        // by the new submission and gets its usual answers.
        if (accepted)
            m_fixture->service->script("GET", "/analyze/job-7", {jobStatusReply("job-7", "completed")});
        saveWorkspace(workspaceOf(QStringLiteral("Editor text"), job));

        makeState(true);
        QTRY_VERIFY(state().account());
        QCOMPARE(state().account()->id, kAccount);
        QVERIFY(m_resizes >= 1);
        // The editor shows the job's text, and the job runs.
        QCOMPARE(inputText(), words(6));
        QTRY_COMPARE(state().status(), QStringLiteral("Complete"));
        QCOMPARE(state().profiles().size(), size_t(1));

        if (accepted) {
            // The account is asked for again after the job completes. That request may come after
            // the status has changed, hence the retrying comparison.
            QTRY_COMPARE(m_events, (QStringList{"GET /account", "GET /style", "GET /analyze/job-7", "GET /account"}));
        } else {
            // Only the first three requests are compared, because the number of polls after the
            // submission is up to the fake service.
            QCOMPARE(m_events.mid(0, 3), (QStringList{"GET /account", "GET /style", "POST /analyze"}));
            // The key sent must be the one from the saved job: it lets a service recognise a
            // repeated submission instead of starting the work twice.
            QCOMPARE(m_fixture->service->requestsTo("POST", "/analyze").first().header("Idempotency-Key"),
                     job.key.toUtf8());
        }
        QVERIFY(!state().busy());
        // The finished job must be gone from the disk too, or the next start would resume it once
        // more.
        QCOMPARE(saved()->pending, std::nullopt);
    }

    void startRestoresOrDeletesTheWorkspaceByAge_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("restored");
        // 30 days are 30 * 86,400 = 2,592,000 seconds. That age is still restored; one second more
        // is too old.
        QTest::newRow("exactly 30 days") << qint64(2'592'000) << true;
        QTest::newRow("a second more") << qint64(2'592'001) << false;
        // A negative age puts the saving time after the clock: minus 3600 becomes one hour ahead.
        // Such a workspace is kept, not treated as expired.
        QTest::newRow("saved in the future") << qint64(-3600) << true;
    }

    void startRestoresOrDeletesTheWorkspaceByAge()
    {
        QFETCH(qint64, age);
        QFETCH(bool, restored);
        signIn();
        StoredWorkspace workspace = workspaceOf(QStringLiteral("Saved text"));
        workspace.savedAt = m_now.addSecs(-age);
        saveWorkspace(workspace);

        makeState(true);
        QTRY_COMPARE(m_events.size(), 2);
        // Both expected requests are in; the short pause lets the restore finish and would reveal
        // a third request.
        QTest::qWait(50);
        QCOMPARE(m_events, (QStringList{"GET /account", "GET /style"}));
        QCOMPARE(inputText(), restored ? QStringLiteral("Saved text") : QString());
        // A workspace that is too old is not only ignored but also deleted from the disk.
        QCOMPARE(QFileInfo::exists(workspacePath()), restored);
    }

    void startWithUnreadableWorkspaceKeepsIt()
    {
        signIn();
        saveWorkspace(workspaceOf(QStringLiteral("Saved text")));
        QFile file(workspacePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Overwrites the six bytes at offsets 20 to 25 inside the encrypted content. The file
        // still exists, but can no longer be read as a workspace.
        QVERIFY(file.seek(20));
        QVERIFY(file.write("damage") == 6);
        file.close();
        makeState(true);
        QTRY_COMPARE(m_events.size(), 2);
        QVERIFY(state().account());
        QCOMPARE(inputText(), QString());
        // The unreadable file is no reason to bother the user with an error, and the sign-in
        // itself still succeeds.
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(QFileInfo::exists(workspacePath()));
    }

    void startWithNullAccountStaysSignedOut()
    {
        signIn();
        // The tokens are valid, but the service names no account for them, so there is no ID to
        // find a workspace by.
        m_fixture->service->account = QJsonValue::Null;
        saveWorkspace(workspaceOf(QStringLiteral("Saved text"), jobOf(words(6), QStringLiteral("job-7"))));
        makeState(true);
        QTRY_COMPARE(m_events.size(), 2);
        QTest::qWait(100);
        // No workspace is read; the style profiles are still asked for.
        QCOMPARE(m_events, (QStringList{"GET /account", "GET /style"}));
        QCOMPARE(state().account(), std::nullopt);
        QCOMPARE(state().pending(), std::nullopt);
        QCOMPARE(inputText(), QString());
        // The workspace with its pending job stays on disk for a later sign-in.
        QVERIFY(QFileInfo::exists(workspacePath()));
    }

    void startWithFailedAccountRequestStops()
    {
        signIn();
        // The account request is the first of the restore; when it fails, neither the style
        // request nor the poll of job-7 may follow.
        m_fixture->service->script("GET", "/account",
                                   {FakeReply::detail(503, QStringLiteral("Down for maintenance."))});
        saveWorkspace(workspaceOf(QStringLiteral("Saved text"), jobOf(words(6), QStringLiteral("job-7"))));
        makeState(true);
        QTRY_COMPARE(state().error(), std::optional(QStringLiteral("Down for maintenance.")));
        // Leaves time for requests that should not come, before the log is compared.
        QTest::qWait(100);
        QCOMPARE(m_events, QStringList{"GET /account"});
        QCOMPARE(state().pending(), std::nullopt);
        QVERIFY(!state().busy());
    }

    void loginRestoresTheSessionAndResumesTheJob_data()
    {
        QTest::addColumn<bool>("pendingJob");
        QTest::newRow("nothing pending") << false;
        QTest::newRow("a pending job") << true;
    }

    void loginRestoresTheSessionAndResumesTheJob()
    {
        QFETCH(bool, pendingJob);
        // Keeps a job from completing by itself while the test looks at the running state.
        m_fixture->service->pollsUntilComplete = 1000;
        if (pendingJob)
            // Running for as many polls as a slow machine may make before the check below: once the script
            // is used up, the service no longer knows the job.
            m_fixture->service->script("GET", "/analyze/job-7",
                                       QList<FakeReply>(100, jobStatusReply("job-7", "running")));
        saveWorkspace(workspaceOf(QStringLiteral("Saved text"),
                                  pendingJob ? std::optional(jobOf(words(6), QStringLiteral("job-7"))) : std::nullopt));
        // Without the start-up restore, whatever is restored below is the work of login().
        makeState(false);

        test::await(state().login());

        QCOMPARE(m_opened, 1);
        QVERIFY(m_fixture->client->tokens());
        QVERIFY(state().account());
        QCOMPARE(state().error(), std::nullopt);
        // The text of a pending job takes precedence over the workspace's own text.
        QCOMPARE(inputText(), pendingJob ? words(6) : QStringLiteral("Saved text"));
        // A resumed job keeps the state busy: it is being polled.
        QCOMPARE(state().busy(), pendingJob);
        if (pendingJob) {
            QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
            // The job already has an ID, so it is resumed by polling and must not be submitted a
            // second time.
            QCOMPARE(m_fixture->service->requestsTo("POST", "/analyze").size(), 0);
        }
    }

    void failedSignInLeavesNothingBusy()
    {
        makeState(false);
        // Set after makeState(), which installs the opener that would succeed.
        state().authentication().setOpener([](const QUrl&) { return false; });
        // A job kept in memory from an earlier session that ended with a refused request.
        state().setPending(jobOf(words(6), QStringLiteral("job-7")));

        test::await(state().login());

        QCOMPARE(state().error(), std::optional(QStringLiteral("Could not open the browser.")));
        QCOMPARE(state().account(), std::nullopt);
        // Also shows that the job in memory was not resumed after the failed sign-in; a running
        // job would keep the state busy.
        QVERIFY(!state().busy());
    }

    // A sign-in the secret store will not keep says what to fix in the store, and keeps the tokens nowhere
    // else: not in memory, not in a file.
    void signInSaysWhatTheSecretStoreLacks_data()
    {
        // False makes the store fail from the start; true lets it work until something is to be
        // added. Both must end the sign-in with the same message for the same status.
        QTest::addColumn<bool>("additionsOnly");
        QTest::addColumn<MemorySecretStore::Status>("status");
        QTest::addColumn<QString>("message");
        using Status = MemorySecretStore::Status;
        QTest::newRow("no secret service on the bus") << false << Status::Unavailable << Keychain::kNoSecretService;
        QTest::newRow("keyring locked") << false << Status::Locked << Keychain::kKeyringRefused;
        QTest::newRow("keyring failed") << false << Status::Failed << Keychain::kKeyringFailed;
        QTest::newRow("prompt to create the keyring dismissed") << true << Status::Locked << Keychain::kKeyringRefused;
        QTest::newRow("service gone before adding") << true << Status::Unavailable << Keychain::kNoSecretService;
        QTest::newRow("adding failed") << true << Status::Failed << Keychain::kKeyringFailed;
    }

    void signInSaysWhatTheSecretStoreLacks()
    {
        QFETCH(bool, additionsOnly);
        QFETCH(MemorySecretStore::Status, status);
        QFETCH(QString, message);
        if (additionsOnly)
            m_fixture->secrets->failAdditionsWith(status);
        else
            m_fixture->secrets->failWith(status);
        makeState(false);

        test::await(state().login());

        // One page opened and one token request sent: the sign-in got all the way to the tokens,
        // so the failure comes from keeping them.
        QCOMPARE(m_opened, 1);
        QCOMPARE(m_fixture->service->requestsTo("POST", "/auth/token").size(), 1);
        QCOMPARE(state().error(), std::optional(message));
        QCOMPARE(state().account(), std::nullopt);
        // The tokens received must be dropped from memory too, or the user would be signed in
        // until the next start only.
        QVERIFY(!m_fixture->client->tokens());
        QVERIFY(!state().busy());
        QVERIFY(m_fixture->secrets->items.isEmpty());
        // The service handed out "access-1" and "refresh-1": neither may have landed in any file.
        QDirIterator files(m_fixture->home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // Goes through the whole home of the fixture, hidden files and subfolders included.
        // Matching the start of the token names also catches tokens with other numbers.
        while (files.hasNext()) {
            const QByteArray content = contentsOf(files.next());
            QVERIFY2(!content.contains("access-") && !content.contains("refresh-"), qPrintable(files.filePath()));
        }
    }

    void newerSignInEndsTheWaitingOneQuietly()
    {
        makeState(false);
        // The first browser page is left open; the user starts again and the second one completes.
        QList<QUrl> pages;
        // Records the page and sends no callback, so the first sign-in stays waiting.
        state().authentication().setOpener([&pages](const QUrl& url) {
            pages.append(url);
            return true;
        });
        bool firstEnded = false;
        // The lambda captures nothing and takes pointers as arguments: arguments are copied into
        // the coroutine, while captures would vanish with the temporary lambda at the first
        // suspension.
        QCoro::Task<void> first = [](AppState* target, bool* ended) -> QCoro::Task<void> {
            QCoro::Task<void> login = target->login();
            co_await login;
            *ended = true;
        }(m_state.get(), &firstEnded);
        // The second sign-in may start only when the first has opened its page and is really
        // waiting.
        QTRY_COMPARE(pages.size(), 1);
        QVERIFY(state().busy());

        state().authentication().setOpener(followingBrowser());
        test::await(state().login());

        // By the time the second sign-in is done the first has returned as well, so no coroutine
        // is left waiting for a callback.
        QVERIFY(firstEnded);
        QVERIFY(state().account());
        // The ended sign-in's "Sign-in cancelled." is not shown over the one that succeeded.
        QCOMPARE(state().error(), std::nullopt);
        // Busy was set by both sign-ins; the end of the first must not leave it set.
        QVERIFY(!state().busy());
    }

    void logoutSavesAndEmptiesTheState()
    {
        signIn();
        // Keeps the job running through the sign-out, so that it is still pending when the
        // workspace is saved.
        m_fixture->service->pollsUntilComplete = 1000;
        makeState(false);
        test::await(state().restoreSession());
        QVERIFY(state().account());
        // Each mode has its own editor history. All of them get text and an undo step, so that the
        // check after the sign-out is not passed by editors that were empty anyway.
        for (ToolMode mode : allToolModes) {
            state().setMode(mode);
            state().editorHistory().setInitialized(true);
            QTextCursor cursor(state().editorHistory().textView()->document());
            cursor.insertText(toRaw(mode) + QStringLiteral(" text of five words"));
            QVERIFY(state().editorHistory().canUndo());
        }
        // The loop ends in the last mode, so the mode whose text is to be submitted is chosen
        // again.
        state().setMode(ToolMode::ravizezu);
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
        // Copied now, because the sign-out clears the pending job of the state.
        const PendingJob job = *state().pending();
        m_events.clear();

        test::await(state().logout());

        const QList<RecordedRequest> logouts = m_fixture->service->requestsTo("POST", "/auth/logout");
        QCOMPARE(logouts.size(), 1);
        QCOMPARE(logouts.first().json(), QJsonObject());
        // The request still carries the session's token, so it has to be sent before the tokens
        // are dropped.
        QVERIFY(logouts.first().header("Authorization").startsWith("Bearer "));
        QVERIFY(!m_fixture->client->tokens());
        // The session entry must leave the secret store as well, or the next start would sign the
        // user in again.
        QVERIFY(
            !m_fixture->secrets->items.contains({QString::fromLatin1(kBundleIdentifier), QStringLiteral("session")}));
        QCOMPARE(state().account(), std::nullopt);
        QCOMPARE(state().pending(), std::nullopt);
        QCOMPARE(state().result(), std::nullopt);
        QCOMPARE(state().finished(), std::nullopt);
        QVERIFY(!state().busy());
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(!state().expanded());
        QVERIFY(m_resizes >= 1);
        for (ToolMode mode : allToolModes) {
            state().setMode(mode);
            // inputText() reads the editor of the current mode, hence the switch of mode before
            // each check. Undo must be empty too, or it could bring the text back.
            QCOMPARE(inputText(), QString());
            QVERIFY(!state().editorHistory().canUndo() && !state().editorHistory().canRedo());
        }
        // The workspace was saved while the account was still set: the job and the text come back at the
        // next sign-in of this account.
        const std::optional<StoredWorkspace> workspace = saved();
        QVERIFY(workspace);
        QCOMPARE(workspace->pending, std::optional(job));
        QCOMPARE(workspace->documents.value(QStringLiteral("ravizezu")).text(),
                 QStringLiteral("ravizezu text of five words"));
        // The job is not stopped on the service and no longer polled. A poll already on its way when the
        // sign-out began may still arrive; nothing is sent after the sign-out.
        QCOMPARE(m_events.count(QStringLiteral("POST /auth/logout")), 1);
        for (const QString& event : std::as_const(m_events))
            QVERIFY2(event == QLatin1String("POST /auth/logout") || event.startsWith(QLatin1String("GET /analyze/")),
                     qPrintable(event));
        const QStringList atSignOut = m_events;
        // With the shortened waits, 200 milliseconds stand for 20 seconds of the application's own
        // waiting, enough for a continued poll to show up.
        QTest::qWait(200);
        QCOMPARE(m_events, atSignOut);
    }

    void logoutRefusingAPollMeanwhileStillSignsOut()
    {
        signIn();
        m_fixture->service->pollsUntilComplete = 1000;
        makeState(false);
        test::await(state().restoreSession());
        state().setInput(RichDocument::fromText(QStringLiteral("Words of the leaving user")));
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
        const PendingJob job = *state().pending();

        // The service takes the sign-out and revokes the token before its reply reaches us; a poll sent in
        // between is refused and ends the session on its own.
        m_fixture->service->script("POST", "/auth/logout", {FakeReply::json(QJsonObject()).held()});
        // Not awaited, because the test has to go on while the sign-out is under way.
        QCoro::Task<void> leaving = state().logout();
        // One held reply means that the request has reached the service; the tokens are revoked
        // only after that.
        QTRY_COMPARE(m_fixture->service->heldCount(), 1);
        m_fixture->service->revokeAllTokens();
        // The account disappears while the sign-out's reply is still held, so it was the refused
        // poll that ended the session.
        QTRY_VERIFY(!state().account());
        m_fixture->service->releaseHeld();
        QTRY_VERIFY(leaving.isReady());

        // Signed out as asked, with nothing of the leaving user left on screen; the job waits in the saved
        // workspace for the next sign-in.
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(state().pending(), std::nullopt);
        QCOMPARE(inputText(), QString());
        QVERIFY(!state().busy());
        QVERIFY(!state().expanded());
        QVERIFY(!m_fixture->client->tokens());
        // Whichever of the two ways out came first, the job must have been saved before the state
        // was emptied.
        QCOMPARE(saved()->pending, std::optional(job));
    }

    void logoutOfflineKeepsTheUserSignedIn()
    {
        signIn();
        makeState(false);
        test::await(state().restoreSession());
        state().setInput(RichDocument::fromText(QStringLiteral("Unsent words")));
        // Three dropped replies, so that the second and third attempt fail too if the request is
        // repeated.
        m_fixture->service->script("POST", "/auth/logout", QList<FakeReply>(3, FakeReply::dropped()));

        test::await(state().logout());

        QCOMPARE(state().error(), std::optional(QStringLiteral("Server unavailable.")));
        // A sign-out the service has not confirmed changes nothing: account, tokens and unsent
        // text all stay.
        QVERIFY(state().account());
        QVERIFY(m_fixture->client->tokens());
        QCOMPARE(inputText(), QStringLiteral("Unsent words"));
    }

    void stylePage_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("pageFails");
        QTest::addColumn<QString>("revisionAfter");
        QTest::newRow("chosen guide still ready") << "rev-1" << false << "rev-1";
        // The empty revision means that no guide is chosen any more.
        QTest::newRow("chosen guide gone") << "rev-old" << false << "";
        // A failed request says nothing about whether the guide still exists, so the choice is
        // kept although "rev-old" is not among the service's profiles.
        QTest::newRow("page cannot be fetched") << "rev-old" << true << "rev-old";
    }

    void stylePage()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, pageFails);
        QFETCH(QString, revisionAfter);
        signIn();
        makeState(false);
        test::await(state().restoreSession());
        // The state starts with a list that holds only "rev-old", which the service no longer
        // offers; the refresh has to replace it.
        const std::vector<StyleProfile> before{
            StyleList::fromJson(QJsonObject{{"profiles", QJsonArray{profileJson("rev-old", "en", "ready")}}}).profiles};
        state().setProfiles(before);
        state().setStylePage(before);
        state().setStyleRevision(chosen);
        m_fixture->service->styleProfiles =
            QJsonArray{profileJson("rev-1", "en", "ready"), profileJson("rev-2", "uk", "building")};
        if (pageFails)
            m_fixture->service->script("GET", "/style?view=page",
                                       {FakeReply::detail(500, QStringLiteral("Style is down."))});
        m_events.clear();

        test::await(state().refreshStylePage());

        QCOMPARE(state().styleRevision(), revisionAfter);
        if (pageFails) {
            // After the failed page the plain list is not asked for, and both lists keep their
            // earlier content.
            QCOMPARE(m_events, QStringList{"GET /style?view=page"});
            QCOMPARE(state().error(), std::optional(QStringLiteral("Style is down.")));
            QCOMPARE(state().stylePage(), before);
            QCOMPARE(state().profiles(), before);
            return;
        }
        QCOMPARE(m_events, (QStringList{"GET /style?view=page", "GET /style"}));
        QCOMPARE(state().stylePage().size(), size_t(2));
        // Both lists now hold the same two profiles, including "rev-2", which is still being
        // built.
        QCOMPARE(state().profiles(), state().stylePage());
    }

    void checkForUpdate()
    {
        setUpUpdater();
        const ReleaseInfo release = publish(kRunningBuild + 1);

        // The coroutine runs up to its first wait before it returns, so the flag is already set on
        // the next line.
        QCoro::Task<void> manual = state().checkForUpdate(true);
        QVERIFY(state().checkingUpdate());
        QCOMPARE(state().updateLookup(), std::nullopt);
        // An automatic check while the user's runs does nothing.
        QCoro::Task<void> automatic = state().checkForUpdate(false);
        // Ready at once, without the event loop having run: the automatic check gave up before
        // sending anything, as the count of one request below confirms.
        QVERIFY(automatic.isReady());
        test::await(std::move(manual));
        QCOMPARE(m_host->requests().size(), 1);
        QVERIFY(!state().checkingUpdate());
        QCOMPARE(state().updateLookup(), std::optional(UpdateLookup::available(release)));
        QCOMPARE(state().update(), std::optional(release));

        // Later lookups that find nothing newer, or nothing at all, keep the release found.
        routeManifest(404);
        test::await(state().checkForUpdate(false));
        QCOMPARE(state().updateLookup(), std::optional(UpdateLookup::available(release)));
        test::await(state().checkForUpdate(true));
        QCOMPARE(state().updateLookup(), std::optional(UpdateLookup::current()));
        routeManifest(500);
        test::await(state().checkForUpdate(true));
        QCOMPARE(state().updateLookup(), std::optional(UpdateLookup::unreachable()));
        // Only the displayed outcome changed; the release found earlier can still be installed.
        QCOMPARE(state().update(), std::optional(release));
        QCOMPARE(state().updatePhase(), UpdatePhase::idle());

        // A manual check is not held back by an automatic one that runs.
        const qsizetype before = m_host->requests().size();
        QCoro::Task<void> background = state().checkForUpdate(false);
        test::await(state().checkForUpdate(true));
        test::await(std::move(background));
        // Both checks sent their own request: unlike the reverse case above, the one asked for by
        // the user did not give way.
        QCOMPARE(m_host->requests().size(), before + 2);
    }

    void stoppedUpdateCheckChangesNothing_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::newRow("automatic") << false;
        QTest::newRow("asked for by the user") << true;
    }

    void stoppedUpdateCheckChangesNothing()
    {
        QFETCH(bool, manual);
        setUpUpdater();
        const ReleaseInfo release = publish(kRunningBuild + 1);
        test::await(state().checkForUpdate(true));
        QCOMPARE(state().updateLookup(), std::optional(UpdateLookup::available(release)));
        UpdateHost::Reply silent;
        // The host takes the request and leaves it unanswered, so the check hangs until it is
        // stopped.
        silent.silent = true;
        m_host->route(kManifestPath, silent);

        std::stop_source owner;
        QCoro::Task<test::Outcome<void>> check = test::settle(state().checkForUpdate(manual, owner.get_token()));
        // The first request belongs to the completed check above; the second shows that this one
        // is now waiting for its answer.
        QTRY_COMPARE(m_host->requests().size(), 2);
        // Only a check asked for by the user is shown as running.
        QCOMPARE(state().checkingUpdate(), manual);
        owner.request_stop();
        // Ended inside the request, quietly: the release found before stays, and no outcome is shown for it
        // (the user's check cleared the previous one as it started).
        QVERIFY(check.isReady());
        QVERIFY(!state().checkingUpdate());
        QCOMPARE(state().updateLookup(), manual ? std::nullopt : std::optional(UpdateLookup::available(release)));
        QCOMPARE(state().update(), std::optional(release));
        // The stopped request also has to close its connection instead of leaving it open to the
        // silent host.
        QTRY_COMPARE(m_host->openConnections(), 0);

        // The user can ask again at once.
        routeManifest(404);
        test::await(state().checkForUpdate(true));
        QCOMPARE(state().updateLookup(), std::optional(UpdateLookup::current()));
    }

    void installIsRefusedWhileWorkRuns_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("refused");
        // Without a release there is nothing to refuse: the call returns and the phase stays idle,
        // with no message.
        QTest::newRow("no release found") << "no release" << false;
        QTest::newRow("a job is pending") << "pending" << true;
        QTest::newRow("busy") << "busy" << true;
        QTest::newRow("a capture runs") << "capturing" << true;
    }

    void installIsRefusedWhileWorkRuns()
    {
        QFETCH(QString, situation);
        QFETCH(bool, refused);
        setUpUpdater();
        const ReleaseInfo release = publish(kRunningBuild + 1);
        if (situation != QLatin1String("no release"))
            state().setUpdate(release);
        // Each row sets exactly one obstacle, so a refusal can only come from that one.
        if (situation == QLatin1String("pending"))
            state().setPending(jobOf(words(6), QStringLiteral("job-7")));
        else if (situation == QLatin1String("busy"))
            state().setBusy(true);
        else if (situation == QLatin1String("capturing"))
            state().setCapturing(true);

        test::await(state().installUpdate());

        QCOMPARE(state().updatePhase(),
                 refused ? UpdatePhase::failed(QStringLiteral("Finish or stop the current process before updating."))
                         : UpdatePhase::idle());
        // The refusal comes before the download, so the host sees no request at all.
        QVERIFY(m_host->requests().isEmpty());
        QCOMPARE(m_quits, 0);
    }

    void installFailsThenSucceedsOnRetry()
    {
        setUpUpdater();
        const ReleaseInfo release = publish(kRunningBuild + 1);
        state().setUpdate(release);
        UpdateHost::Reply missing;
        missing.status = 404;
        // Only the image is missing. The release is set directly, so the manifest is not needed
        // for this installation.
        m_host->route(kImagePath, missing);

        test::await(state().installUpdate());
        QCOMPARE(m_phases,
                 (QList<UpdatePhase>{UpdatePhase::downloading(),
                                     UpdatePhase::failed(UpdateError(UpdateError::Kind::download).description())}));
        // The failure keeps the release, which is what makes a retry possible without a new
        // lookup.
        QCOMPARE(state().update(), std::optional(release));

        // The image is served again, byte for byte the one the release describes.
        QCOMPARE(publish(kRunningBuild + 1), release);
        state().setInput(RichDocument::fromText(QStringLiteral("Words to keep")));
        // Emptied so that the second attempt's phases can be compared alone, with nothing between
        // the failure and the new download.
        m_phases.clear();
        test::await(state().installUpdate());

        // Straight from the failure to downloading, then installing; the workspace is saved before the relaunch.
        QCOMPARE(m_phases, (QList<UpdatePhase>{UpdatePhase::downloading(), UpdatePhase::installing()}));
        // The new program stands at the path of the old one: the bundle was replaced in place.
        QCOMPARE(contentsOf(installedBundle() + QStringLiteral("/Contents/MacOS/Lorvane")), QByteArray("new program"));
        QVERIFY(saved());
        QCOMPARE(saved()->documents.value(QStringLiteral("ravizezu")).text(), QStringLiteral("Words to keep"));
        QCOMPARE(m_quits, 1);
        // The script runs as a separate process and may write its log after installUpdate() has
        // returned, so the test waits for the file.
        QTRY_VERIFY(QFileInfo::exists(m_updateRoot + QStringLiteral("/launch.log")));
    }

    void installEndsTheProcessWhenTheWaiterCannotStart()
    {
        // Without a relaunch waiter the application still quits after a complete install, rather than
        // running on with the card stuck at "installing"; the new version starts at the next launch.
        setUpUpdater();
        // Starts from the settings of setUpUpdater() and changes only the shell, so the
        // installation itself works as usual.
        AppUpdate::Setup setup = AppUpdate::setup();
        setup.shell = m_updateRoot + QStringLiteral("/tools/missing-shell");
        AppUpdate::configure(setup);
        state().setUpdate(publish(kRunningBuild + 1));

        test::await(state().installUpdate());

        QCOMPARE(m_phases, (QList<UpdatePhase>{UpdatePhase::downloading(), UpdatePhase::installing()}));
        QCOMPARE(contentsOf(installedBundle() + QStringLiteral("/Contents/MacOS/Lorvane")), QByteArray("new program"));
        QCOMPARE(m_quits, 1);
    }

    void installRefusedByTheVerifierShowsItsMessage()
    {
        setUpUpdater(std::make_shared<RefusingVerifier>());
        state().setUpdate(publish(kRunningBuild + 1));
        test::await(state().installUpdate());
        // The failure names the signature, not the download, so the image did arrive and was
        // turned down by the verifier.
        QCOMPARE(state().updatePhase(), UpdatePhase::failed(UpdateError(UpdateError::Kind::signature).description()));
        QCOMPARE(contentsOf(installedBundle() + QStringLiteral("/Contents/MacOS/Lorvane")), QByteArray("old program"));
        QCOMPARE(m_quits, 0);
    }

    // The Linux verifier has no platform signature to check and refuses every image: the new version is not
    // downloaded at all, however often the installation is asked for.
    void aBuildThatCannotInstallDownloadsNothing()
    {
        // With null the verifier from testPlatform() stays in use instead of one that could accept
        // a release.
        setUpUpdater(nullptr);
        state().setUpdate(publish(kRunningBuild + 1));
        const qsizetype before = m_host->requests().size();
        test::await(state().installUpdate());
        // Asked a second time to show that the first call left nothing behind that would let the
        // next one through.
        test::await(state().installUpdate());
        QCOMPARE(m_host->requests().size(), before);
        // Not even a failure is shown: no phase change was signalled by either call.
        QVERIFY(m_phases.isEmpty());
        QCOMPARE(state().updatePhase(), UpdatePhase::idle());
        QCOMPARE(contentsOf(installedBundle() + QStringLiteral("/Contents/MacOS/Lorvane")), QByteArray("old program"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included below, after the definition.
LORVANE_TEST_MAIN(TestSessionOps)
#include "tst_sessionops.moc"
