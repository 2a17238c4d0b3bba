#pragma once

#include "core/JobResult.h"
#include "core/ToolMode.h"

#include <QString>

// The texts and small rules the state's operations share across its source files.
namespace lorvane::StateTexts {

inline const QString kFallbackError = QStringLiteral("The request could not be completed.");
inline const QString kSaveFailed = QStringLiteral("Your draft could not be saved securely.");
inline const QString kTooFewWords = QStringLiteral("Add at least 5 words containing letters.");
inline const QString kZezurezezLimits =
    QStringLiteral("Zezurezez accepts 50–2,000 words in English and up to 1,000 in other languages.");

/// The fewest words with letters the Ravizezu assesses.
inline constexpr qint64 kRavizezuMinimum = 5;

/// The status text a finished job is shown with again: "Complete", "Cancelled", or nothing.
inline QString finishedStatus(const JobResult& result)
{
    if (result.status == QLatin1String("completed"))
        return QStringLiteral("Complete");
    if (result.status == QLatin1String("cancelled"))
        return QStringLiteral("Cancelled");
    return QString();
}

/// Whether the submitted text stays on screen beside a result: always for an assessment, and for a rewrite
/// that did not complete.
inline bool showsOriginal(ToolMode mode, const JobResult& result)
{
    return mode == ToolMode::ravizezu || result.status != QLatin1String("completed");
}

} // namespace lorvane::StateTexts
