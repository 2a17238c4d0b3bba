// The selected-text shortcut from the key press to the selected text shown in the editor: the program over
// the fake service, another application (tests/helpers/selection_helper) with a selected line in front, and
// Control+Alt+T sent through XTest. Once read through accessibility (the helper on the accessibility bus),
// once with the copy keystroke (the helper off it), and with nothing selected (the helper's field empty), on
// the bus and off it, up to the message, 20 presses each; the median, the fastest and the slowest are printed
// beside the flow's own fixed waits, which bound how fast the copy keystroke can be. Goal: every median under
// 800 ms, "Nothing selected" in an application without accessibility included.
// Run it inside an X session: scripts/x11-session build/bench/bench_hotkey
#include "shell/launch/AppDelegate.h"

#include "core/Preferences.h"
#include "core/document/RichDocument.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11Applications.h"
#include "session/state/AppState.h"
#include "support/ProgramFixture.h"
#include "support/X11Fixtures.h"
#include "text/selection/SelectedText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace lorvane;
using namespace lorvane::test;

namespace {

constexpr int kPresses = 20;

/// Presses and releases Control+Alt+T through XTest, as a keyboard would, on a connection of its own.
class Keyboard
{
public:
    Keyboard() : m_connection(xcb_connect(nullptr, nullptr)), m_symbols(xcb_key_symbols_alloc(m_connection)) {}
    ~Keyboard()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    void pressShortcut()
    {
        const xcb_keycode_t control = code(0xffe3);
        const xcb_keycode_t alt = code(0xffe9);
        const xcb_keycode_t t = code('t');
        for (const xcb_keycode_t key : {control, alt, t})
            fake(XCB_KEY_PRESS, key);
        for (const xcb_keycode_t key : {t, alt, control})
            fake(XCB_KEY_RELEASE, key);
        xcb_flush(m_connection);
    }

private:
    xcb_keycode_t code(xcb_keysym_t symbol)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }

    void fake(uint8_t type, xcb_keycode_t key)
    {
        xcb_test_fake_input(m_connection, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* m_connection;
    xcb_key_symbols_t* m_symbols;
};

struct Figures
{
    double median = 0;
    double fastest = 0;
    double slowest = 0;
    int failed = 0;
};

enum class Path { accessibility, copyKeystroke, nothingSelected, nothingSelectedWithoutAccessibility };

Figures measure(Path path)
{
    const bool accessible = path == Path::accessibility || path == Path::nothingSelected;
    const bool selected = path == Path::accessibility || path == Path::copyKeystroke;
    ProgramFixture program(std::nullopt, StateFixture::Service::fake);
    const Platform desktop = LinuxPlatform::create();
    Platform platform = Platform::current();
    platform.otherApplications = desktop.otherApplications;
    platform.clipboard = desktop.clipboard;
    platform.hotKey = desktop.hotKey;
    Platform::install(platform);
    program.signIn();
    Preferences::setHotkey(QStringLiteral("t"));
    // No menu: the command is the preference's, so nothing but the flow stands between press and text.
    Preferences::setSelectionAction(QStringLiteral("ravizezu"));
    AppState& state = program.delegate->state();
    state.setWait(
        [](double, std::stop_token stop) { return AppState::sleep(std::chrono::milliseconds(1), std::move(stop)); });
    program.delegate->applicationDidFinishLaunching();

    const QString text =
        QStringLiteral("A selected line with words enough for the tool to take it in one go. ").repeated(4).trimmed();
    SelectionHelper other({selected ? text : QString()}, accessible);
    const QString nothingSelected = SelectionError(SelectionError::Kind::empty).errorDescription();
    X11Applications applications;
    Keyboard keyboard;
    std::vector<double> times;
    Figures figures;
    if (!other.ready())
        return figures;
    for (int press = 0; press < kPresses; ++press) {
        // The editor took the keyboard last time: the helper comes back to the front with its selection.
        applications.activate(other.pid());
        const bool inFront = QTest::qWaitFor(
            [&] {
                const auto front = applications.frontmostApplication();
                return front && front->processIdentifier == other.pid();
            },
            10000);
        state.setInput(RichDocument::fromText(QString()));
        state.setError(std::nullopt);
        if (!inFront) {
            ++figures.failed;
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        keyboard.pressShortcut();
        const bool shown = QTest::qWaitFor(
            [&] {
                if (!selected)
                    return state.error() == nothingSelected;
                const QWidget* editor = editorWindow();
                return state.input().toPlainText() == text && editor && editor->isVisible();
            },
            10000);
        if (shown)
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        else
            ++figures.failed;
        // The job runs to its end before the next press, which would otherwise only show it.
        if (!QTest::qWaitFor([&] { return !state.busy() && !state.pending(); }, 10000))
            ++figures.failed;
    }
    if (times.empty())
        return figures;
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    figures.median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    figures.fastest = times.front();
    figures.slowest = times.back();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "Run inside an X session: scripts/x11-session %s\n", argv[0]);
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);
    std::printf("key press to selected text shown in the editor, or to the message when nothing is selected, "
                "%d presses each (ms)\n",
                kPresses);
    for (const Path path :
         {Path::accessibility, Path::copyKeystroke, Path::nothingSelected, Path::nothingSelectedWithoutAccessibility}) {
        const Figures figures = measure(path);
        const char* name = path == Path::accessibility     ? "through accessibility"
                           : path == Path::copyKeystroke   ? "through the copy key"
                           : path == Path::nothingSelected ? "nothing selected"
                                                           : "nothing selected, no a11y";
        std::printf("%-26s median %7.1f  fastest %7.1f  slowest %7.1f  failed %d\n", name, figures.median,
                    figures.fastest, figures.slowest, figures.failed);
    }
    using namespace SelectedText;
    std::printf("the flow's fixed waits: copy polled every %lld ms (given up after %lld ms, or %lld ms once the "
                "application told nothing is selected or showed it handled the keystroke, and at least %lld ms "
                "after that), modifiers awaited in %lld ms steps\n",
                static_cast<long long>(kStep.count()), static_cast<long long>(kStep.count() * kCopySteps),
                static_cast<long long>(kStep.count() * kNothingSelectedCopySteps),
                static_cast<long long>(kStep.count() * kHandledCopySteps), static_cast<long long>(kStep.count()));
    return 0;
}
