#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace lorvane {

/// The exclusion lists of a mail connection, each in the user's order.
struct MailRules
{
    std::vector<QString> senders;
    std::vector<QString> domains;
    /// Gmail label identifiers or Outlook categories.
    std::vector<QString> labels;

    static MailRules fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const MailRules& other) const = default;
};

/// One message the service moved out of the inbox; `id` is its identity and what restores it.
struct MailMove
{
    QString id;
    /// "archive"; anything else is shown as spam or junk.
    QString action;
    QString status;
    /// Seconds since 1970-01-01 00:00:00 UTC.
    double created_at = 0;

    static MailMove fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const MailMove& other) const = default;
};

/// One provider's mail connection, as the service holds it; `provider` is its identity.
struct MailConnection
{
    /// Counts by period: the period in days as a decimal string ("1", "7", "30"), then the counter's name
    /// ("ai_signal", "inconclusive").
    using Stats = std::map<QString, std::map<QString, qint64>>;

    /// "gmail" or "outlook".
    QString provider;
    bool available = false;
    /// Shown as it comes; "paused" and "disconnected" change what is offered.
    QString state;
    std::optional<QString> email;
    MailRules rules;
    /// "label", "archive" or "spam".
    QString action;
    bool actions_available = false;
    std::optional<QString> error;
    Stats stats;
    /// The first `kMovesRead` of the moves the service listed, in its order.
    std::optional<std::vector<MailMove>> recent_moves;
    /// How many moves the service listed beyond those: counted, never decoded, so that a reply listing
    /// thousands costs no more than one listing a page. Not a field of the service's record.
    qint64 more_moves = 0;

    /// The most moves decoded from one connection: a page, as many as the Mail pane shows.
    static constexpr qsizetype kMovesRead = 20;

    /// The decoded value cannot show how a count was written, so this accepts 3.0 as the count 3; replies
    /// are decoded from their text (`MailConnections::fromJsonText`), which refuses it.
    static MailConnection fromJson(const QJsonValue& value);
    /// Decodes the connection at JSON pointer `pointer` of a reply whose numbers written with a fraction or
    /// an exponent are at the pointers in `fractional`; such a count fails the connection.
    static MailConnection fromJson(const QJsonValue& value, const QSet<QString>& fractional, const QString& pointer);
    QJsonValue toJson() const;
    bool operator==(const MailConnection& other) const = default;
};

/// The reply of the connection list: one connection per provider the service knows for the account.
struct MailConnections
{
    std::vector<MailConnection> connections;

    /// As `MailConnection::fromJson`: a count written as 3.0 passes.
    static MailConnections fromJson(const QJsonValue& value);
    /// Decodes a reply from its text, where every count must be written as an integer: 3 passes, 3.0, 3e0 and
    /// 3.5 fail the whole reply. Throws `JsonDecodingError` on whatever the decoding rules refuse.
    static MailConnections fromJsonText(const QByteArray& text);
    QJsonValue toJson() const;
    bool operator==(const MailConnections& other) const = default;
};

} // namespace lorvane
