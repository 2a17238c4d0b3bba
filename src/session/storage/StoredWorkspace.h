#pragma once

#include "core/jobs/PendingJob.h"
#include "core/document/RichDocument.h"
#include "core/jobs/ToolMode.h"
#include "core/jobs/TranslationLanguage.h"
#include "session/state/FinishedWork.h"
#include "session/state/History.h"

#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace lorvane {

/// The saved workspace of one account, sealed as "workspace-" + the account's identifier.
struct StoredWorkspace
{
    QString accountID;
    /// The editor document of each tool, keyed by the tool's raw value.
    QMap<QString, RichDocument> documents;
    std::optional<PendingJob> pending;
    QDateTime savedAt;
    std::optional<ToolMode> mode;
    std::optional<QString> language;
    std::optional<FinishedWork> finished;
    std::optional<std::vector<HistoryEntry>> history;
    std::optional<bool> translationEnabled;
    std::optional<TranslationLanguage> translationTarget;
    /// Jobs whose stop the person confirmed and the service has not yet received: each is sent again after
    /// the next launch or sign-in. Left out when there are none, and absent from workspaces saved before it.
    std::optional<std::vector<PendingJob>> stopping;

    /// The name of the sealed file of an account's workspace.
    static QString fileName(const QString& accountID);

    static StoredWorkspace fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StoredWorkspace& other) const;
};

} // namespace lorvane
