// The stand-in that scripts/run starts the program against, run as the script runs it: a process of its own,
// keeping its state in the user's cache folder, spoken to over HTTP.
#include "session/update/AppUpdate.h"
#include "support/Await.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

constexpr char kPrefix[] = "/api/desktop/v1";

struct Answer
{
    int status = 0;
    QJsonObject json;
    QByteArray location;
};

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

class TestStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_cache;
    QNetworkAccessManager m_network;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache->path());
        return environment;
    }

    QString folder() const { return m_cache->filePath(QStringLiteral("lorvane-standin")); }

    // Starts a stand-in as scripts/run does, its input held open; its origin, or an empty one when it ended.
    QUrl start(QProcess& process, const QStringList& options = {})
    {
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(LORVANE_STANDIN), options);
        if (!process.waitForStarted(30000))
            return {};
        while (!process.canReadLine() && process.state() == QProcess::Running)
            process.waitForReadyRead(1000);
        return QUrl(QString::fromUtf8(process.readLine().trimmed()));
    }

    // Stops it as the end of scripts/run does: its input closes.
    bool stop(QProcess& process)
    {
        process.closeWriteChannel();
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    Answer call(const QUrl& origin, const QByteArray& method, const QString& path, const QJsonObject& body = {},
                const QByteArray& token = {}, const QByteArray& key = {})
    {
        QUrl url = origin;
        const qsizetype mark = path.indexOf(QLatin1Char('?'));
        url.setPath(mark < 0 ? path : path.left(mark));
        if (mark >= 0)
            url.setQuery(path.mid(mark + 1));
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        if (!key.isEmpty())
            request.setRawHeader("Idempotency-Key", key);
        QNetworkReply* reply =
            m_network.sendCustomRequest(request, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(30000);
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.json = QJsonDocument::fromJson(reply->readAll()).object();
        answer.location = reply->rawHeader("Location");
        reply->deleteLater();
        return answer;
    }

    QString api(const QString& path) const { return QString::fromLatin1(kPrefix) + path; }

    // Signs in the way the program and the browser do together; the token set, or an empty one.
    QJsonObject signIn(const QUrl& origin)
    {
        const QByteArray verifier = base64Url(QByteArray(32, 'v'));
        const QByteArray challenge = base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
        const Answer request = call(origin, "POST", api(QStringLiteral("/auth/requests")),
                                    QJsonObject{{"code_challenge", QString::fromLatin1(challenge)},
                                                {"code_challenge_method", "S256"},
                                                {"state", "state-1"},
                                                {"device_name", "Test"}});
        const QUrl page(request.json.value(QLatin1String("authorization_url")).toString());
        const Answer redirect = call(origin, "GET", page.path());
        const QString code = QUrlQuery(QUrl::fromEncoded(redirect.location)).queryItemValue(QStringLiteral("code"));
        const Answer tokens = call(origin, "POST", api(QStringLiteral("/auth/token")),
                                   QJsonObject{{"grant_type", "authorization_code"},
                                               {"code", code},
                                               {"code_verifier", QString::fromLatin1(verifier)}});
        return tokens.status == 200 ? tokens.json : QJsonObject();
    }

private Q_SLOTS:
    void init()
    {
        m_cache = std::make_unique<QTemporaryDir>();
        QVERIFY(m_cache->isValid());
    }

    // The user signs in and starts a job; the run ends and the next one begins on another port. The saved
    // session still works and the job can still be followed, as with the real service.
    void signInAndJobOutliveTheRun()
    {
        QProcess first;
        const QUrl firstOrigin = start(first);
        QVERIFY(firstOrigin.isValid() && !firstOrigin.isEmpty());
        const QJsonObject tokens = signIn(firstOrigin);
        const QByteArray access = tokens.value(QLatin1String("access_token")).toString().toUtf8();
        const QByteArray refresh = tokens.value(QLatin1String("refresh_token")).toString().toUtf8();
        QVERIFY(!access.isEmpty() && !refresh.isEmpty());
        const Answer job = call(firstOrigin, "POST", api(QStringLiteral("/analyze")),
                                QJsonObject{{"text", "Five words to assess here."},
                                            {"document", QJsonObject{{"blocks", QJsonArray()}}},
                                            {"language", "en"}},
                                access, "key-1");
        QCOMPARE(job.status, 200);
        const QString jobId = job.json.value(QLatin1String("id")).toString();
        QVERIFY(!jobId.isEmpty());
        QVERIFY(stop(first));

        QProcess second;
        const QUrl origin = start(second);
        QVERIFY(origin.isValid() && !origin.isEmpty());
        QCOMPARE(call(origin, "GET", api(QStringLiteral("/account")), {}, access).status, 200);
        const Answer polled = call(origin, "GET", api(QStringLiteral("/analyze/") + jobId), {}, access);
        QCOMPARE(polled.status, 200);
        QCOMPARE(polled.json.value(QLatin1String("id")).toString(), jobId);
        // The same submission again is the same job, not a second one.
        const Answer again = call(origin, "POST", api(QStringLiteral("/analyze")),
                                  QJsonObject{{"text", "Five words to assess here."},
                                              {"document", QJsonObject{{"blocks", QJsonArray()}}},
                                              {"language", "en"}},
                                  access, "key-1");
        QCOMPARE(again.json.value(QLatin1String("id")).toString(), jobId);
        QCOMPARE(call(origin, "POST", api(QStringLiteral("/auth/refresh")),
                      QJsonObject{{"refresh_token", QString::fromUtf8(refresh)}})
                     .status,
                 200);
        // A token the user never had is refused after the restart as before it.
        QCOMPARE(call(origin, "GET", api(QStringLiteral("/account")), {}, "made-up").status, 401);
        QVERIFY(stop(second));

        // What the folder keeps gives nobody a working token, and only its owner can read it.
        QFile state(folder() + QStringLiteral("/state.json"));
        QVERIFY(state.open(QIODevice::ReadOnly));
        const QByteArray saved = state.readAll();
        QVERIFY(!saved.contains(access));
        QVERIFY(!saved.contains(refresh));
        QCOMPARE(state.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    // Held jobs run for as long as they are polled, until the line "complete" comes on the input: a test of the
    // program sees them running however slow the machine is, and then lets them end.
    void heldJobsCompleteWhenTold()
    {
        QProcess process;
        const QUrl origin = start(process, {QStringLiteral("--hold-jobs")});
        QVERIFY(!origin.isEmpty());
        const QByteArray access = signIn(origin).value(QLatin1String("access_token")).toString().toUtf8();
        QVERIFY(!access.isEmpty());
        const Answer job = call(origin, "POST", api(QStringLiteral("/analyze")),
                                QJsonObject{{"text", "Five words to assess here."},
                                            {"document", QJsonObject{{"blocks", QJsonArray()}}},
                                            {"language", "en"}},
                                access, "key-1");
        QCOMPARE(job.status, 200);
        const QString path = api(QStringLiteral("/analyze/") + job.json.value(QLatin1String("id")).toString());
        const auto status = [&] { return call(origin, "GET", path, {}, access).json.value(QLatin1String("status")); };
        // More polls than a job that is not held reports progress for.
        for (int poll = 0; poll < 12; ++poll)
            QCOMPARE(status(), QJsonValue(QStringLiteral("running")));

        process.write("comp");
        process.write("lete\n");
        QVERIFY(QTest::qWaitFor([&] { return status() == QJsonValue(QStringLiteral("completed")); }, 30000));
        QVERIFY(stop(process));
    }

    // The program that scripts/run points at the stand-in asks it for updates too: the real updater reads its
    // manifest, a release of this very build, and finds the program up to date rather than the connection down.
    void updateManifestSaysThisVersionIsCurrent()
    {
        QProcess process;
        const QUrl origin = start(process);
        QVERIFY(!origin.isEmpty());

        const Answer manifest = call(origin, "GET", QString::fromLatin1(lorvane::AppUpdate::kManifestPath));
        QCOMPARE(manifest.status, 200);
        const std::optional<lorvane::ReleaseInfo> release =
            lorvane::AppUpdate::decodeManifest(QJsonDocument(manifest.json).toJson());
        QVERIFY(release);
        QCOMPARE(release->build, lorvane::AppUpdate::currentBuild());

        qputenv(lorvane::AppUpdate::kOriginVariable, origin.toEncoded());
        const auto lookup = lorvane::test::await(lorvane::AppUpdate::lookup());
        qunsetenv(lorvane::AppUpdate::kOriginVariable);
        QVERIFY(lookup.value);
        QCOMPARE(lookup.value->kind(), lorvane::UpdateLookup::Kind::current);
        QVERIFY(stop(process));
    }

    // A second stand-in on the same folder would hand out what the first does not know: it refuses to start
    // and names nothing, and the first keeps serving.
    void secondStandinRefusesToServe()
    {
        QProcess first;
        const QUrl origin = start(first);
        QVERIFY(!origin.isEmpty());

        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(LORVANE_STANDIN), QStringList());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 3);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());

        QFile originFile(folder() + QStringLiteral("/origin"));
        QVERIFY(originFile.open(QIODevice::ReadOnly));
        QCOMPARE(QUrl(QString::fromUtf8(originFile.readAll().trimmed())), origin);
        QCOMPARE(call(origin, "GET", api(QStringLiteral("/account"))).status, 401);
        QVERIFY(stop(first));
    }

    // A state that is not the stand-in's (damaged, or from another version) does not stop it: it starts afresh.
    void unreadableStateStartsAfresh()
    {
        QVERIFY(QDir().mkpath(folder()));
        QFile state(folder() + QStringLiteral("/state.json"));
        QVERIFY(state.open(QIODevice::WriteOnly));
        state.write("{\"version\": 1, \"jobs\": [{\"id\": 7}]");
        state.close();

        QProcess process;
        const QUrl origin = start(process);
        QVERIFY(!origin.isEmpty());
        QVERIFY(!signIn(origin).isEmpty());
        QVERIFY(stop(process));
    }
};

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
