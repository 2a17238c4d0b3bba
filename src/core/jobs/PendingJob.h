#pragma once

#include "core/document/RichDocument.h"
#include "core/jobs/ToolMode.h"
#include "core/jobs/TranslationLanguage.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace lorvane {

/// A job the application has created and not yet seen end; stored in the workspace so it survives a restart.
struct PendingJob
{
    /// The service's identifier, once it has accepted the job.
    std::optional<QString> id;
    /// The idempotency key; it never changes, so every resubmission is recognised as the same job.
    QString key;
    ToolMode mode = ToolMode::ravizezu;
    RichDocument document;
    /// "auto" or a language code.
    QString language;
    std::optional<QString> styleRevision;
    QString accountID;
    std::optional<TranslationLanguage> translationTarget;

    /// A new job with a fresh upper-case UUID key and no identifier yet. Only a Zezurezez job keeps the
    /// translation target.
    static PendingJob fromMode(ToolMode mode, RichDocument document, QString language,
                               std::optional<QString> styleRevision, QString accountID,
                               std::optional<TranslationLanguage> translationTarget);

    static PendingJob fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PendingJob& other) const;
};

} // namespace lorvane
