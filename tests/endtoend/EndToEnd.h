#pragma once

// The end-to-end roads' fixture: the real program started as the desktop starts it, with a home of its own,
// over the local stand-in of the service, in the private X session the test runs in (its own display, session
// bus, secret store and accessibility bus). A road drives it as a person would, with the pointer and keyboard
// through xdotool, and checks what is on screen: the program's accessibility tree as a screen reader reads it,
// and regions of a screenshot.
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace lorvane::test {

/// One element of the program's accessibility tree, as a screen reader reads it.
struct Accessible
{
    QString name;
    /// The AT-SPI role name: "push button", "label", "text", "frame", "check box", "menu item", …
    QString role;
    QString description;
    /// What its text interface holds, when it has one (labels and editors do).
    QString text;
    /// The name of the top-level window it is in.
    QString window;
    /// Where it is on the screen.
    QRect extents;
    /// How deep it is below its window (the window itself is 0).
    int depth = 0;
    bool showing = false;
    bool enabled = false;
    bool focused = false;
    bool checked = false;
    bool selected = false;
    bool editable = false;

    /// Its name, role and window, for messages.
    QString describe() const;
};

/// What an element must be to match a search: a name (exact), and optionally a role and a window.
struct Query
{
    QString name;
    QString role = {};
    QString window = {};
    /// Matches on the text interface's content instead of the name when set.
    bool byText = false;

    bool matches(const Accessible& element) const;
};

class EndToEnd
{
public:
    /// The limit of every wait: generous, since the program may run under the sanitizers on a busy machine.
    static constexpr int kLimit = 60000;

    /// A fresh user: a temporary home with empty configuration, data and cache folders, a private runtime
    /// folder, and nothing of the program's in the session's secret store.
    EndToEnd();
    /// Ends the program and the stand-in, if they still run.
    ~EndToEnd();
    EndToEnd(const EndToEnd&) = delete;
    EndToEnd& operator=(const EndToEnd&) = delete;

    bool isValid() const;
    QString home() const;
    /// The program's preferences file.
    QString preferencesFile() const;
    /// The folder of the program's encrypted files (workspace, history).
    QString dataFolder() const;
    /// Sets a preference in the program's file, as a returning user's program has it; for before a launch.
    void setPreference(const QString& key, const QVariant& value);
    /// A preference as the program left it in its file.
    QVariant preference(const QString& key) const;
    /// A returning user's program: onboarding is done.
    void skipOnboarding();

    // The service.

    /// Starts the stand-in of the service, keeping its state in the home's cache folder as scripts/run does;
    /// `options` go to it as well ("--job-polls", "6" for jobs that run longer, "--hold-jobs" for jobs that run
    /// until `completeJobs`).
    bool startService(const QStringList& options = {});
    /// Lets the jobs of a stand-in started with "--hold-jobs" complete at their next poll, and later ones at
    /// their first.
    void completeJobs();
    /// Stops the stand-in; its state stays for the next start.
    void stopService();
    /// The stand-in's origin, for LORVANE_SERVICE_ORIGIN.
    QUrl origin() const;
    /// What the stand-in said on its error output so far.
    QByteArray serviceLog() const;
    /// The pages the program asked the desktop's browser to open, oldest first.
    QStringList browserPages() const;
    /// Where a page sends the browser on (its redirect), as a browser would follow it; empty when it does not.
    static QUrl redirectOf(const QUrl& page);

    // The program.

    /// Starts the program as the desktop does, with these arguments; true once its process runs.
    bool launch(const QStringList& arguments = {});
    /// Starts the program once more while it runs, as the desktop does for a "lorvane:" URL or a second
    /// click on the launcher; the exit code of that second process, -1 when it did not end normally in time.
    int launchAgain(const QStringList& arguments = {});
    bool isRunning() const;
    qint64 processId() const;
    /// Signs in as a person does on the panel's sign-in card: "Sign in with browser", the stand-in's page in
    /// the browser, and its "lorvane:" callback handed to the running program by a second launch; true once
    /// the editor shows in its place.
    bool signIn();
    /// A returning user's program, signed in through the browser on its first launch, with the stand-in started
    /// with `serviceOptions`; true once the panel shows its tools beside the editor. Says what it saw when not.
    bool startSignedIn(const QStringList& serviceOptions = {});
    /// Asks the program to end as the desktop does at logout (SIGTERM, which goes through Quit).
    void terminate();
    /// Waits for the program to end; its exit code, -1 when it crashed or did not end in time.
    int waitForExit(int limit = kLimit);
    /// The environment the program runs with.
    QProcessEnvironment environment() const;

    // The accessibility tree.

    /// Every element of the program's windows on screen, in tree order (hidden parts are left out).
    QList<Accessible> tree() const;
    /// The first showing element that matches.
    std::optional<Accessible> find(const Query& query) const;
    QList<Accessible> findAll(const Query& query) const;
    /// Waits until an element that matches shows, and returns it.
    std::optional<Accessible> waitFor(const Query& query, int limit = kLimit) const;
    /// Waits until no element that matches shows.
    bool waitUntilGone(const Query& query, int limit = kLimit) const;
    /// The names of the showing elements of each window, one line each: for failure messages.
    QString describeTree() const;

    // Pointer and keyboard.

    /// Moves the pointer to the middle of the element and clicks it.
    bool clickOn(const Accessible& element) const;
    /// Waits for the element, then clicks it.
    bool click(const Query& query, int limit = kLimit) const;
    void clickAt(QPoint point, int button = 1) const;
    /// Types the text into the window that has the keyboard.
    void type(const QString& text) const;
    /// Clicks into the text field and types the text at its end; true once the field holds what it held
    /// before followed by the text, as typed.
    bool typeInto(const Query& field, const QString& text) const;
    /// Presses keys as xdotool names them ("ctrl+a", "Return", "ctrl+alt+t").
    void key(const QString& keys) const;

    // The screen.

    /// The whole screen as it is shown now.
    static QImage screenshot();
    /// The mean colour of a region of a screenshot.
    static QColor meanColour(const QImage& image, const QRect& region);
    /// The share of a region's pixels that differ from `background` by more than `tolerance` in any channel.
    static double inkShare(const QImage& image, const QRect& region, const QColor& background, int tolerance = 40);
    /// The share of a region's pixels within `tolerance` of `colour` in every channel.
    static double colourShare(const QImage& image, const QRect& region, const QColor& colour, int tolerance = 40);
    /// The share of a region's pixels whose colour passes the test.
    static double pixelShare(const QImage& image, const QRect& region, const std::function<bool(const QColor&)>& test);
    /// Keeps a screenshot under the test's output folder for a person to look at after a failure; its path.
    QString keepScreenshot(const QString& name) const;

    /// Says what the program shows now, for a failure: its showing elements on the log, and a screenshot kept
    /// under the name of the current test function.
    void report() const;

    /// Runs the event loop until the condition holds; false when it did not within the limit.
    static bool waitUntil(const std::function<bool()>& condition, int limit = kLimit);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_service;
    QUrl m_origin;
    std::unique_ptr<QProcess> m_program;
};

/// Verifies the statement; when it fails, the test's log also gets what the program shows (see `report`).
#define E2E_VERIFY(program, statement)                                                                                 \
    do {                                                                                                               \
        if (!(statement)) {                                                                                            \
            (program).report();                                                                                        \
            QTest::qFail(#statement, __FILE__, __LINE__);                                                              \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

/// Registers a class of roads with the suite's main: it runs, for a named road, the class that has it.
#define LORVANE_ENDTOEND_ROADS(Class)                                                                                  \
    static const bool lorvaneRoads##Class = ::lorvane::test::registerRoads([] { return std::make_unique<Class>(); });

bool registerRoads(std::function<std::unique_ptr<QObject>()> make);

} // namespace lorvane::test
