/*
 * Checks that token sets, accounts and pending jobs decode strictly from JSON, encode without
 * losing anything, and keep their own rules on expiry, administrator rights and translation
 * targets. Decoding tables pair JSON text with whether it should be accepted, and their tests pass
 * both through decodes(), which turns a JsonDecodingError into false. Other tests build a record,
 * store it and compare what comes back. The test object has no members, so no test relies on
 * another having run first; what they share is a fixed clock and a sample document.
 */
#include "core/account/Account.h"
#include "core/json/Json.h"
#include "core/jobs/PendingJob.h"
#include "core/json/ReferenceDate.h"
#include "core/account/TokenSet.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <limits>

using namespace lorvane;

namespace {

// Only JsonDecodingError counts as a refusal; another exception type passes through and fails the
// running test instead of looking like a rejected row. Parsing happens inside the try as well, so
// a row that expects refusal should hold well-formed JSON, or the false may not come from the
// record's own decoder.
bool decodes(const std::function<void(const QJsonValue&)>& decode, const QByteArray& json)
{
    try {
        decode(Json::parse(json));
        return true;
    } catch (const JsonDecodingError&) {
        return false;
    }
}

// Expiry is judged against this instant, so results do not change with the machine's clock. The Z
// makes it UTC; read as local time, it would no longer equal 736257600 stored seconds in other
// zones.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00Z"), Qt::ISODate);

// NaN marks a row without a time of receipt, because zero and negative ages are real inputs. It is
// unequal even to itself, so it must be detected with std::isnan and not with ==.
constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();

// Gives an equal document on every call, which lets newPendingJob compare the job's document by
// value with a fresh one.
RichDocument sampleDocument()
{
    return RichDocument::fromText(QStringLiteral("Some text\n\nin two blocks"));
}

} // namespace

// QTest finds the private slots through the meta-object. A slot ending in _data is not run as a
// test but fills the table for the slot whose name it extends, so the two must be renamed together
// or the test loses its rows.
class TestSessionRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin a margin of 30 seconds: a token is expired once its age exceeds expires_in -
    // 30. For 3600 the limit is 3570, so an age of 3570.0 still passes and 3570.5 does not. For 20
    // the limit is -10, so even a token dated 5 seconds ahead, with age -5, is expired.
    void tokenExpiry_data()
    {
        // QTest checks the streamed type against the column type, hence the LL suffixes for qint64
        // and 0.0 instead of 0 for double.
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<bool>("expired");
        // The two extremes guard the arithmetic: taking the margin from the smallest value, or
        // turning the largest into milliseconds, would overflow in plain 64-bit integers.
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        constexpr qint64 smallest = std::numeric_limits<qint64>::min();
        QTest::newRow("no time of receipt") << kAbsent << 3600LL << true;
        // A missing time of receipt outweighs any lifetime, so such a token is expired even here.
        QTest::newRow("no time of receipt, endless lifetime") << kAbsent << largest << true;
        QTest::newRow("just received") << 0.0 << 3600LL << false;
        QTest::newRow("at the margin") << 3570.0 << 3600LL << false;
        QTest::newRow("half a second past the margin") << 3570.5 << 3600LL << true;
        QTest::newRow("lifetime inside the margin") << 0.0 << 20LL << true;
        QTest::newRow("lifetime equal to the margin") << 0.0 << 30LL << false;
        QTest::newRow("received in the future") << -100.0 << 3600LL << false;
        QTest::newRow("future, short lifetime") << -5.0 << 20LL << true;
        QTest::newRow("most negative lifetime") << 0.0 << smallest << true;
        QTest::newRow("largest lifetime, long ago") << 1.0e9 << largest << false;
        QTest::newRow("negative lifetime") << 0.0 << -1LL << true;
    }

    void tokenExpiry()
    {
        QFETCH(double, secondsAgo);
        QFETCH(qint64, expiresIn);
        QFETCH(bool, expired);
        TokenSet tokens;
        tokens.expires_in = expiresIn;
        // A kAbsent row leaves receivedAt unset. Otherwise the age becomes an offset from kNow:
        // 3570.5 gives -3570500 ms, and -100 puts the receipt 100 seconds after kNow. Counting in
        // milliseconds keeps the half second that one row depends on.
        if (!std::isnan(secondsAgo))
            tokens.receivedAt = kNow.addMSecs(static_cast<qint64>(-secondsAgo * 1000));
        QCOMPARE(tokens.expired(kNow), expired);
    }

    // Unknown keys are ignored, and receivedAt may be missing or null. A value of the wrong type
    // is refused even in that optional field, not treated as absent. The lifetime must be a whole
    // JSON number, so both 3600.5 and "3600" fail.
    void tokenSetDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        auto row = [](const char* name, const char* json, bool accepted) {
            QTest::newRow(name) << QByteArray(json) << accepted;
        };
        row("sign-in reply", R"({"access_token":"a","refresh_token":"r","expires_in":3600,"device_id":"d"})", true);
        row("extra key", R"({"access_token":"a","refresh_token":"r","expires_in":3600,"device_id":"d","x":1})", true);
        row("stored with time", R"({"access_token":"a","refresh_token":"r","expires_in":3600,"device_id":"d",
            "receivedAt":736257600.25})",
            true);
        row("null time", R"({"access_token":"a","refresh_token":"r","expires_in":3600,"device_id":"d",
            "receivedAt":null})",
            true);
        row("no device", R"({"access_token":"a","refresh_token":"r","expires_in":3600})", false);
        row("fractional lifetime", R"({"access_token":"a","refresh_token":"r","expires_in":3600.5,"device_id":"d"})",
            false);
        row("lifetime as text", R"({"access_token":"a","refresh_token":"r","expires_in":"3600","device_id":"d"})",
            false);
        row("time as text", R"({"access_token":"a","refresh_token":"r","expires_in":1,"device_id":"d",
            "receivedAt":"2024-05-01"})",
            false);
    }

    void tokenSetDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QCOMPARE(decodes([](const QJsonValue& value) { TokenSet::fromJson(value); }, json), accepted);
    }

    // Stored times count from the start of 2001 in UTC, not from the Unix epoch. kNow is 8521 days
    // and 12 hours later: 8521 * 86400 + 43200 = 736257600. A change of epoch would shift the
    // times already stored and with them every expiry.
    void storedTimeIsSecondsSinceTheReferenceDate()
    {
        QCOMPARE(ReferenceDate::fromSeconds(0),
                 QDateTime::fromString(QStringLiteral("2001-01-01T00:00:00Z"), Qt::ISODate));
        QCOMPARE(ReferenceDate::seconds(kNow), 736257600.0);

        // The fraction has to survive both directions: .25 is read as 250 ms and written as .25
        // again. A whole number here would not reveal a decoder that truncates.
        TokenSet tokens = TokenSet::fromJson(Json::parse(R"({"access_token":"a","refresh_token":"r",
            "expires_in":3600,"device_id":"d","receivedAt":736257600.25})"));
        QCOMPARE(tokens.receivedAt, kNow.addMSecs(250));
        const QJsonObject stored = tokens.toJson().toObject();
        QCOMPARE(stored.value(QLatin1String("receivedAt")).toDouble(), 736257600.25);
        QCOMPARE(TokenSet::fromJson(stored), tokens);

        // An unset time is left out of the stored object, not written as null, although the
        // decoder accepts either form.
        tokens.receivedAt.reset();
        QVERIFY(!tokens.toJson().toObject().contains(QLatin1String("receivedAt")));
    }

    // 1e300 seconds cannot fit the 64-bit milliseconds behind a QDateTime, so the conversion has
    // to end at some valid date on the correct side of kNow. Expiry relies on that order: the
    // early time must read as expired and the late one as still good.
    void storedTimesBeyondTheDateRangeStayOrdered()
    {
        const QDateTime late = ReferenceDate::fromSeconds(1e300);
        const QDateTime early = ReferenceDate::fromSeconds(-1e300);
        QVERIFY(late.isValid() && early.isValid());
        QVERIFY(late > kNow);
        QVERIFY(early < kNow);

        TokenSet tokens;
        tokens.expires_in = 3600;
        tokens.receivedAt = early;
        QVERIFY(tokens.expired(kNow));
        tokens.receivedAt = late;
        QVERIFY(!tokens.expired(kNow));
    }

    // The limits object and its period are required, while the counts inside it may be missing or
    // null. Usage is stricter: both counts must be present and whole, so 0.5 is refused. The
    // account type and subscription status may be left out, but a type that is present must be
    // text.
    void accountDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        auto row = [](const char* name, const char* json, bool accepted) {
            QTest::newRow(name) << QByteArray(json) << accepted;
        };
        row("full", R"({"id":"u","email":"e@x","plan":"pro","subscription_status":"active",
            "limits":{"scan_words":1000,"rewrites":10,"period":"month"},"usage":{"scan_words":5,"rewrites":1},
            "account_type":"admin"})",
            true);
        row("limits with only period", R"({"id":"u","email":"e","plan":"p","limits":{"period":"month"},
            "usage":{"scan_words":0,"rewrites":0}})",
            true);
        row("null limit", R"({"id":"u","email":"e","plan":"p","limits":{"period":"m","rewrites":null},
            "usage":{"scan_words":0,"rewrites":0}})",
            true);
        row("no limits", R"({"id":"u","email":"e","plan":"p","usage":{"scan_words":0,"rewrites":0}})", false);
        row("limits without period", R"({"id":"u","email":"e","plan":"p","limits":{"scan_words":1},
            "usage":{"scan_words":0,"rewrites":0}})",
            false);
        row("usage without rewrites", R"({"id":"u","email":"e","plan":"p","limits":{"period":"m"},
            "usage":{"scan_words":0}})",
            false);
        row("fractional usage", R"({"id":"u","email":"e","plan":"p","limits":{"period":"m"},
            "usage":{"scan_words":0.5,"rewrites":0}})",
            false);
        row("account type as number", R"({"id":"u","email":"e","plan":"p","limits":{"period":"m"},
            "usage":{"scan_words":0,"rewrites":0},"account_type":1})",
            false);
        row("no email", R"({"id":"u","plan":"p","limits":{"period":"m"},"usage":{"scan_words":0,"rewrites":0}})",
            false);
    }

    void accountDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QCOMPARE(decodes([](const QJsonValue& value) { Account::fromJson(value); }, json), accepted);
    }

    // The input leaves out the subscription status, the account type and the rewrites limit.
    // Equality therefore also shows that unset fields are omitted on encoding, since a null
    // written in their place would make the objects differ.
    void accountSurvivesEncoding()
    {
        const QJsonValue original = Json::parse(R"({"id":"u","email":"e@x","plan":"pro",
            "limits":{"scan_words":1000,"period":"month"},"usage":{"scan_words":5,"rewrites":1}})");
        QCOMPARE(Account::fromJson(original).toJson(), original);
    }

    // The match is exact: a capital letter or a trailing space is enough to deny administrator
    // rights.
    void administrator_data()
    {
        QTest::addColumn<QString>("accountType");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("admin") << QStringLiteral("admin") << true;
        QTest::newRow("Admin") << QStringLiteral("Admin") << false;
        QTest::newRow("padded") << QStringLiteral("admin ") << false;
        QTest::newRow("user") << QStringLiteral("user") << false;
        QTest::newRow("absent") << QString() << false;
    }

    void administrator()
    {
        QFETCH(QString, accountType);
        QFETCH(bool, administrator);
        Account account;
        // A null string stands for the absent row and leaves account_type unset, so that case
        // tests a missing value and not an empty one.
        if (!accountType.isNull())
            account.account_type = accountType;
        QCOMPARE(account.isAdministrator(), administrator);
    }

    // Both rows are given the same target, uk, so the mode alone decides whether the job keeps it.
    void newPendingJob_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<bool>("keepsTarget");
        QTest::newRow("ravizezu drops the target") << ToolMode::ravizezu << false;
        QTest::newRow("zezurezez keeps the target") << ToolMode::zezurezez << true;
    }

    void newPendingJob()
    {
        QFETCH(ToolMode, mode);
        QFETCH(bool, keepsTarget);
        const PendingJob job =
            PendingJob::fromMode(mode, sampleDocument(), QStringLiteral("auto"), QStringLiteral("rev-1"),
                                 QStringLiteral("acct"), TranslationLanguage::uk);
        // A job starts without an id but already has its key.
        QCOMPARE(job.id, std::nullopt);
        QCOMPARE(job.mode, mode);
        QCOMPARE(job.document, sampleDocument());
        QCOMPARE(job.language, QStringLiteral("auto"));
        QCOMPARE(job.styleRevision, QStringLiteral("rev-1"));
        QCOMPARE(job.accountID, QStringLiteral("acct"));
        QCOMPARE(job.translationTarget.has_value(), keepsTarget);
        // The anchored pattern must match the whole key, so lower-case digits, surrounding braces
        // or extra text would fail. Being static, it is compiled once for both rows.
        static const QRegularExpression upperUuid(QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
        QVERIFY2(upperUuid.match(job.key).hasMatch(), qPrintable(job.key));
    }

    // The two jobs get identical input, so differing keys show that the key is generated and not
    // derived from the content. Once made it must stay: decoding has to restore the stored key, or
    // a job read back would no longer be the same job.
    void everyNewJobHasItsOwnKeyAndStorageKeepsIt()
    {
        const PendingJob first = PendingJob::fromMode(ToolMode::zezurezez, sampleDocument(), QStringLiteral("en"),
                                                      std::nullopt, QStringLiteral("acct"), TranslationLanguage::en);
        const PendingJob second = PendingJob::fromMode(ToolMode::zezurezez, sampleDocument(), QStringLiteral("en"),
                                                       std::nullopt, QStringLiteral("acct"), TranslationLanguage::en);
        QVERIFY(first.key != second.key);

        PendingJob accepted = first;
        accepted.id = QStringLiteral("job-7");
        const QJsonObject stored = accepted.toJson().toObject();
        QCOMPARE(stored.value(QLatin1String("mode")).toString(), QStringLiteral("zezurezez"));
        QCOMPARE(stored.value(QLatin1String("translationTarget")).toString(), QStringLiteral("en"));
        QCOMPARE(stored.value(QLatin1String("accountID")).toString(), QStringLiteral("acct"));
        QVERIFY(!stored.contains(QLatin1String("styleRevision")));
        // Going through compact text, not just the object in memory, also covers the serialising
        // and parsing that real storage needs.
        const PendingJob restored = PendingJob::fromJson(Json::parse(Json::compact(stored)));
        QCOMPARE(restored, accepted);
        QCOMPARE(restored.key, first.key);
    }

    void pendingJobDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        const QByteArray document = R"("document":{"version":1,"blocks":[{"type":"p","runs":[{"text":"x"}]}]})";
        // Adds the same valid document to each row, so a refusal comes from the listed fields.
        // These must be non-empty and have no trailing comma, because one is inserted before the
        // document.
        auto row = [&](const char* name, const char* fields, bool accepted) {
            QTest::newRow(name) << ("{" + QByteArray(fields) + "," + document + "}") << accepted;
        };
        row("minimal", R"("key":"K","mode":"ravizezu","language":"auto","accountID":"a")", true);
        row("full", R"("id":"j","key":"K","mode":"zezurezez","language":"uk","styleRevision":"r","accountID":"a",
            "translationTarget":"en")",
            true);
        // Null reads as no target even in the mode that keeps one, so code using a decoded job
        // cannot assume that a target is present.
        row("null target", R"("key":"K","mode":"zezurezez","language":"uk","accountID":"a","translationTarget":null)",
            true);
        // Mode names are matched exactly, including case; neither another word nor a number is
        // converted.
        row("capitalised mode", R"("key":"K","mode":"Ravizezu","language":"auto","accountID":"a")", false);
        row("service path word as mode", R"("key":"K","mode":"rewrite","language":"auto","accountID":"a")", false);
        row("mode as number", R"("key":"K","mode":0,"language":"auto","accountID":"a")", false);
        row("no mode", R"("key":"K","language":"auto","accountID":"a")", false);
        row("unknown target", R"("key":"K","mode":"zezurezez","language":"uk","accountID":"a",
            "translationTarget":"fr")",
            false);
        row("no key", R"("mode":"ravizezu","language":"auto","accountID":"a")", false);
        // The required key is accountID, in camel case, unlike the snake case keys of a token set;
        // with account_id the job has no account and is refused.
        row("snake case account", R"("key":"K","mode":"ravizezu","language":"auto","account_id":"a")", false);
    }

    void pendingJobDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QCOMPARE(decodes([](const QJsonValue& value) { PendingJob::fromJson(value); }, json), accepted);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header; without it the class would lack its meta-object code.
LORVANE_TEST_APPLESS_MAIN(TestSessionRecords)
#include "tst_sessionrecords.moc"
