#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace lorvane {

/// A JSON value that a record refuses: a required key missing or null, a value of the wrong JSON type,
/// an integer that is not integral or does not fit in 64 bits, an unknown enumeration value. It fails the
/// whole record and every record or list that contains it.
class JsonDecodingError : public std::runtime_error
{
public:
    explicit JsonDecodingError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

namespace Json {

/// The integer a JSON number stands for, when it is integral and fits in a signed 64-bit integer.
std::optional<qint64> integer(const QJsonValue& value);

/// Parses a complete JSON document; throws `JsonDecodingError` on malformed text.
QJsonValue parse(const QByteArray& bytes);

/// Serialises a value without formatting.
QByteArray compact(const QJsonValue& value);

/// Reads the fields of one JSON object under the shared decoding rules: a required field must be present,
/// not null and of the right type; an optional field that is absent or null is absent; a present optional
/// field of the wrong type is an error; keys nobody asks for are ignored.
class Reader
{
public:
    /// Throws when `value` is not a JSON object.
    explicit Reader(const QJsonValue& value, const char* record = "record");

    const QJsonObject& object() const { return m_object; }
    /// True when the key is present with a value other than null.
    bool has(const char* key) const;

    QString string(const char* key) const;
    std::optional<QString> optionalString(const char* key) const;
    bool boolean(const char* key) const;
    std::optional<bool> optionalBoolean(const char* key) const;
    qint64 integer(const char* key) const;
    std::optional<qint64> optionalInteger(const char* key) const;
    double number(const char* key) const;
    std::optional<double> optionalNumber(const char* key) const;
    QJsonArray array(const char* key) const;
    std::optional<QJsonArray> optionalArray(const char* key) const;
    QJsonObject object(const char* key) const;
    std::optional<QJsonObject> optionalObject(const char* key) const;
    /// A list of strings; any element that is not a string fails the list.
    std::vector<QString> strings(const char* key) const;
    std::optional<std::vector<QString>> optionalStrings(const char* key) const;

    template <typename T> T record(const char* key) const { return T::fromJson(required(key)); }

    template <typename T> std::optional<T> optionalRecord(const char* key) const
    {
        const QJsonValue value = optional(key);
        if (value.isUndefined())
            return std::nullopt;
        return T::fromJson(value);
    }

    template <typename T> std::vector<T> list(const char* key) const { return listOf<T>(array(key)); }

    template <typename T> std::optional<std::vector<T>> optionalList(const char* key) const
    {
        const auto values = optionalArray(key);
        if (!values)
            return std::nullopt;
        return listOf<T>(*values);
    }

    template <typename T> static std::vector<T> listOf(const QJsonArray& values)
    {
        std::vector<T> items;
        items.reserve(static_cast<size_t>(values.size()));
        for (const QJsonValue& value : values)
            items.push_back(T::fromJson(value));
        return items;
    }

    /// The value of a required key; throws when it is absent or null.
    QJsonValue required(const char* key) const;
    /// The value of an optional key, or an undefined value when it is absent or null.
    QJsonValue optional(const char* key) const;

private:
    [[noreturn]] void fail(const char* key, const char* problem) const;

    QJsonObject m_object;
    const char* m_record;
};

/// Builds a JSON object; absent optional values are left out, never written as null.
class Writer
{
public:
    Writer& set(const char* key, const QJsonValue& value)
    {
        m_object.insert(QLatin1String(key), value);
        return *this;
    }

    template <typename T> Writer& set(const char* key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(QLatin1String(key), toValue(*value));
        return *this;
    }

    template <typename T> Writer& setList(const char* key, const std::vector<T>& items)
    {
        QJsonArray array;
        for (const T& item : items)
            array.append(toValue(item));
        m_object.insert(QLatin1String(key), array);
        return *this;
    }

    template <typename T> Writer& setList(const char* key, const std::optional<std::vector<T>>& items)
    {
        if (items)
            setList(key, *items);
        return *this;
    }

    QJsonObject object() const { return m_object; }

private:
    static QJsonValue toValue(const QString& value) { return value; }
    static QJsonValue toValue(bool value) { return value; }
    static QJsonValue toValue(qint64 value) { return value; }
    static QJsonValue toValue(double value) { return value; }
    static QJsonValue toValue(const QJsonValue& value) { return value; }
    static QJsonValue toValue(const QJsonObject& value) { return value; }
    template <typename T> static QJsonValue toValue(const T& value) { return value.toJson(); }

    QJsonObject m_object;
};

} // namespace Json
} // namespace lorvane
