// The history window with a full archive: 100 retained entries of 2,000 words each (half of them rewrites
// with a 2,000-word result), and a stored history of 1,000 entries of which the archive keeps the newest
// 100. Reports, for each, the median and the slowest of:
// - opening: building the window's content, showing it and drawing its first frame;
// - a search keystroke: one character typed into the search field, the list re-filtered and the window
//   drawn again, over a sequence that narrows, widens, hides the shown entry and clears the search.
// Targets: opening within 100 ms and a keystroke within one frame (16 ms) for 100 entries; within three
// times those for 1,000.
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryView.h"
#include "views/brand/palette/Brand.h"

#include "core/account/Account.h"
#include "core/Preferences.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lorvane;

namespace {

/// The window keeps nothing secret; the state only asks.
class NoSecrets final : public SecretStore
{
public:
    Status read(const QString&, const QString&, QByteArray*) override { return Status::NotFound; }
    Status update(const QString&, const QString&, const QByteArray&) override { return Status::Unavailable; }
    Status add(const QString&, const QString&, const QByteArray&) override { return Status::Unavailable; }
    Status remove(const QString&, const QString&) override { return Status::NotFound; }
};

const QStringList kWords{"the",    "report",  "café",   "naïve",   "planning", "écrire",   "team",      "update",
                         "Straße", "measure", "résumé", "quickly", "between",  "document", "árvíztűrő", "signal"};

QString words(int count, int offset)
{
    QString text;
    text.reserve(count * 8);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += (i % 120 == 0) ? QStringLiteral("\n\n") : QStringLiteral(" ");
        text += kWords[(i * 7 + offset) % kWords.size()];
    }
    return text;
}

std::vector<HistoryEntry> archive(int count)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<HistoryEntry> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        FinishedWork work;
        work.mode = i % 2 ? ToolMode::zezurezez : ToolMode::ravizezu;
        // A distinctive word per entry, so a search can pick out one of them.
        work.document = RichDocument::fromText(QStringLiteral("entry%1 ").arg(i) + words(2000, i));
        work.language = QStringLiteral("auto");
        work.result.id = QStringLiteral("job-%1").arg(i);
        work.result.status = QStringLiteral("completed");
        if (work.mode == ToolMode::zezurezez)
            work.result.output = words(2000, i + 3);
        Assessment assessment;
        assessment.score = 0.3;
        assessment.word_count = 2000;
        work.result.analysis = assessment;
        entries.push_back(HistoryEntry::fromWork(std::move(work), now.addSecs(-60 * i)));
    }
    return entries;
}

struct Timing
{
    double median = 0;
    double p90 = 0;
    double slowest = 0;
};

Timing summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 9 / 10], samples.back()};
}

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

/// Draws what is pending now, as the next frame would.
void drawFrame(QWidget& window)
{
    QCoreApplication::processEvents();
    window.repaint();
}

void measure(int stored, double openTarget, double keyTarget)
{
    APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
    AppState state(false, false, &client);
    Account account;
    account.id = QStringLiteral("bench");
    state.setAccount(account);
    state.setHistory(archive(stored));

    std::vector<double> opening;
    double cold = 0;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        HistoryView view(state);
        const double built = milliseconds(timer);
        view.resize(880, 650);
        view.show();
        const double shown = milliseconds(timer);
        drawFrame(view);
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  built %.1f ms, shown %.1f ms, drawn %.1f ms\n", built, shown, milliseconds(timer));
        opening.push_back(milliseconds(timer));
        if (run == 0)
            cold = milliseconds(timer);
    }

    HistoryView view(state);
    view.resize(880, 650);
    view.show();
    drawFrame(view);
    QLineEdit* field = view.searchField();
    field->setFocus();
    // Narrowing, a word in every text, a word in one text (which hides the shown entry), widening again.
    const QStringList keystrokes{"c", "a", "f", "e", "\b", "\b", "\b", "\b", "e",  "n",  "t",
                                 "r", "y", "5", "7", "\b", "\b", "\b", "\b", "\b", "\b", "\b"};
    std::vector<double> typing;
    double first = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString& key : keystrokes) {
            QElapsedTimer timer;
            timer.start();
            if (key == QLatin1String("\b"))
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClick(field, key.at(0).toLatin1());
            drawFrame(view);
            const double elapsed = milliseconds(timer);
            if (round == 0 && typing.empty())
                first = elapsed;
            typing.push_back(elapsed);
        }
    }
    const Timing open = summarise(opening);
    const Timing key = summarise(typing);
    std::printf("%4d stored, %zu listed: open median %.1f ms, 90%% %.1f ms, slowest %.1f ms, first %.1f ms "
                "(target %.0f) %s\n",
                stored, size_t(view.model()->rowCount()), open.median, open.p90, open.slowest, cold, openTarget,
                open.slowest <= openTarget ? "ok" : "MISSED");
    std::printf("%4d stored: keystroke median %.2f ms, 90%% %.2f ms, slowest %.2f ms, first %.2f ms (target %.0f) "
                "%s\n",
                stored, key.median, key.p90, key.slowest, first, keyTarget, key.slowest <= keyTarget ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Platform platform;
    platform.secretStore = std::make_shared<NoSecrets>();
    Platform::install(platform);
    QTemporaryDir home;
    Preferences::useFile(home.filePath(QStringLiteral("preferences.ini")));
    Preferences::setUiLanguage(QStringLiteral("en"));
    // The program draws its panel before the history can be opened: fonts and styles are loaded by then.
    {
        QLabel warm(QStringLiteral("Lorvane"));
        warm.setFont(Brand::font(13));
        warm.show();
        warm.repaint();
    }
    // Figures on a machine busy with other work are worth little: say how busy it was.
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readLine().constData());
    measure(100, 100, 16);
    measure(1000, 300, 48);
    Preferences::useFile({});
    Platform::install({});
    return 0;
}
