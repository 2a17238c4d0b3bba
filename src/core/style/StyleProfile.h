#pragma once

#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace lorvane {

/// One quotation from the user's samples.
struct StyleQuote
{
    std::optional<QString> quote;

    static StyleQuote fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StyleQuote& other) const = default;
};

/// Measured facts of a style. The service chooses the keys; every key but "sentence_words" is a named level.
/// Reading them never fails: what is not of the expected type is skipped.
struct StyleFacts
{
    std::optional<double> sentence_words;
    std::map<QString, QString> levels;

    static StyleFacts fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StyleFacts& other) const = default;
};

/// The description of a style. Read field by field: a field the service sends in a shape we do not know is
/// left out rather than costing the user the whole guide.
struct StyleDescription
{
    std::optional<QString> summary;
    std::optional<std::map<QString, QString>> traits;
    std::optional<std::vector<QString>> habits;
    std::optional<std::vector<QString>> avoid;
    std::optional<std::vector<QString>> cautions;
    std::optional<StyleFacts> facts;
    std::optional<std::vector<StyleQuote>> evidence;
    std::optional<std::vector<StyleQuote>> exemplars;

    /// The quotations to show: evidence, then exemplars, without empty texts and without repeats.
    std::vector<QString> quotes() const;

    /// Throws only when the value is not a JSON object.
    static StyleDescription fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StyleDescription& other) const = default;
};

/// One style guide of the account, for one writing language.
struct StyleProfile
{
    QString language;
    /// This version of the guide; also its identity in lists.
    QString revision;
    /// Compared with "building", "review" and "ready"; the service may report others.
    QString state;
    qint64 word_count = 0;
    qint64 sample_count = 0;
    std::optional<StyleDescription> profile;
    std::optional<QString> error;

    const QString& id() const { return revision; }

    static StyleProfile fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StyleProfile& other) const = default;
};

/// The reply of the style list requests.
struct StyleList
{
    std::vector<StyleProfile> profiles;

    static StyleList fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StyleList& other) const = default;
};

} // namespace lorvane
