#include "session/storage/WorkspaceStorage.h"

#include "core/json/Json.h"
#include "session/storage/CryptoThreadState.h"
#include "session/storage/EncryptedStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

Q_LOGGING_CATEGORY(lcWorkspace, "app.lorvane.desktop.workspace")

namespace lorvane {

namespace {

/// The name under which an entry's encoding is kept. An entry is recorded once per job and never rewritten
/// (recording keeps an entry already there, retention only drops and orders), so its identity and time of
/// recording name its content.
QString historyKey(const HistoryEntry& entry)
{
    return entry.id().normalized(QString::NormalizationForm_C) + QLatin1Char('@') +
           QString::number(entry.savedAt.toMSecsSinceEpoch());
}

} // namespace

/// One save as the storage's thread receives it.
struct WorkspaceStorage::Job
{
    QString name;
    QByteArray key;
    StoredWorkspace record;
    QString editorKey;
    std::shared_ptr<const RichBridge::TextCapture> editor;
    std::shared_ptr<const std::vector<HistoryEntry>> history;
};

/// A save waiting for its key, or, without a job, the storage's own work queued behind such saves.
struct WorkspaceStorage::Waiting
{
    std::shared_ptr<Job> job;
    std::shared_ptr<QPromise<std::exception_ptr>> written;
    std::function<void()> work;
};

/// What the saves keep from one to the next, on the storage's thread.
struct WorkspaceStorage::Encoder
{
    /// The JSON of each history entry by its key; the encodings belong to one account and are dropped when
    /// the history goes to another one or away.
    QHash<QString, QByteArray> historyJson;

    /// The record as JSON, with the history's entries taken from the encodings kept from earlier saves.
    QByteArray encode(const Job& job)
    {
        // The history is most of the file and rarely changes between two saves, so its entries are encoded
        // once and spliced into the record's own JSON, which is encoded without them. The file is assembled
        // in one buffer: megabytes of history are copied once, not once per step.
        QHash<QString, QByteArray> used;
        std::vector<QByteArray> entries;
        qsizetype historySize = 0;
        if (job.history) {
            entries.reserve(job.history->size());
            for (const HistoryEntry& entry : *job.history) {
                const QString key = historyKey(entry);
                QByteArray json = historyJson.value(key);
                if (json.isEmpty())
                    json = Json::compact(entry.toJson());
                historySize += json.size() + 1;
                used.insert(key, json);
                entries.push_back(std::move(json));
            }
        }
        historyJson = std::move(used);

        const QByteArray own = Json::compact(job.record.toJson());
        Q_ASSERT(own.endsWith('}') && !job.record.history);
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
};

WorkspaceStorage::WorkspaceStorage(bool persistence, Source source, QObject* parent)
    : QObject(parent), m_persistence(persistence), m_source(std::move(source)), m_timer(new QTimer(this)),
      m_encoder(std::make_shared<Encoder>())
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kSaveDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { save(); });
    m_thread.setMaxThreadCount(1);
    m_thread.setObjectName(QStringLiteral("workspace saving"));
}

// A save still waiting for its key gets it now, and the thread pool, the last member, is destroyed first and
// waits for the saves still queued: a save asked for before the end is on disk when the storage is gone. A
// failure then is only logged: whoever listened is going too.
WorkspaceStorage::~WorkspaceStorage()
{
    const QSignalBlocker quiet(this);
    finishKeyReads();
}

std::optional<QFuture<std::exception_ptr>> WorkspaceStorage::enqueue()
{
    if (!m_persistence)
        return std::nullopt;
    std::optional<Snapshot> snapshot = m_source();
    if (!snapshot)
        return std::nullopt;

    auto job = std::make_shared<Job>();
    job->name = StoredWorkspace::fileName(snapshot->record.accountID);
    job->record = std::move(snapshot->record);
    job->editorKey = std::move(snapshot->editorKey);
    job->editor = std::move(snapshot->editor);
    job->history = std::move(snapshot->history);

    auto written = std::make_shared<QPromise<std::exception_ptr>>();
    QFuture<std::exception_ptr> future = written->future();
    written->start();
    m_waiting.push_back({std::move(job), std::move(written), {}});
    readNextKey();
    return future;
}

void WorkspaceStorage::readNextKey()
{
    while (!m_reading && !m_finishing && !m_waiting.empty()) {
        if (!m_waiting.front().job) {
            Waiting work = std::move(m_waiting.front());
            m_waiting.pop_front();
            start(std::move(work), {}, nullptr);
            continue;
        }
        // The key comes through the window's event loop: the secret store's round trips (and, on the first
        // save, the opening of its session) never hold the window. Reading it on the saving thread instead
        // left the secret service library's objects for that thread behind.
        m_reading = true;
        const quint64 serial = ++m_readSerial;
        std::function<void()> withdraw =
            EncryptedStore::keyLater([this, serial](const QByteArray& key, std::exception_ptr failure) {
                if (!m_reading || serial != m_readSerial)
                    return;
                m_reading = false;
                m_withdraw = nullptr;
                Waiting waiting = std::move(m_waiting.front());
                m_waiting.pop_front();
                start(std::move(waiting), key, std::move(failure));
                readNextKey();
            });
        // An answer given at once has already moved on to the next save.
        if (m_reading && serial == m_readSerial)
            m_withdraw = std::move(withdraw);
        return;
    }
}

void WorkspaceStorage::start(Waiting waiting, const QByteArray& key, std::exception_ptr failure)
{
    if (!waiting.job) {
        m_thread.start(std::move(waiting.work));
        return;
    }
    if (failure) {
        waiting.written->addResult(failure);
        waiting.written->finish();
        return;
    }
    waiting.job->key = key;
    m_thread.start([job = std::move(waiting.job), written = std::move(waiting.written), encoder = m_encoder] {
        const CryptoThreadState cryptoState;
        std::exception_ptr failure;
        try {
            if (job->editor) {
                job->record.documents.insert(job->editorKey, RichBridge::document(*job->editor));
                job->editor.reset();
            }
            EncryptedStore::saveData(encoder->encode(*job), job->name, job->key);
        } catch (...) {
            failure = std::current_exception();
        }
        written->addResult(failure);
        written->finish();
    });
}

void WorkspaceStorage::withdrawRead()
{
    if (!m_reading)
        return;
    m_reading = false;
    ++m_readSerial;
    if (const std::function<void()> withdraw = std::exchange(m_withdraw, nullptr))
        withdraw();
}

void WorkspaceStorage::finishKeyReads()
{
    const QScopedValueRollback finishing(m_finishing, true);
    // A failure reported on the way may ask for another save: it joins the queue and is read here too.
    while (!m_waiting.empty()) {
        withdrawRead();
        Waiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        QByteArray key;
        std::exception_ptr failure;
        if (waiting.job) {
            try {
                key = EncryptedStore::key();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        start(std::move(waiting), key, std::move(failure));
    }
}

void WorkspaceStorage::write()
{
    const std::optional<QFuture<std::exception_ptr>> queued = enqueue();
    if (!queued)
        return;
    finishKeyReads();
    if (const std::exception_ptr failure = queued->result())
        std::rethrow_exception(failure);
}

QCoro::Task<void> WorkspaceStorage::written()
{
    std::optional<QFuture<std::exception_ptr>> queued = enqueue();
    if (!queued)
        co_return;
    const std::exception_ptr failure = co_await *queued;
    if (failure)
        std::rethrow_exception(failure);
}

void WorkspaceStorage::save()
{
    std::optional<QFuture<std::exception_ptr>> queued;
    try {
        queued = enqueue();
    } catch (...) {
        report(std::current_exception());
        return;
    }
    if (queued)
        queued->then(this, [this](const std::exception_ptr& failure) {
            if (failure)
                report(failure);
        });
}

QCoro::Task<bool> WorkspaceStorage::saved()
{
    const QPointer<WorkspaceStorage> self(this);
    std::optional<QFuture<std::exception_ptr>> queued;
    try {
        queued = enqueue();
    } catch (...) {
        report(std::current_exception());
        co_return false;
    }
    if (!queued)
        co_return true;
    // The save itself always ends: the storage waits for it before it goes.
    const std::exception_ptr failure = co_await *queued;
    if (!failure)
        co_return true;
    if (self)
        self->report(failure);
    co_return false;
}

void WorkspaceStorage::report(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        qCWarning(lcWorkspace) << "the workspace could not be saved:" << error.what();
    } catch (...) {
        qCWarning(lcWorkspace) << "the workspace could not be saved";
    }
    Q_EMIT saveFailed();
}

void WorkspaceStorage::waitForSaves()
{
    finishKeyReads();
    m_thread.waitForDone();
    // The failures of those saves are told before this returns: at quit nothing turns the event loop again.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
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
    // What was saved last is what is read.
    waitForSaves();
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
    // A save still queued would bring the file back.
    waitForSaves();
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
    // In turn with the saves: one queued before, even one still waiting for its key, finds the encodings it may
    // reuse.
    m_waiting.push_back({nullptr, nullptr, [encoder = m_encoder] { encoder->historyJson.clear(); }});
    readNextKey();
}

void WorkspaceStorage::removeExpired(const QDateTime& now)
{
    EncryptedStore::removeExpired(now);
    EncryptedStore::removeLeftovers();
}

} // namespace lorvane

#include "moc_WorkspaceStorage.cpp"
