// Settings' first opening in the running program: the program launched with its panel on screen and a signed-in
// account, the toolbar's Settings button pressed in a program that has not shown Settings yet, the window made
// and shown by the shell (sidebar, the General pane with its controls, the readings of the permissions from the X
// server and of the real autostart entry) until its first frame is painted and whatever it left for later is
// done. Beside it, in the same run, a plain reference: a bare QWidget window of the same size made and shown from
// the same kind of call, with a sidebar list and a form holding as many plain controls (labels, check boxes,
// combo boxes, buttons) as the settings window showed. Figures: the GUI thread's processor time and the time on
// the wall to the first frame, and the longest turn of the event loop, each as a ratio to the reference's.
// Target: the first frame within 100 ms.
//
// Run it inside an X session (scripts/x11-session build/bench/bench_settingswindow) for the figures a person
// sees; it runs on the offscreen platform too.
#include "WindowBench.h"

#include "shell/launch/AppDelegate.h"
#include "settings/window/SettingsWindow.h"

#include "core/account/Account.h"
#include "platform/linux/X11Permissions.h"
#include "platform/linux/XdgAutostart.h"
#include "session/state/AppState.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

using namespace lorvane;

namespace {

constexpr int kRounds = 7;

QWidget* settingsWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<SettingsWindow*>(window))
            return window;
    }
    return nullptr;
}

/// The program, launched, its panel on screen and settled, reading the permissions and the autostart entry as
/// the program does.
std::unique_ptr<test::ProgramFixture> launched(const QString& autostart)
{
    Account account;
    account.id = QStringLiteral("bench");
    account.email = QStringLiteral("writer@example.com");
    auto program =
        std::make_unique<test::ProgramFixture>(account, StateFixture::Service::none, [&](Platform& platform) {
            platform.permissions = std::make_shared<X11Permissions>();
            platform.launchAtLogin =
                std::make_shared<XdgAutostart>(autostart, QStringList{QStringLiteral("/usr/bin/lorvane")});
        });
    if (!program->launch() || !QTest::qWaitForWindowExposed(program->delegate->panel(), 20000)) {
        std::fputs("The program did not launch.\n", stderr);
        std::exit(1);
    }
    bench::TurnWatch().settle(500);
    return program;
}

/// The visible widgets of a window, itself left out.
int visibleWidgets(const QWidget& window)
{
    int count = 0;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window))
            ++count;
    }
    return count;
}

/// The plain reference: a sidebar of the panes and a form of plain controls, `widgets` in all.
std::unique_ptr<QWidget> plainWindow(int widgets)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("plainSettings"));
    auto* row = new QHBoxLayout(window.get());
    auto* sidebar = new QListWidget(window.get());
    sidebar->setFixedWidth(200);
    for (const char* pane : {"General", "Account", "Shortcuts", "Style", "Mail", "Privacy", "Updates", "About"})
        sidebar->addItem(QString::fromLatin1(pane));
    sidebar->setCurrentRow(0);
    row->addWidget(sidebar);
    auto* form = new QFormLayout;
    row->addLayout(form, 1);
    // The list counts as a widget, and so do its viewport and scroll bars; each form row is a label and a control.
    for (int i = 0; i < std::max(1, (widgets - 4) / 2); ++i) {
        QWidget* control = nullptr;
        switch (i % 3) {
        case 0:
            control = new QCheckBox(QStringLiteral("Option %1").arg(i), window.get());
            break;
        case 1: {
            auto* choice = new QComboBox(window.get());
            choice->addItems({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
            control = choice;
            break;
        }
        default:
            control = new QPushButton(QStringLiteral("Action %1").arg(i), window.get());
            break;
        }
        form->addRow(QStringLiteral("Setting %1").arg(i), control);
    }
    window->resize(SettingsWindow::kInitialSize);
    window->show();
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    bench::tellOnlySerious();
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    bench::printLoad("at the start");
    QTemporaryDir home;
    std::vector<bench::Opening> ours;
    std::vector<bench::Opening> plain;
    int widgets = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto program = launched(home.filePath(QStringLiteral("autostart")));
        AppState& state = program->delegate->state();
        const auto openOurs = [&] {
            ours.push_back(bench::measureOpening(
                [&] { state.settingsClick(); },
                [](const QWidget* widget) { return qobject_cast<const SettingsWindow*>(widget->window()); }, 800));
            if (QWidget* window = settingsWindow())
                widgets = visibleWidgets(*window);
        };
        std::unique_ptr<QWidget> reference;
        const auto openPlain = [&] {
            plain.push_back(bench::measureOpening(
                [&] { reference = plainWindow(widgets); },
                [](const QWidget* widget) { return bench::inWindowNamed(widget, QStringLiteral("plainSettings")); },
                800));
            reference.reset();
        };
        // The first round opens the program's window first, which also counts the controls the reference copies.
        bench::inTurns(round, openOurs, openPlain);
        if (!settingsWindow() || !settingsWindow()->isVisible()) {
            std::fputs("Settings did not open.\n", stderr);
            return 1;
        }
        if (round == 0)
            bench::printOpening("first round (the program's window opened first)", ours.front(), plain.front());
    }
    std::printf("the settings window showed %d widgets; the reference as many\n", widgets);
    const bench::Opening median = bench::medianOf(ours);
    bench::printOpening(qPrintable(QStringLiteral("median of %1 rounds").arg(kRounds)), median, bench::medianOf(plain));
    std::printf("  first frame %s the 100 ms target\n", median.firstFrame <= 100 ? "within" : "MISSES");
    bench::printLoad("at the end");
    return 0;
}
