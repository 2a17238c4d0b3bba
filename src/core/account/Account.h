#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace lorvane {

/// The account's allowance for one period; an absent limit is one the service does not state.
struct Limits
{
    std::optional<qint64> scan_words;
    std::optional<qint64> rewrites;
    QString period;

    static Limits fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Limits& other) const = default;
};

/// What the account has used of its allowance in the period.
struct Usage
{
    qint64 scan_words = 0;
    qint64 rewrites = 0;

    static Usage fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Usage& other) const = default;
};

/// The signed-in account as the service reports it.
struct Account
{
    QString id;
    QString email;
    QString plan;
    std::optional<QString> subscription_status;
    Limits limits;
    Usage usage;
    std::optional<QString> account_type;

    /// True only for the account type "admin", compared exactly.
    bool isAdministrator() const;

    static Account fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Account& other) const = default;
};

} // namespace lorvane
