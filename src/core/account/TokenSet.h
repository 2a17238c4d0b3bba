#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace lorvane {

/// The tokens the service issues at sign-in and at each refresh, stamped with the moment they arrived.
struct TokenSet
{
    /// The access token is refreshed this long before its lifetime runs out, so it never expires in flight.
    static constexpr qint64 kRefreshMarginSeconds = 30;

    QString access_token;
    QString refresh_token;
    /// Lifetime of the access token in seconds, counted from receipt.
    qint64 expires_in = 0;
    QString device_id;
    /// The application's own field: set to the current time whenever a set from the service is kept.
    std::optional<QDateTime> receivedAt;

    /// Whether the access token must be refreshed before use at `now`. A set whose time of receipt is
    /// unknown is always expired.
    bool expired(const QDateTime& now) const;

    static TokenSet fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const TokenSet& other) const = default;
};

} // namespace lorvane
