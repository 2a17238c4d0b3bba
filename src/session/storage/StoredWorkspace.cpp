/*
 * Converts a saved workspace to and from JSON and names its file. A save seals the text made from
 * `toJson`, and a later read hands the parsed value to `fromJson`, so a key changed in one must
 * change in the other. Account, documents and time of saving are read as required members, the
 * rest as optional ones.
 */
#include "session/storage/StoredWorkspace.h"

#include "core/json/Json.h"
#include "core/json/RawValue.h"
#include "core/json/ReferenceDate.h"
#include "core/document/Unicode.h"
#include "session/storage/EncryptedStore.h"

namespace lorvane {

QString StoredWorkspace::fileName(const QString& accountID)
{
    return QLatin1String(EncryptedStore::kWorkspacePrefix) + accountID;
}

StoredWorkspace StoredWorkspace::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "StoredWorkspace");
    StoredWorkspace workspace;
    workspace.accountID = json.string("accountID");
    const QJsonObject documents = json.object("documents");
    // Tool keys are taken as they stand, not checked against `ToolMode`, so a document under an
    // unfamiliar key passes through `fromJson` and `toJson` unchanged in name.
    for (auto it = documents.begin(); it != documents.end(); ++it)
        workspace.documents.insert(it.key(), RichDocument::fromJson(it.value()));
    workspace.pending = json.optionalRecord<PendingJob>("pending");
    workspace.savedAt = ReferenceDate::fromSeconds(json.number("savedAt"));
    if (const QJsonValue mode = json.optional("mode"); !mode.isUndefined())
        workspace.mode = rawFromJson<ToolMode>(mode, "StoredWorkspace.mode");
    workspace.language = json.optionalString("language");
    workspace.finished = json.optionalRecord<FinishedWork>("finished");
    workspace.history = json.optionalList<HistoryEntry>("history");
    workspace.translationEnabled = json.optionalBoolean("translationEnabled");
    if (const QJsonValue target = json.optional("translationTarget"); !target.isUndefined())
        workspace.translationTarget = rawFromJson<TranslationLanguage>(target, "StoredWorkspace.translationTarget");
    workspace.stopping = json.optionalList<PendingJob>("stopping");
    return workspace;
}

QJsonValue StoredWorkspace::toJson() const
{
    QJsonObject documentObject;
    for (auto it = documents.begin(); it != documents.end(); ++it)
        documentObject.insert(it.key(), it.value().toJson());
    Json::Writer json;
    // `WorkspaceStorage` calls this with `history` unset and appends its own "history" member to
    // the text; a history set here as well would put the key there twice.
    json.set("accountID", accountID)
        .set("documents", documentObject)
        .set("pending", pending)
        .set("savedAt", ReferenceDate::seconds(savedAt))
        .set("language", language)
        .set("finished", finished)
        .setList("history", history)
        .set("translationEnabled", translationEnabled);
    if (mode)
        json.set("mode", toRaw(*mode));
    if (translationTarget)
        json.set("translationTarget", toRaw(*translationTarget));
    // An empty list is left out like an unset one and so reads back as unset, which `==` tells
    // apart from empty.
    if (stopping && !stopping->empty())
        json.setList("stopping", *stopping);
    return json.object();
}

bool StoredWorkspace::operator==(const StoredWorkspace& other) const
{
    // Canonical equality lets "é" as one code point match "e" followed by a combining accent; the
    // keys of `documents` are still compared exactly.
    return Unicode::canonicallyEqual(accountID, other.accountID) && documents == other.documents &&
           pending == other.pending && savedAt == other.savedAt && mode == other.mode &&
           Unicode::canonicallyEqual(language, other.language) && finished == other.finished &&
           history == other.history && translationEnabled == other.translationEnabled &&
           translationTarget == other.translationTarget && stopping == other.stopping;
}

} // namespace lorvane
