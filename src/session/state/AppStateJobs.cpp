// The job lifecycle of the state: checking and saving a new job, submitting it, polling it with back-off,
// applying its end, and stopping it.

#include "session/state/AppState.h"
#include "session/state/StateTexts.h"

#include "core/Teardown.h"
#include "core/document/Unicode.h"
#include "core/document/WordCount.h"
#include "session/service/APIClient.h"
#include "session/service/APIError.h"
#include "session/state/History.h"
#include "session/state/JobPolling.h"
#include "text/RichBridge.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <utility>

namespace lorvane {

using namespace StateTexts;

namespace {

const QString kConnecting = QStringLiteral("Connecting…");
const QString kRetrying = QStringLiteral("Connection interrupted. Retrying safely…");

constexpr int kRefusedText = 422;

/// The progress text of a reply of a job that has not ended.
QString progressText(const JobResult& reply)
{
    if (reply.status == QLatin1String("queued"))
        return QStringLiteral("Waiting for a free slot…");
    if (reply.status == QLatin1String("cancelling"))
        return kCancelling;
    if (reply.stage == QStringLiteral("Translating your text"))
        return QStringLiteral("Translating your text");
    return QStringLiteral("Processing…");
}

/// Resumes the waiting coroutine once, from whoever calls `wake()` first, right inside that call.
class Wakeup
{
public:
    /// What the coroutine awaits. A handle of its own: the compiler may copy what `co_await` is given.
    struct Awaiter
    {
        Wakeup* wakeup;

        bool await_ready() const noexcept { return wakeup->m_woken; }
        void await_suspend(std::coroutine_handle<> waiting) const noexcept { wakeup->m_waiting = waiting; }
        void await_resume() const noexcept {}
    };

    Wakeup() = default;
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    Awaiter operator co_await() noexcept { return Awaiter{this}; }

    /// The resumed coroutine may end and take this wakeup with it: nothing of it is touched afterwards.
    void wake()
    {
        m_woken = true;
        if (std::coroutine_handle<> waiting = std::exchange(m_waiting, nullptr))
            waiting.resume();
    }

private:
    bool m_woken = false;
    std::coroutine_handle<> m_waiting;
};

std::optional<APIError> serviceError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& service) {
        return service;
    } catch (...) {
    }
    return std::nullopt;
}

bool withinLimits(const RichDocument& document)
{
    qint64 runs = 0;
    qint64 characters = 0;
    for (const RichBlock& block : document.blocks) {
        runs += static_cast<qint64>(block.runs.size());
        for (const RichRun& run : block.runs)
            characters += Unicode::characterCount(run.text);
    }
    return static_cast<qint64>(document.blocks.size()) <= DocumentLimits::blocks && runs <= DocumentLimits::runs &&
           characters <= DocumentLimits::characters;
}

/// Whether a stop failed for a reason that passes (no reply, a failing or busy service), rather than being
/// answered by the service.
bool stopNeedsAnotherTry(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError&) {
        return true;
    } catch (const APIError& service) {
        return service.status == 0 || service.status == 408 || service.status == 429 || service.status >= 500;
    } catch (...) {
    }
    return false;
}

/// Whether a request ended because the session it belonged to changed (a sign-out or another sign-in).
bool isCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
    }
    return false;
}

QString jobPath(ToolMode kind, const QString& id)
{
    return QLatin1Char('/') + endpoint(kind) + QLatin1Char('/') + APIClient::pathSegment(id);
}

} // namespace

QCoro::Task<void> AppState::run()
{
    if (!m_account || m_busy)
        co_return;
    setError(std::nullopt);

    if (!m_pending) {
        try {
            RichDocument document = inputDocument();
            // A text the service would refuse for its length is not sent: the user is told why here.
            if (!withinLimits(document))
                throw APIError(kRefusedText, kTextTooLong);
            document.validated();
            if (m_mode == ToolMode::zezurezez) {
                if (!ZezurezezLimits::accepts(WordCount::zezurezez(document.text()), m_language))
                    throw APIError(kRefusedText, kZezurezezLimits);
            } else if (WordCount::ravizezu(document.text()) < kRavizezuMinimum) {
                throw APIError(kRefusedText, kTooFewWords);
            }
            const bool rewrite = m_mode == ToolMode::zezurezez;
            setPending(PendingJob::fromMode(
                m_mode, std::move(document), m_language,
                rewrite && usesOwnStyle() ? std::optional(m_styleRevision) : std::nullopt, m_account->id,
                rewrite && m_translationEnabled ? std::optional(m_translationTarget) : std::nullopt));
            // A job that cannot be saved is never sent: it would be lost with the process.
            persist();
        } catch (...) {
            handle(std::current_exception());
            setPending(std::nullopt);
            co_return;
        }
    }

    if (!m_pending || m_pending->accountID != m_account->id)
        co_return;
    setBusy(true);
    setStatus(kConnecting);
    if (m_pending->id) {
        if (!APIClient::isJobId(*m_pending->id)) {
            // Saved before identifiers were checked: such a job can never be polled or stopped.
            setBusy(false);
            setPending(std::nullopt);
            handle(std::make_exception_ptr(ContractError()));
            m_storage->save();
            co_return;
        }
        startPolling(*m_pending->id, m_pending->mode);
        co_return;
    }

    const PendingJob job = *m_pending;
    QPointer<AppState> self(this);
    APIClient* client = m_client;
    std::optional<QString> acceptedId;
    std::exception_ptr failure;
    try {
        QCoro::Task<JobResult> submission = client->submit(job);
        const JobResult accepted = co_await submission;
        acceptedId = accepted.id;
    } catch (...) {
        failure = std::current_exception();
    }
    // Meanwhile the job may have ended or been dropped (a stop, a sign-out); the reply is then not ours to use.
    if (!self || !m_pending || m_pending->key != job.key)
        co_return;
    if (failure) {
        // A stop that came meanwhile submitted the job itself and follows it.
        if (m_polling)
            co_return;
        setBusy(false);
        // Nothing runs any more: "Connecting…" would stand beside the error.
        setStatus(QString());
        handle(failure);
        co_return;
    }
    if (m_pending->id && m_polling)
        co_return;
    PendingJob accepted = *m_pending;
    accepted.id = *acceptedId;
    setPending(accepted);
    try {
        persist();
    } catch (...) {
        setBusy(false);
        setStatus(QString());
        handle(std::current_exception());
        co_return;
    }
    startPolling(*acceptedId, accepted.mode);
}

void AppState::startPolling(const QString& id, ToolMode kind)
{
    // Two tasks following one job would apply its end twice; the one being replaced stops at once.
    if (m_polling)
        m_polling->request_stop();
    m_polling.emplace();
    poll(id, kind, m_polling->get_token());
}

bool AppState::isCurrentPolling(const std::stop_token& stop) const
{
    return m_polling && m_polling->get_token() == stop;
}

QCoro::Task<void> AppState::poll(QString id, ToolMode kind, std::stop_token stop)
{
    QPointer<AppState> self(this);
    APIClient* client = m_client;
    // Checked after every wait before anything is touched: the state may be gone, this task replaced or
    // stopped, and the job finished, dropped or replaced by another.
    const auto current = [&self, &stop, &id] {
        return self && !stop.stop_requested() && self->m_pending && self->m_pending->id == id;
    };

    double previousWait = JobPolling::kFirstBackoff;
    while (current()) {
        std::exception_ptr failure;
        try {
            QCoro::Task<JobResult> request = client->request<JobResult>(jobPath(kind, id), QStringLiteral("GET"),
                                                                        std::nullopt, std::nullopt, true, stop);
            // Texts the person sees are filtered and cut here, and a result too large for the editor ends the
            // job as failed before it reaches the editor, the workspace or history.
            const JobResult reply = JobResultLimits::bounded(co_await request);
            if (!current())
                break;
            setResult(reply);
            setStatus(progressText(reply));
            if (reply.terminal()) {
                finish(reply, kind);
                // The job is over: what this task still does (the save, the account's refresh) follows no job,
                // and the next job's start must not take it for a task that follows that one.
                if (isCurrentPolling(stop))
                    m_polling.reset();
                // The result is applied and nothing is left to retry: a failed save is shown as such instead
                // of announcing a retry that never comes.
                QCoro::Task<bool> saving = m_storage->saved();
                const bool saved = co_await saving;
                if (!self || !saved)
                    break;
                if (m_finished && didFinish)
                    didFinish(*m_finished);
                if (!self)
                    break;
                QCoro::Task<void> refresh = refreshAccount();
                co_await refresh;
                break;
            }
            QCoro::Task<bool> wait = waitFor(JobPolling::kPollInterval, stop);
            if (!co_await wait)
                break;
            previousWait = JobPolling::kPollInterval;
            continue;
        } catch (...) {
            failure = std::current_exception();
        }

        if (!current())
            break;
        const std::optional<APIError> service = serviceError(failure);
        if (service &&
            (service->status == 401 || service->status == 403 || service->status == 404 || service->status == 410)) {
            // The job is not followed any more: no running status stays beside its error.
            setBusy(false);
            setStatus(QString());
            handle(failure);
            if (service->status == 404 || service->status == 410) {
                // The service no longer knows the job: nothing is left to resume.
                setPending(std::nullopt);
                m_storage->save();
            }
            break;
        }
        setStatus(kRetrying);
        const double asked = service ? service->retryAfter : 0;
        const double delay = JobPolling::nextDelay(previousWait, asked);
        QCoro::Task<bool> wait = waitFor(delay, stop);
        if (!co_await wait)
            break;
        previousWait = delay;
    }

    if (self && self->isCurrentPolling(stop))
        self->m_polling.reset();
}

void AppState::finish(const JobResult& result, ToolMode kind)
{
    if (!result.terminal())
        return;
    RichDocument document = m_pending ? m_pending->document : inputDocument();
    QString language = m_pending ? m_pending->language : m_language;
    setFinished(FinishedWork{kind, std::move(document), std::move(language), result});
    // A job of another account is never recorded in this one's history.
    if (m_account && m_pending && m_pending->accountID == m_account->id && m_finished)
        setHistory(HistoryArchive::recording(*m_finished, *m_history, now()));

    setResult(result);
    setBusy(false);
    setPending(std::nullopt);
    if (result.status == QLatin1String("completed")) {
        setShowOriginal(kind == ToolMode::ravizezu);
        setSelectedDraft(0);
        setStatus(kComplete);
    } else if (result.status == QLatin1String("failed")) {
        setStatus(QString());
        setError(result.error && !result.error->isEmpty() ? *result.error : kFallbackError);
    } else {
        setStatus(kCancelled);
    }
}

QCoro::Task<void> AppState::cancel()
{
    if (!m_pending)
        co_return;
    QPointer<AppState> self(this);
    APIClient* client = m_client;
    PendingJob job = *m_pending;
    const auto sameJob = [&self, &job] { return self && self->m_pending && self->m_pending->key == job.key; };
    try {
        if (!job.id) {
            // The same key makes the service hand back the job it may already hold instead of a second one.
            QCoro::Task<JobResult> submission = client->submit(job);
            const JobResult accepted = co_await submission;
            if (!sameJob())
                co_return;
            if (!m_pending->id) {
                PendingJob updated = *m_pending;
                updated.id = accepted.id;
                setPending(updated);
                persist();
            }
            job = *m_pending;
        }

        QCoro::Task<JobResult> deletion =
            client->request<JobResult>(jobPath(job.mode, *job.id), QStringLiteral("DELETE"));
        co_await deletion;
        if (!sameJob())
            co_return;
        setStatus(kCancelling);
        // Whatever follows the job now sees it end; without one, a new task follows it.
        if (!m_polling) {
            setBusy(true);
            startPolling(*job.id, job.mode);
        }
    } catch (...) {
        if (!self)
            co_return;
        const std::exception_ptr failure = std::current_exception();
        const std::optional<APIError> service = serviceError(failure);
        // A stop the service refuses outright (it does not know the job, or will not take its identifier) will
        // never succeed, and neither will following the job: the stop ends it here, or it would stay on screen
        // for ever. A refused sign-in, a time-out and a busy service leave it for another try.
        const bool refused = service && service->status >= 400 && service->status < 500 && service->status != 401 &&
                             service->status != 403 && service->status != 408 && service->status != 429;
        if (stopNeedsAnotherTry(failure) && sameJob()) {
            // The person asked to stop and confirmed it: the job ends on screen now, whatever it does on the
            // service meanwhile, and its stop goes again until the service takes it. A result that arrives
            // later belongs to no job any more and is not shown as the current work.
            if (m_polling)
                m_polling->request_stop();
            const PendingJob stopped = *m_pending;
            setBusy(false);
            setPending(std::nullopt);
            setResult(std::nullopt);
            setShowOriginal(true);
            setError(std::nullopt);
            setStatus(kCancelled);
            // The stop is saved with the workspace until the service has it: a quit before then sends it
            // after the next launch instead of leaving the job running on the service.
            m_stopping.push_back(stopped);
            try {
                persist();
            } catch (...) {
                setError(kSaveFailed);
            }
            retryStop(stopped);
            co_return;
        }
        if (refused && sameJob()) {
            if (m_polling)
                m_polling->request_stop();
            setBusy(false);
            setPending(std::nullopt);
            setStatus(QString());
            try {
                persist();
            } catch (...) {
                setError(kSaveFailed);
                co_return;
            }
        }
        handle(failure);
    }
}

QCoro::Task<void> AppState::retryStop(PendingJob job)
{
    if (m_stopsUnderWay.contains(job.key))
        co_return;
    m_stopsUnderWay.insert(job.key);
    QPointer<AppState> self(this);
    APIClient* client = m_client;
    const QString key = job.key;
    const std::stop_token lifetime = m_lifetime.get_token();
    // Whichever way the loop ends, another may send this stop later (after a sign-in, or the next launch).
    struct UnderWay
    {
        QPointer<AppState> state;
        QString key;
        ~UnderWay()
        {
            if (state)
                state->m_stopsUnderWay.remove(key);
        }
    } underWay{self, key};

    double previousWait = JobPolling::kFirstBackoff;
    while (self && !lifetime.stop_requested()) {
        double asked = 0;
        try {
            // Tokens of another account cannot stop this one's job; its stop stays saved for that account.
            if (!m_account || m_account->id != job.accountID)
                co_return;
            if (!job.id) {
                QCoro::Task<JobResult> submission = client->submit(job);
                const JobResult accepted = co_await submission;
                if (!self)
                    co_return;
                job.id = accepted.id;
            }
            QCoro::Task<JobResult> deletion =
                client->request<JobResult>(jobPath(job.mode, *job.id), QStringLiteral("DELETE"));
            co_await deletion;
            if (self)
                self->stopDelivered(key);
            co_return;
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (!self)
                co_return;
            if (!stopNeedsAnotherTry(failure)) {
                // A refused sign-in keeps the stop for the next one; any other answer is final, and the stop
                // would never be taken.
                const std::optional<APIError> service = serviceError(failure);
                const bool signedOut = service && (service->status == 401 || service->status == 403);
                if (!signedOut && !isCancellation(failure))
                    stopDelivered(key);
                co_return;
            }
            if (const std::optional<APIError> service = serviceError(failure))
                asked = service->retryAfter;
        }
        const double delay = JobPolling::nextDelay(previousWait, asked);
        QCoro::Task<bool> wait = waitFor(delay, lifetime);
        if (!co_await wait)
            co_return;
        previousWait = delay;
    }
}

void AppState::resumeStops()
{
    if (!m_account)
        return;
    // Copied: a loop that ends at once changes the list under the iteration.
    const std::vector<PendingJob> stopping = m_stopping;
    for (const PendingJob& job : stopping)
        if (job.accountID == m_account->id)
            retryStop(job);
}

void AppState::stopDelivered(const QString& key)
{
    const auto delivered =
        std::remove_if(m_stopping.begin(), m_stopping.end(), [&key](const PendingJob& job) { return job.key == key; });
    if (delivered == m_stopping.end())
        return;
    m_stopping.erase(delivered, m_stopping.end());
    m_storage->save();
}

void AppState::setWait(Wait wait)
{
    m_wait = std::move(wait);
}

QCoro::Task<bool> AppState::waitFor(double seconds, std::stop_token stop)
{
    if (m_wait)
        return m_wait(seconds, std::move(stop));
    return sleep(std::chrono::milliseconds(std::llround(seconds * 1000)), std::move(stop));
}

QCoro::Task<bool> AppState::sleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return false;
    Wakeup wakeup;
    // A precise timer runs on the monotonic clock from the moment it starts.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&wakeup] { wakeup.wake(); });
    timer.start(duration);
    bool stopped = false;
    // Stopped by whoever replaces the waiting task, the timer fires at once: the task goes on from the event
    // loop, never inside the replacement. Stopped by an owner that is being destroyed, the task goes on
    // right here, as the event loop may never turn again. Either way nothing runs after the wake, which may
    // end this wait.
    std::stop_callback onStop(stop, [&timer, &stopped, &wakeup] {
        stopped = true;
        if (Teardown::active()) {
            timer.stop();
            wakeup.wake();
        } else {
            timer.start(0);
        }
    });
    co_await wakeup;
    co_return !stopped;
}

QCoro::Task<bool> AppState::untilDone(QFuture<void> future, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return false;
    Wakeup wakeup;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &watcher, [&wakeup] { wakeup.wake(); });
    watcher.setFuture(future);
    // As in `sleep`: stopped by whoever replaces the work, the task goes on from the event loop; stopped by an
    // owner that is being destroyed, right here. The work itself may go on on its thread: nothing of it is
    // awaited any more.
    QTimer stopped;
    stopped.setSingleShot(true);
    QObject::connect(&stopped, &QTimer::timeout, &stopped, [&wakeup] { wakeup.wake(); });
    std::stop_callback onStop(stop, [&stopped, &wakeup] {
        if (Teardown::active())
            wakeup.wake();
        else
            stopped.start(0);
    });
    co_await wakeup;
    co_return !stop.stop_requested();
}

} // namespace lorvane
