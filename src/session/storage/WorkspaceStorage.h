#pragma once

#include "session/state/History.h"
#include "session/storage/StoredWorkspace.h"
#include "text/RichBridge.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoroTask>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace lorvane {

/// The saved workspace of the signed-in account on disk: saving it at once or after a pause, reading and
/// removing it, and the start-up clean-up of old files. Whatever the occasion, a save that fails is told
/// to the user the same way, through `saveFailed`.
///
/// A save takes what it writes on the calling thread, at once, then reads the key from the secret store without
/// waiting for it, and encodes, seals and writes it on the storage's own thread, one save after the other in
/// the order they were asked for: the window never waits for the secret store or for megabytes of history to
/// be encoded, and a later save always lands after an earlier one. Each save reads the key afresh, in turn:
/// the next save's key is asked for once the one before has its own. Whatever waits for the saves (`write`,
/// `waitForSaves`, the end of the storage) reads the keys still outstanding at once.
class WorkspaceStorage : public QObject
{
    Q_OBJECT

public:
    /// The delay of the save that `saveSoon` schedules.
    static constexpr int kSaveDelayMs = 500;
    /// A saved workspace older than this is deleted instead of read.
    static constexpr qint64 kLifetimeSeconds = 2'592'000;

    /// What one save writes: the record without its history, and the history beside it, which is most of
    /// the file and is shared with its owner, who replaces it rather than changes it. The editor's text comes
    /// captured, not yet converted: the saving thread converts it and puts it into the record's documents
    /// under `editorKey`, so a long draft never holds the window.
    struct Snapshot
    {
        StoredWorkspace record;
        std::shared_ptr<const std::vector<HistoryEntry>> history;
        QString editorKey;
        std::shared_ptr<const RichBridge::TextCapture> editor;
    };
    /// Takes the snapshot a save writes, or nothing when there is nothing to save (no account signed in).
    /// Called only when a save is about to be written, never without persistence.
    using Source = std::function<std::optional<Snapshot>()>;

    /// Without `persistence` nothing is ever written to or removed from disk.
    WorkspaceStorage(bool persistence, Source source, QObject* parent = nullptr);
    ~WorkspaceStorage() override;

    bool persistence() const { return m_persistence; }

    /// Saves what is current and waits until it is on disk. Throws what the store throws; the previous file
    /// then stays as it was.
    void write();
    /// Saves what is current; resumes once it is on disk, and throws as `write` does.
    QCoro::Task<void> written();
    /// Saves what is current without waiting; a failure is logged and reported through `saveFailed`, never
    /// thrown.
    void save();
    /// Saves as `save` does, and resumes once the save is on disk: false when it failed.
    QCoro::Task<bool> saved();
    /// Waits until every save asked for so far is on disk, or has failed and been reported.
    void waitForSaves();
    /// Schedules `save()` in `kSaveDelayMs`, replacing a save already scheduled, so a burst of changes
    /// writes once.
    void saveSoon();
    /// Drops the scheduled save, if any.
    void cancelScheduled();

    /// The saved workspace of `accountID`; nothing when there is none, it cannot be read (the file stays, in
    /// case the key comes back), it is another account's, or it was saved more than `kLifetimeSeconds` before
    /// `now` (the file is then deleted).
    std::optional<StoredWorkspace> read(const QString& accountID, const QDateTime& now);
    /// Deletes the saved workspace of `accountID`, after the saves asked for before; never fails.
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
    struct Encoder;
    struct Job;
    struct Waiting;

    /// Takes the snapshot and queues its writing; nothing when there is nothing to write.
    std::optional<QFuture<std::exception_ptr>> enqueue();
    /// Asks for the key of the first save waiting for one, handing the storage's own work queued before it to
    /// its thread; does nothing while a key is being read.
    void readNextKey();
    /// Hands a save with its key, or its failure to get one, to the storage's thread.
    void start(Waiting waiting, const QByteArray& key, std::exception_ptr failure);
    /// Withdraws the key's reading under way, if any; its answer is never used.
    void withdrawRead();
    /// Reads the keys of every save still waiting for one at once, and hands those saves to the storage's thread.
    void finishKeyReads();
    /// Logs a failed save and tells `saveFailed`.
    void report(const std::exception_ptr& failure);

    bool m_persistence = false;
    Source m_source;
    /// The debounced save: restarted by every change, so a burst of edits writes once.
    QTimer* m_timer = nullptr;
    /// Used by the saves only, one at a time, in order, on the storage's thread.
    std::shared_ptr<Encoder> m_encoder;
    /// The saves waiting for their key, in the order asked; the first one's key is being read when
    /// `m_reading`.
    std::deque<Waiting> m_waiting;
    bool m_reading = false;
    /// Tells the answer to the read under way from those of withdrawn reads.
    quint64 m_readSerial = 0;
    std::function<void()> m_withdraw;
    /// While the outstanding keys are read at once, nothing starts a read that waits.
    bool m_finishing = false;
    /// One thread, so that saves are written in the order they were taken.
    QThreadPool m_thread;
};

} // namespace lorvane
