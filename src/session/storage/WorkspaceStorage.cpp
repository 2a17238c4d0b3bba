#include "session/storage/WorkspaceStorage.h"

#include "core/json/Json.h"
#include "session/storage/EncryptedStore.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWorkspace, "app.lorvane.desktop.workspace")

namespace lorvane {

WorkspaceStorage::WorkspaceStorage(bool persistence, Source source, QObject* parent)
    : QObject(parent), m_persistence(persistence), m_source(std::move(source)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kSaveDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { save(); });
}

WorkspaceStorage::~WorkspaceStorage() = default;

void WorkspaceStorage::write()
{
    if (!m_persistence)
        return;
    const std::optional<Snapshot> snapshot = m_source();
    if (!snapshot)
        return;
    EncryptedStore::saveData(encode(*snapshot), StoredWorkspace::fileName(snapshot->record.accountID));
}

bool WorkspaceStorage::save()
{
    try {
        write();
        return true;
    } catch (const std::exception& error) {
        qCWarning(lcWorkspace) << "the workspace could not be saved:" << error.what();
    } catch (...) {
        qCWarning(lcWorkspace) << "the workspace could not be saved";
    }
    Q_EMIT saveFailed();
    return false;
}

void WorkspaceStorage::saveSoon()
{
    if (!m_persistence)
        return;
    m_timer->start();
}

void WorkspaceStorage::cancelScheduled()
{
    m_timer->stop();
}

std::optional<StoredWorkspace> WorkspaceStorage::read(const QString& accountID, const QDateTime& now)
{
    const QString name = StoredWorkspace::fileName(accountID);
    std::optional<StoredWorkspace> workspace;
    try {
        workspace = EncryptedStore::read<StoredWorkspace>(name);
    } catch (const std::exception& error) {
        // Unreadable counts as absent; the file stays, in case the key comes back.
        qCInfo(lcWorkspace) << "the saved workspace could not be read:" << error.what();
        return std::nullopt;
    }
    if (!workspace || workspace->accountID != accountID)
        return std::nullopt;
    if (workspace->savedAt.msecsTo(now) > kLifetimeSeconds * 1000) {
        EncryptedStore::remove(name);
        return std::nullopt;
    }
    return workspace;
}

void WorkspaceStorage::remove(const QString& accountID)
{
    if (!m_persistence)
        return;
    try {
        EncryptedStore::remove(StoredWorkspace::fileName(accountID));
    } catch (const std::exception& error) {
        qCWarning(lcWorkspace) << "removing the saved workspace failed:" << error.what();
    } catch (...) {
        qCWarning(lcWorkspace) << "removing the saved workspace failed";
    }
}

void WorkspaceStorage::forgetEncodedHistory()
{
    m_historyJson.clear();
}

void WorkspaceStorage::removeExpired(const QDateTime& now)
{
    EncryptedStore::removeExpired(now);
    EncryptedStore::removeLeftovers();
}

QByteArray WorkspaceStorage::encode(const Snapshot& snapshot)
{
    // The history is most of the file and rarely changes between two saves, so its entries are encoded once
    // and spliced into the record's own JSON, which is encoded without them. The file is assembled in one
    // buffer: megabytes of history are copied once, not once per step.
    static const std::vector<HistoryEntry> none;
    const std::vector<HistoryEntry>& history = snapshot.history ? *snapshot.history : none;
    QHash<QString, QByteArray> used;
    std::vector<QByteArray> entries;
    entries.reserve(history.size());
    qsizetype historySize = 0;
    for (const HistoryEntry& entry : history) {
        const QString key = entry.id().normalized(QString::NormalizationForm_C) + QLatin1Char('@') +
                            QString::number(entry.savedAt.toMSecsSinceEpoch());
        QByteArray json = m_historyJson.value(key);
        if (json.isEmpty())
            json = Json::compact(entry.toJson());
        historySize += json.size() + 1;
        used.insert(key, json);
        entries.push_back(std::move(json));
    }
    m_historyJson = std::move(used);

    const QByteArray own = Json::compact(snapshot.record.toJson());
    Q_ASSERT(own.endsWith('}') && !snapshot.record.history);
    QByteArray json;
    json.reserve(own.size() + historySize + 16);
    json.append(own.constData(), own.size() - 1);
    if (own.size() > 2)
        json += ',';
    json += "\"history\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            json += ',';
        json += entries[i];
    }
    json += "]}";
    return json;
}

} // namespace lorvane

#include "moc_WorkspaceStorage.cpp"
