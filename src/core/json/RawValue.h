#pragma once

#include "core/json/Json.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace lorvane {

/// The case of an enumeration with raw values whose raw value is exactly `raw` (case-sensitive), or none.
/// Each such enumeration specialises this next to its declaration, beside its `toRaw` overload.
template <typename Enum> std::optional<Enum> fromRaw(const QString& raw);

/// Reads an enumeration that travels as its raw value; any value other than a string holding one of the raw
/// values fails the record, as stored data and service replies must never turn into a different case.
template <typename Enum> Enum rawFromJson(const QJsonValue& value, const char* field)
{
    if (!value.isString())
        throw JsonDecodingError(QStringLiteral("%1: not a string").arg(QLatin1String(field)));
    const std::optional<Enum> result = fromRaw<Enum>(value.toString());
    if (!result)
        throw JsonDecodingError(QStringLiteral("%1: unknown value").arg(QLatin1String(field)));
    return *result;
}

} // namespace lorvane
