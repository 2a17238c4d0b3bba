/*
 * Runs AppState against a fake service and checks the life of a job: saving, submitting, polling,
 * backing off, stopping and recording. init builds a fresh fixture and state for each test and
 * hooks requests, waits, status texts and finished work into shared lists, which tests compare in
 * order. The state's waits are shortened by m_scale, so a test that must act during a wait raises
 * it first. Replies are scripted before the requests they answer, and settle then drives the event
 * loop until the job has ended. cleanup takes the state down before the fixture it uses.
 */
#include "core/account/Account.h"
#include "core/account/TokenSet.h"
#include "session/service/APIClient.h"
#include "session/service/APIError.h"
#include "session/state/AppState.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "support/StateFixture.h"
#include "support/Await.h"
#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/TextSamples.h"
#include "text/RichBridge.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace lorvane;
using lorvane::test::FakeReply;
using lorvane::test::FakeService;
using lorvane::test::RecordedRequest;

Q_DECLARE_METATYPE(QList<FakeReply>)
Q_DECLARE_METATYPE(QList<double>)

namespace {
using test::words;

// Builds a job reply with a fixed id. The stage key is left out when no stage is given, so the
// progress text then has to come from the status alone; progressTexts uses both forms of
// "running".
FakeReply jobReply(const QString& status, const QString& stage = {})
{
    QJsonObject job{{QStringLiteral("id"), QStringLiteral("job-scripted")}, {QStringLiteral("status"), status}};
    if (!stage.isEmpty())
        job.insert(QStringLiteral("stage"), stage);
    return FakeReply::json(job);
}

// Builds an error reply that names its own Retry-After. "0" is not the same as leaving it out:
// with "0" the first failure waits the plain 3.2 seconds, without it at least 5.
FakeReply retryAfter(int status, const QByteArray& seconds)
{
    return FakeReply::detail(status, QStringLiteral("Try again later."), seconds);
}

// Ten significant digits keep the text of a computed wait stable: 2.2 × 1.6 may carry a rounding
// tail as a double, yet prints as 3.52, and 20.97152 keeps all its digits, which the default six
// would cut.
QString waitEvent(double seconds)
{
    return QStringLiteral("wait ") + QString::number(seconds, 'g', 10);
}

StyleProfile readyProfile(const QString& revision, const QString& language)
{
    StyleProfile profile;
    profile.revision = revision;
    profile.language = language;
    profile.state = QStringLiteral("ready");
    return profile;
}

// A wait of an hour that counts its end, whichever way it ends.
QCoro::Task<bool> countedLongWait(std::stop_token stop, int* ended)
{
    const bool whole = co_await AppState::sleep(std::chrono::hours(1), std::move(stop));
    // Counted after the await, so a coroutine that is merely destroyed while suspended leaves the
    // counter alone; a rise proves that the wait returned. The counter must outlive the coroutine,
    // which holds only the pointer.
    ++*ended;
    co_return whole;
}

} // namespace

class TestJobs : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> m_fixture;
    // Declared after the fixture because it is given a plain pointer to the fixture's client:
    // members are destroyed in reverse order, so the state goes first, as in cleanup.
    std::unique_ptr<AppState> m_state;
    /// Requests ("POST /analyze") and waits ("wait 2.2") in the order they happened.
    QStringList m_events;
    /// When each poll arrived and how long each wait was asked to be, in milliseconds of test time.
    QList<qint64> m_pollTimes;
    // Holds the seconds the state asked for, before m_scale is applied, so the figures compare
    // directly with the back-off schedule.
    QList<double> m_waits;
    QElapsedTimer m_elapsed;
    /// Milliseconds of test time per second of the state's waits.
    int m_scale = 10;
    // One entry per didFinish call. Tests expect exactly one for a job that was followed to its
    // end and saved, and none when the job was dropped, ended at once by a stop during an outage,
    // or could not be saved.
    QList<FinishedWork> m_announced;
    QStringList m_statuses;
    int m_resizes = 0;

    AppState& state() { return *m_state; }

    /// The identifier the service gave the job.
    QString m_jobId;

    /// What is on disk once the saves asked for so far are written.
    std::optional<StoredWorkspace> saved()
    {
        // Saves finish in the background, so reading without this wait could return the workspace
        // as it was before the last change. The state may be gone already, and then the file is
        // read as it stands.
        if (m_state)
            m_state->workspace().waitForSaves();
        return EncryptedStore::read<StoredWorkspace>(StoredWorkspace::fileName(QStringLiteral("acct-1")));
    }

    QList<RecordedRequest> jobRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : m_fixture->service->requests())
            if (!request.path.endsWith("/account"))
                found.append(request);
        return found;
    }

    // Runs the event loop until the job has ended and the account refresh that follows has been sent.
    void settle()
    {
        // Both conditions are needed: a failed submission also ends busy but keeps its pending
        // job, while a job that has ended clears both.
        QTRY_VERIFY(!state().busy() && !state().pending());
        // The account is fetched only when the end could be saved, as
        // finishedJobThatCannotBeSavedSaysSo shows, so a test whose save fails cannot settle here.
        // An account fetch already in m_events would satisfy this at once, so a test must not have
        // one from earlier.
        QTRY_VERIFY(m_events.contains(QStringLiteral("GET /account")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode moves the standard paths to separate folders, which keeps the run away from
        // the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<RecordedRequest>();
    }

    void init()
    {
        // The order matters from here on: the tokens are in the client before the state is made
        // from it, and the hooks are in place before setAccount gives the state an account, so
        // nothing the state does with it escapes the lists.
        m_fixture = std::make_unique<StateFixture>(StateFixture::Service::fake);
        QVERIFY(m_fixture->home->isValid());
        QVERIFY(m_fixture->service->isListening());
        m_fixture->client->store(TokenSet::fromJson(m_fixture->service->issueTokens()));
        m_events.clear();
        m_pollTimes.clear();
        m_waits.clear();
        m_announced.clear();
        m_statuses.clear();
        m_resizes = 0;
        m_scale = 10;
        m_jobId.clear();
        m_elapsed.start();
        connect(m_fixture->service.get(), &FakeService::requestReceived, this, [this](const RecordedRequest& request) {
            const QByteArray path = request.path.mid(qstrlen(FakeService::kPrefix));
            m_events.append(QString::fromLatin1(request.method + ' ' + path));
            // Account fetches are not polls; leaving them out lets entry i + 1 of m_pollTimes
            // stand for the poll that follows wait i.
            if (request.method == "GET" && !path.startsWith("/account"))
                m_pollTimes.append(m_elapsed.elapsed());
        });

        m_state = std::make_unique<AppState>(false, true, m_fixture->client.get());
        // Replaces the state's wait with a recorded and shortened one: at the usual scale of 10, a
        // wait of 2.2 seconds is logged as "wait 2.2" and lasts 22 ms. The stop token is passed
        // on, otherwise a replaced or destroyed polling task would sleep to its end.
        state().setWait([this](double seconds, std::stop_token stop) {
            m_events.append(waitEvent(seconds));
            m_waits.append(seconds);
            return AppState::sleep(std::chrono::milliseconds(qRound(seconds * m_scale)), std::move(stop));
        });
        state().didFinish = [this](const FinishedWork& work) { m_announced.append(work); };
        state().resize = [this] { ++m_resizes; };
        connect(m_state.get(), &AppState::statusChanged, this, [this] { m_statuses.append(state().status()); });
        // The pending job is cleared at its end, so its id is copied as soon as it appears and
        // stays usable for comparing events afterwards.
        connect(m_state.get(), &AppState::pendingChanged, this, [this] {
            if (state().pending() && state().pending()->id)
                m_jobId = *state().pending()->id;
        });
        state().setAccount(Account::fromJson(m_fixture->service->account));
    }

    void cleanup()
    {
        // The state uses the fixture's client, and its destruction ends polling tasks that may
        // still be waiting, so it has to go before the fixture.
        m_state.reset();
        m_fixture.reset();
    }

    // The word counts are chosen to pass the checks that refusedTextSendsNothing covers: five
    // words are enough for the detector, and 60 lie above the 50 the humanizer asks for. Turning
    // translation on changes the endpoint as well as the body.
    void jobRunsFromEditorTextToHistory_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("translate");
        QTest::addColumn<QString>("styleRevision");
        QTest::addColumn<QString>("path");

        QTest::newRow("detector") << ToolMode::ravizezu << QStringLiteral("Five small words written here.")
                                  << QStringLiteral("auto") << false << QString() << QStringLiteral("/analyze");
        QTest::newRow("humanizer") << ToolMode::zezurezez << words(60) << QStringLiteral("en") << false << QString()
                                   << QStringLiteral("/rewrite");
        QTest::newRow("translated rewrite in the own style")
            << ToolMode::zezurezez << words(60) << QStringLiteral("auto") << true << QStringLiteral("rev-9")
            << QStringLiteral("/rewrite/translated");
    }

    void jobRunsFromEditorTextToHistory()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(bool, translate);
        QFETCH(QString, styleRevision);
        QFETCH(QString, path);
        state().setMode(mode);
        state().setInput(RichDocument::fromText(text));
        state().setLanguage(language);
        if (translate) {
            state().setTranslationEnabled(true);
            state().setTranslationTarget(TranslationLanguage::uk);
        }
        if (!styleRevision.isEmpty()) {
            state().setProfiles({readyProfile(styleRevision, QStringLiteral("uk"))});
            state().setStyleRevision(styleRevision);
        }

        // A QCoro task starts at once and goes on when its handle is dropped, so run has already
        // set busy, status and pending when it returns, although the test has not yet waited for
        // any reply.
        state().run();
        QVERIFY(state().busy());
        QCOMPARE(state().status(), QStringLiteral("Connecting…"));
        QVERIFY(state().pending());
        const QString key = state().pending()->key;
        // Saved before it was sent.
        QVERIFY(saved() && saved()->pending);
        QCOMPARE(saved()->pending->key, key);
        settle();

        // Polls use only the first part of the path: section 1 of "/rewrite/translated" is
        // "rewrite", so a translated job is followed under /rewrite/ and its id.
        const QString word = path.section(QLatin1Char('/'), 1, 1);
        const QString poll = QStringLiteral("GET /") + word + QLatin1Char('/') + m_jobId;
        // The first poll follows the submission at once; the next one 2.2 seconds after an unfinished reply;
        // the account is fetched again after the end.
        QCOMPARE(m_events, (QStringList{QStringLiteral("POST ") + path, poll, waitEvent(2.2), poll,
                                        QStringLiteral("GET /account")}));
        QVERIFY(m_pollTimes.at(1) - m_pollTimes.at(0) >= qRound(2.2 * m_scale));

        const QList<RecordedRequest> requests = m_fixture->service->requests();
        const RecordedRequest& submission = requests.first();
        QCOMPARE(submission.header("Idempotency-Key"), key.toUtf8());
        QCOMPARE(submission.header("Content-Type"), QByteArray("application/json"));
        for (const RecordedRequest& request : requests) {
            QCOMPARE(request.header("Authorization"), "Bearer " + m_fixture->client->tokens()->access_token.toUtf8());
            if (request.method == "GET")
                QVERIFY(!request.hasHeader("Idempotency-Key") && request.body.isEmpty());
        }
        const QJsonObject body = submission.json();
        QCOMPARE(body.value("text").toString(), text);
        QCOMPARE(RichDocument::fromJson(body.value("document")), RichDocument::fromText(text));
        QCOMPARE(body.value("language").toString(), language);
        // A missing field reads as an empty string and equals an empty QString, so one comparison
        // covers rows with and without translation, and the next line does the same for the style.
        QCOMPARE(body.value("translation_target").toString(), translate ? QStringLiteral("uk") : QString());
        QCOMPARE(body.value("style_revision").toString(), styleRevision);

        QCOMPARE(state().status(), QStringLiteral("Complete"));
        QCOMPARE(m_statuses, (QStringList{QStringLiteral("Connecting…"), QStringLiteral("Processing…"),
                                          QStringLiteral("Complete")}));
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(state().result() && state().result()->status == QLatin1String("completed"));
        QCOMPARE(state().showOriginal(), mode == ToolMode::ravizezu);
        QCOMPARE(state().selectedDraft(), 0);
        if (mode == ToolMode::zezurezez) {
            QVERIFY(state().hasRewrite());
            QCOMPARE(state().displayedDocument().text(), QStringLiteral("Rewritten: ") + text);
        }

        QVERIFY(state().finished());
        QCOMPARE(state().finished()->mode, mode);
        QCOMPARE(state().finished()->document, RichDocument::fromText(text));
        QCOMPARE(state().finished()->language, language);
        QCOMPARE(m_announced, QList<FinishedWork>{*state().finished()});
        QCOMPARE(state().history().size(), size_t(1));
        QCOMPARE(state().history().front().work, *state().finished());
        const std::optional<StoredWorkspace> workspace = saved();
        QVERIFY(workspace);
        // The pending job has to leave the disk when the finished work is written, or the next
        // launch would find a job that is already over.
        QCOMPARE(workspace->pending, std::nullopt);
        QCOMPARE(workspace->finished, state().finished());
        QCOMPARE(workspace->history, std::optional(state().history()));
    }

    void progressTexts()
    {
        // One poll per reply: "queued" has a text of its own, a stage replaces the general text of
        // "running", and without a stage "Processing…" comes back.
        m_fixture->service->script("GET", "/analyze/*",
                                   {jobReply("queued"), jobReply("running", "Translating your text"),
                                    jobReply("running"), jobReply("cancelling"), jobReply("failed")});
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        settle();
        // Every reply sets its progress text; the end then puts its own in place.
        QCOMPARE(m_statuses, (QStringList{QStringLiteral("Connecting…"), QStringLiteral("Waiting for a free slot…"),
                                          QStringLiteral("Translating your text"), QStringLiteral("Processing…"),
                                          QStringLiteral("Cancelling…"), QStringLiteral("Processing…"), QString()}));
        // A failed job without an error text.
        QCOMPARE(state().error(), std::optional(QStringLiteral("The request could not be completed.")));
        QVERIFY(state().showOriginal());
        QCOMPARE(state().history().size(), size_t(1));
    }

    // Pairs lie on both sides of each word limit: 4 and 5, 49 and 50, 2000 and 2001, 1000 and
    // 1001. An empty refusal marks a text that has to be sent. The upper limit for auto is that of
    // English, and 30000 words break the character limit, whose message comes before the one about
    // word counts.
    void refusedTextSendsNothing_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("refusal");
        const ToolMode detector = ToolMode::ravizezu;
        const ToolMode humanizer = ToolMode::zezurezez;
        const QString tooFew = QStringLiteral("Add at least 5 words containing letters.");
        const QString limits =
            QStringLiteral("Zezurezez accepts 50–2,000 words in English and up to 1,000 in other languages.");
        const QString tooLong =
            QStringLiteral("This text is too long. Lorvane accepts up to 24,000 characters per document.");
        QTest::newRow("detector, 4 words") << detector << "auto" << 4 << tooFew;
        QTest::newRow("detector, 5 words") << detector << "auto" << 5 << QString();
        QTest::newRow("detector, 30000 words") << detector << "auto" << 30000 << tooLong;
        QTest::newRow("humanizer, 49 words") << humanizer << "en" << 49 << limits;
        QTest::newRow("humanizer, 50 words") << humanizer << "en" << 50 << QString();
        QTest::newRow("humanizer, 2000 words in auto") << humanizer << "auto" << 2000 << QString();
        QTest::newRow("humanizer, 2001 words in en") << humanizer << "en" << 2001 << limits;
        QTest::newRow("humanizer, 2001 words in auto") << humanizer << "auto" << 2001 << limits;
        QTest::newRow("humanizer, 1000 words in uk") << humanizer << "uk" << 1000 << QString();
        QTest::newRow("humanizer, 1001 words in uk") << humanizer << "uk" << 1001 << limits;
        QTest::newRow("humanizer, 30000 words") << humanizer << "en" << 30000 << tooLong;
    }

    void refusedTextSendsNothing()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, refusal);
        state().setMode(mode);
        state().setLanguage(language);
        state().setInput(RichDocument::fromText(words(count)));
        // Set so that both outcomes show: a refusal must replace it, and an accepted run must
        // clear it.
        state().setError(QStringLiteral("an earlier error"));

        test::await(state().run());

        if (!refusal.isEmpty()) {
            QCOMPARE(state().error(), std::optional(refusal));
            QCOMPARE(state().pending(), std::nullopt);
            QVERIFY(!state().busy());
            QCOMPARE(state().status(), QString());
            QVERIFY(!saved() || !saved()->pending);
            QTest::qWait(50);
            QCOMPARE(m_fixture->service->requests().size(), 0);
            return;
        }
        QCOMPARE(state().error(), std::nullopt);
        settle();
        QCOMPARE(m_fixture->service->requestsTo("POST", QLatin1Char('/') + endpoint(mode)).size(), 1);
    }

    void runChangesNothingWhileBusyOrForAnotherAccountsJob()
    {
        state().setInput(RichDocument::fromText(words(5)));
        // A busy state makes run return before it clears the error, so "kept" survives.
        state().setBusy(true);
        state().setError(QStringLiteral("kept"));
        test::await(state().run());
        QCOMPARE(state().error(), std::optional(QStringLiteral("kept")));
        QCOMPARE(state().pending(), std::nullopt);

        state().setBusy(false);
        const PendingJob other =
            PendingJob::fromMode(ToolMode::ravizezu, RichDocument::fromText(words(5)), QStringLiteral("auto"),
                                 std::nullopt, QStringLiteral("acct-other"), std::nullopt);
        // Not busy this time, so run gets far enough to clear the error, but the waiting job
        // belongs to acct-other: it is neither sent under this account nor overwritten by the text
        // in the editor.
        state().setPending(other);
        test::await(state().run());
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(state().pending(), std::optional(other));
        QVERIFY(!state().busy());
        QTest::qWait(50);
        QVERIFY(m_fixture->service->requests().isEmpty());
    }

    void jobThatCannotBeSavedIsNeverSent()
    {
        // With the secret store locked, the workspace cannot be saved. A job sent all the same
        // would be lost if the program quit before its end, so run gives up before the request and
        // takes the pending job back.
        m_fixture->secrets->failWith(SecretStore::Status::Locked);
        state().setInput(RichDocument::fromText(words(5)));
        test::await(state().run());
        QCOMPARE(state().error(), std::optional(QStringLiteral("The request could not be completed.")));
        QCOMPARE(state().pending(), std::nullopt);
        QVERIFY(!state().busy());
        QTest::qWait(50);
        QVERIFY(m_fixture->service->requests().isEmpty());
    }

    void failedSubmissionKeepsTheJobForTheSameKey()
    {
        m_fixture->service->script("POST", "/analyze",
                                   {FakeReply::detail(503, QStringLiteral("Down for maintenance."))});
        state().setInput(RichDocument::fromText(words(5)));
        test::await(state().run());
        QCOMPARE(state().error(), std::optional(QStringLiteral("Down for maintenance.")));
        QCOMPARE(state().status(), QString());
        QVERIFY(!state().busy());
        // A 503 does not tell for certain whether the service took the job, so it stays pending
        // without an id, and its key lets a second submission count as the same one.
        QVERIFY(state().pending() && !state().pending()->id);
        const QString key = state().pending()->key;

        // Running again sends the stored job under its key, whatever the editor holds now.
        state().setInput(RichDocument::fromText(QStringLiteral("Something else entirely, typed later on.")));
        state().run();
        settle();
        const QList<RecordedRequest> posts = m_fixture->service->requestsTo("POST", "/analyze");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.at(0).header("Idempotency-Key"), key.toUtf8());
        QCOMPARE(posts.at(1).header("Idempotency-Key"), key.toUtf8());
        QCOMPARE(posts.at(1).json().value("text").toString(), words(5));
        QCOMPARE(state().status(), QStringLiteral("Complete"));
    }

    // The task of a job that has ended still saves and refreshes the account; a next job whose submission fails
    // meanwhile is told as any failed submission, not taken for a stop that follows the job itself.
    void failedSubmissionWhileThePreviousJobWindsDown()
    {
        // The held reply keeps the first job's task waiting on the account while its job is
        // already cleared, which is the moment the second submission has to fall into.
        m_fixture->service->script("GET", QStringLiteral("/account"),
                                   {FakeReply::json(m_fixture->service->account).held()});
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(m_fixture->service->heldCount(), 1);
        QCOMPARE(state().pending(), std::nullopt);

        m_fixture->service->script("POST", "/analyze",
                                   {FakeReply::detail(503, QStringLiteral("Down for maintenance."))});
        state().setInput(RichDocument::fromText(words(6)));
        test::await(state().run());
        QCOMPARE(state().error(), std::optional(QStringLiteral("Down for maintenance.")));
        QVERIFY(!state().busy());
        QVERIFY(state().pending() && !state().pending()->id);
    }

    // A job's id becomes the last part of the poll's path, which limits what it may contain: ".."
    // means the parent folder in a path, a control character has no place there, and the length
    // has to be bounded because the id is also saved.
    void unusableJobIdIsAFailedSubmission_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("control character") << QStringLiteral("job\x01");
        QTest::newRow("eight million characters") << QString(8'000'000, QLatin1Char('j'));
    }

    void unusableJobIdIsAFailedSubmission()
    {
        QFETCH(QString, id);
        m_fixture->service->script("POST", "/analyze",
                                   {FakeReply::json(QJsonObject{{"id", id}, {"status", "queued"}})});
        state().setInput(RichDocument::fromText(words(5)));
        test::await(state().run());
        QVERIFY(state().error());
        QVERIFY(!state().busy());
        QVERIFY(!state().pending() || !state().pending()->id);
        const std::optional<StoredWorkspace> stored = saved();
        QVERIFY(stored);
        QVERIFY(!stored->pending || !stored->pending->id);
        // An id of eight million characters written anywhere in the workspace would be expected to
        // push the file past this bound of one MiB.
        QVERIFY(EncryptedStore::readData(StoredWorkspace::fileName(QStringLiteral("acct-1")))->size() < 1024 * 1024);
        QTest::qWait(50);
        QCOMPARE(m_fixture->service->requestsTo("GET", "/analyze/*").size(), 0);
    }

    void savedJobWithAnUnusableIdIsDropped()
    {
        PendingJob job =
            PendingJob::fromMode(ToolMode::ravizezu, RichDocument::fromText(words(5)), QStringLiteral("en"),
                                 std::nullopt, QStringLiteral("acct-1"), std::nullopt);
        // Puts the id straight into the stored job, so it passes by the check made on a
        // submission's reply; run has to check again before it polls. The job is dropped, since
        // keeping it would only repeat the error on the next run.
        job.id = QStringLiteral("..");
        state().setPending(job);
        test::await(state().run());
        QVERIFY(state().error());
        QVERIFY(!state().busy());
        QCOMPARE(state().pending(), std::nullopt);
        QVERIFY(m_fixture->service->requests().isEmpty());
    }

    // After the scripted replies the service answers by itself, first with an unfinished job and
    // then with the end, which puts a last 2.2 in each list. Growth is 1.6 times the wait before:
    // without Retry-After the first wait is the larger of 3.2 and 5, then 5 × 1.6 = 8 and 8 × 1.6
    // = 12.8. After 20.97152 the next would be about 33.55, so the ceiling of 30 takes over.
    void backOffSchedule_data()
    {
        QTest::addColumn<QList<FakeReply>>("replies");
        QTest::addColumn<QList<double>>("waits");

        QTest::newRow("503 without Retry-After waits at least the default 5 seconds")
            << QList<FakeReply>{FakeReply::detail(503, QStringLiteral("Busy.")),
                                FakeReply::detail(503, QStringLiteral("Busy.")),
                                FakeReply::detail(503, QStringLiteral("Busy."))}
            << QList<double>{5, 8, 12.8, 2.2};
        QTest::newRow("503 with Retry-After 60 waits the ceiling")
            << QList<FakeReply>{retryAfter(503, "60")} << QList<double>{30, 2.2};
        QTest::newRow("failures in a row grow to the ceiling")
            << QList<FakeReply>(7, retryAfter(503, "0"))
            << QList<double>{3.2, 5.12, 8.192, 13.1072, 20.97152, 30, 30, 2.2};
        // The wait before counts even when it was an ordinary one: 2.2 × 1.6 = 3.52 instead of
        // 3.2.
        QTest::newRow("a failure after an unfinished reply")
            << QList<FakeReply>{jobReply("running"), retryAfter(503, "0")} << QList<double>{2.2, 3.52, 2.2};
        // The id is a number and the status is missing, so the reply cannot be read as a job; it
        // counts as a passing failure and not as the end.
        QTest::newRow("undecodable reply")
            << QList<FakeReply>{FakeReply::raw(200, "{\"id\":1}")} << QList<double>{3.2, 2.2};
    }

    void backOffSchedule()
    {
        QFETCH(QList<FakeReply>, replies);
        QFETCH(QList<double>, waits);
        m_fixture->service->script("GET", "/analyze/*", replies);
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        settle();

        QCOMPARE(m_waits.size(), waits.size());
        for (qsizetype i = 0; i < waits.size(); ++i) {
            // Compared with a tolerance, because repeated multiplication by 1.6 leaves rounding
            // errors in the last digits.
            QVERIFY2(qAbs(m_waits.at(i) - waits.at(i)) < 1e-9, qPrintable(QString::number(m_waits.at(i))));
            // Each poll comes no sooner than the wait before it.
            QVERIFY(m_pollTimes.at(i + 1) - m_pollTimes.at(i) >= qRound(waits.at(i) * m_scale));
        }
        QVERIFY(m_statuses.contains(QStringLiteral("Connection interrupted. Retrying safely…")));
        QCOMPARE(state().status(), QStringLiteral("Complete"));
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(m_announced.size(), 1);
    }

    void droppedConnectionsBackOff()
    {
        // The network layer may try a dropped request once more by itself, so how many drops make one
        // failure is not fixed; the waits after the failures are.
        m_fixture->service->script("GET", "/analyze/*", QList<FakeReply>(8, FakeReply::dropped()));
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        settle();
        const QList<double> backOff{3.2, 5.12, 8.192, 13.1072, 20.97152, 30, 30, 30};
        // If two dropped requests make one failure, eight drops give four failures and a closing
        // 2.2, thus five waits; with one drop each there are nine waits, eight of them back-offs.
        QVERIFY2(m_waits.size() >= 5, qPrintable(QString::number(m_waits.size())));
        for (qsizetype i = 0; i + 1 < m_waits.size(); ++i)
            QVERIFY(qAbs(m_waits.at(i) - backOff.at(i)) < 1e-9);
        QCOMPARE(m_waits.last(), 2.2);
        QCOMPARE(state().status(), QStringLiteral("Complete"));
    }

    // These errors are answers about the job or the session, not passing trouble, so polling must
    // not retry them. After 401 and 403 the job may still exist, so it is kept with its id; after
    // 404 and 410 there is nothing to go back to.
    void pollingEndsOnFinalErrors_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<bool>("jobKept");
        QTest::newRow("401") << FakeReply::detail(401, QStringLiteral("Session expired."))
                             << QStringLiteral("Session expired.") << true << true;
        QTest::newRow("403") << FakeReply::detail(403, QStringLiteral("Not your job."))
                             << QStringLiteral("Not your job.") << false << true;
        QTest::newRow("404") << FakeReply::detail(404, QStringLiteral("Job not found."))
                             << QStringLiteral("Job not found.") << false << false;
        QTest::newRow("410 without a detail")
            << FakeReply::raw(410, "") << QStringLiteral("The request could not be completed.") << false << false;
    }

    void pollingEndsOnFinalErrors()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        QFETCH(bool, signedOut);
        QFETCH(bool, jobKept);
        m_fixture->service->script("GET", "/analyze/*", {reply});
        state().setExpanded(false);
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_VERIFY(!state().busy());
        QTest::qWait(100);

        QCOMPARE(m_events, (QStringList{QStringLiteral("POST /analyze"), QStringLiteral("GET /analyze/") + m_jobId}));
        QCOMPARE(state().error(), std::optional(error));
        // Nothing runs any more: no "Connecting…" beside the error.
        QCOMPARE(state().status(), QString());
        QCOMPARE(state().account().has_value(), !signedOut);
        QCOMPARE(m_fixture->client->tokens().has_value(), !signedOut);
        QCOMPARE(state().expanded(), signedOut);
        QCOMPARE(m_resizes, signedOut ? 1 : 0);
        QCOMPARE(state().pending().has_value(), jobKept);
        if (jobKept)
            QCOMPARE(state().pending()->id, std::optional(m_jobId));
        // The saved workspace agrees with memory.
        QCOMPARE(saved()->pending.has_value(), jobKept);
        QVERIFY(m_announced.isEmpty());
    }

    void hostileEndOfAJobIsFilteredOrRefused_data()
    {
        QTest::addColumn<QJsonObject>("job");
        QTest::addColumn<QString>("error");
        const auto ended = [](const QString& status) {
            return QJsonObject{{QStringLiteral("id"), QStringLiteral("job-scripted")}, {QStringLiteral("status"), status}};
        };
        QJsonObject huge = ended(QStringLiteral("failed"));
        // Cut to 300 characters plus the ellipsis U+2026, so that a megabyte of text reaches
        // neither the error area nor the history nor the disk.
        huge.insert(QStringLiteral("error"), QString(1'000'000, QLatin1Char('x')));
        QTest::newRow("megabyte error") << huge << QString(300, QLatin1Char('x')) + QChar(0x2026);
        QJsonObject reordered = ended(QStringLiteral("failed"));
        // U+202E turns the reading direction, so the name would appear on screen with a different
        // ending. It is removed, while the newline and the control character after it leave one
        // space.
        reordered.insert(QStringLiteral("error"), QStringLiteral("Blocked gnp.exe\u202Etxt.evil\n\u0007now"));
        QTest::newRow("direction override") << reordered << QStringLiteral("Blocked gnp.exetxt.evil now");
        QJsonObject longOutput = ended(QStringLiteral("completed"));
        // One character over the 24,000 accepted for a document. The completed job is then turned
        // into a failed one with an error of its own.
        longOutput.insert(QStringLiteral("output"), QString(24'001, QLatin1Char('w')));
        QTest::newRow("output over the limits")
            << longOutput << QStringLiteral("The service sent a result too long to show.");
        QJsonObject manyBlocks = ended(QStringLiteral("completed"));
        QJsonArray blocks;
        // The draft's plain text is a single letter, so it is refused for the 401 blocks of its
        // document, not for the length of that text.
        for (int i = 0; i < 401; ++i)
            blocks.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("p")},
                                      {QStringLiteral("runs"), QJsonArray{QJsonObject{{QStringLiteral("text"), "w"}}}}});
        const QJsonObject draft{{QStringLiteral("id"), QStringLiteral("d1")},
                                {QStringLiteral("text"), QStringLiteral("w")},
                                {QStringLiteral("document"),
                                 QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("blocks"), blocks}}}};
        manyBlocks.insert(QStringLiteral("metadata"),
                          QJsonObject{{QStringLiteral("alternatives"), QJsonArray{draft}}});
        QTest::newRow("draft over the limits")
            << manyBlocks << QStringLiteral("The service sent a result too long to show.");
    }

    void hostileEndOfAJobIsFilteredOrRefused()
    {
        QFETCH(QJsonObject, job);
        QFETCH(QString, error);
        m_fixture->service->script("GET", "/rewrite/*", {FakeReply::json(job)});
        state().setMode(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText(words(60)));
        state().run();
        settle();

        // What the editor, the history and the saved workspace hold is a failed job with the bounded error.
        QCOMPARE(state().error(), std::optional(error));
        QVERIFY(!state().hasRewrite());
        QVERIFY(state().result() && state().result()->status == QLatin1String("failed"));
        QCOMPARE(state().result()->output, std::nullopt);
        QCOMPARE(state().history().size(), size_t(1));
        // The same result is compared in all three places, because filtering for the screen alone
        // would let the raw reply come back from the history or the disk.
        const JobResult& recorded = state().history().front().work.result;
        QCOMPARE(recorded.status, QStringLiteral("failed"));
        QCOMPARE(recorded.error, std::optional(error));
        QCOMPARE(recorded.metadata, std::nullopt);
        QCOMPARE(saved()->finished->result, recorded);
    }

    void finishedJobThatCannotBeSavedSaysSo()
    {
        // Stretches the 2.2-second wait to 660 ms, enough time to lock the secret store between
        // the first poll and the one that brings the end.
        m_scale = 300;
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
        m_fixture->secrets->failWith(SecretStore::Status::Locked);
        QTRY_VERIFY(!state().busy());
        QTest::qWait(100);

        // The result is applied and kept; nothing is retried, and the user is told the save failed.
        QCOMPARE(state().status(), QStringLiteral("Complete"));
        QCOMPARE(state().error(), std::optional(QStringLiteral("Your draft could not be saved securely.")));
        QCOMPARE(state().pending(), std::nullopt);
        QVERIFY(state().finished());
        QVERIFY(!m_statuses.contains(QStringLiteral("Connection interrupted. Retrying safely…")));
        QVERIFY(m_announced.isEmpty());
        // Two polls in all: a failed save must not be taken for a failed poll, which would ask for
        // the finished job again.
        QCOMPARE(m_events.count(QStringLiteral("GET /analyze/") + m_jobId), 2);
        QVERIFY(!m_events.contains(QStringLiteral("GET /account")));
    }

    void stopBeforeTheServiceGaveAnIdentifier()
    {
        m_fixture->service->script("POST", "/analyze", {FakeReply::detail(503, QStringLiteral("Busy."))});
        state().setInput(RichDocument::fromText(words(5)));
        test::await(state().run());
        QCOMPARE(state().error(), std::optional(QStringLiteral("Busy.")));
        QVERIFY(state().pending() && !state().pending()->id && !state().busy());
        const QString key = state().pending()->key;
        m_events.clear();

        // Without an id there is nothing to delete, so cancel first submits the job again under
        // its old key to learn the id, then deletes it and lets the polling fetch the end.
        test::await(state().cancel());
        QVERIFY(state().busy());
        settle();

        const QString job = QStringLiteral("/analyze/") + m_jobId;
        QCOMPARE(m_events, (QStringList{QStringLiteral("POST /analyze"), QStringLiteral("DELETE ") + job,
                                        QStringLiteral("GET ") + job, QStringLiteral("GET /account")}));
        const QList<RecordedRequest> posts = m_fixture->service->requestsTo("POST", "/analyze");
        QCOMPARE(posts.last().header("Idempotency-Key"), key.toUtf8());
        QCOMPARE(state().status(), QStringLiteral("Cancelled"));
        QVERIFY(state().result() && state().result()->status == QLatin1String("cancelled"));
        QCOMPARE(m_announced.size(), 1);
    }

    void stopWhilePollingKeepsOnePollingTask()
    {
        // The longer wait of 660 ms leaves room to stop between two polls, and with 100 polls to
        // go the job can end in time only through the stop.
        m_scale = 300;
        m_fixture->service->pollsUntilComplete = 100;
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));

        test::await(state().cancel());
        QCOMPARE(state().status(), QStringLiteral("Cancelling…"));
        settle();

        const QString job = QStringLiteral("/analyze/") + m_jobId;
        // The poll after the DELETE comes with no second wait logged, so the stop does not sit out
        // the rest of an interval. A second polling task would add another poll, wait or account
        // fetch to this list.
        QCOMPARE(m_events, (QStringList{QStringLiteral("POST /analyze"), QStringLiteral("GET ") + job, waitEvent(2.2),
                                        QStringLiteral("DELETE ") + job, QStringLiteral("GET ") + job,
                                        QStringLiteral("GET /account")}));
        QCOMPARE(state().status(), QStringLiteral("Cancelled"));
        QCOMPARE(m_announced.size(), 1);
    }

    // A job the service refuses to stop (it cannot find it, or will not take its identifier) can never be
    // followed to its end either: the stop ends it here.
    void refusedStopEndsTheJob_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ends");
        QTest::newRow("not found") << 404 << true;
        QTest::newRow("identifier refused") << 400 << true;
        QTest::newRow("gone") << 410 << true;
    }

    void refusedStopEndsTheJob()
    {
        QFETCH(int, status);
        QFETCH(bool, ends);
        m_scale = 300;
        m_fixture->service->pollsUntilComplete = 1000;
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
        m_fixture->service->script("DELETE", "/analyze/*", {FakeReply::detail(status, QStringLiteral("Refused."))});

        test::await(state().cancel());
        QCOMPARE(state().error(), std::optional(QStringLiteral("Refused.")));
        // The refusal is shown as the error, but the job is dropped and busy is lowered, as
        // nothing would ever end a job the service will not stop.
        QCOMPARE(!state().pending(), ends);
        QCOMPARE(state().busy(), !ends);
        if (!ends)
            return;
        QVERIFY(saved() && !saved()->pending);
        QVERIFY(m_announced.isEmpty());
    }

    // The person confirmed the stop while the service is down or busy: the job ends on screen at once, its
    // stop goes again until the service takes it, and the result the job reaches meanwhile is not shown.
    void stopDuringAnOutageEndsTheJobAtOnce_data()
    {
        // Each of these failures may pass, unlike the refusals in refusedStopEndsTheJob_data, so
        // the stop is worth sending again.
        QTest::addColumn<QList<FakeReply>>("failures");
        QTest::newRow("service unavailable") << QList<FakeReply>{FakeReply::detail(503, QStringLiteral("Down.")),
                                                                 FakeReply::detail(502, QStringLiteral("Down."))};
        QTest::newRow("too many requests") << QList<FakeReply>{retryAfter(429, "1")};
        QTest::newRow("dropped connection")
            << QList<FakeReply>{FakeReply::dropped(), FakeReply::dropped(), FakeReply::dropped()};
    }

    void stopDuringAnOutageEndsTheJobAtOnce()
    {
        QFETCH(QList<FakeReply>, failures);
        m_scale = 300;
        // With three polls to completion the job would soon finish if a task still followed it,
        // which gives the checks on result, history and announcements something to catch.
        m_fixture->service->pollsUntilComplete = 3;
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
        m_fixture->service->script("DELETE", "/analyze/*", failures);
        const QString job = QStringLiteral("/analyze/") + m_jobId;

        test::await(state().cancel());
        QCOMPARE(state().status(), QStringLiteral("Cancelled"));
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(state().pending(), std::nullopt);
        QVERIFY(!state().busy());
        QCOMPARE(state().result(), std::nullopt);
        QVERIFY(saved() && !saved()->pending);

        // The stop is sent again until the service answers it.
        const qsizetype answered = failures.size() + 1;
        // Each request uses up one scripted failure and the one after the last is answered: two
        // failures give three requests. This also holds when the network layer repeats a dropped
        // request by itself. The long limit leaves room for the waits between tries.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->service->requestsTo("DELETE", "/analyze/*").size(), answered, 30000);
        QVERIFY(m_events.contains(QStringLiteral("DELETE ") + job));
        // Once answered, it is not sent again.
        QTest::qWait(12 * m_scale);
        // The pause before this lasted 12 × 300 ms = 3.6 seconds, that is 12 of the state's
        // seconds, time for a further try to show.
        QCOMPARE(m_fixture->service->requestsTo("DELETE", "/analyze/*").size(), answered);
        // The job was not followed to a result that would take the place of what the person sees.
        QCOMPARE(state().status(), QStringLiteral("Cancelled"));
        QCOMPARE(state().result(), std::nullopt);
        QVERIFY(!state().finished());
        QVERIFY(m_announced.isEmpty());
        QVERIFY(state().history().empty());
    }

    // The person confirmed the stop while the service was down and quit before it came back: the stop is
    // kept with the workspace and sent after the next launch, once, and forgotten when the service has it.
    void confirmedStopIsSentAfterTheNextLaunch()
    {
        m_scale = 300;
        m_fixture->service->pollsUntilComplete = 1000;
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
        // Until the quit, the service stays down and the next try is far off.
        state().setWait([](double, std::stop_token stop) { return AppState::sleep(std::chrono::hours(1), stop); });
        const QList<FakeReply> down{FakeReply::detail(503, QStringLiteral("Down.")),
                                    FakeReply::detail(503, QStringLiteral("Down."))};
        m_fixture->service->script("DELETE", "/analyze/*", down);
        const QString job = QStringLiteral("/analyze/") + m_jobId;

        test::await(state().cancel());
        QCOMPARE(state().status(), QStringLiteral("Cancelled"));
        // Two requests arrive although a wait now lasts an hour, so the second try is sent without
        // waiting. Both scripted failures are then used up, and the service takes the stop at the
        // next launch.
        QTRY_COMPARE(m_fixture->service->requestsTo("DELETE", "/analyze/*").size(), 2);
        std::optional<StoredWorkspace> onDisk = saved();
        QVERIFY(onDisk && !onDisk->pending);
        // The job moves from pending to the list of stops still to be sent, so that a launch
        // neither resumes it nor forgets the stop.
        QVERIFY(onDisk->stopping && onDisk->stopping->size() == 1);
        QCOMPARE(onDisk->stopping->front().id, std::optional(m_jobId));

        // Quit, and launch again once the service is back.
        state().persist();
        m_state.reset();
        m_events.clear();
        // The new state reuses the client with its tokens but gets none of init's hooks, so its
        // waits run in real time; m_events still fills because the service is the one from before.
        m_state = std::make_unique<AppState>(false, true, m_fixture->client.get());
        test::await(state().restoreSession());

        QTRY_COMPARE(m_fixture->service->requestsTo("DELETE", "/analyze/*").size(), 3);
        QVERIFY(m_events.contains(QStringLiteral("DELETE ") + job));
        QTRY_VERIFY(saved() && !saved()->stopping);
        // Nothing of the stopped job comes back on screen, and nothing follows it.
        QCOMPARE(state().pending(), std::nullopt);
        QVERIFY(!state().busy());
        QVERIFY(!m_events.contains(QStringLiteral("GET ") + job));
    }

    void stopWhileTheSubmissionIsUnderWay()
    {
        // The first submission's reply is held back; the stop submits under the same key, deletes and
        // follows the job to its end. The late reply then finds the job gone and changes nothing.
        m_fixture->service->script("POST", "/analyze", {jobReply("queued").held()});
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(m_fixture->service->heldCount(), 1);

        test::await(state().cancel());
        settle();
        QCOMPARE(state().status(), QStringLiteral("Cancelled"));
        QCOMPARE(m_announced.size(), 1);
        const QStringList before = m_events;

        m_fixture->service->releaseHeld();
        QTest::qWait(200);
        QCOMPARE(m_events, before);
        QCOMPARE(state().status(), QStringLiteral("Cancelled"));
        QCOMPARE(state().pending(), std::nullopt);
        QVERIFY(!state().busy());
        QCOMPARE(m_announced.size(), 1);
    }

    void replacedPollingStops()
    {
        // Running again with a job that already has its identifier (as after a restart) replaces the
        // polling task: the old one must neither poll again nor finish the job a second time.
        m_scale = 300;
        // Two unfinished polls and a final one: the old task makes the first, the new one the
        // other two.
        m_fixture->service->pollsUntilComplete = 3;
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
        // run does nothing while busy, so the flag is lowered to let the second run through
        // although the first polling task is still alive.
        state().setBusy(false);
        state().run();
        settle();
        const QString poll = QStringLiteral("GET /analyze/") + m_jobId;
        QCOMPARE(m_events, (QStringList{QStringLiteral("POST /analyze"), poll, waitEvent(2.2), poll, waitEvent(2.2),
                                        poll, QStringLiteral("GET /account")}));
        // The last poll is the new task's, a whole wait after its first; the old task's wait ended unused.
        QVERIFY(m_pollTimes.at(2) - m_pollTimes.at(1) >= qRound(2.2 * m_scale));
        QCOMPARE(m_announced.size(), 1);
        QCOMPARE(state().history().size(), size_t(1));
    }

    // A polling task of a state that is gone must end, not sleep on (for good, when its wait never ends).
    void destroyingTheStateEndsItsPolling()
    {
        int ended = 0;
        // The wait lasts an hour in real time, so the counter can rise within this test only if
        // the state's destruction stops the wait.
        state().setWait([&ended](double, std::stop_token stop) { return countedLongWait(std::move(stop), &ended); });
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(state().status(), QStringLiteral("Processing…"));
        QTRY_VERIFY(m_events.contains(QStringLiteral("GET /analyze/") + m_jobId));
        QCOMPARE(ended, 0);

        // The program destroys the state after the event loop has ended: the wait ends within the
        // destruction, and the task with it, as nothing is left for it to wait on.
        m_state.reset();
        // The test does not turn the event loop between the reset and this line, so the stop has
        // to reach the coroutine during the destruction.
        QCOMPARE(ended, 1);
    }

    // The account refresh that follows a finished job ends with the state too, and with it the polling
    // task that waits for it.
    void destroyingTheStateEndsItsAccountRefresh()
    {
        m_fixture->service->script("GET", QStringLiteral("/account"),
                                   {FakeReply::json(m_fixture->service->account).held()});
        // The handle is kept so that the task's end can be checked after the state is gone; the
        // reply stays held, so the destruction has to end it.
        QCoro::Task<void> refresh = state().refreshAccount();
        QTRY_COMPARE(m_fixture->service->heldCount(), 1);
        QVERIFY(!refresh.isReady());

        m_state.reset();
        QVERIFY(refresh.isReady());
    }

    void replacedPollingGoesOnFromTheEventLoop()
    {
        int started = 0;
        int ended = 0;
        // Counts starts as well as ends: two starts and one end mean the new task is waiting while
        // the replaced one's wait is over.
        state().setWait([&started, &ended](double, std::stop_token stop) {
            ++started;
            return countedLongWait(std::move(stop), &ended);
        });
        m_fixture->service->pollsUntilComplete = 10;
        state().setInput(RichDocument::fromText(words(5)));
        state().run();
        QTRY_COMPARE(started, 1);

        // Running again with a job that has its identifier replaces the polling task. The replaced one
        // goes on from the event loop, never inside the run that replaced it.
        state().setBusy(false);
        state().run();
        // Checked before the event loop turns: resuming the old task inside run would let it act
        // on the state while the new task is being set up.
        QCOMPARE(ended, 0);
        QTRY_COMPARE(ended, 1);
        QTRY_COMPARE(started, 2);

        m_state.reset();
        QCOMPARE(ended, 2);
    }

    void waitEndsAtOnceWhenStopped()
    {
        std::stop_source stop;
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer::singleShot(20, [&stop] { stop.request_stop(); });
        const auto stopped = test::await(AppState::sleep(std::chrono::seconds(30), stop.get_token()));
        // False means cut short, true means the whole time passed; a polling task can tell by it
        // whether it may go on.
        QCOMPARE(stopped.value, std::optional(false));
        QVERIFY(elapsed.elapsed() < 5000);

        elapsed.restart();
        // Nobody stops this token: its source is a temporary that lives until the end of the
        // statement and is never asked to stop.
        const auto whole = test::await(AppState::sleep(std::chrono::milliseconds(50), std::stop_source().get_token()));
        QCOMPARE(whole.value, std::optional(true));
        QVERIFY(elapsed.elapsed() >= 50);
    }
};

LORVANE_TEST_MAIN(TestJobs)
#include "tst_jobs.moc"
