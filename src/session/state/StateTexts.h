#pragma once

#include "core/jobs/JobResult.h"
#include "core/jobs/ToolMode.h"

#include <QString>

#include <exception>

// The texts and small rules the state's operations share across its source files, and the ones the views
// need to show what the state shows. Texts are English; views translate them when they show them.
namespace lorvane::StateTexts {

inline const QString kFallbackError = QStringLiteral("The request could not be completed.");
/// The status while the service stops a job; the stop button waits for it to pass.
inline const QString kCancelling = QStringLiteral("Cancelling…");
/// The status of a job that ended as asked, and of one that was stopped.
inline const QString kComplete = QStringLiteral("Complete");
inline const QString kCancelled = QStringLiteral("Cancelled");
inline const QString kSaveFailed = QStringLiteral("Your draft could not be saved securely.");
inline const QString kTooFewWords = QStringLiteral("Add at least 5 words containing letters.");
/// Said of a text over the document limits before it is sent, in the words an import uses for a file.
inline const QString kTextTooLong =
    QStringLiteral("This text is too long. Lorvane accepts up to 24,000 characters per document.");
inline const QString kZezurezezLimits =
    QStringLiteral("Zezurezez accepts 50–2,000 words in English and up to 1,000 in other languages.");

/// The fewest words with letters the Ravizezu assesses.
inline constexpr qint64 kRavizezuMinimum = 5;

/// The status text a finished job is shown with again: "Complete", "Cancelled", or nothing.
inline QString finishedStatus(const JobResult& result)
{
    if (result.status == QLatin1String("completed"))
        return kComplete;
    if (result.status == QLatin1String("cancelled"))
        return kCancelled;
    return QString();
}

/// Whether the submitted text stays on screen beside a result: always for an assessment, and for a rewrite
/// that did not complete.
inline bool showsOriginal(ToolMode mode, const JobResult& result)
{
    return mode == ToolMode::ravizezu || result.status != QLatin1String("completed");
}

/// What the state shows for an operation's failure.
struct ErrorDisplay
{
    /// The error line's text: the failure's own description where it has one, else `kFallbackError`. A
    /// request that got no reply (`TransportError`) shows "Server unavailable." where a reply would have shown
    /// the service's error.
    QString message;
    /// Only the service's 401 signs the user out; a failed transport never does.
    bool signsOut = false;

    bool operator==(const ErrorDisplay& other) const = default;
};

/// The display of a failure: service, transport, selection, document file, recognition and update errors
/// show their description; cancellations, keychain and file-store failures and internal errors the general
/// sentence.
ErrorDisplay errorDisplay(const std::exception& error);
/// The same for a captured failure; an empty one, or one that is no `std::exception`, shows the general sentence.
ErrorDisplay errorDisplay(const std::exception_ptr& error);
/// The display of a failed sign-in: a secret store that would not keep the signed-in session says what is
/// missing or refused (`Keychain::KeyError::description`); every other failure shows as `errorDisplay` has it.
ErrorDisplay signInErrorDisplay(const std::exception_ptr& error);

} // namespace lorvane::StateTexts
