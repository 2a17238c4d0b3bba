#include "endtoend/EndToEnd.h"

#include "core/Bundle.h"
#include "platform/linux/LibsecretStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <atspi/atspi.h>

#include <csignal>
#include <cstdlib>

namespace lorvane::test {

namespace {

// Takes ownership of the text and frees it, so the caller must not use the pointer afterwards. A
// null pointer, as a failed accessibility call gives, becomes an empty string.
QString takeString(gchar* text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

/// The accessibility bus, set up once; false when the session has none.
bool accessibilityReady()
{
    static const bool ready = [] {
        // atspi_init gives 0 on success and 1 when it was already initialised, so only larger
        // values are failures. The static keeps the answer, which means that a failed start is not
        // tried again in this process.
        if (atspi_init() > 1)
            return false;
        // Short enough that a program busy for a moment does not stall a wait; a wait asks again anyway.
        atspi_set_timeout(2000, 5000);
        return true;
    }();
    return ready;
}

// Gives back one GObject reference, so each early return in the tree walk releases what it holds.
struct Unref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using Ref = std::unique_ptr<T, Unref>;

/// What a walk of the tree looks for: it ends at the first element that matches, when there is a query.
using Wanted = const Query*;

/// Walks the showing part of the tree below `node` into `found`; true once an element matches `wanted`.
bool collect(AtspiAccessible* node, const QString& window, int depth, QList<Accessible>& found, Wanted wanted)
{
    // The limits keep a very deep or endlessly growing tree from holding up a test. The size is
    // checked on entry, before the element is added, so the list holds at most 5001 elements.
    if (!node || depth > 60 || found.size() > 5000)
        return false;
    Accessible element;
    element.depth = depth;
    element.name = takeString(atspi_accessible_get_name(node, nullptr));
    element.role = takeString(atspi_accessible_get_role_name(node, nullptr));
    // The walk starts at a window, whose name is handed down to everything below it.
    // Query::matches relies on this to tell equal controls in different windows apart.
    element.window = depth == 0 ? element.name : window;
    if (const Ref<AtspiStateSet> states{atspi_accessible_get_state_set(node)}) {
        element.showing = atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING);
        element.enabled = atspi_state_set_contains(states.get(), ATSPI_STATE_ENABLED);
        element.focused = atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED);
        element.checked = atspi_state_set_contains(states.get(), ATSPI_STATE_CHECKED);
        element.selected = atspi_state_set_contains(states.get(), ATSPI_STATE_SELECTED);
        element.editable = atspi_state_set_contains(states.get(), ATSPI_STATE_EDITABLE);
    }
    // A hidden part of a window (another page, a closed popover) is nothing a person can see or reach.
    if (!element.showing)
        return false;
    const auto readText = [&] {
        if (const Ref<AtspiText> text{atspi_accessible_get_text_iface(node)})
            element.text = takeString(atspi_text_get_text(text.get(), 0, -1, nullptr));
    };
    const auto readTheRest = [&] {
        element.description = takeString(atspi_accessible_get_description(node, nullptr));
        if (const Ref<AtspiComponent> component{atspi_accessible_get_component_iface(node)}) {
            if (AtspiRect* box = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                element.extents = QRect(box->x, box->y, box->width, box->height);
                g_free(box);
            }
        }
    };
    // Every question is a round trip to the program, slow under the sanitizers: a search asks only what it
    // compares until it has found its element.
    if (!wanted || wanted->byText)
        readText();
    // There are three outcomes: without a query everything is read; a match is completed, added
    // and ends the walk; any other element is added with only the fields read so far. During a
    // search, therefore, only a matching last element is complete.
    if (!wanted) {
        readTheRest();
    } else if (wanted->matches(element)) {
        if (!wanted->byText)
            readText();
        readTheRest();
        found << element;
        return true;
    }
    found << element;
    // A failed call gives -1, so the loop below does not run and the element counts as a leaf.
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        // A child may vanish between the count and this call. The null pointer is then turned away
        // at the top of the recursive call.
        const Ref<AtspiAccessible> child{atspi_accessible_get_child_at_index(node, i, nullptr)};
        if (collect(child.get(), element.window, depth + 1, found, wanted))
            return true;
    }
    return false;
}

/// The program's elements: its application node's windows and everything showing below them.
QList<Accessible> treeOf(qint64 processId, Wanted wanted = nullptr)
{
    QList<Accessible> found;
    // QProcess gives 0 as the identifier of a process that is not running, so there is nothing to
    // look up.
    if (processId <= 0 || !accessibilityReady())
        return found;
    const Ref<AtspiAccessible> desktop{atspi_get_desktop(0)};
    const int applications = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (int i = 0; i < applications; ++i) {
        const Ref<AtspiAccessible> application{atspi_accessible_get_child_at_index(desktop.get(), i, nullptr)};
        // Applications are told apart by process identifier, not by name, so another copy of the
        // program on the same desktop is not read by mistake.
        if (!application || atspi_accessible_get_process_id(application.get(), nullptr) != guint(processId))
            continue;
        const int windows = atspi_accessible_get_child_count(application.get(), nullptr);
        for (int w = 0; w < windows; ++w) {
            const Ref<AtspiAccessible> window{atspi_accessible_get_child_at_index(application.get(), w, nullptr)};
            if (collect(window.get(), QString(), 0, found, wanted))
                return found;
        }
    }
    return found;
}

// Runs one command to its end and returns its trimmed output. An empty string can mean a failure,
// a time-out or a command that prints nothing, so callers check the effect on the program instead.
QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted()) {
        qWarning("xdotool could not be started (%s): scripts/install-packages test installs the tests' tools",
                 qPrintable(process.errorString()));
        return QString();
    }
    // Waiting this way keeps the test's event loop turning, which is also how the process object
    // learns that the command has ended.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, EndToEnd::kLimit))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The list is created on first use, so a class in another source file can register during static
// initialisation, whichever file is initialised first.
QList<std::function<std::unique_ptr<QObject>()>>& roadClasses()
{
    static QList<std::function<std::unique_ptr<QObject>()>> classes;
    return classes;
}

} // namespace

QString Accessible::describe() const
{
    // All three values go in with one call, so a "%2" inside an element's name is not taken for a
    // placeholder.
    return QStringLiteral("\"%1\" (%2) in \"%3\"").arg(name, role, window);
}

// The name, or the text when byText is set, must be exactly equal. An empty role or window in the
// query accepts every element.
bool Query::matches(const Accessible& element) const
{
    if (!element.showing)
        return false;
    if ((byText ? element.text : element.name) != name)
        return false;
    if (!role.isEmpty() && element.role != role)
        return false;
    return window.isEmpty() || element.window == window;
}

EndToEnd::EndToEnd()
{
    // Without a temporary folder nothing is prepared; isValid tells the road so before it starts
    // anything.
    if (!m_folder.isValid())
        return;
    const QDir folder(m_folder.path());
    for (const char* path : {"home/.config", "home/.local/share", "home/.cache", "run"})
        folder.mkpath(QString::fromLatin1(path));
    // Nobody but the program may use its runtime folder, or it will not keep its single-instance channel there.
    QFile::setPermissions(folder.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The script appends its first argument as one line to browser.log in its own folder, which is
    // where browserPages reads it. The file is closed before it becomes executable, since Linux
    // refuses to run a file that is still open for writing.
    QFile browser(folder.filePath(QStringLiteral("browser")));
    if (browser.open(QIODevice::WriteOnly)) {
        browser.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/browser.log\"\n");
        browser.close();
        browser.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The session's secret store outlives a road: an earlier road's sign-in and file key go.
    LibsecretStore store;
    for (const char* account : {"session", "draft-key"})
        store.remove(QString::fromLatin1(kBundleIdentifier), QString::fromLatin1(account));
}

EndToEnd::~EndToEnd()
{
    // The program ends before its service does, so it can still reach the service while shutting
    // down. It gets ten seconds after the polite signal and is then killed, so that no process
    // outlives the road.
    if (m_program && m_program->state() != QProcess::NotRunning) {
        terminate();
        if (!m_program->waitForFinished(10000)) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
    }
    stopService();
}

bool EndToEnd::isValid() const
{
    return m_folder.isValid();
}

QString EndToEnd::home() const
{
    return m_folder.filePath(QStringLiteral("home"));
}

QString EndToEnd::preferencesFile() const
{
    // This path has to agree with XDG_CONFIG_HOME in environment(), or the test and the program
    // would use different files.
    return home() + QStringLiteral("/.config/Lorvane/Lorvane.ini");
}

QString EndToEnd::dataFolder() const
{
    return home() + QStringLiteral("/.local/share/Lorvane");
}

void EndToEnd::setPreference(const QString& key, const QVariant& value)
{
    QSettings settings(preferencesFile(), QSettings::IniFormat);
    settings.setValue(key, value);
    // Writes the value to disk now, so that a program launched next finds it.
    settings.sync();
}

QVariant EndToEnd::preference(const QString& key) const
{
    const QSettings settings(preferencesFile(), QSettings::IniFormat);
    return settings.value(key);
}

void EndToEnd::skipOnboarding()
{
    setPreference(QStringLiteral("permissionsOnboardingCompletedV2"), true);
}

bool EndToEnd::startService(const QStringList& options)
{
    m_service = std::make_unique<QProcess>();
    m_service->setStandardErrorFile(m_folder.filePath(QStringLiteral("standin.log")), QIODevice::Append);
    m_service->start(QStringLiteral(LORVANE_STANDIN),
                     QStringList{QStringLiteral("--state"), home() + QStringLiteral("/.cache/lorvane-standin")} +
                         options);
    // It serves for as long as its input stays open.
    if (!m_service->waitForStarted(kLimit))
        return false;
    // The wait also ends when the process does, so a service that fails at once does not use up
    // the whole limit. The line read below is then empty and the address check returns false.
    if (!waitUntil([this] { return m_service->canReadLine() || m_service->state() == QProcess::NotRunning; }))
        return false;
    m_origin = QUrl(QString::fromUtf8(m_service->readLine().trimmed()));
    return m_origin.isValid() && !m_origin.isEmpty();
}

void EndToEnd::completeJobs()
{
    // The service takes commands on its standard input, one per line. Without a service the call
    // does nothing.
    if (m_service) {
        m_service->write("complete\n");
        m_service->waitForBytesWritten(kLimit);
    }
}

// Closing its input asks the service to finish; it is killed only if it is still there after ten
// seconds. The stored address stays, so a program launched afterwards is still pointed at the
// service that has gone.
void EndToEnd::stopService()
{
    if (!m_service)
        return;
    m_service->closeWriteChannel();
    if (!m_service->waitForFinished(10000)) {
        m_service->kill();
        m_service->waitForFinished(5000);
    }
    m_service.reset();
}

QUrl EndToEnd::origin() const
{
    return m_origin;
}

QByteArray EndToEnd::serviceLog() const
{
    QFile log(m_folder.filePath(QStringLiteral("standin.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Returns the pages in the order they were opened, or an empty list while the browser has not been
// used.
QStringList EndToEnd::browserPages() const
{
    QFile log(m_folder.filePath(QStringLiteral("browser.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QUrl EndToEnd::redirectOf(const QUrl& page)
{
    QNetworkAccessManager network;
    QNetworkRequest request(page);
    // The redirect is to be read, not followed: in a sign-in it leads to the program's own scheme,
    // which the network classes cannot load.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Declared after the manager, so the reply is destroyed first.
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    if (!waitUntil([&] { return reply->isFinished(); }))
        return {};
    return reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
}

QProcessEnvironment EndToEnd::environment() const
{
    // Starts from the session's own variables because the program still needs the display and the
    // message bus; only the folders and the settings below are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // xdotool works through X11, so the program has to run there even in a Wayland session.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The browser of this desktop only writes down the page it was asked to open, for the road to follow.
    environment.insert(QStringLiteral("BROWSER"), m_folder.filePath(QStringLiteral("browser")));
    // The address is known only after startService has succeeded, so a program launched earlier
    // does not get it.
    if (m_origin.isValid()) {
        environment.insert(QStringLiteral("LORVANE_SERVICE_ORIGIN"), m_origin.toString());
        // The stand-in has no updates: the program's check at launch finds none, quickly and without a network.
        environment.insert(QStringLiteral("LORVANE_UPDATE_ORIGIN"), m_origin.toString());
    }
    return environment;
}

bool EndToEnd::launch(const QStringList& arguments)
{
    // Only one main program runs at a time. One that has finished is replaced, which lets a road
    // close the program and start it again on the same files.
    if (m_program && m_program->state() != QProcess::NotRunning)
        return false;
    m_program = std::make_unique<QProcess>();
    m_program->setProcessEnvironment(environment());
    // Its messages, sanitizer reports among them, go with the test's own output.
    m_program->setProcessChannelMode(QProcess::ForwardedChannels);
    m_program->start(QStringLiteral(LORVANE_PROGRAM), arguments);
    return m_program->waitForStarted(kLimit);
}

// Runs a second copy beside the first, in the same environment and so with the same runtime
// folder, and waits for it to end. Returns its exit code, or -1 if it did not start, crashed or
// was still running at the limit.
int EndToEnd::launchAgain(const QStringList& arguments)
{
    QProcess second;
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(LORVANE_PROGRAM), arguments);
    if (!second.waitForStarted(kLimit) || !waitUntil([&] { return second.state() == QProcess::NotRunning; })) {
        second.kill();
        second.waitForFinished(5000);
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

bool EndToEnd::isRunning() const
{
    return m_program && m_program->state() == QProcess::Running;
}

qint64 EndToEnd::processId() const
{
    return m_program ? m_program->processId() : 0;
}

bool EndToEnd::startSignedIn(const QStringList& serviceOptions)
{
    if (!isValid())
        return false;
    skipOnboarding();
    // The order matters: the service comes first so that the launch passes on its address, and
    // each step runs only if the one before it succeeded.
    if (!startService(serviceOptions) || !launch() || !signIn()) {
        report();
        return false;
    }
    return waitFor({QStringLiteral("AI Ravizezu"), QStringLiteral("push button")}).has_value();
}

bool EndToEnd::signIn()
{
    // The browser log only grows, so the count is taken before the click. Otherwise the page of an
    // earlier sign-in could be taken for the new one.
    const qsizetype opened = browserPages().size();
    if (!click({QStringLiteral("Sign in with browser"), QStringLiteral("push button")}) ||
        !waitUntil([&] { return browserPages().size() > opened; }))
        return false;
    // Plays the browser's part: it asks for the page, takes the address it redirects to and hands
    // that to a second copy of the program, as a desktop does with a link of a registered scheme.
    const QUrl callback = redirectOf(QUrl(browserPages().constLast()));
    if (callback.scheme() != QLatin1String("lorvane") || launchAgain({callback.toString()}) != 0)
        return false;
    return waitFor({QStringLiteral("Text to review"), QStringLiteral("text")}).has_value();
}

void EndToEnd::terminate()
{
    // The check matters because the identifier is 0 once the program has ended, and kill with 0
    // would signal the test's own process group.
    if (isRunning())
        ::kill(pid_t(m_program->processId()), SIGTERM);
}

// Returns -1 when there is no program, when it is still running at the limit or when it crashed.
// Death by an unhandled signal counts as a crash, so a real exit code shows that the program ended
// by itself.
int EndToEnd::waitForExit(int limit)
{
    if (!m_program)
        return -1;
    if (!waitUntil([this] { return m_program->state() == QProcess::NotRunning; }, limit))
        return -1;
    return m_program->exitStatus() == QProcess::NormalExit ? m_program->exitCode() : -1;
}

QList<Accessible> EndToEnd::tree() const
{
    return isRunning() ? treeOf(m_program->processId()) : QList<Accessible>();
}

std::optional<Accessible> EndToEnd::find(const Query& query) const
{
    if (!isRunning())
        return std::nullopt;
    // The walk stops at the element: a wait for something short-lived asks more often.
    const QList<Accessible> walked = treeOf(m_program->processId(), &query);
    // The walk also returns the elements it passed on the way. Only the last can be the match, and
    // when nothing matched it is just the last one visited, so it is compared once more.
    if (walked.isEmpty() || !query.matches(walked.constLast()))
        return std::nullopt;
    return walked.constLast();
}

QList<Accessible> EndToEnd::findAll(const Query& query) const
{
    QList<Accessible> found;
    // Reads the complete tree, so every result has its text, description and position; this is
    // slower than find.
    for (const Accessible& element : tree()) {
        if (query.matches(element))
            found << element;
    }
    return found;
}

std::optional<Accessible> EndToEnd::waitFor(const Query& query, int limit) const
{
    std::optional<Accessible> found;
    // Each attempt overwrites the result, so after a time-out it is empty and never an element
    // seen earlier.
    waitUntil([&] { return (found = find(query)).has_value(); }, limit);
    return found;
}

// Also succeeds when the program has ended, because find then has nothing to return. A road that
// needs the program alive should check isRunning as well.
bool EndToEnd::waitUntilGone(const Query& query, int limit) const
{
    return waitUntil([&] { return !find(query).has_value(); }, limit);
}

QString EndToEnd::describeTree() const
{
    QString lines;
    for (const Accessible& element : tree()) {
        // Each level is indented by two spaces, so an element at depth 3 starts after six. The
        // text is shown only when it differs from the name, and is cut at 400 characters.
        lines += QString(element.depth * 2, QLatin1Char(' ')) +
                 QStringLiteral("%1 \"%2\"%3%4\n")
                     .arg(element.role, element.name,
                          element.text.isEmpty() || element.text == element.name
                              ? QString()
                              : QStringLiteral(" text \"%1\"").arg(element.text.left(400)),
                          element.enabled ? QString() : QStringLiteral(" (disabled)"));
    }
    return lines;
}

bool EndToEnd::clickOn(const Accessible& element) const
{
    // An element that reported no position has an empty rectangle, whose centre would be a point
    // unrelated to the element.
    if (element.extents.isEmpty())
        return false;
    clickAt(element.extents.center());
    return true;
}

bool EndToEnd::click(const Query& query, int limit) const
{
    const std::optional<Accessible> element = waitFor(query, limit);
    return element && clickOn(*element);
}

void EndToEnd::clickAt(QPoint point, int button) const
{
    // "mousemove --sync" waits for the pointer to move, which it never does when it is already there: xdotool
    // gives up only after some 15 seconds. A second click on the same control is common, so a pointer already
    // in place is only clicked.
    const QString location = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    // The line break belongs to the comparison: without it, a pointer at X=100 would pass for
    // X=10.
    const bool there = location.contains(QStringLiteral("X=%1\n").arg(point.x())) &&
                       location.contains(QStringLiteral("Y=%1\n").arg(point.y()));
    if (!there)
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                 QString::number(point.y())});
    xdotool({QStringLiteral("click"), QString::number(button)});
}

void EndToEnd::type(const QString& text) const
{
    // Leaves 8 milliseconds between keystrokes.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("8"), text});
}

// Adds the text to what the field already holds and succeeds only when the program shows the
// result. With "ab" in the field and "c" typed, it waits for "abc"; a program that changes the
// text as it is typed makes this return false.
bool EndToEnd::typeInto(const Query& field, const QString& text) const
{
    const std::optional<Accessible> before = waitFor(field);
    if (!before || !clickOn(*before))
        return false;
    // The click brings the window forward through the window manager; keys sent before it has done so go to
    // the window that had the keyboard. Typing starts once the field holds the focus.
    if (!waitUntil([&] {
            const std::optional<Accessible> now = find(field);
            return now && now->focused;
        }))
        return false;
    // The click put the caret somewhere in the middle of the field, while the comparison below
    // expects the new text at the end.
    key(QStringLiteral("ctrl+End"));
    type(text);
    return waitUntil([&] {
        const std::optional<Accessible> now = find(field);
        return now && now->text == before->text + text;
    });
}

void EndToEnd::key(const QString& keys) const
{
    // Modifier keys that are held down are released for the duration, so they do not become part
    // of the shortcut.
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

QImage EndToEnd::screenshot()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Grabs the whole screen, not one window, and drops transparency so that the pixel comparisons
    // see plain colours. Without a screen the image is null, and the measuring functions then see
    // an empty area.
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

QColor EndToEnd::meanColour(const QImage& image, const QRect& region)
{
    // The part of the region outside the image is ignored. If nothing remains, the colour returned
    // is invalid, which also avoids a division by zero.
    const QRect area = region.intersected(image.rect());
    if (area.isEmpty())
        return QColor();
    // The sums need 64 bits: a white area of 5120 by 2880 pixels adds up to 3,760,128,000 in each
    // channel, more than a 32-bit int holds.
    qint64 red = 0, green = 0, blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    }
    const qint64 count = qint64(area.width()) * area.height();
    // The division drops the fraction, so reds of 10 and 11 average to 10; comparisons should
    // allow for that.
    return QColor(int(red / count), int(green / count), int(blue / count));
}

namespace {

// Each channel has to be within the tolerance by itself. With a tolerance of 8, a red of 200
// accepts 192 to 208, and a difference of 9 in one channel is enough to fail.
bool near(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Returns the part of the region's pixels that counts accepts, from 0 to 1. Pixels outside the
// image are left out of the total too: if 50 of 100 lie inside and 25 of those are accepted, the
// result is 0.5. An empty area gives 0, the same as an area without any hit.
double share(const QImage& image, const QRect& region, const std::function<bool(QRgb)>& counts)
{
    const QRect area = region.intersected(image.rect());
    if (area.isEmpty())
        return 0;
    qint64 counted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            counted += counts(image.pixel(x, y)) ? 1 : 0;
    }
    return double(counted) / (double(area.width()) * area.height());
}

} // namespace

// Counts whatever differs from the background, such as text or icons. For the same colour and
// tolerance, this and colourShare add up to 1, except for an empty area, where both are 0.
double EndToEnd::inkShare(const QImage& image, const QRect& region, const QColor& background, int tolerance)
{
    return share(image, region, [&](QRgb pixel) { return !near(pixel, background, tolerance); });
}

double EndToEnd::colourShare(const QImage& image, const QRect& region, const QColor& colour, int tolerance)
{
    return share(image, region, [&](QRgb pixel) { return near(pixel, colour, tolerance); });
}

double EndToEnd::pixelShare(const QImage& image, const QRect& region, const std::function<bool(const QColor&)>& test)
{
    return share(image, region, [&](QRgb pixel) { return test(QColor(pixel)); });
}

QString EndToEnd::keepScreenshot(const QString& name) const
{
    // The pictures go below the working directory and not into the temporary folder, so they are
    // still there after the road has ended. A second picture of the same name replaces the first.
    const QString folder = QDir::current().filePath(QStringLiteral("endtoend-screens"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    screenshot().save(path);
    return path;
}

void EndToEnd::report() const
{
    // The picture is named after the running test function, so a later report from the same
    // function overwrites the earlier one.
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    qWarning().noquote() << "The program shows:\n" + describeTree() + "Screenshot:" << keepScreenshot(function);
}

// Events are handled between two checks, which the process and network objects need in order to
// change state. The condition may be asked many times, so it should do nothing that must happen
// only once.
bool EndToEnd::waitUntil(const std::function<bool()>& condition, int limit)
{
    return QTest::qWaitFor(condition, limit);
}

// Returns a value so that a class can register by initialising a static variable, before main
// starts. Only a way to make the object is stored, since a QObject test class should not be
// created before the application exists.
bool registerRoads(std::function<std::unique_ptr<QObject>()> make)
{
    roadClasses().append(std::move(make));
    return true;
}

} // namespace lorvane::test

// The suite's own main: the roads of several classes in one program. A road named on the command line runs
// in the class that has it; without one, every class runs.
int main(int argc, char** argv)
{
    // The suite reads the program's accessibility tree; its own windows stay out of it.
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    // The variable has to be gone before this line, because Qt decides about accessibility from
    // the environment of the process. The program under test still gets it from environment().
    QApplication application(argc, argv);
    // QtTest's options that take a value; what follows one is no road.
    const QStringList valued = {QStringLiteral("-o"),          QStringLiteral("-maxwarnings"),
                                QStringLiteral("-eventdelay"), QStringLiteral("-keydelay"),
                                QStringLiteral("-mousedelay"), QStringLiteral("-seed")};
    QStringList functions;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // Without this step the value in "-o result.xml" would be read as the name of a road.
        if (valued.contains(argument))
            ++i;
        else if (!argument.startsWith(QLatin1Char('-')))
            functions << argument.section(QLatin1Char(':'), 0, 0);
    }
    int status = 0;
    bool ran = false;
    // Each class is created just before its turn and destroyed after it, so two of them never
    // exist at the same time.
    for (const auto& make : lorvane::test::roadClasses()) {
        const std::unique_ptr<QObject> roads = make();
        const QMetaObject* meta = roads->metaObject();
        // A class runs if it has at least one of the named roads. A name such as "road:row" was
        // cut to "road" above, and the lookup needs the full signature, "road()".
        const bool has =
            functions.isEmpty() || std::any_of(functions.begin(), functions.end(), [&](const QString& f) {
                return meta->indexOfMethod(
                           QMetaObject::normalizedSignature(qPrintable(f + QStringLiteral("()"))).constData()) >= 0;
            });
        if (!has)
            continue;
        ran = true;
        // QtTest returns the number of failures, and combining the bits keeps the status non-zero
        // once any class has failed. It is not a total: 1 and 2 make 3, but 1 and 1 stay 1.
        status |= QTest::qExec(roads.get(), argc, argv);
    }
    // A misspelt name would otherwise end with status 0 and look like a pass.
    if (!ran) {
        std::fprintf(stderr, "No road is called %s.\n", qPrintable(functions.join(QStringLiteral(", "))));
        return 1;
    }
    return status;
}
