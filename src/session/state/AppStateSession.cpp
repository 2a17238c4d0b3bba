// The session operations of the state: restoring the signed-in session at start-up, signing in and out,
// the style profiles and the style page, and looking up and installing updates.

#include "session/state/AppState.h"
#include "session/state/StateTexts.h"

#include "core/style/StyleProfile.h"
#include "session/service/APIClient.h"
#include "session/service/APIError.h"
#include "session/storage/WorkspaceStorage.h"
#include "session/update/AppUpdate.h"
#include "session/signin/BrowserAuthentication.h"
#include "session/update/UpdateError.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

namespace lorvane {

using namespace StateTexts;

Q_DECLARE_LOGGING_CATEGORY(lcState)

namespace {

const QString kUpdateRefused = QStringLiteral("Finish or stop the current process before updating.");

} // namespace

QCoro::Task<void> AppState::restoreSession()
{
    if (!m_client->tokens())
        co_return;
    QPointer<AppState> self(this);
    APIClient* client = m_client;
    std::optional<Account> account;
    try {
        QCoro::Task<std::optional<Account>> fetch =
            client->request<std::optional<Account>>(QStringLiteral("/account"), QStringLiteral("GET"));
        account = co_await fetch;
    } catch (...) {
        if (self) {
            self->handle(std::current_exception());
            Q_EMIT self->sessionRestoreFailed();
        }
        co_return;
    }
    if (!self)
        co_return;
    setAccount(std::move(account));
    if (resize)
        resize();
    restoreDrafts();
    Q_EMIT sessionRestored();

    QCoro::Task<void> profiles = refreshProfiles();
    co_await profiles;
    if (!self || !m_pending)
        co_return;
    setBusy(false);
    QCoro::Task<void> resumed = run();
    Q_EMIT jobResumed();
    co_await resumed;
}

void AppState::beginSession()
{
    WorkspaceStorage::removeExpired(now());
    restoreSession();
}

void AppState::restoreDrafts()
{
    if (!m_account)
        return;
    if (std::optional<StoredWorkspace> workspace = m_storage->read(m_account->id, now()))
        restoreWorkspace(*workspace);
    // Stops confirmed before a quit or a sign-out that the service never received go now.
    resumeStops();
}

QCoro::Task<std::optional<StyleList>> AppState::fetchStyles(QString path)
{
    QPointer<AppState> self(this);
    APIClient* client = m_client;
    try {
        QCoro::Task<StyleList> fetch = client->request<StyleList>(path, QStringLiteral("GET"));
        co_return co_await fetch;
    } catch (...) {
        if (self)
            self->handle(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> AppState::refreshProfiles()
{
    QPointer<AppState> self(this);
    QCoro::Task<std::optional<StyleList>> fetch = fetchStyles(QStringLiteral("/style"));
    std::optional<StyleList> list = co_await fetch;
    if (!self || !list)
        co_return;
    setProfiles(std::move(list->profiles));
    // A chosen guide that is no longer ready in the wanted language is not sent with the next rewrite.
    if (!usesOwnStyle())
        setStyleRevision(QString());
}

QCoro::Task<void> AppState::login()
{
    QPointer<AppState> self(this);
    const quint64 attempt = ++m_signInAttempt;
    setBusy(true);
    setError(std::nullopt);
    bool signedIn = false;
    try {
        QCoro::Task<void> signIn = m_auth->signIn();
        co_await signIn;
        signedIn = true;
    } catch (...) {
        // A sign-in ended by a newer one says nothing: the newer one owns the screen now.
        if (self && self->m_signInAttempt == attempt) {
            const ErrorDisplay display = signInErrorDisplay(std::current_exception());
            self->showError(display.signsOut, display.message);
        }
    }
    if (!self)
        co_return;
    if (signedIn) {
        QCoro::Task<void> restore = restoreSession();
        co_await restore;
        if (!self)
            co_return;
    }
    if (m_signInAttempt != attempt)
        co_return;
    // Busy stays only while a resumed job is being followed; a pending job that nothing follows (the
    // sign-in failed, or its resumption did) must not keep `run()` refusing.
    if (!m_pending || !m_polling)
        setBusy(false);
}

QCoro::Task<void> AppState::logout()
{
    QPointer<AppState> self(this);
    APIClient* client = m_client;
    try {
        // The reply's body, if any, is not used: an empty one is a success too.
        QCoro::Task<QByteArray> request = client->requestData(QStringLiteral("/auth/logout"), QStringLiteral("POST"),
                                                              QJsonObject(), std::nullopt, true);
        co_await request;
    } catch (const CancellationError&) {
        // The service revokes the token as the sign-out arrives, so a poll sent meanwhile is refused with 401,
        // which ends the session and with it this call. Nobody is signed in then, as the user asked: the
        // sign-out goes on and empties the state. A sign-in that came meanwhile stays.
        if (!self)
            co_return;
        if (client->tokens()) {
            self->handle(std::current_exception());
            co_return;
        }
    } catch (...) {
        if (self)
            self->handle(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;

    m_storage->save();
    // The job goes on on the service and stays in the saved workspace; the next sign-in resumes it.
    if (m_polling) {
        m_polling->request_stop();
        m_polling.reset();
    }
    client->clear();

    setAccount(std::nullopt);
    // Result, job, both editors (with their undo stacks), stored documents and finished work.
    releaseWorkspace();
    setSelectionSource(std::nullopt);
    setBusy(false);
    setError(std::nullopt);
    setFinished(std::nullopt);
    setHistory({});
    setExpanded(false);
    if (resize)
        resize();
}

QCoro::Task<void> AppState::refreshStylePage()
{
    QPointer<AppState> self(this);
    QCoro::Task<std::optional<StyleList>> fetch = fetchStyles(QStringLiteral("/style?view=page"));
    std::optional<StyleList> list = co_await fetch;
    if (!self || !list)
        co_return;
    setStylePage(std::move(list->profiles));
    QCoro::Task<void> profiles = refreshProfiles();
    co_await profiles;
}

QCoro::Task<void> AppState::checkForUpdate(bool manual, std::stop_token stop)
{
    if (m_updatePhase.inProgress() || m_checkingUpdate)
        co_return;
    QPointer<AppState> self(this);
    if (manual) {
        setCheckingUpdate(true);
        setUpdateLookup(std::nullopt);
    }
    std::optional<UpdateLookup> found;
    try {
        QCoro::Task<UpdateLookup> lookup = AppUpdate::lookup(stop);
        found = co_await lookup;
    } catch (const CancellationError&) {
    }
    if (!self)
        co_return;
    if (!found) {
        // Stopped: whoever asked is going away and shows nothing; a user's check may be asked for again.
        if (manual)
            setCheckingUpdate(false);
        co_return;
    }
    const UpdateLookup outcome = *found;
    if (manual)
        setUpdateLookup(outcome);
    // Only ever set: a later lookup that finds nothing keeps the release found before.
    if (outcome.kind() == UpdateLookup::Kind::available && outcome.release())
        setUpdate(*outcome.release());
    if (manual)
        setCheckingUpdate(false);
}

QCoro::Task<void> AppState::installUpdate()
{
    // A build that cannot install a new version does not download it either: the settings say how to get it.
    if (!m_update || m_updatePhase.inProgress() || !AppUpdate::canInstall())
        co_return;
    if (m_pending || m_busy || m_capturing) {
        setUpdatePhase(UpdatePhase::failed(kUpdateRefused));
        co_return;
    }
    const ReleaseInfo release = *m_update;
    QPointer<AppState> self(this);
    std::optional<QString> failure;
    try {
        setUpdatePhase(UpdatePhase::downloading());
        QCoro::Task<QString> download = AppUpdate::download(release);
        const QString image = co_await download;
        if (!self)
            co_return;
        setUpdatePhase(UpdatePhase::installing());
        QCoro::Task<void> install = AppUpdate::install(image, release);
        co_await install;
    } catch (const UpdateError& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        qCWarning(lcState) << "the update could not be installed:" << error.what();
        failure = UpdateError(UpdateError::Kind::replace).description();
    } catch (...) {
        failure = UpdateError(UpdateError::Kind::replace).description();
    }
    if (!self)
        co_return;
    if (failure) {
        setUpdatePhase(UpdatePhase::failed(*failure));
        co_return;
    }

    m_storage->save();
    m_storage->waitForSaves();
    AppUpdate::relaunch();
}

} // namespace lorvane
