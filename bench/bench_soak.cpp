// A long run of the whole program without a person: 3,000 jobs, the two tools in turn, through the real state,
// delegate and windows (offscreen) against the fake service, with the troubles of a long day mixed in: a
// submission the service refuses and the user retries, polls that fail and are retried after the service's
// delay, jobs the service reports failed, jobs the user stops, and a sign-out in the middle of a running job
// followed by signing in again, which resumes it. The history and settings windows are opened now and then.
//
// Checks that nothing crashed, that every job that ended was recorded in the history as it ended (the history
// keeps the newest 100), that the saved workspace restores the state as it stands at the end, and that the
// resident memory after the run is at most 2 % above what it was after the first 100 jobs.
//
// The fake service runs in a child process (this program with --service), so that what it keeps of every job
// does not count against the program's memory. Usage: bench_soak [jobs]
#include "shell/launch/AppDelegate.h"

#include "core/account/Account.h"
#include "core/Preferences.h"
#include "core/account/TokenSet.h"
#include "platform/linux/LinuxPlatform.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/StoredWorkspace.h"
#include "text/RichBridge.h"

#include "support/FakeLaunchAtLogin.h"
#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace lorvane;
using lorvane::test::FakeReply;
using lorvane::test::FakeService;

namespace {

// ---- The service process ----

/// Serves the fake service and takes one command a line on standard input, answering each with one line:
///   fail METHOD ROUTE STATUS RETRY_AFTER   the route's next reply is that error
///   failed WORD ID                         the job's next poll reports it failed
///   tokens                                 a fresh valid token set, as JSON
///   account                                the account, as JSON
int serve(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    FakeService service;
    if (!service.isListening())
        return 1;
    service.pollsUntilComplete = 2;
    const auto answer = [](const QByteArray& line) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    answer(service.origin().toEncoded());

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            // What the service has received is of no use here, and would only grow.
            service.clearRequests();
            const QByteArray& command = words.value(0);
            if (command == "fail" && words.size() == 5) {
                service.script(words[1], QString::fromUtf8(words[2]),
                               {FakeReply::detail(words[3].toInt(), QStringLiteral("Server unavailable."), words[4])});
                answer("ok");
            } else if (command == "failed" && words.size() == 3) {
                const QJsonObject job{{QStringLiteral("id"), QString::fromUtf8(words[2])},
                                      {QStringLiteral("status"), QStringLiteral("failed")},
                                      {QStringLiteral("error"), QStringLiteral("The text could not be processed.")}};
                service.script("GET", QLatin1Char('/') + QString::fromUtf8(words[1] + '/' + words[2]),
                               {FakeReply::json(job)});
                answer("ok");
            } else if (command == "tokens") {
                answer(QJsonDocument(service.issueTokens()).toJson(QJsonDocument::Compact));
            } else if (command == "account") {
                answer(QJsonDocument(service.account.toObject()).toJson(QJsonDocument::Compact));
            } else {
                answer("error");
            }
        }
    });
    return application.exec();
}

// ---- The program ----

/// The service process and its commands; each waits for the service's answer, so the next request the
/// program sends already meets what was asked for.
class Service
{
public:
    explicit Service(const QString& program)
    {
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--service")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_origin = QUrl(QString::fromUtf8(line()));
    }
    ~Service()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    QUrl origin() const { return m_origin; }

    QByteArray ask(const QByteArray& command)
    {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten(10000);
        return line();
    }

private:
    QByteArray line()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return {};
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    QUrl m_origin;
};

/// What happens to a job besides running to its end.
enum class Trouble { none, refusedSubmission, failedPoll, failedJob, stop, signOut };

Trouble troubleOf(int job, int jobs)
{
    if (job == jobs / 2 + 1)
        return Trouble::signOut;
    switch (job % 10) {
    case 3:
        return Trouble::refusedSubmission;
    case 5:
        return Trouble::failedPoll;
    case 7:
        return Trouble::failedJob;
    case 9:
        return Trouble::stop;
    default:
        return Trouble::none;
    }
}

/// 60 words (the rewrite takes 50 to 2,000), different for every job.
RichDocument textOf(int job)
{
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << (i % 12 == 0 ? QStringLiteral("job%1").arg(job) : QStringLiteral("word%1").arg((job + i) % 97));
    return RichDocument::fromText(words.join(QLatin1Char(' ')) + QLatin1Char('.'));
}

/// The resident memory once the allocator has handed back what it merely keeps, in kilobytes.
long residentKilobytes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Work still running on the workers (the history's search index) holds memory it is about to give back.
    QThreadPool::globalInstance()->waitForDone();
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

/// A job's end as the history should hold it.
QString historyId(ToolMode mode, const QString& id)
{
    return toRaw(mode) + QLatin1Char(':') + id;
}

int soak(int argc, char** argv, int jobs)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator is set up as the program sets it up.
    LinuxPlatform::returnLargeBlocks();
    // The offscreen platform warns at every window it cannot raise or shape; only what is serious is told.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    Preferences::useFile(home.filePath(QStringLiteral("preferences.ini")));
    EncryptedStore::setFolder(home.filePath(QStringLiteral("data")));
    // The secret store in memory records every call made to it, which the run has no use for.
    const auto secrets = std::make_shared<MemorySecretStore>();
    Platform withLoginItem = testPlatform(secrets);
    withLoginItem.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
    PlatformScope platform(std::move(withLoginItem));
    Service service(QCoreApplication::applicationFilePath());
    if (!service.origin().isValid()) {
        std::fputs("The fake service did not start.\n", stderr);
        return 1;
    }
    const Account account = Account::fromJson(QJsonDocument::fromJson(service.ask("account")).object());
    APIClient client(service.origin());

    int failures = 0;
    const auto fail = [&failures](const QString& what) {
        ++failures;
        if (failures <= 20)
            std::fprintf(stderr, "FAIL: %s\n", qPrintable(what));
    };
    const auto waitFor = [](const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 30000); };

    auto delegate = std::make_unique<AppDelegate>(std::make_unique<AppState>(false, true, &client));
    delegate->checkForUpdate = [](std::stop_token) -> QCoro::Task<void> { co_return; };
    delegate->terminate = [] {};
    AppState& state = delegate->state();
    const auto signIn = [&] {
        client.store(TokenSet::fromJson(QJsonDocument::fromJson(service.ask("tokens")).object()));
    };
    signIn();
    state.setAccount(account);
    delegate->applicationDidFinishLaunching();

    // The waits of the polling are a thousandth of the service's: the run takes minutes, not hours. The
    // troubles that must meet a job the service has accepted come in at its first wait.
    int job = 0;
    bool troubleDone = false;
    bool signingOut = false;
    const auto trouble = [&] { return troubleOf(job, jobs); };
    state.setWait([&](double seconds, std::stop_token stop) {
        const std::optional<PendingJob> pending = state.pending();
        if (!troubleDone && pending && pending->id) {
            const QByteArray word = endpoint(pending->mode).toUtf8();
            switch (trouble()) {
            case Trouble::failedPoll:
                troubleDone = true;
                service.ask("fail GET /" + word + "/* 503 1");
                break;
            case Trouble::failedJob:
                troubleDone = true;
                service.ask("failed " + word + ' ' + pending->id->toUtf8());
                break;
            case Trouble::stop:
                troubleDone = true;
                state.cancel();
                break;
            case Trouble::signOut:
                // The job waits here, still running, while the user signs out.
                troubleDone = true;
                signingOut = true;
                return AppState::sleep(std::chrono::minutes(1), std::move(stop));
            default:
                break;
            }
        }
        return AppState::sleep(std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds))),
                               std::move(stop));
    });

    // The newest of the jobs that ended, as many as the history keeps: what the run itself keeps stays
    // bounded, so that only the program's memory can grow.
    QStringList ended;
    qint64 endedCount = 0;
    long afterFirstHundred = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 firstHundredMs = 0;
    for (job = 1; job <= jobs; ++job) {
        troubleDone = false;
        const ToolMode mode = job % 2 ? ToolMode::ravizezu : ToolMode::zezurezez;
        state.choose(mode);
        if (mode == ToolMode::zezurezez)
            state.setTranslation(job % 4 == 0, TranslationLanguage::uk);
        state.setInput(textOf(job));
        if (trouble() == Trouble::refusedSubmission) {
            const QByteArray path = mode == ToolMode::ravizezu   ? "/analyze"
                                    : state.translationEnabled() ? "/rewrite/translated"
                                                                 : "/rewrite";
            service.ask("fail POST " + path + " 500 0");
            state.run();
            if (!waitFor([&] { return !state.busy() && state.error(); }))
                fail(QStringLiteral("job %1: the refused submission shows no error").arg(job));
            if (!state.pending())
                fail(QStringLiteral("job %1: the refused job is not kept for a retry").arg(job));
        }
        // The user's press of the tool button, or of it again after an error.
        state.run();
        QString id;
        // The service's identifier of the job, as soon as the state knows it.
        const QMetaObject::Connection accepted = QObject::connect(&state, &AppState::pendingChanged, [&] {
            if (state.pending() && state.pending()->id)
                id = *state.pending()->id;
        });
        if (!waitFor([&] { return !state.pending() || signingOut; }))
            fail(QStringLiteral("job %1 never ended").arg(job));
        if (signingOut) {
            // Signed out while the job runs: the job waits in the saved workspace for the next sign-in.
            signingOut = false;
            const std::vector<HistoryEntry> before = state.history();
            state.logout();
            if (!waitFor([&] { return !state.account() && !state.busy(); }))
                fail(QStringLiteral("job %1: signing out did not end").arg(job));
            signIn();
            state.restoreSession();
            if (!waitFor([&] { return state.account() && !state.pending(); }))
                fail(QStringLiteral("job %1 was not resumed after signing in again").arg(job));
            if (state.history().size() < before.size())
                fail(QStringLiteral("signing in again lost history"));
        }
        QObject::disconnect(accepted);
        if (id.isEmpty() || !state.finished() || state.finished()->result.id != id) {
            fail(QStringLiteral("job %1 has no result (job \"%2\", finished \"%3\", error \"%4\")")
                     .arg(job)
                     .arg(id, state.finished() ? state.finished()->result.id : QString(),
                          state.error().value_or(QString())));
        } else {
            ended.prepend(historyId(mode, id));
            ++endedCount;
            if (ended.size() > HistoryArchive::kLimit)
                ended.removeLast();
            if (state.history().empty() || state.history().front().id() != ended.front())
                fail(QStringLiteral("job %1 is not in the history").arg(job));
            const QString expected = trouble() == Trouble::failedJob ? QStringLiteral("failed")
                                     : trouble() == Trouble::stop    ? QStringLiteral("cancelled")
                                                                     : QStringLiteral("completed");
            if (state.finished()->result.status != expected)
                fail(QStringLiteral("job %1 ended %2, not %3").arg(job).arg(state.finished()->result.status, expected));
        }
        // The windows a person opens now and then, built on first use and shown again later.
        if (job % 50 == 0) {
            state.historyClick();
            QCoreApplication::processEvents();
            state.historyClick();
        }
        if (job % 100 == 50) {
            state.openSettings();
            QCoreApplication::processEvents();
            state.settingsClick();
        }
        QCoreApplication::processEvents();
        secrets->calls.clear();
        if (job % 100 == 0) {
            const long resident = residentKilobytes();
            std::printf("after %4d jobs: resident %.1f MB\n", job, resident / 1024.0);
            std::fflush(stdout);
            if (job == 100) {
                firstHundredMs = clock.elapsed();
                afterFirstHundred = resident;
            }
        }
    }
    const long afterAll = residentKilobytes();
    const qint64 totalMs = clock.elapsed();

    // Every ended job was recorded as it ended; the history keeps the newest of them.
    QStringList kept;
    for (const HistoryEntry& entry : state.history())
        kept << entry.id();
    if (kept != ended)
        fail(QStringLiteral("the history does not hold the newest results in order"));

    // The workspace saved now gives back the state as it stands.
    state.persist();
    const std::optional<StoredWorkspace> saved =
        EncryptedStore::read<StoredWorkspace>(StoredWorkspace::fileName(account.id));
    if (!saved) {
        fail(QStringLiteral("no workspace was saved"));
    } else {
        AppState restored(false, false, &client);
        restored.setAccount(account);
        restored.restoreWorkspace(*saved);
        if (restored.history() != state.history())
            fail(QStringLiteral("the restored history differs"));
        if (restored.finished() != state.finished())
            fail(QStringLiteral("the restored finished work differs"));
        // Each tool's editor comes back with the text last given to it.
        for (const ToolMode mode : {ToolMode::ravizezu, ToolMode::zezurezez}) {
            restored.choose(mode);
            const int last = (mode == ToolMode::ravizezu) == (jobs % 2 == 1) ? jobs : jobs - 1;
            if (RichBridge::document(restored.input()).text() != textOf(last).text())
                fail(QStringLiteral("the restored %1 text is not the last one").arg(toRaw(mode)));
        }
    }
    delegate.reset();
    Preferences::useFile({});

    const double growth = afterFirstHundred > 0 ? 100.0 * (afterAll - afterFirstHundred) / afterFirstHundred : 0;
    std::printf("jobs: %d (%lld ended in history, %d failures of checks)\n", jobs, static_cast<long long>(endedCount),
                failures);
    std::printf("time: %.1f s in all, %.1f ms per job after the first 100\n", totalMs / 1000.0,
                jobs > 100 ? double(totalMs - firstHundredMs) / (jobs - 100) : 0.0);
    std::printf("resident: %.1f MB after 100 jobs, %.1f MB after %d: %+.2f %% (target at most +2 %%)\n",
                afterFirstHundred / 1024.0, afterAll / 1024.0, jobs, growth);
    if (failures > 0)
        return 1;
    return growth <= 2.0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--service") == 0)
        return serve(argc, argv);
    const int jobs = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
    return soak(argc, argv, jobs);
}
