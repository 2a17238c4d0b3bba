/*
 * Builds small values for state tests to feed in or compare against, setting only a few fields and
 * leaving the others at their type's defaults, and reads the editor's input back as plain text.
 */
#pragma once

// Small records of the application state for its tests: an account, a job, a result, a style profile, and
// the editor text as plain text.
#include "core/account/Account.h"
#include "core/jobs/JobResult.h"
#include "core/jobs/PendingJob.h"
#include "core/style/StyleProfile.h"
#include "session/state/AppState.h"
#include "text/RichBridge.h"

#include <optional>

namespace lorvane::test {

inline Account accountOf(const QString& id)
{
    Account account;
    account.id = id;
    // Derived from the id, so accounts with different ids also differ in email.
    account.email = id + QStringLiteral("@example.com");
    account.plan = QStringLiteral("free");
    account.limits.period = QStringLiteral("month");
    return account;
}

inline JobResult resultOf(const QString& status, const QString& output = {})
{
    JobResult result;
    // The id is fixed, so two results made here can't be told apart by it.
    result.id = QStringLiteral("job-1");
    result.status = status;
    // Null and empty differ here: the default argument leaves the output untouched, while
    // QString("") is stored as an empty output.
    if (!output.isNull())
        result.output = output;
    return result;
}

inline StyleProfile profileOf(const QString& revision, const QString& language, const QString& state = "ready")
{
    StyleProfile profile;
    profile.revision = revision;
    profile.language = language;
    profile.state = state;
    return profile;
}

inline PendingJob jobOf(ToolMode mode, const QString& text, std::optional<TranslationLanguage> target = std::nullopt)
{
    return PendingJob::fromMode(mode, RichDocument::fromText(text), QStringLiteral("auto"), std::nullopt,
                                QStringLiteral("A"), target);
}

inline QString inputText(const AppState& state)
{
    return RichBridge::document(state.input()).text();
}

} // namespace lorvane::test
