/*
 * Wraps Qt's JSON types so that unsuitable input ends in a JsonDecodingError instead of Qt's
 * silent default values. Text becomes a value in `parse`, and a Reader then holds one object of it
 * together with the record's name for error messages. Its typed getters first settle presence
 * through `required` or `optional`, then check the type, and only then convert. Reading changes
 * nothing in the Reader, so the order of calls decides only which error is reported first.
 */
#include "core/json/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>
#include <functional>

namespace lorvane::Json {

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt 6 keeps whole numbers that fit as 64-bit integers, and the variant hands them over
    // exactly. Going through a double would round above 2^53: 9007199254740993 would come out as
    // 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // 2^63 itself is out of range; every double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    // These tests must precede the cast, since casting an out-of-range double is undefined
    // behaviour. 3.0 passes as 3, 3.5 and 1e19 are refused, and -2^63 is accepted because it is
    // exactly the lowest qint64.
    if (!std::isfinite(number) || std::floor(number) != number || number >= limit || number < -limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

QJsonValue parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodingError(QStringLiteral("malformed JSON: %1").arg(error.errorString()));
    // Only an array or an object is accepted at the root, so a bare scalar written by `compact`
    // cannot be read back here.
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    throw JsonDecodingError(QStringLiteral("malformed JSON"));
}

QByteArray compact(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A bare scalar: wrap it and cut the brackets off again.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the number 5 the text is "[5]", three bytes long, and one byte from position 1 leaves
    // "5".
    return text.mid(1, text.size() - 2);
}

// The name is kept as a pointer, not copied, so it must outlive the reader; a string literal does.
Reader::Reader(const QJsonValue& value, const char* record) : m_record(record)
{
    if (!value.isObject())
        throw JsonDecodingError(QStringLiteral("%1: not a JSON object").arg(QLatin1String(record)));
    m_object = value.toObject();
}

void Reader::fail(const char* key, const char* problem) const
{
    // The message joins record, key and problem, as in "PendingJob.key: missing". Callers go
    // straight on to use the value after a failed check, so this must never return.
    throw JsonDecodingError(
        QStringLiteral("%1.%2: %3").arg(QLatin1String(m_record), QLatin1String(key), QLatin1String(problem)));
}

bool Reader::has(const char* key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

QJsonValue Reader::required(const char* key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    // An absent key reads as undefined, which keeps "missing" apart from "null" in the message.
    if (value.isUndefined())
        fail(key, "missing");
    if (value.isNull())
        fail(key, "null");
    return value;
}

QJsonValue Reader::optional(const char* key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    // Folding null into undefined lets the optional getters test for absence with a single
    // `isUndefined`.
    if (value.isNull())
        return QJsonValue(QJsonValue::Undefined);
    return value;
}

QString Reader::string(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isString())
        fail(key, "not a string");
    return value.toString();
}

std::optional<QString> Reader::optionalString(const char* key) const
{
    const QJsonValue value = optional(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        fail(key, "not a string");
    return value.toString();
}

bool Reader::boolean(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isBool())
        fail(key, "not a Boolean");
    return value.toBool();
}

std::optional<bool> Reader::optionalBoolean(const char* key) const
{
    const QJsonValue value = optional(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool())
        fail(key, "not a Boolean");
    return value.toBool();
}

qint64 Reader::integer(const char* key) const
{
    // The `Json::` prefix is needed: inside the class, plain `integer` would find this member
    // instead of the free function.
    const auto number = Json::integer(required(key));
    if (!number)
        fail(key, "not a 64-bit integer");
    return *number;
}

std::optional<qint64> Reader::optionalInteger(const char* key) const
{
    const QJsonValue value = optional(key);
    if (value.isUndefined())
        return std::nullopt;
    const auto number = Json::integer(value);
    if (!number)
        fail(key, "not a 64-bit integer");
    return number;
}

double Reader::number(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isDouble())
        fail(key, "not a number");
    // A whole number beyond 2^53 may be rounded here; `integer` keeps it exact.
    return value.toDouble();
}

std::optional<double> Reader::optionalNumber(const char* key) const
{
    const QJsonValue value = optional(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble())
        fail(key, "not a number");
    return value.toDouble();
}

QJsonArray Reader::array(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isArray())
        fail(key, "not a list");
    return value.toArray();
}

std::optional<QJsonArray> Reader::optionalArray(const char* key) const
{
    const QJsonValue value = optional(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isArray())
        fail(key, "not a list");
    return value.toArray();
}

QJsonObject Reader::object(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isObject())
        fail(key, "not an object");
    return value.toObject();
}

std::optional<QJsonObject> Reader::optionalObject(const char* key) const
{
    const QJsonValue value = optional(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        fail(key, "not an object");
    return value.toObject();
}

namespace {
// The callback has to throw. If it returned, the loop would carry on and add an empty string for
// the unsuitable element, because `toString` does not convert other types.
std::vector<QString> stringsOf(const QJsonArray& values, const std::function<void()>& fail)
{
    std::vector<QString> items;
    for (const QJsonValue& value : values) {
        if (!value.isString())
            fail();
        items.push_back(value.toString());
    }
    return items;
}
} // namespace

std::vector<QString> Reader::strings(const char* key) const
{
    // `fail` is private, so the free helper reaches it through this lambda; the error names the
    // key, not the position of the element.
    return stringsOf(array(key), [&] { fail(key, "not a list of strings"); });
}

std::optional<std::vector<QString>> Reader::optionalStrings(const char* key) const
{
    const auto values = optionalArray(key);
    // An absent list stays distinct from an empty one: no key gives nullopt, while [] gives an
    // empty vector.
    if (!values)
        return std::nullopt;
    return stringsOf(*values, [&] { fail(key, "not a list of strings"); });
}

} // namespace lorvane::Json
