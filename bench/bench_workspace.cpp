// Saving the workspace, measured where the person waits for it: in a running program with the real secret store
// (libsecret over the session bus, as the program uses it: run it inside scripts/x11-session, which starts an
// unlocked gnome-keyring), a history of 100 entries of 2,000-word documents, each with a rewrite of two drafts,
// and a draft of about a megabyte in the editor screen as the program builds it.
//
// First the file side on its own, in this process: a save that waits until the file is written (as a job's
// start and sign-out save) and a restore that reads, opens and decodes the file and applies it. Target: a save
// under 40 ms median.
//
// Then the save a person's edit brings, from a keystroke in the editor to the file on disk (the debounced save,
// the one that happens while the person works), in fresh launches of this program: each launch restores the
// workspace as the program does after start, types a key, waits until the save is on disk, then does it again.
// For each save: the GUI thread's processor time from the keystroke's end until the file is written (the save
// and whatever it leaves for later turns), and the event loop's longest turn meanwhile: the longest event, and the
// longest pass of GLib's main loop under it, which also holds the secret store's answers (GLib sources that Qt's
// event handling never sees). The reference, measured in
// the same launch: a plain QTextEdit holding the same text writes it as HTML to a file (toHtml and a write).
// Target: the first save after a launch holds the GUI thread at most 16 ms of processor time, a frame.
//
// Measured on a shared 8-core machine. Before the save gathered kept paragraph captures (load average 3 to 33): first
// save 19.1 ms processor in events, 33.6 ms the whole thread, longest turn 36.2 ms; later saves 7.8 ms, longest
// turn 18.7 ms; plain QTextEdit 68.7 ms. After (load average 18 to 24) with the key also read on the saving thread:
// first save 2.5 ms in events, 1.9 ms the whole thread, longest turn 2.5 ms; later saves 1.7 ms, longest turn 2.1 ms;
// plain QTextEdit 69.8 ms. The key is read on the window's thread again (the secret service's library leaves per-thread
// objects behind on the saving thread): with kept captures alone the first save took 11.8 ms in events, longest
// turn 31.6 ms (load 13 to 26). With the key read through the window's event loop without waiting for the store
// (load 53 to 55): first save 5.4 ms in events, 6.9 ms the whole thread, longest turn 6.7 ms, longest loop pass
// 7.6 ms; later saves 1.1 ms, longest turn 1.7 ms, loop pass 4.2 ms; plain QTextEdit 59.4 ms.
//
// Arguments: "--launch" runs one launch and prints its figures (the parent runs five of these).
#include "EditorBench.h"
#include "core/account/Account.h"
#include "platform/Platform.h"
#include "platform/linux/LibsecretStore.h"
#include "session/state/AppState.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"
#include "views/editor/EditorColumn.h"
#include "views/editor/EditorScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lorvane;

namespace {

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

RichDocument megabyteDraft()
{
    std::vector<RichBlock> large;
    while (large.size() * 480 < 1'000'000) {
        const RichDocument piece = words(static_cast<int>(large.size()));
        large.insert(large.end(), piece.blocks.begin(), piece.blocks.end());
    }
    return RichDocument(std::move(large));
}

std::vector<HistoryEntry> historyBefore(const QDateTime& now)
{
    std::vector<HistoryEntry> history;
    for (int i = 0; i < 100; ++i)
        history.push_back(HistoryEntry::fromWork(finishedWork(i), now.addSecs(-i)));
    return history;
}

Account benchAccount()
{
    Account account;
    account.id = QStringLiteral("bench");
    account.email = QStringLiteral("bench@lorvane.example");
    return account;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

/// Tells one version of a file from the next: a save writes a new file that replaces the old one.
QByteArray fileVersion(const QString& path)
{
    struct stat facts
    {};
    if (::stat(QFile::encodeName(path).constData(), &facts) != 0)
        return {};
    return QByteArray::number(qulonglong(facts.st_ino)) + ':' + QByteArray::number(qlonglong(facts.st_mtim.tv_sec)) +
           ':' + QByteArray::number(qlonglong(facts.st_mtim.tv_nsec));
}

/// The figures of one save that an edit brings.
struct SaveFigures
{
    /// Inside the events the loop hands out.
    double processor = 0;
    /// The whole GUI thread's, the loop's own work included, less what the same wait costs without a save.
    double threadProcessor = 0;
    /// How long the watch lasted, on the clock.
    double span = 0;
    double longestTurn = 0;
    /// The longest pass of the main loop meanwhile, GLib's own sources included.
    double longestPass = 0;
    /// From the keystroke's end to the file on disk, less the pause the save waits for.
    double toDisk = 0;
};

void typeKey(QWidget* view, QChar key)
{
    const int code = key == QLatin1Char(' ') ? int(Qt::Key_Space) : Qt::Key_A + (key.unicode() - 'a');
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(view, &release);
    QCoreApplication::processEvents();
}

/// Runs the event loop for `milliseconds`.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The application, watching what each event it hands out costs the GUI thread: the processor time and the
/// time on the clock from the moment an event is handed out of the event loop until its handling returns to it.
/// The longest of these is how long a person's input waited at most. Events to one object may be left out.
class WatchedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    void watch(const QObject* ignored)
    {
        m_ignored = ignored;
        m_watching = true;
        m_processor = 0;
        m_longest = 0;
    }
    void stop() { m_watching = false; }
    double processor() const { return m_processor; }
    double longest() const { return m_longest; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_watching || m_depth > 0 || receiver == m_ignored)
            return depthCounted(receiver, event);
        const double processor = bench::threadMilliseconds();
        QElapsedTimer clock;
        clock.start();
        const bool handled = depthCounted(receiver, event);
        m_processor += bench::threadMilliseconds() - processor;
        m_longest = std::max(m_longest, double(clock.nsecsElapsed()) / 1e6);
        return handled;
    }

private:
    bool depthCounted(QObject* receiver, QEvent* event)
    {
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        return handled;
    }

    const QObject* m_ignored = nullptr;
    bool m_watching = false;
    int m_depth = 0;
    double m_processor = 0;
    double m_longest = 0;
};

WatchedApplication* watchedApplication()
{
    return static_cast<WatchedApplication*>(QCoreApplication::instance());
}

/// The longest pass of the GUI thread's GLib main loop, which Qt's event loop turns: from one wait for input to the
/// next, everything the pass dispatched, Qt's events and timers and GLib's own sources (the secret store's answers
/// among them), which the application's `notify` never sees.
class LoopPasses
{
public:
    LoopPasses() { g_main_context_set_poll_func(nullptr, &LoopPasses::poll); }
    ~LoopPasses() { g_main_context_set_poll_func(nullptr, nullptr); }

    void watch()
    {
        s_longest = 0;
        s_woke = -1;
        s_watching = true;
    }
    void stop() { s_watching = false; }
    double longest() const { return s_longest; }

private:
    static gint poll(GPollFD* fds, guint count, gint timeout)
    {
        if (s_watching && s_woke >= 0)
            s_longest = std::max(s_longest, double(g_get_monotonic_time() - s_woke) / 1e3);
        const gint ready = g_poll(fds, count, timeout);
        s_woke = g_get_monotonic_time();
        return ready;
    }

    static inline bool s_watching = false;
    static inline gint64 s_woke = -1;
    static inline double s_longest = 0;
};

LoopPasses& loopPasses()
{
    static LoopPasses passes;
    return passes;
}

/// Types a key and follows the save it brings until the file is on disk; without a view, waits as long as a
/// save takes, for the cost of waiting alone.
SaveFigures saveAfterKey(QWidget* view, QChar key, const QString& file)
{
    const QByteArray before = fileVersion(file);
    if (view)
        typeKey(view, key);
    // What the keystroke left for the next turns (bindings, layout) is the keystroke's, not the save's.
    settle(100);
    const double threadProcessor = bench::threadMilliseconds();

    SaveFigures figures;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (fileVersion(file) == before && clock.elapsed() < (view ? 120'000 : 650))
            return;
        poll.stop();
        figures.toDisk = double(clock.nsecsElapsed()) / 1e6 - 100 - WorkspaceStorage::kSaveDelayMs;
        // The save's report of its end comes back to the GUI thread after the file is written.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    watchedApplication()->watch(&poll);
    loopPasses().watch();
    poll.start();
    loop.exec();
    loopPasses().stop();
    watchedApplication()->stop();
    figures.processor = watchedApplication()->processor();
    figures.longestTurn = watchedApplication()->longest();
    figures.longestPass = loopPasses().longest();
    figures.threadProcessor = bench::threadMilliseconds() - threadProcessor;
    figures.span = double(clock.nsecsElapsed()) / 1e6;
    return figures;
}

/// What a plain editor pays to save the same text: a QTextEdit's HTML of it, written to a file.
double plainSave(QTextEdit& reference, const QString& file)
{
    const double processor = bench::threadMilliseconds();
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(reference.toHtml().toUtf8());
        out.commit();
    }
    return bench::threadMilliseconds() - processor;
}

/// One launch: the workspace restored as after start, then saves brought by keystrokes. Prints one line.
int launch()
{
    QTemporaryDir home;
    EncryptedStore::setFolder(home.filePath(QStringLiteral("data")));
    Platform platform;
    platform.secretStore = std::make_shared<LibsecretStore>();
    Platform::install(platform);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const RichDocument draft = megabyteDraft();
    StoredWorkspace workspace;
    workspace.accountID = benchAccount().id;
    workspace.documents.insert(QStringLiteral("ravizezu"), draft);
    workspace.savedAt = now;
    workspace.history = historyBefore(now);
    workspace.finished = workspace.history->front().work;

    AppState state(false, true);
    state.setAccount(benchAccount());
    // As the session restore applies it: the text goes in without a save.
    state.restoreWorkspace(workspace);
    const std::unique_ptr<EditorScreen> screen(EditorColumn::editorScreen(state));
    bench::waitUntilExposed(*screen);
    DocumentTextView* view = state.editorHistory().textView();
    QTextCursor caret(view->document());
    caret.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(caret);
    settle(1000);

    QTextEdit reference;
    bench::fillPlain(reference, draft);
    bench::waitUntilExposed(reference);
    const QString referenceFile = home.filePath(QStringLiteral("reference.html"));
    std::vector<double> plain;
    for (int round = 0; round < 3; ++round)
        plain.push_back(plainSave(reference, referenceFile));
    reference.hide();
    settle(200);

    const QString file = EncryptedStore::folder() + QLatin1Char('/') + StoredWorkspace::fileName(workspace.accountID) +
                         QStringLiteral(".encrypted");
    std::vector<SaveFigures> saves;
    const QString typed = QStringLiteral("save");
    for (const QChar key : typed)
        saves.push_back(saveAfterKey(view, key, file));
    // What the same wait costs the thread without a save: the loop's own turns, the watch's polling.
    std::vector<double> idleRates;
    for (int round = 0; round < 3; ++round) {
        const SaveFigures idle = saveAfterKey(nullptr, QChar(), file);
        idleRates.push_back(idle.threadProcessor / idle.span);
    }
    for (SaveFigures& save : saves)
        save.threadProcessor -= bench::median(idleRates) * save.span;

    // The last edit is what the file holds.
    state.workspace().waitForSaves();
    const std::optional<StoredWorkspace> saved =
        EncryptedStore::read<StoredWorkspace>(StoredWorkspace::fileName(workspace.accountID));
    const bool latest = saved && saved->documents.value(QStringLiteral("ravizezu")).text() ==
                                     RichBridge::document(*view->document()).text();

    std::vector<double> laterProcessor;
    std::vector<double> laterThread;
    double laterTurn = 0;
    double laterPass = 0;
    for (size_t i = 1; i < saves.size(); ++i) {
        laterProcessor.push_back(saves[i].processor);
        laterThread.push_back(saves[i].threadProcessor);
        laterTurn = std::max(laterTurn, saves[i].longestTurn);
        laterPass = std::max(laterPass, saves[i].longestPass);
    }
    std::printf("launch %.2f %.2f %.2f %.2f %.2f %.2f %d %.2f %.2f %.2f %.2f\n", bench::median(plain),
                saves.front().processor, saves.front().longestTurn, saves.front().toDisk, bench::median(laterProcessor),
                laterTurn, latest ? 1 : 0, saves.front().threadProcessor, bench::median(laterThread),
                saves.front().longestPass, laterPass);
    std::fflush(stdout);
    Platform::install({});
    return latest ? 0 : 1;
}

/// The file side alone: saves that wait for the file, and restores, in this process.
bool fileSide()
{
    QTemporaryDir home;
    EncryptedStore::setFolder(home.filePath(QStringLiteral("data")));
    AppState state(false, true);
    state.setAccount(benchAccount());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::vector<HistoryEntry> history = historyBefore(now);
    state.setHistory(history);
    state.setFinished(history.front().work);
    state.setInput(words(5000));

    constexpr int kRounds = 15;
    std::vector<double> saves;
    std::vector<double> restores;
    QElapsedTimer timer;
    const QString name = StoredWorkspace::fileName(benchAccount().id);
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        state.persist();
        saves.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        timer.start();
        const std::optional<StoredWorkspace> workspace = EncryptedStore::read<StoredWorkspace>(name);
        state.restoreWorkspace(*workspace);
        restores.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (state.history().size() != 100)
            return false;
    }
    const qint64 bytes =
        QFileInfo(EncryptedStore::folder() + QLatin1Char('/') + name + QStringLiteral(".encrypted")).size();
    std::printf("file side, in this process: workspace file %.1f MB\n", static_cast<double>(bytes) / 1e6);
    std::printf("  first save (every entry encoded): %.1f ms\n", saves.front());
    std::printf("  save:    median %.1f ms (target < 40 ms)\n", bench::median(saves));
    std::printf("  restore: median %.1f ms\n", bench::median(restores));
    EncryptedStore::setFolder(QString());
    return bench::median(saves) < 40.0;
}

} // namespace

int main(int argc, char** argv)
{
    WatchedApplication application(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--launch")))
        return launch();

    Platform platform;
    platform.secretStore = std::make_shared<LibsecretStore>();
    Platform::install(platform);
    // The launches read the key that is there, as every save after the first one in a user's life does.
    try {
        EncryptedStore::key();
    } catch (const std::exception&) {
        std::fprintf(stderr, "No secret store answers: run this inside scripts/x11-session.\n");
        return 3;
    }
    std::printf("load average at start: %s\n", qPrintable(loadAverage()));
    bool met = fileSide();

    constexpr int kLaunches = 5;
    std::vector<double> plain, firstProcessor, firstTurn, firstDisk, laterProcessor, laterTurn, firstThread,
        laterThread, firstPass, laterPass;
    bool latest = true;
    for (int i = 0; i < kLaunches; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--launch")});
        if (!child.waitForFinished(600'000)) {
            std::fprintf(stderr, "a launch did not finish\n");
            return 1;
        }
        const QStringList figures = QString::fromLatin1(child.readAllStandardOutput())
                                        .trimmed()
                                        .section(QLatin1Char('\n'), -1)
                                        .split(QLatin1Char(' '));
        if (figures.size() != 12 || figures.front() != QLatin1String("launch")) {
            std::fprintf(stderr, "a launch failed\n");
            return 1;
        }
        plain.push_back(figures[1].toDouble());
        firstProcessor.push_back(figures[2].toDouble());
        firstTurn.push_back(figures[3].toDouble());
        firstDisk.push_back(figures[4].toDouble());
        laterProcessor.push_back(figures[5].toDouble());
        laterTurn.push_back(figures[6].toDouble());
        latest = latest && figures[7] == QLatin1String("1");
        firstThread.push_back(figures[8].toDouble());
        laterThread.push_back(figures[9].toDouble());
        firstPass.push_back(figures[10].toDouble());
        laterPass.push_back(figures[11].toDouble());
        std::printf("  launch %d: first save %.1f ms processor in events (%.1f ms the whole thread), longest turn "
                    "%.1f ms (loop pass %.1f ms), on disk %.0f ms after the pause; later saves %.1f ms (%.1f ms), "
                    "longest turn %.1f ms (loop pass %.1f ms); plain QTextEdit HTML save %.1f ms\n",
                    i + 1, firstProcessor.back(), firstThread.back(), firstTurn.back(), firstPass.back(),
                    firstDisk.back(), laterProcessor.back(), laterThread.back(), laterTurn.back(), laterPass.back(),
                    plain.back());
    }
    const double first = bench::median(firstProcessor);
    const double reference = bench::median(plain);
    std::printf("save brought by an edit, 1 MB draft, history of 100, real secret store, %d launches (medians):\n",
                kLaunches);
    std::printf("  first save after launch: GUI thread %.1f ms processor in events, %.1f ms the whole thread (target "
                "<= 16 ms), longest turn %.1f ms, longest pass of the main loop %.1f ms\n",
                first, bench::median(firstThread), bench::median(firstTurn), bench::median(firstPass));
    std::printf(
        "  later saves: GUI thread %.1f ms processor in events, %.1f ms the whole thread, longest turn %.1f ms, "
        "longest pass of the main loop %.1f ms\n",
        bench::median(laterProcessor), bench::median(laterThread), bench::median(laterTurn), bench::median(laterPass));
    std::printf("  plain QTextEdit saving the same text as HTML: %.1f ms processor\n", reference);
    std::printf("  first save / plain: %.2fx; later saves / plain: %.2fx\n", first / reference,
                bench::median(laterProcessor) / reference);
    std::printf("  the file holds the last edit: %s\n", latest ? "yes" : "NO");
    std::printf("  recorded before the save gathered kept captures (load 3-33): "
                "first save 19.1 ms in events, 33.6 ms the whole thread, longest turn 36.2 ms; after (load 13-26): "
                "11.8 ms in events, longest turn 31.6 ms; with the key read without waiting (load 53-55): 5.4 ms in "
                "events, 6.9 ms the whole thread, longest turn 6.7 ms, loop pass 7.6 ms\n");
    std::printf("load average at end: %s\n", qPrintable(loadAverage()));
    met = met && latest && std::max(first, bench::median(firstThread)) <= 16.0;
    Platform::install({});
    return met ? 0 : 2;
}
