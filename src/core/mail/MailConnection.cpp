/*
 * Converts mail connection records between JSON and structs. A service reply enters as text, which
 * is parsed into values and scanned separately for numbers written with a fraction or an exponent.
 * The resulting set of JSON pointers travels down through each connection to its counts, and every
 * level extends the pointer by its own segment, so a count is looked up under its full path from
 * the reply's root. Decoding one connection from an already parsed value takes the same route with
 * an empty set.
 */
#include "core/mail/MailConnection.h"

#include "core/json/Json.h"
#include "core/json/JsonNumberForms.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace lorvane {

namespace {

QJsonArray arrayOf(const std::vector<QString>& texts)
{
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

/// The counts of one connection; `fractional` and `pointer` as for `MailConnection::fromJson`.
MailConnection::Stats statsOf(const QJsonObject& periods, const QSet<QString>& fractional, const QString& pointer)
{
    MailConnection::Stats stats;
    for (auto period = periods.begin(); period != periods.end(); ++period) {
        if (!period.value().isObject())
            throw JsonDecodingError(QStringLiteral("MailConnection.stats.%1: not an object").arg(period.key()));
        const QString periodPointer = JsonNumberForms::child(pointer, period.key());
        const QJsonObject counters = period.value().toObject();
        // Creates the period's entry before its counters are read, so a period without counters is
        // kept as an empty map and written back as an empty object.
        std::map<QString, qint64>& counts = stats[period.key()];
        for (auto counter = counters.begin(); counter != counters.end(); ++counter) {
            // Both tests are needed: 3.0 decodes to the integer 3, so only its pointer, such as
            // "/connections/0/stats/7/ai_signal", gives it away. One bad count throws and discards
            // the statistics gathered so far.
            const std::optional<qint64> count = Json::integer(counter.value());
            if (!count || fractional.contains(JsonNumberForms::child(periodPointer, counter.key())))
                throw JsonDecodingError(
                    QStringLiteral("MailConnection.stats.%1.%2: not an integer").arg(period.key(), counter.key()));
            counts[counter.key()] = *count;
        }
    }
    return stats;
}

} // namespace

MailRules MailRules::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "MailRules");
    // Filled by position, so the order must match the declaration of the fields; all three lists
    // have the same type, and a swap would compile unnoticed.
    return {json.strings("senders"), json.strings("domains"), json.strings("labels")};
}

QJsonValue MailRules::toJson() const
{
    return Json::Writer()
        .set("senders", arrayOf(senders))
        .set("domains", arrayOf(domains))
        .set("labels", arrayOf(labels))
        .object();
}

MailMove MailMove::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "MailMove");
    MailMove move;
    move.id = json.string("id");
    move.action = json.string("action");
    move.status = json.string("status");
    // Counted from 1970, unlike stored dates: `ReferenceDate::fromSeconds` would place this number
    // 31 years too late.
    move.created_at = json.number("created_at");
    return move;
}

QJsonValue MailMove::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("action", action)
        .set("status", status)
        .set("created_at", created_at)
        .object();
}

MailConnection MailConnection::fromJson(const QJsonValue& value)
{
    return fromJson(value, {}, QString());
}

MailConnection MailConnection::fromJson(const QJsonValue& value, const QSet<QString>& fractional,
                                        const QString& pointer)
{
    const Json::Reader json(value, "MailConnection");
    MailConnection connection;
    connection.provider = json.string("provider");
    connection.available = json.boolean("available");
    connection.state = json.string("state");
    connection.email = json.optionalString("email");
    connection.rules = json.record<MailRules>("rules");
    connection.action = json.string("action");
    connection.actions_available = json.boolean("actions_available");
    connection.error = json.optionalString("error");
    connection.stats =
        statsOf(json.object("stats"), fractional, JsonNumberForms::child(pointer, QStringLiteral("stats")));
    // Without an array the moves stay absent; an empty array gives a present but empty list.
    if (const std::optional<QJsonArray> moves = json.optionalArray("recent_moves")) {
        std::vector<MailMove> read;
        // Of 25 listed moves 20 are decoded and `more_moves` becomes 5; of 8 all are decoded and
        // it is 0. A malformed move past the limit fails nothing, as it is never read.
        const qsizetype kept = std::min(moves->size(), kMovesRead);
        read.reserve(static_cast<size_t>(kept));
        for (qsizetype i = 0; i < kept; ++i)
            read.push_back(MailMove::fromJson(moves->at(i)));
        connection.recent_moves = std::move(read);
        connection.more_moves = moves->size() - kept;
    }
    return connection;
}

// `more_moves` is not written: a connection decoded from 25 moves writes 20, and reading those
// back gives 0, so the two do not compare equal.
QJsonValue MailConnection::toJson() const
{
    QJsonObject periods;
    for (const auto& [period, counts] : stats) {
        QJsonObject counters;
        for (const auto& [counter, count] : counts)
            counters.insert(counter, count);
        periods.insert(period, counters);
    }
    return Json::Writer()
        .set("provider", provider)
        .set("available", available)
        .set("state", state)
        .set("email", email)
        .set("rules", rules.toJson())
        .set("action", action)
        .set("actions_available", actions_available)
        .set("error", error)
        .set("stats", periods)
        .setList("recent_moves", recent_moves)
        .object();
}

MailConnections MailConnections::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "MailConnections");
    return {json.list<MailConnection>("connections")};
}

MailConnections MailConnections::fromJsonText(const QByteArray& text)
{
    const QJsonValue value = Json::parse(text);
    const QSet<QString> fractional = JsonNumberForms::fractional(text);
    const Json::Reader json(value, "MailConnections");
    const QJsonArray list = json.array("connections");
    MailConnections reply;
    reply.connections.reserve(static_cast<size_t>(list.size()));
    // The pointers in `fractional` start at the root of the whole text, so the prefix and index
    // here must mirror the reply's layout, or a count written as 3.0 would pass.
    for (qsizetype i = 0; i < list.size(); ++i)
        reply.connections.push_back(MailConnection::fromJson(
            list.at(i), fractional, JsonNumberForms::child(QStringLiteral("/connections"), i)));
    return reply;
}

QJsonValue MailConnections::toJson() const
{
    return Json::Writer().setList("connections", connections).object();
}

} // namespace lorvane
