/*
 * Maps the account, its limits and its usage between JSON and plain structs. Writing an account
 * goes through the writers of its two nested structs. Each reader names the same keys as its
 * writer, so a key has to change in both or a written value no longer reads back.
 */
#include "core/account/Account.h"

#include "core/json/Json.h"

namespace lorvane {

Limits Limits::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "Limits");
    Limits limits;
    limits.scan_words = json.optionalInteger("scan_words");
    limits.rewrites = json.optionalInteger("rewrites");
    limits.period = json.string("period");
    return limits;
}

QJsonValue Limits::toJson() const
{
    return Json::Writer().set("scan_words", scan_words).set("rewrites", rewrites).set("period", period).object();
}

Usage Usage::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "Usage");
    Usage usage;
    // Both counters are plain integers, while the same keys in Limits are optional: there is no
    // state here for an unknown count.
    usage.scan_words = json.integer("scan_words");
    usage.rewrites = json.integer("rewrites");
    return usage;
}

QJsonValue Usage::toJson() const
{
    return Json::Writer().set("scan_words", scan_words).set("rewrites", rewrites).object();
}

bool Account::isAdministrator() const
{
    // The presence test has to come first, since reading an empty optional is undefined. An
    // account without a type is not an administrator.
    return account_type && *account_type == QLatin1String("admin");
}

Account Account::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "Account");
    Account account;
    account.id = json.string("id");
    account.email = json.string("email");
    account.plan = json.string("plan");
    account.subscription_status = json.optionalString("subscription_status");
    account.limits = json.record<Limits>("limits");
    account.usage = json.record<Usage>("usage");
    account.account_type = json.optionalString("account_type");
    return account;
}

QJsonValue Account::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("email", email)
        .set("plan", plan)
        .set("subscription_status", subscription_status)
        .set("limits", limits.toJson())
        .set("usage", usage.toJson())
        .set("account_type", account_type)
        .object();
}

} // namespace lorvane
