/*
 * Checks writing samples in two stages: each new text against the limits on joining, then the
 * whole set against the minimums for sending.
 */
#include "core/style/StyleSamples.h"

#include "core/document/Unicode.h"
#include "core/document/WordCount.h"

namespace lorvane::StyleSamples {

std::optional<QString> refusal(const QString& text, const QStringList& samples)
{
    // The first failing rule gives the message. `text` is not yet among `samples`, so 19 leave
    // room for it and 20 do not.
    if (samples.size() >= maximumCount)
        return QStringLiteral("Add 3–20 texts in one supported language.");
    if (WordCount::style(text) < minimumSampleWords)
        return QStringLiteral("At least 100 words per example.");
    qint64 characters = Unicode::characterCount(text);
    for (const QString& sample : samples)
        characters += Unicode::characterCount(sample);
    if (characters > maximumCharacters)
        return QStringLiteral("Use up to 50,000 characters in total.");
    return std::nullopt;
}

qint64 words(const QStringList& samples)
{
    qint64 total = 0;
    for (const QString& sample : samples)
        total += WordCount::style(sample);
    return total;
}

bool ready(const QStringList& samples)
{
    // Three samples of 100 words each could join but total only 300, so they are not ready.
    return samples.size() >= minimumCount && words(samples) >= minimumWords;
}

} // namespace lorvane::StyleSamples
