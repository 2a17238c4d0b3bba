#pragma once

#include "session/state/History.h"
#include "session/storage/StoredWorkspace.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace lorvane {

/// The saved workspace of the signed-in account on disk: saving it at once or after a pause, reading and
/// removing it, and the start-up clean-up of old files. Whatever the occasion, a save that fails is told
/// to the user the same way, through `saveFailed`.
class WorkspaceStorage : public QObject
{
    Q_OBJECT

public:
    /// The delay of the save that `saveSoon` schedules.
    static constexpr int kSaveDelayMs = 500;
    /// A saved workspace older than this is deleted instead of read.
    static constexpr qint64 kLifetimeSeconds = 2'592'000;

    /// What one save writes: the record without its history, and the history beside it, which is most of
    /// the file and is encoded from the owner's own list rather than from a copy.
    struct Snapshot
    {
        StoredWorkspace record;
        const std::vector<HistoryEntry>* history = nullptr;
    };
    /// Takes the snapshot a save writes, or nothing when there is nothing to save (no account signed in).
    /// Called only when a save is about to be written, never without persistence.
    using Source = std::function<std::optional<Snapshot>()>;

    /// Without `persistence` nothing is ever written to or removed from disk.
    WorkspaceStorage(bool persistence, Source source, QObject* parent = nullptr);
    ~WorkspaceStorage() override;

    bool persistence() const { return m_persistence; }

    /// Saves at once. Throws what the store throws; the previous file then stays as it was.
    void write();
    /// Saves at once; a failure is logged and reported through `saveFailed`, never thrown. False when the
    /// save failed.
    bool save();
    /// Schedules `save()` in `kSaveDelayMs`, replacing a save already scheduled, so a burst of changes
    /// writes once.
    void saveSoon();
    /// Drops the scheduled save, if any.
    void cancelScheduled();

    /// The saved workspace of `accountID`; nothing when there is none, it cannot be read (the file stays, in
    /// case the key comes back), it is another account's, or it was saved more than `kLifetimeSeconds` before
    /// `now` (the file is then deleted).
    std::optional<StoredWorkspace> read(const QString& accountID, const QDateTime& now);
    /// Deletes the saved workspace of `accountID`; never fails.
    void remove(const QString& accountID);
    /// Drops the encodings kept from earlier saves; call it when the history goes to another account or away.
    void forgetEncodedHistory();

    /// Deletes expired workspace files and what interrupted saves left behind; never fails. Called at start,
    /// before anything reads or saves.
    static void removeExpired(const QDateTime& now);

Q_SIGNALS:
    /// A save failed; the user is told "Your draft could not be saved securely.".
    void saveFailed();

private:
    /// The record as JSON, with the history's entries taken from the cache where they were encoded before.
    QByteArray encode(const Snapshot& snapshot);

    bool m_persistence = false;
    Source m_source;
    /// The debounced save: restarted by every change, so a burst of edits writes once.
    QTimer* m_timer = nullptr;
    /// The JSON of each history entry, by identity and time of recording. An entry is recorded once per job
    /// and never rewritten (recording keeps an entry already there, retention only drops and orders), so
    /// these two name its content; the cache belongs to one account and is emptied when it changes.
    QHash<QString, QByteArray> m_historyJson;
};

} // namespace lorvane
