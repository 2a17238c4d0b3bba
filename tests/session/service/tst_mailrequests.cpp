/*
 * Calls MailConnectionRequests through a real APIClient against a local FakeService, then checks
 * both ends: what the service recorded and what the caller got back. Each test and each data row
 * gets a new secret store, service and signed-in client from init(), so the count of recorded
 * requests starts at zero. Replies come from the service's own connection list unless a test
 * scripts a route before making its call. Failures arrive as the error inside an Outcome, not as
 * exceptions in the test.
 */
#include "core/json/Json.h"
#include "core/mail/MailConnection.h"
#include "session/service/APIClient.h"
#include "session/service/MailConnectionRequests.h"
#include "support/Await.h"
#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace lorvane;
using namespace lorvane::test;

namespace {

// The numbers matter to the tests: listDecodesTheConnections expects the 4 under "7", and
// aCountWrittenWithAFractionFailsTheList searches the serialized text for exactly that
// "ai_signal":4.
QJsonObject connectionOf(const QString& provider)
{
    return QJsonObject{
        {"provider", provider},
        {"available", true},
        {"state", "active"},
        {"rules", QJsonObject{{"senders", QJsonArray{}}, {"domains", QJsonArray{}}, {"labels", QJsonArray{}}}},
        {"action", "label"},
        {"actions_available", true},
        {"stats", QJsonObject{{"7", QJsonObject{{"ai_signal", 4}, {"inconclusive", 1}}}}},
        {"recent_moves",
         QJsonArray{QJsonObject{{"id", "move-1"}, {"action", "archive"}, {"status", "moved"}, {"created_at", 1.5}}}},
    };
}

using Call = std::function<QCoro::Task<void>(APIClient*)>;

} // namespace

// Qt Test stores table cells as QVariant, so addColumn<Call> and QFETCH need the type registered.
// The macro specializes a Qt template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class TestMailRequests : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemorySecretStore> m_store;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<APIClient> m_client;

private Q_SLOTS:
    // The platform with the memory store is installed before the client exists, so that the tokens
    // stored in the last step go to memory and not to a real keychain.
    void init()
    {
        m_store = std::make_shared<MemorySecretStore>();
        Platform::install(testPlatform(m_store));
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->isListening());
        m_service->connections = QJsonArray{connectionOf("gmail"), connectionOf("outlook")};
        m_client = std::make_unique<APIClient>(m_service->origin());
        // The service issues these tokens itself and so recognizes them; the calls below can then
        // carry a Bearer header without a sign-in.
        m_client->store(TokenSet::fromJson(m_service->issueTokens()));
    }

    // Takes things down in reverse order of use: the client before the service it talks to, and
    // the platform after both.
    void cleanup()
    {
        m_client.reset();
        m_service.reset();
        Platform::install({});
    }

    void listDecodesTheConnections()
    {
        const Outcome<MailConnections> outcome = await(MailConnectionRequests::list(m_client.get()));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->connections.size(), size_t(2));
        QCOMPARE(outcome.value->connections[1].provider, QStringLiteral("outlook"));
        QCOMPARE(outcome.value->connections[0].stats.at("7").at("ai_signal"), 4);

        // One request exactly: a token refresh or a repeated call would show up here.
        QCOMPARE(m_service->requests().size(), 1);
        const RecordedRequest& request = m_service->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/api/desktop/v1/connections"));
        QVERIFY(request.body.isEmpty());
        QVERIFY(request.header("Authorization").startsWith("Bearer "));
    }

    // The document parser reads 3.0 as 3; the reply's own text decides.
    void aCountWrittenWithAFractionFailsTheList_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("3") << QByteArray("3") << true;
        QTest::newRow("3.0") << QByteArray("3.0") << false;
        QTest::newRow("3.5") << QByteArray("3.5") << false;
    }

    void aCountWrittenWithAFractionFailsTheList()
    {
        QFETCH(QByteArray, count);
        QFETCH(bool, decodes);
        // Compact output has no spaces, which is what lets the replacement below find its text.
        // The count has to be put in as bytes: a QJsonObject holds numbers as doubles and would
        // write 3.0 as 3. For the second row the body then contains "ai_signal":3.0.
        QByteArray body = Json::compact(QJsonObject{{"connections", QJsonArray{connectionOf("gmail")}}});
        body.replace("\"ai_signal\":4", "\"ai_signal\":" + count);
        // A raw reply sends these bytes unchanged, whereas building it from a JSON object would
        // lose the fraction again.
        m_service->script("GET", QStringLiteral("/connections"), {FakeReply::raw(200, body)});

        const Outcome<MailConnections> outcome = await(MailConnectionRequests::list(m_client.get()));
        // One bad count fails the whole list: there is no value at all, rather than a list without
        // that connection.
        QCOMPARE(outcome.value.has_value(), decodes);
        QCOMPARE(outcome.errorAs<JsonDecodingError>().has_value(), !decodes);
    }

    void eachChangeSendsItsRequest_data()
    {
        // Each row holds a function and not a started task, because the table is built before
        // init() creates the client for the row.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("pause") << Call([](APIClient* c) { return MailConnectionRequests::pause(c, "gmail"); })
                               << QByteArray("POST") << QByteArray("/connections/gmail/pause") << QByteArray("{}");
        QTest::newRow("resume") << Call([](APIClient* c) { return MailConnectionRequests::resume(c, "outlook"); })
                                << QByteArray("POST") << QByteArray("/connections/outlook/resume") << QByteArray("{}");
        // An empty body in the table means that the request must carry none, unlike the "{}" of
        // the other changes.
        QTest::newRow("disconnect") << Call([](APIClient* c) { return MailConnectionRequests::disconnect(c, "gmail"); })
                                    << QByteArray("DELETE") << QByteArray("/connections/gmail") << QByteArray();
        QTest::newRow("restore") << Call([](APIClient* c) {
            return MailConnectionRequests::restore(c, "gmail", "move-1");
        }) << QByteArray("POST") << QByteArray("/connections/gmail/restore/move-1")
                                 << QByteArray("{}");
        // The last argument travels as confirm_action and is sent even when false. Rule lists
        // without entries go out as [] and are not left out.
        QTest::newRow("save, label with permission off")
            << Call([](APIClient* c) {
                   return MailConnectionRequests::saveSettings(
                       c, "gmail", MailRules{{"a@example.com", "b@example.com"}, {}, {"Work"}}, "label", false);
               })
            << QByteArray("POST") << QByteArray("/connections/gmail/settings")
            << QByteArray(R"({"action":"label","confirm_action":false,)"
                          R"("rules":{"domains":[],"labels":["Work"],)"
                          R"("senders":["a@example.com","b@example.com"]}})");
        QTest::newRow("save, spam with permission") << Call([](APIClient* c) {
            return MailConnectionRequests::saveSettings(c, "outlook", MailRules{{}, {"example.org"}, {}}, "spam", true);
        }) << QByteArray("POST") << QByteArray("/connections/outlook/settings")
                                                    << QByteArray(R"({"action":"spam","confirm_action":true,)"
                                                                  R"("rules":{"domains":["example.org"],)"
                                                                  R"("labels":[],"senders":[]}})");
    }

    // Shared by the rows of the table: makes the call, then compares the single recorded request
    // with the row. The paths in the table leave out FakeService::kPrefix, which is added back for
    // the comparison.
    void eachChangeSendsItsRequest()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);

        const Outcome<void> outcome = await(call(m_client.get()));
        QVERIFY(!outcome.error);
        QCOMPARE(m_service->requests().size(), 1);
        const RecordedRequest& request = m_service->requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, QByteArray(FakeService::kPrefix) + path);
        QVERIFY(request.header("Authorization").startsWith("Bearer "));
        // An empty text would not parse as JSON, so a missing body is checked by itself. The
        // content type is checked only where there is content.
        if (body.isEmpty()) {
            QVERIFY(request.body.isEmpty());
        } else {
            // The order of the keys does not matter.
            QCOMPARE(QJsonDocument::fromJson(request.body), QJsonDocument::fromJson(body));
            QVERIFY(request.header("Content-Type").startsWith("application/json"));
        }
    }

    // Identifiers from a reply are single path segments: a move id cannot reach another path.
    void identifiersAreEscaped()
    {
        // The pattern catches whatever follows restore/, so an id that was escaped in some other
        // way still gets a reply and the comparison of the path decides.
        m_service->script("POST", QStringLiteral("/connections/gmail/restore/*"), {FakeReply::json(QJsonObject{})});
        const Outcome<void> outcome =
            await(MailConnectionRequests::restore(m_client.get(), "gmail", "../../account?x=1"));
        QVERIFY(!outcome.error);
        QCOMPARE(m_service->requests().size(), 1);
        // Slash, question mark and equals sign become %2F, %3F and %3D, while dots need no
        // escaping. With the slashes encoded, ".." is not a segment of its own and nothing can
        // climb out of restore/.
        QCOMPARE(m_service->requests().first().path,
                 QByteArray("/api/desktop/v1/connections/gmail/restore/..%2F..%2Faccount%3Fx%3D1"));
        // An unescaped "?" would have cut the path short and left x=1 here.
        QVERIFY(m_service->requests().first().query.isEmpty());
    }

    // Status and detail text of the reply must both reach the caller unchanged, since
    // errorDescription() is expected to return the service's own sentence.
    void anErrorReplyFailsTheCall()
    {
        m_service->script("POST", QStringLiteral("/connections/gmail/pause"),
                          {FakeReply::detail(409, QStringLiteral("Connection is disconnected."))});
        const Outcome<void> outcome = await(MailConnectionRequests::pause(m_client.get(), "gmail"));
        const std::optional<APIError> error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->status, 409);
        QCOMPARE(error->errorDescription(), QStringLiteral("Connection is disconnected."));
    }

    // A change's reply is not used, but it must still be JSON.
    void aChangeWhoseReplyIsNotJsonFails()
    {
        // The status is 200, so only the check of the body can make this call fail.
        m_service->script("DELETE", QStringLiteral("/connections/gmail"), {FakeReply::raw(200, "ok", "text/plain")});
        const Outcome<void> outcome = await(MailConnectionRequests::disconnect(m_client.get(), "gmail"));
        QVERIFY(outcome.errorAs<JsonDecodingError>());
    }
};

LORVANE_TEST_GUILESS_MAIN(TestMailRequests)
#include "tst_mailrequests.moc"
