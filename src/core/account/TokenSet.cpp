#include "core/account/TokenSet.h"

#include "core/json/Json.h"
#include "core/json/ReferenceDate.h"

namespace lorvane {

bool TokenSet::expired(const QDateTime& now) const
{
    if (!receivedAt || !receivedAt->isValid() || !now.isValid())
        return true;
    // In floating point throughout: any `expires_in` the service sends, down to the most negative 64-bit
    // value, and any pair of dates stays in range instead of wrapping round into a fresh-looking token.
    const double elapsed =
        (static_cast<double>(now.toMSecsSinceEpoch()) - static_cast<double>(receivedAt->toMSecsSinceEpoch())) / 1000.0;
    const double lifetime = static_cast<double>(expires_in) - static_cast<double>(kRefreshMarginSeconds);
    return elapsed > lifetime;
}

TokenSet TokenSet::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "TokenSet");
    TokenSet tokens;
    tokens.access_token = json.string("access_token");
    tokens.refresh_token = json.string("refresh_token");
    tokens.expires_in = json.integer("expires_in");
    tokens.device_id = json.string("device_id");
    if (const auto seconds = json.optionalNumber("receivedAt"))
        tokens.receivedAt = ReferenceDate::fromSeconds(*seconds);
    return tokens;
}

QJsonValue TokenSet::toJson() const
{
    Json::Writer json;
    json.set("access_token", access_token)
        .set("refresh_token", refresh_token)
        .set("expires_in", expires_in)
        .set("device_id", device_id);
    if (receivedAt)
        json.set("receivedAt", ReferenceDate::seconds(*receivedAt));
    return json.object();
}

} // namespace lorvane
