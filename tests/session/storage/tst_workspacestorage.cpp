/*
 * Drives WorkspaceStorage through saving, reading and removing one encrypted file per account,
 * with the encryption key held in an in-memory secret store. The fixture's record, history and
 * optional editor are the current state; a storage asks its source for them, and the source copies
 * them into a snapshot. write() finishes before it returns and throws on failure, while save() and
 * saveSoon() report failure later through saveFailed. A test changes the fixture between saves,
 * then compares what read() returns with the state it expects. Holding, failing or replacing the
 * key in the secret store fixes the moment at which a queued save can go on.
 */
#include "core/Bundle.h"
#include "core/json/ReferenceDate.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "session/storage/WorkspaceStorage.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTest>

using namespace lorvane;

namespace {
using test::kNow;

// A larger minutesAgo makes an older entry: 3 gives kNow minus 180 seconds. The tests list entries
// by rising minutesAgo, newest first, and expect read() to return them in that order.
HistoryEntry entryOf(const QString& job, int minutesAgo)
{
    JobResult result;
    result.id = job;
    result.status = QStringLiteral("completed");
    FinishedWork work{ToolMode::ravizezu, RichDocument::fromText(job + QStringLiteral(" text")), QStringLiteral("auto"),
                      result};
    return HistoryEntry::fromWork(work, kNow.addSecs(-60 * minutesAgo));
}

// The history stays empty here because the snapshot carries it separately. A test that compares
// against a stored workspace therefore sets expected.history itself. The fixed savedAt keeps the
// equality check independent of the real clock.
StoredWorkspace recordOf(const QString& accountID, const QString& text)
{
    StoredWorkspace record;
    record.accountID = accountID;
    record.documents.insert(QStringLiteral("ravizezu"), RichDocument::fromText(text));
    record.savedAt = kNow;
    record.mode = ToolMode::ravizezu;
    record.language = QStringLiteral("auto");
    record.translationEnabled = false;
    record.translationTarget = TranslationLanguage::en;
    return record;
}

} // namespace

class TestWorkspaceStorage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Shared with the installed Platform, so a test can hold, fail or replace the key while a
    // storage is using it.
    std::shared_ptr<MemorySecretStore> m_secrets;
    /// What the storage's source hands out; nothing stands for "signed out".
    std::optional<StoredWorkspace> m_record;
    // The history the source hands out beside the record. It is copied into a new vector for each
    // snapshot, so a test may change it while earlier saves still wait.
    std::vector<HistoryEntry> m_history;
    /// The editor's text a save captures, if any.
    std::unique_ptr<QTextDocument> m_editor;
    // Counts the calls to the source, including those that find nobody signed in. That tells a
    // storage that did not ask from one that asked and got nothing.
    int m_snapshots = 0;

    // The source captures this and reads the members at the moment it is called, not when the
    // storage is made. The storage must therefore go before the fixture does, which holds because
    // the tests keep it in a local or a temporary.
    std::unique_ptr<WorkspaceStorage> makeStorage(bool persistence)
    {
        return std::make_unique<WorkspaceStorage>(persistence, [this]() -> std::optional<WorkspaceStorage::Snapshot> {
            ++m_snapshots;
            if (!m_record)
                return std::nullopt;
            WorkspaceStorage::Snapshot snapshot;
            snapshot.record = *m_record;
            snapshot.history = std::make_shared<const std::vector<HistoryEntry>>(m_history);
            // The editor's text goes under the same key that recordOf() uses, so a snapshot with
            // an editor holds two texts for "ravizezu". The capture is made here, while the
            // document still has its present content.
            if (m_editor) {
                snapshot.editorKey = QStringLiteral("ravizezu");
                snapshot.editor = std::make_shared<const RichBridge::TextCapture>(RichBridge::capture(*m_editor));
            }
            return snapshot;
        });
    }
    // Account "A" gives workspace-A.encrypted in the store's folder. This has to agree with the
    // name the storage builds, or the checks for a missing file would pass without meaning
    // anything.
    QString pathOf(const QString& accountID) const
    {
        return EncryptedStore::folder() + QStringLiteral("/workspace-") + accountID + QStringLiteral(".encrypted");
    }
    // A file that is missing or cannot be opened gives an empty array, so a test that compares
    // contents first checks that its baseline is not empty.
    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so no key,
    // file or count carries over from one row to the next.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // The store's folder and the Platform are process-wide settings. Both must be in place
        // before a storage is used, or its file and its key lookup would go elsewhere.
        EncryptedStore::setFolder(m_home->filePath(QStringLiteral("data")));
        m_secrets = std::make_shared<MemorySecretStore>();
        Platform::install(testPlatform(m_secrets));
        m_record = recordOf(QStringLiteral("A"), QStringLiteral("Draft"));
        m_history.clear();
        m_editor.reset();
        m_snapshots = 0;
    }

    // The process-wide settings are reset before the temporary folder is deleted, so that they do
    // not point at a folder that is gone.
    void cleanup()
    {
        Platform::install({});
        EncryptedStore::setFolder({});
        m_home.reset();
    }

    void savedWorkspaceReadsBackWithItsHistory()
    {
        const auto storage = makeStorage(true);
        // Between the two saves "three" leaves, "two" stays and "one" comes in at the front. The
        // second file thus mixes a reused encoding with a new one, and a mistake in matching them
        // would show as a wrong or misplaced entry.
        m_history = {entryOf("two", 2), entryOf("three", 3)};
        storage->write();
        // The second save reuses the first one's encodings of the entries it still has.
        m_history = {entryOf("one", 1), entryOf("two", 2)};
        m_record->documents.insert(QStringLiteral("zezurezez"), RichDocument::fromText(QStringLiteral("Other")));
        storage->write();

        StoredWorkspace expected = *m_record;
        expected.history = m_history;
        QCOMPARE(storage->read(QStringLiteral("A"), kNow), std::optional(expected));
    }

    // The failure has to look the same whether the store answers during the call or later, so both
    // rows run the same steps.
    void failedSaveIsReportedOnceAndKeepsTheFile_data()
    {
        QTest::addColumn<bool>("answersLater");
        QTest::newRow("store answering at once") << false;
        QTest::newRow("store answering through the event loop") << true;
    }

    void failedSaveIsReportedOnceAndKeepsTheFile()
    {
        QFETCH(bool, answersLater);
        const auto storage = makeStorage(true);
        storage->write();
        // The bytes of a good save. The failed saves below must leave exactly these on disk, not a
        // shortened or empty file.
        const QByteArray before = contentsOf(pathOf("A"));
        QVERIFY(!before.isEmpty());
        QSignalSpy failures(storage.get(), &WorkspaceStorage::saveFailed);
        m_secrets->holdReads(answersLater);
        m_secrets->failWith(SecretStore::Status::Unavailable);
        m_record->documents.insert(QStringLiteral("ravizezu"), RichDocument::fromText(QStringLiteral("Newer")));

        // write() tells its caller by throwing, so it must not emit the signal as well. It throws
        // in the held row too, which shows that it does not wait for a held answer.
        QVERIFY_THROWS_EXCEPTION(Keychain::KeyError, storage->write());
        QCOMPARE(failures.size(), 0);
        storage->save();
        // While the answer is held the save has neither failed nor succeeded, so nothing may be
        // reported yet.
        if (answersLater) {
            QCOMPARE(failures.size(), 0);
            QVERIFY(m_secrets->answerHeldRead());
        }
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(contentsOf(pathOf("A")), before);

        // The delayed save fails for the same reason and is reported in its own right, taking the
        // count from 1 to 2. The long timeouts leave room for its delay.
        storage->saveSoon();
        if (answersLater) {
            QTRY_COMPARE_WITH_TIMEOUT(m_secrets->heldReads(), 1, 20000);
            QVERIFY(m_secrets->answerHeldRead());
        }
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 2, 20000);
        // Waiting after the failure must not report it a second time.
        storage->waitForSaves();
        QCOMPARE(failures.size(), 2);
        QCOMPARE(contentsOf(pathOf("A")), before);
    }

    // The caller goes on while the store looks the key up; each save reads it afresh once the save before has
    // its own, so a key replaced in the store seals only the saves whose turn came after, and the saves land in
    // the order they were asked for.
    void savesWaitingForTheirKeysLandInTheOrderAsked()
    {
        const auto storage = makeStorage(true);
        for (int i = 0; i < 200; ++i)
            m_history.push_back(entryOf(QStringLiteral("job-%1").arg(i), i));
        storage->write();
        const QByteArray before = contentsOf(pathOf("A"));
        // Counts the logged lookups of the draft key by matching text in the store's call list.
        const auto keyReads = [this] { return m_secrets->calls.filter(QStringLiteral("read:draft-key")).size(); };
        QSignalSpy failures(storage.get(), &WorkspaceStorage::saveFailed);
        m_secrets->holdReads(true);
        for (int round = 0; round < 3; ++round) {
            m_record = recordOf(QStringLiteral("A"), QStringLiteral("Draft %1").arg(round));
            storage->save();
        }
        // Three saves are waiting but only the first has asked for its key; the other two do not
        // ask until their turn comes.
        QCOMPARE(m_secrets->heldReads(), 1);
        QCOMPARE(contentsOf(pathOf("A")), before);

        // Answering the first read lets the second save ask at once, so one read is held again.
        // The key is replaced after that.
        QVERIFY(m_secrets->answerHeldRead());
        QCOMPARE(m_secrets->heldReads(), 1);
        const MemorySecretStore::Key keyItem{QString::fromLatin1(kBundleIdentifier), QStringLiteral("draft-key")};
        QByteArray replaced = m_secrets->items.value(keyItem);
        // XOR with a nonzero value always changes the byte, so the key keeps its length but is a
        // different key.
        replaced[0] = char(replaced[0] ^ 0x5a);
        m_secrets->items.insert(keyItem, replaced);
        // These two answers serve the second and third saves. The next call finds no held read, so
        // there was one lookup per save: 1 for write() and 3 for the saves make 4.
        QVERIFY(m_secrets->answerHeldRead());
        QVERIFY(m_secrets->answerHeldRead());
        QVERIFY(!m_secrets->answerHeldRead());
        QCOMPARE(keyReads(), 4);

        StoredWorkspace expected = *m_record;
        expected.history = m_history;
        // The file opens with the replaced key and holds "Draft 2", so the last save asked for was
        // the last to land.
        QCOMPARE(storage->read(QStringLiteral("A"), kNow), std::optional(expected));
        // Gives a failure signal that is still queued the chance to arrive before the check that
        // there was none.
        QCoreApplication::processEvents();
        QCOMPARE(failures.size(), 0);
    }

    // A save whose key the store has not answered yet is on disk when a quit waits for the saves, when a save
    // asked for after it is written at once, and when the storage goes; the read withdrawn then never writes.
    void savesWaitedForReadTheirKeysAtOnce_data()
    {
        QTest::addColumn<QString>("waiting");
        QTest::newRow("waiting for the saves") << QStringLiteral("wait");
        QTest::newRow("writing a later save") << QStringLiteral("write");
        QTest::newRow("the storage going") << QStringLiteral("end");
    }

    void savesWaitedForReadTheirKeysAtOnce()
    {
        QFETCH(QString, waiting);
        auto storage = makeStorage(true);
        storage->write();
        QSignalSpy failures(storage.get(), &WorkspaceStorage::saveFailed);
        m_secrets->holdReads(true);
        m_record = recordOf(QStringLiteral("A"), QStringLiteral("First"));
        storage->save();
        m_record = recordOf(QStringLiteral("A"), QStringLiteral("Second"));
        storage->save();
        // "First" holds the only outstanding read, and "Second" is queued behind it without having
        // asked.
        QCOMPARE(m_secrets->heldReads(), 1);

        if (waiting == QLatin1String("wait")) {
            storage->waitForSaves();
        } else if (waiting == QLatin1String("write")) {
            m_record = recordOf(QStringLiteral("A"), QStringLiteral("Third"));
            storage->write();
        } else {
            storage.reset();
        }
        QCOMPARE(m_secrets->heldReads(), 0);
        QCOMPARE(failures.size(), 0);
        // m_record is now the last state asked for: "Second" when waiting or ending, "Third" when
        // writing. The copy is taken before the record changes again.
        StoredWorkspace expected = *m_record;
        expected.history = m_history;
        m_record = recordOf(QStringLiteral("A"), QStringLiteral("Not saved"));
        // Nothing is left to answer, so the withdrawn read cannot come back later and write over
        // the file.
        QVERIFY(!m_secrets->answerHeldRead());
        // A new storage reads the file because the old one is gone in the last row. Reads are
        // still being held here, so read() must get its key without waiting for an answer.
        QCOMPARE(makeStorage(true)->read(QStringLiteral("A"), kNow), std::optional(expected));
    }

    // The snapshots column separates the two reasons. Without persistence the source is not asked
    // at all, while signed out it is asked once by write() and once by save().
    void nothingIsWrittenWithoutPersistenceOrAccount_data()
    {
        QTest::addColumn<bool>("persistence");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("snapshots");
        QTest::newRow("persistence off") << false << true << 0;
        QTest::newRow("signed out") << true << false << 2;
    }

    void nothingIsWrittenWithoutPersistenceOrAccount()
    {
        QFETCH(bool, persistence);
        QFETCH(bool, signedIn);
        QFETCH(int, snapshots);
        const auto storage = makeStorage(persistence);
        if (!signedIn)
            m_record.reset();
        QSignalSpy failures(storage.get(), &WorkspaceStorage::saveFailed);

        storage->write();
        storage->save();
        storage->waitForSaves();
        QCoreApplication::processEvents();

        QCOMPARE(m_snapshots, snapshots);
        QCOMPARE(failures.size(), 0);
        QVERIFY(!QFileInfo::exists(pathOf("A")));
    }

    void eachSaveWritesWhatWasCurrentWhenAskedInTheOrderAsked()
    {
        const auto storage = makeStorage(true);
        QSignalSpy failures(storage.get(), &WorkspaceStorage::saveFailed);
        // Enough history that the saves queue up behind one another.
        for (int i = 0; i < 200; ++i)
            m_history.push_back(entryOf(QStringLiteral("job-%1").arg(i), i));
        StoredWorkspace last;
        for (int round = 0; round < 30; ++round) {
            // Each round drops the newest entry and adds an older one at the end, so the history
            // stays at 200 entries, newest first: late-0 is 300 minutes old and late-29 is 329,
            // both beyond the original 0 to 199.
            m_record = recordOf(QStringLiteral("A"), QStringLiteral("Draft %1").arg(round));
            m_history.erase(m_history.begin());
            m_history.push_back(entryOf(QStringLiteral("late-%1").arg(round), 300 + round));
            storage->save();
            last = *m_record;
            last.history = m_history;
        }
        // What changes after the last save is not part of it, however late the save is written.
        m_record = recordOf(QStringLiteral("A"), QStringLiteral("Not saved"));
        m_history.clear();

        // No waitForSaves() comes first: read() itself must return the last save asked for, even
        // with earlier ones queued.
        QCOMPARE(storage->read(QStringLiteral("A"), kNow), std::optional(last));
        QCoreApplication::processEvents();
        QCOMPARE(failures.size(), 0);
    }

    // Every save reads the key from the secret store, in turn with the other saves: a key replaced in the store
    // seals the saves asked for after it, and only those.
    void eachSaveReadsTheKeyAfresh()
    {
        const auto storage = makeStorage(true);
        for (int i = 0; i < 200; ++i)
            m_history.push_back(entryOf(QStringLiteral("job-%1").arg(i), i));
        const auto keyReads = [this] { return m_secrets->calls.filter(QStringLiteral("read:draft-key")).size(); };
        storage->write();
        QCOMPARE(keyReads(), 1);
        storage->save();
        storage->save();
        // The saves so far must be finished before the key changes, or one of them could still
        // pick up the new key.
        storage->waitForSaves();
        QCOMPARE(keyReads(), 3);

        const MemorySecretStore::Key keyItem{QString::fromLatin1(kBundleIdentifier), QStringLiteral("draft-key")};
        QByteArray replaced = m_secrets->items.value(keyItem);
        replaced[0] = char(replaced[0] ^ 0x5a);
        m_secrets->items.insert(keyItem, replaced);
        storage->save();
        storage->waitForSaves();
        QCOMPARE(keyReads(), 4);
        StoredWorkspace expected = *m_record;
        expected.history = m_history;
        // This read succeeds only if the last save was sealed with the replaced key, since that is
        // the one now in the store.
        QCOMPARE(storage->read(QStringLiteral("A"), kNow), std::optional(expected));
    }

    void editorTextIsSavedAsItWasWhenTheSaveWasAsked()
    {
        const auto storage = makeStorage(true);
        // Enough history that the save is still queued when the text changes.
        for (int i = 0; i < 200; ++i)
            m_history.push_back(entryOf(QStringLiteral("job-%1").arg(i), i));
        m_editor = std::make_unique<QTextDocument>();
        QTextCursor cursor(m_editor.get());
        cursor.insertText(QStringLiteral("Saved with "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(QStringLiteral("bold"), bold);
        cursor.insertBlock();
        // The explicit plain format keeps the bold of the run before from carrying over into the
        // second block.
        cursor.insertText(QStringLiteral("Second"), QTextCharFormat());
        const RichDocument asked = RichBridge::document(*m_editor);
        // Makes sure that the document really holds two blocks and a bold run, so the comparison
        // below also tests formatting.
        QCOMPARE(asked.blocks.size(), size_t(2));
        QVERIFY(asked.blocks[0].runs.size() == 2 && asked.blocks[0].runs[1].bold == true);
        storage->save();
        // A new cursor starts at position 0, so this text goes in front of the saved text; clear()
        // then empties the document. Neither change may reach the queued save.
        QTextCursor(m_editor.get()).insertText(QStringLiteral("Typed after the save. "));
        m_editor->clear();

        // The record's older copy of the text gives way to the editor's.
        StoredWorkspace expected = *m_record;
        expected.history = m_history;
        expected.documents.insert(QStringLiteral("ravizezu"), asked);
        QCOMPARE(storage->read(QStringLiteral("A"), kNow), std::optional(expected));
    }

    void historyIsWrittenWholeAfterItsEncodingsAreForgotten()
    {
        const auto storage = makeStorage(true);
        m_history = {entryOf("one", 1), entryOf("two", 2)};
        storage->save();
        // The first save may still be queued at this point. It must keep its entries, and the
        // second must encode both of them anew.
        storage->forgetEncodedHistory();
        storage->save();
        StoredWorkspace expected = *m_record;
        expected.history = m_history;
        QCOMPARE(storage->read(QStringLiteral("A"), kNow), std::optional(expected));
    }

    void saveAskedForBeforeTheEndIsOnDiskWhenTheStorageIsGone()
    {
        for (int i = 0; i < 200; ++i)
            m_history.push_back(entryOf(QStringLiteral("job-%1").arg(i), i));
        // The storage is a temporary that is destroyed at the end of this statement, so its
        // destructor has to finish the queued save.
        makeStorage(true)->save();
        StoredWorkspace expected = *m_record;
        expected.history = m_history;
        QCOMPARE(makeStorage(true)->read(QStringLiteral("A"), kNow), std::optional(expected));
    }

    void removeComesAfterTheSavesBeforeIt()
    {
        const auto storage = makeStorage(true);
        for (int i = 0; i < 200; ++i)
            m_history.push_back(entryOf(QStringLiteral("job-%1").arg(i), i));
        storage->save();
        // Nothing waits between the two calls. If the removal overtook the queued save, the save
        // would bring the file back.
        storage->remove(QStringLiteral("A"));
        storage->waitForSaves();
        QVERIFY(!QFileInfo::exists(pathOf("A")));
    }

    // Each storage is a temporary, so its work is done by the next line. The last removal shows
    // that the file was kept because persistence was off and not because the path was wrong.
    void removeLeavesTheFileWithoutPersistence()
    {
        makeStorage(true)->save();
        QVERIFY(QFileInfo::exists(pathOf("A")));
        makeStorage(false)->remove(QStringLiteral("A"));
        QVERIFY(QFileInfo::exists(pathOf("A")));
        makeStorage(true)->remove(QStringLiteral("A"));
        QVERIFY(!QFileInfo::exists(pathOf("A")));
    }

    void unreadableOrForeignWorkspaceReadsAsNone()
    {
        const auto storage = makeStorage(true);
        storage->write();
        // A file under A's name that holds B's workspace is not A's.
        EncryptedStore::save(recordOf(QStringLiteral("B"), QStringLiteral("B's")), StoredWorkspace::fileName("A"));
        QCOMPARE(storage->read(QStringLiteral("A"), kNow), std::nullopt);
        QVERIFY(QFileInfo::exists(pathOf("A")));

        // A file that no longer opens stays, in case its key comes back.
        QFile file(pathOf("A"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(20));
        char byte = 0;
        QVERIFY(file.getChar(&byte));
        // Reading the byte moved the position to 21, so it goes back to 20 to overwrite that same
        // byte with its complement.
        QVERIFY(file.seek(20));
        QVERIFY(file.putChar(char(~byte)));
        file.close();
        QCOMPARE(storage->read(QStringLiteral("A"), kNow), std::nullopt);
        QVERIFY(QFileInfo::exists(pathOf("A")));
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it.
LORVANE_TEST_GUILESS_MAIN(TestWorkspaceStorage)
#include "tst_workspacestorage.moc"
