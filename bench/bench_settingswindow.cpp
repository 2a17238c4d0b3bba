// Opening the settings window: building it over a signed-in state (sidebar, the General pane with its
// controls, the readings of the permissions and of the real autostart entry) until its first frame is painted
// on screen. The first opening in a process pays for the fonts, the brand artwork and the controls' first
// layout; later ones are measured as the median of 20. Target: the first opening within 100 ms, as the median
// of nine fresh processes.
// Run it on the offscreen platform or inside an X session (scripts/x11-session build/bench/bench_settingswindow).
#include "BenchSupport.h"
#include "core/account/Account.h"
#include "core/Preferences.h"
#include "platform/Appearance.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "platform/linux/X11Permissions.h"
#include "platform/linux/XdgAutostart.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "settings/window/SettingsPage.h"
#include "settings/window/SettingsView.h"
#include "settings/window/SettingsWindow.h"
#include "views/brand/palette/Brand.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace lorvane;
using bench::NoSecrets;

namespace {

class LightAppearance final : public Appearance
{
public:
    bool dark() const override { return false; }
    bool reduceMotion() const override { return false; }
    bool reduceTransparency() const override { return true; }
};

/// Notes when a widget has been painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// Time the GUI thread spent on the processor while opening, in ms: the part a busy machine does not inflate.
double g_cpu = 0;

/// Milliseconds from making the window to the end of its first painted frame.
double openOnce(AppState& state)
{
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    auto window = std::make_unique<SettingsWindow>(state);
    PaintWatch watch;
    // The pane is the last thing painted in the window's first frame.
    window->view()->page()->installEventFilter(&watch);
    window->show();
    while (!watch.painted || !window->windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    g_cpu = threadCpuMs() - cpuStart;
    window.reset();
    QApplication::processEvents();
    return elapsed;
}

/// One process: the first opening and the median of later ones, as "first later".
int measure(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    Preferences::useFile(home.filePath(QStringLiteral("preferences.ini")));
    Platform platform;
    platform.appearance = std::make_shared<LightAppearance>();
    platform.secretStore = std::make_shared<NoSecrets>();
    platform.launchAtLogin = std::make_shared<XdgAutostart>(home.filePath(QStringLiteral("autostart")),
                                                            QStringList{QStringLiteral("/usr/bin/lorvane")});
    // The Privacy pane asks the X server what the program may do, as it does in the program.
    platform.permissions = std::make_shared<X11Permissions>();
    Platform::install(platform);
    {
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        AppState state(false, false, &client);
        Account account;
        account.id = QStringLiteral("bench");
        account.email = QStringLiteral("writer@example.com");
        state.setAccount(account);

        // The program has drawn its panel before anyone opens the settings: the font system is up by then.
        {
            QLabel panelText(QStringLiteral("Lorvane"));
            panelText.setFont(Brand::font(13));
            panelText.show();
            while (!panelText.windowHandle()->isExposed())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            panelText.grab();
        }
        QApplication::processEvents();
        const double first = openOnce(state);
        const double firstCpu = g_cpu;
        std::vector<double> later;
        for (int i = 0; i < 20; ++i)
            later.push_back(openOnce(state));
        std::sort(later.begin(), later.end());
        std::printf("%.1f %.1f %.1f\n", first, later[later.size() / 2], firstCpu);
    }
    Platform::install({});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--once") == 0)
        return measure(argc, argv);
    // Each first opening needs a fresh process; the median of several evens out a busy machine.
    constexpr int kRuns = 9;
    std::vector<double> firsts;
    std::vector<double> laters;
    std::vector<double> cpus;
    QCoreApplication app(argc, argv);
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            std::fprintf(stderr, "a measuring run failed: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        firsts.push_back(figures.value(0).toDouble());
        laters.push_back(figures.value(1).toDouble());
        cpus.push_back(figures.value(2).toDouble());
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(laters.begin(), laters.end());
    std::sort(cpus.begin(), cpus.end());
    std::printf("platform %s, %d processes\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))), kRuns);
    std::printf("first opening: median %.1f ms, fastest %.1f ms, slowest %.1f ms (target 100 ms)\n",
                firsts[firsts.size() / 2], firsts.front(), firsts.back());
    std::printf("first opening, processor time of the GUI thread: median %.1f ms\n", cpus[cpus.size() / 2]);
    std::printf("later openings: median %.1f ms\n", laters[laters.size() / 2]);
    return 0;
}
