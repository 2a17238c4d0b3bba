#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lorvane {

/// The rules the user's writing samples must keep before they are sent to build a style guide. Words are
/// counted with `WordCount::style`, characters as user-perceived characters.
namespace StyleSamples {

constexpr qint64 minimumWords = 1200;
constexpr qint64 minimumSampleWords = 100;
constexpr qint64 minimumCount = 3;
constexpr qint64 maximumCount = 20;
constexpr qint64 maximumCharacters = 50000;

/// Why `text` cannot join `samples`, as an English interface text for the caller to translate; none when it
/// can.
std::optional<QString> refusal(const QString& text, const QStringList& samples);

/// The style words of all samples together.
qint64 words(const QStringList& samples);

/// Whether the samples may be sent: enough of them, with enough words together.
bool ready(const QStringList& samples);

} // namespace StyleSamples
} // namespace lorvane
