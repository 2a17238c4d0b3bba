// Saving and restoring a full workspace: 100 history entries of 2,000-word documents, each with a rewrite
// of two drafts, plus editor texts of the same size. A save converts the editor text, prunes the history,
// encodes, seals and writes the file; a restore reads, opens and decodes the file and applies it to the
// state. Reports the median of each, and the first save, which encodes every history entry; later saves
// reuse the entries' encoding. Target: a save under 40 ms median.
//
// Then the saves the window makes while the person works (the debounced save and the others that do not
// wait): how long each holds the GUI thread, for the first save after a launch (nothing encoded yet) and the
// later ones, with this history and with a draft of about a megabyte. Target: never more than a frame,
// 16 ms, measured against the whole save's time to disk in the same run.
#include "core/account/Account.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "session/state/AppState.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lorvane;

namespace {

// The key stays in memory, so the file side is what is measured.
class MemoryStore final : public SecretStore
{
public:
    Status read(const QString&, const QString& account, QByteArray* value) override
    {
        if (!m_items.contains(account))
            return Status::NotFound;
        *value = m_items.value(account);
        return Status::Success;
    }
    Status update(const QString&, const QString& account, const QByteArray& value) override
    {
        if (!m_items.contains(account))
            return Status::NotFound;
        m_items.insert(account, value);
        return Status::Success;
    }
    Status add(const QString&, const QString& account, const QByteArray& value) override
    {
        m_items.insert(account, value);
        return Status::Success;
    }
    Status remove(const QString&, const QString& account) override
    {
        return m_items.remove(account) ? Status::Success : Status::NotFound;
    }

private:
    QHash<QString, QByteArray> m_items;
};

// 2,000 words in 20 paragraphs of 100, each with a bold phrase and an italic one.
RichDocument words(int variant)
{
    std::vector<RichBlock> blocks;
    for (int paragraph = 0; paragraph < 20; ++paragraph) {
        // Common words of ordinary prose, about five letters on average.
        static const QStringList vocabulary =
            QStringLiteral("the of and to in is that for it as was with be by on not he this are "
                           "or his from at which but have an they you were her she there been one "
                           "all we their has would when if so what no more out up into do about "
                           "writing assistant review clearly because although evidence several "
                           "meanwhile together question answer people between through")
                .split(QLatin1Char(' '));
        QStringList plain;
        for (int word = 0; word < 90; ++word)
            plain << vocabulary[(variant * 31 + paragraph * 17 + word * 7) % vocabulary.size()];
        RichRun opening(plain.mid(0, 45).join(QLatin1Char(' ')) + QLatin1Char(' '));
        RichRun bold(QStringLiteral("five words set in bold "));
        bold.bold = true;
        RichRun middle(plain.mid(45).join(QLatin1Char(' ')) + QLatin1Char(' '));
        RichRun italic(QStringLiteral("five words set in italics."));
        italic.italic = true;
        blocks.emplace_back(std::vector<RichRun>{opening, bold, middle, italic});
    }
    return RichDocument(std::move(blocks));
}

FinishedWork finishedWork(int index)
{
    FinishedWork work;
    work.mode = ToolMode::zezurezez;
    work.document = words(index);
    work.language = QStringLiteral("en");
    work.result.id = QStringLiteral("job-%1").arg(index);
    work.result.status = QStringLiteral("completed");
    work.result.output = words(index + 1000).text();
    JobMetadata metadata;
    metadata.alternatives.emplace();
    for (int draft = 0; draft < 2; ++draft) {
        Draft alternative;
        alternative.id = QStringLiteral("draft-%1-%2").arg(index).arg(draft);
        alternative.document = words(index * 10 + draft);
        alternative.text = alternative.document->text();
        alternative.analysis = Assessment();
        alternative.analysis->score = 0.1 * draft;
        metadata.alternatives->push_back(std::move(alternative));
    }
    work.result.metadata = std::move(metadata);
    return work;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    EncryptedStore::setFolder(home.filePath(QStringLiteral("data")));
    Platform platform;
    platform.secretStore = std::make_shared<MemoryStore>();
    Platform::install(platform);

    AppState state(false, true);
    Account account;
    account.id = QStringLiteral("bench");
    state.setAccount(account);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<HistoryEntry> history;
    for (int i = 0; i < 100; ++i)
        history.push_back(HistoryEntry::fromWork(finishedWork(i), now.addSecs(-i)));
    state.setHistory(history);
    state.setFinished(history.front().work);
    state.setInput(words(5000));

    constexpr int kRounds = 15;
    std::vector<double> saves;
    std::vector<double> restores;
    QElapsedTimer timer;
    const QString name = StoredWorkspace::fileName(account.id);
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        state.persist();
        saves.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        timer.start();
        const std::optional<StoredWorkspace> workspace = EncryptedStore::read<StoredWorkspace>(name);
        state.restoreWorkspace(*workspace);
        restores.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (state.history().size() != 100)
            return 1;
    }
    const qint64 bytes =
        QFileInfo(EncryptedStore::folder() + QLatin1Char('/') + name + QStringLiteral(".encrypted")).size();
    std::printf("workspace file: %.1f MB\n", static_cast<double>(bytes) / 1e6);
    std::printf("first save (every entry encoded): %.1f ms\n", saves.front());
    std::printf("save:    median %.1f ms (target < 40 ms)\n", median(saves));
    std::printf("restore: median %.1f ms\n", median(restores));
    bool met = median(saves) < 40.0;

    // The saves that do not wait, as a fresh launch makes them: a new state, so nothing is encoded yet.
    const auto blocking = [&](const char* label, const RichDocument& draft) {
        AppState fresh(false, true);
        fresh.setAccount(account);
        fresh.setHistory(history);
        fresh.setFinished(history.front().work);
        fresh.setInput(draft);
        std::vector<double> held;
        std::vector<double> onDisk;
        for (int round = 0; round < kRounds; ++round) {
            // Each save follows an edit, as the debounced one does.
            fresh.setInput(draft);
            timer.start();
            fresh.workspace().save();
            held.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            fresh.workspace().waitForSaves();
            onDisk.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        const double worst = *std::max_element(held.begin(), held.end());
        std::printf("%s: GUI thread held: first %.1f ms, median %.1f ms, worst %.1f ms (target <= 16 ms); "
                    "on disk: first %.1f ms, median %.1f ms; held/on disk (first) %.3f\n",
                    label, held.front(), median(held), worst, onDisk.front(), median(onDisk),
                    held.front() / onDisk.front());
        met = met && worst <= 16.0;
    };
    blocking("history of 100", words(5000));
    std::vector<RichBlock> large;
    while (large.size() * 480 < 1'000'000) {
        const RichDocument piece = words(static_cast<int>(large.size()));
        large.insert(large.end(), piece.blocks.begin(), piece.blocks.end());
    }
    const RichDocument megabyte(std::move(large));
    std::printf("draft of %.1f MB characters\n", static_cast<double>(megabyte.text().size()) / 1e6);
    blocking("history of 100, large draft", megabyte);
    return met ? 0 : 2;
}
