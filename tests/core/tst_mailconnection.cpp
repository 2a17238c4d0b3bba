/*
 * Decodes mail connection replies from JSON text and checks which texts are accepted, what the
 * record holds afterwards and what is written back. The helpers build one complete connection and
 * then vary it by a key, so a row's verdict rests on that one change. Data functions supply raw
 * JSON text rather than parsed values, because a count is judged by how it is written as well as
 * by its value. The last cases test JsonNumberForms by itself, which finds the fractional numbers
 * in a text and names them by pointer.
 */
#include "core/json/Json.h"
#include "core/json/JsonNumberForms.h"
#include "core/mail/MailConnection.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace lorvane;

namespace {

/// JSON text written with single quotes, which stand for double quotes.
QByteArray J(const char* text)
{
    // Every single quote is replaced, so a text cannot hold an apostrophe. A backslash stays as it
    // is: b\' in the text becomes b\" in the JSON, an escaped quote inside a string.
    return QByteArray(text).replace('\'', '"');
}

/// A complete connection as the service sends it, with `change` spliced in as further or replaced keys.
QByteArray connectionText(const QByteArray& change = {})
{
    // The closing brace is left off here so that further keys can still be appended before it.
    QByteArray text = J("{'provider':'gmail','available':true,'state':'active','email':'admin@example.com',"
                        "'rules':{'senders':['a@example.com'],'domains':['example.org'],'labels':['Label_1']},"
                        "'action':'archive','actions_available':true,'error':'Token expired',"
                        "'stats':{'1':{'ai_signal':2,'inconclusive':0},'7':{'ai_signal':11,'inconclusive':3}},"
                        "'recent_moves':[{'id':'m-1','action':'archive','status':'moved','created_at':1714564800.25}]");
    // A replaced key is really given twice: with 'state':'quarantined' the text holds "active"
    // first and "quarantined" later, and the cases rely on the last value winning. The comma is
    // added only with a change, since a trailing comma would make the JSON malformed.
    if (!change.isEmpty())
        text += ',' + change;
    return text + '}';
}

// Wraps a single connection as a whole reply, which is the only form fromJsonText takes.
QByteArray replyText(const QByteArray& connection)
{
    return J("{'connections':[") + connection + "]}";
}

/// The connection with one key taken out.
QByteArray without(const QString& key)
{
    // Here the key is truly gone, not overridden as in connectionText. The text is parsed and
    // written anew, so the rows that must still decode depend on whole counts such as 11 being
    // written without a fraction.
    QJsonObject object = Json::parse(connectionText()).toObject();
    object.remove(key);
    return Json::compact(object);
}

} // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row, so the two must be renamed together.
class TestMailConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesEveryField()
    {
        // The one connection here has every optional key filled, so a field the decoder forgets
        // shows up as a difference below.
        const MailConnections reply = MailConnections::fromJsonText(replyText(connectionText()));
        QCOMPARE(reply.connections.size(), size_t(1));
        const MailConnection& connection = reply.connections.front();
        QCOMPARE(connection.provider, QStringLiteral("gmail"));
        QVERIFY(connection.available);
        QCOMPARE(connection.state, QStringLiteral("active"));
        // Comparing with a filled optional checks both that a value is present and what it is.
        QCOMPARE(connection.email, std::optional(QStringLiteral("admin@example.com")));
        QCOMPARE(connection.rules, (MailRules{{"a@example.com"}, {"example.org"}, {"Label_1"}}));
        QCOMPARE(connection.action, QStringLiteral("archive"));
        QVERIFY(connection.actions_available);
        QCOMPARE(connection.error, std::optional(QStringLiteral("Token expired")));
        // The outer key is the period and the inner one the counter name, both kept as text. A
        // counter of 0 is kept as an entry and not dropped.
        const MailConnection::Stats stats{{"1", {{"ai_signal", 2}, {"inconclusive", 0}}},
                                          {"7", {{"ai_signal", 11}, {"inconclusive", 3}}}};
        QCOMPARE(connection.stats, stats);
        // The quarter second has an exact binary form, so the time can be compared without a
        // tolerance.
        QCOMPARE(connection.recent_moves,
                 std::optional(std::vector<MailMove>{{"m-1", "archive", "moved", 1714564800.25}}));
        // What is decoded encodes and decodes to the same record.
        QCOMPARE(MailConnections::fromJsonText(Json::compact(reply.toJson())), reply);
    }

    // A hundred thousand moves decode in a moment whether their times are whole or fractional: every fractional
    // number is noted as it is read, and noting one must not cost more the more were noted before.
    void aLongListOfMovesIsReadAPageAtATime_data()
    {
        // The time is spliced in as text, so that the whole and the fractional spelling both reach
        // the decoder as they are written.
        QTest::addColumn<QByteArray>("createdAt");
        QTest::newRow("whole seconds") << QByteArray("1714564800");
        QTest::newRow("fractional seconds") << QByteArray("1714564800.25");
    }

    void aLongListOfMovesIsReadAPageAtATime()
    {
        QFETCH(QByteArray, createdAt);
        QByteArray moves;
        // The ids run from m-0 to m-99999, which lets the checks below tell which end of the list
        // was kept.
        for (int i = 0; i < 100'000; ++i) {
            if (i)
                moves += ',';
            moves += "{\"id\":\"m-" + QByteArray::number(i) +
                     "\",\"action\":\"archive\",\"status\":\"moved\",\"created_at\":" + createdAt + '}';
        }
        // Beyond the page nothing is decoded, not even a move the rules would refuse.
        moves += ",{\"id\":7}";
        // The list given here comes after the one-move list of the complete connection and
        // replaces it.
        const MailConnections reply =
            MailConnections::fromJsonText(replyText(connectionText("\"recent_moves\":[" + moves + "]")));
        const MailConnection& connection = reply.connections.front();
        // Together with the id m-19 below this fixes the page at 20 moves. If kMovesRead changes,
        // that id has to change too.
        QCOMPARE(connection.recent_moves->size(), size_t(MailConnection::kMovesRead));
        QCOMPARE(connection.recent_moves->front().id, QStringLiteral("m-0"));
        QCOMPARE(connection.recent_moves->back().id, QStringLiteral("m-19"));
        QCOMPARE(connection.recent_moves->back().created_at, createdAt.toDouble());
        // The moves left out are counted without being decoded, the malformed last one included:
        // 100,001 less 20 leaves 99,981.
        QCOMPARE(connection.more_moves, 100'001 - MailConnection::kMovesRead);
    }

    void decodingFollowsTheRules_data()
    {
        QTest::addColumn<QByteArray>("connection");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("complete") << connectionText() << true;
        // The fraction sits under a key that merely begins with "stats". A search for fractional
        // counts that compared bare prefixes would refuse this reply.
        QTest::newRow("extra keys") << connectionText(J("'colour':'blue','stats_v2':[1.5]")) << true;
        // The state is plain text to the decoder, so a value it has not met before does not cost
        // the whole reply.
        QTest::newRow("unknown state") << connectionText(J("'state':'quarantined'")) << true;
        QTest::newRow("no email") << without("email") << true;
        // For an optional key null means the same as leaving it out. For the required keys further
        // down null is refused.
        QTest::newRow("email null") << connectionText(J("'email':null")) << true;
        QTest::newRow("no error") << without("error") << true;
        QTest::newRow("no recent moves") << without("recent_moves") << true;
        QTest::newRow("recent moves null") << connectionText(J("'recent_moves':null")) << true;
        QTest::newRow("empty stats") << connectionText(J("'stats':{}")) << true;
        QTest::newRow("period without counters") << connectionText(J("'stats':{'30':{}}")) << true;
        QTest::newRow("moment written as a whole number")
            << connectionText(J("'recent_moves':[{'id':'m','action':'spam','status':'s','created_at':1714564800}]"))
            << true;

        // Each required key is tried both missing and null, which gives fourteen rows. The null is
        // spliced in after the good value and must win over it.
        for (const char* key : {"provider", "available", "state", "rules", "action", "actions_available", "stats"}) {
            QTest::newRow(qPrintable(QStringLiteral("missing %1").arg(key))) << without(key) << false;
            QTest::newRow(qPrintable(QStringLiteral("null %1").arg(key)))
                << connectionText('"' + QByteArray(key) + "\":null") << false;
        }
        // Values are not converted between types: the text 'true' is no boolean and the number 5
        // is no address.
        QTest::newRow("provider a number") << connectionText(J("'provider':1")) << false;
        QTest::newRow("available a string") << connectionText(J("'available':'true'")) << false;
        QTest::newRow("email a number") << connectionText(J("'email':5")) << false;
        QTest::newRow("error an object") << connectionText(J("'error':{}")) << false;
        // An empty list is a valid rule, but a missing one is not.
        QTest::newRow("rules without labels") << connectionText(J("'rules':{'senders':[],'domains':[]}")) << false;
        QTest::newRow("a sender not a string")
            << connectionText(J("'rules':{'senders':[1],'domains':[],'labels':[]}")) << false;
        QTest::newRow("stats a list") << connectionText(J("'stats':[]")) << false;
        QTest::newRow("period not an object") << connectionText(J("'stats':{'1':3}")) << false;
        QTest::newRow("count a string") << connectionText(J("'stats':{'1':{'ai_signal':'3'}}")) << false;
        QTest::newRow("count null") << connectionText(J("'stats':{'1':{'ai_signal':null}}")) << false;
        QTest::newRow("count 3.5") << connectionText(J("'stats':{'1':{'ai_signal':3.5}}")) << false;
        // 3.0 has the value 3 and is still refused, as are 3e0 and 30E-1 below. Looking at the
        // numeric value alone could not tell them from an accepted 3, so the spelling in the text
        // has to be consulted.
        QTest::newRow("count 3.0") << connectionText(J("'stats':{'1':{'ai_signal':3.0}}")) << false;
        QTest::newRow("count 3e0") << connectionText(J("'stats':{'7':{'inconclusive':3e0}}")) << false;
        QTest::newRow("count 30E-1") << connectionText(J("'stats':{'7':{'inconclusive':30E-1}}")) << false;
        // The number is 2 to the power of 63, one more than a signed 64-bit integer can hold.
        QTest::newRow("count beyond 64 bits")
            << connectionText(J("'stats':{'1':{'ai_signal':9223372036854775808}}")) << false;
        // The fraction noted for the first value has to be forgotten when the key comes again;
        // otherwise the valid 3 that counts would be refused.
        QTest::newRow("fractional count replaced by a later integral one")
            << connectionText(J("'stats':{'1':{'ai_signal':3.0,'ai_signal':3}}")) << true;
        QTest::newRow("integral count replaced by a later fractional one")
            << connectionText(J("'stats':{'1':{'ai_signal':3,'ai_signal':3.0}}")) << false;
        QTest::newRow("fractional count under an escaped key")
            << connectionText(J("'stats':{'1':{'ai_sign\\u0061l':4.0}}")) << false;
        QTest::newRow("move without created_at")
            << connectionText(J("'recent_moves':[{'id':'m','action':'archive','status':'s'}]")) << false;
        // The same kind of entry passes unnoticed beyond the page in the long list above. Within
        // the page it refuses the whole reply.
        QTest::newRow("move id a number")
            << connectionText(J("'recent_moves':[{'id':7,'action':'archive','status':'s','created_at':1}]")) << false;
        QTest::newRow("recent moves an object") << connectionText(J("'recent_moves':{}")) << false;
    }

    void decodingFollowsTheRules()
    {
        QFETCH(QByteArray, connection);
        QFETCH(bool, decodes);
        bool decoded = true;
        // Only JsonDecodingError counts as a refusal. Any other exception leaves the slot and is
        // not mistaken for an expected result.
        try {
            MailConnections::fromJsonText(replyText(connection));
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, decodes);
    }

    void theListItselfIsChecked_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("empty list") << QByteArray(J("{'connections':[]}")) << true;
        // The second connection replaces provider and stats of the complete one and keeps the
        // rest.
        QTest::newRow("two providers") << QByteArray(
                                              J("{'connections':[") + connectionText() + ',' +
                                              connectionText(J("'provider':'outlook','stats':{'30':{'ai_signal':1}}")) +
                                              "]}")
                                       << true;
        // The first connection is valid, so this row fails only if the pointers found are matched
        // with the second one as well, at index 1.
        QTest::newRow("fractional count in the second connection")
            << QByteArray(J("{'connections':[") + connectionText() + ',' +
                          connectionText(J("'stats':{'30':{'ai_signal':1.0}}")) + "]}")
            << false;
        // A fractional spelling matters only for counts. Elsewhere it is no reason to refuse.
        QTest::newRow("fraction outside any count") << QByteArray(J("{'connections':[],'version':1.0}")) << true;
        QTest::newRow("no connections") << QByteArray("{}") << false;
        QTest::newRow("connections null") << QByteArray(J("{'connections':null}")) << false;
        QTest::newRow("a list at the top") << QByteArray("[]") << false;
        QTest::newRow("malformed") << QByteArray(J("{'connections':[")) << false;
        // Empty and cut-off text must raise the same exception type as a wrong field, so that a
        // caller has one error to catch.
        QTest::newRow("empty") << QByteArray() << false;
    }

    void theListItselfIsChecked()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, decodes);
        bool decoded = true;
        try {
            MailConnections::fromJsonText(reply);
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, decodes);
    }

    void encodingLeavesOutWhatIsAbsent()
    {
        // The connection is copied out of the temporary reply, so it can be changed after that
        // reply is gone.
        MailConnection connection = MailConnections::fromJsonText(replyText(connectionText())).connections.front();
        connection.email.reset();
        connection.error.reset();
        connection.recent_moves.reset();
        const QJsonObject json = connection.toJson().toObject();
        // The key itself must be missing. A key written with null would still be contained and
        // fail here.
        for (const char* key : {"email", "error", "recent_moves"})
            QVERIFY2(!json.contains(QLatin1String(key)), key);
        // These are the keys the decoder insists on, so a record without its optional fields can
        // still be read back.
        for (const char* key : {"provider", "available", "state", "rules", "action", "actions_available", "stats"})
            QVERIFY2(json.contains(QLatin1String(key)), key);
    }

    void fractionalNumbersAreFoundByPointer_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Pointers follow JSON Pointer: list positions are numbers, a slash within a key is
        // written ~1 and a tilde ~0.
        QTest::addColumn<QStringList>("pointers");
        QTest::newRow("integers only") << QByteArray(J("{'a':[1,-2,0],'b':{'c':10}}")) << QStringList();
        // 1e3 is a whole number by value but is listed because of its exponent, and -0.0 because
        // of its decimal point. The plain 1 at /a/0 is not.
        QTest::newRow("fraction and exponents")
            << QByteArray(J("{'a':[1,2.5],'b':{'c':1e3,'d':-0.0}}")) << QStringList{"/a/1", "/b/c", "/b/d"};
        QTest::newRow("keys with slash and tilde") << QByteArray(J("{'a/b':{'~':1.5}}")) << QStringList{"/a~1b/~0"};
        // The escaped quote does not end the key. A scan that stopped there would read the rest of
        // the text out of step.
        QTest::newRow("numbers inside strings") << QByteArray(J("{'a':'1.5','b\\'':2}")) << QStringList();
        QTest::newRow("whitespace") << QByteArray(" {\n\t\"a\" : 2.0 \r\n} ") << QStringList{"/a"};
        // Of a key given twice only the last value counts, with everything found within it.
        QTest::newRow("fraction replaced by a whole number")
            << QByteArray(J("{'a':1.5,'b':2.5,'a':1}")) << QStringList{"/b"};
        QTest::newRow("whole number replaced by a fraction") << QByteArray(J("{'a':1,'a':1.5}")) << QStringList{"/a"};
        QTest::newRow("fraction replaced twice") << QByteArray(J("{'a':1.5,'a':2,'a':2.5}")) << QStringList{"/a"};
        // The first 'a' notes /a/x, /a/y/0 and /a/y/1/z. When 'a' comes again all three go, and
        // its new value adds none, which leaves /b.
        QTest::newRow("object replaced, with what it held")
            << QByteArray(J("{'a':{'x':1.5,'y':[2.5,{'z':3e1}]},'b':0.5,'a':{'y':1}}")) << QStringList{"/b"};
        // In the first element /0/a/x and /0/a/w are noted, then dropped with the first 'a', and
        // the second 'a' brings only /0/a/v. The sibling element keeps its own /1/a.
        QTest::newRow("inner key repeated, then the outer one")
            << QByteArray(J("[{'a':{'x':1.5,'x':2.5,'w':0.5},'a':{'x':1,'v':7.5}},{'a':4.5}]"))
            << QStringList{"/0/a/v", "/1/a"};
        QTest::newRow("same key in sibling objects")
            << QByteArray(J("[{'a':1.5},{'a':2.5,'b':{'a':3.5}},{'a':4}]")) << QStringList{"/0/a", "/1/a", "/1/b/a"};
        // 'ab' and 'a/' begin like 'a' but are other keys, so reading them must not drop /a.
        // Forgetting a repeated key has to stop at whole pointer segments.
        QTest::newRow("key repeated only by prefix")
            << QByteArray(J("{'a':1.5,'ab':2,'a/':3.5}")) << QStringList{"/a", "/a~1"};
    }

    void fractionalNumbersAreFoundByPointer()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, pointers);
        // The order of the pointers is not part of the check, so both lists are sorted first. A
        // pointer reported twice would still show as a longer list.
        QStringList found = JsonNumberForms::fractional(text).values();
        found.sort();
        pointers.sort();
        QCOMPARE(found, pointers);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestMailConnection)
#include "tst_mailconnection.moc"
