// The program's entry point: one instance per user. A later launch hands its "lorvane:" URL (the browser's
// sign-in callback) or its wish to see the application to the running instance and ends.
#include "shell/launch/AppDelegate.h"
#include "shell/launch/TerminationSignals.h"

#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "session/state/AppState.h"
#include "session/signin/BrowserAuthentication.h"
#include "session/signin/SingleInstance.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QUrl>

#include <cstdio>

using namespace lorvane;

namespace {

/// The first "lorvane:" URL among the arguments.
std::optional<QUrl> callbackIn(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        if (url.scheme() == QLatin1String(SingleInstance::kScheme))
            return url;
    }
    return std::nullopt;
}

/// The desktop's platform objects for as long as it lives.
struct InstalledPlatform
{
    InstalledPlatform() { Platform::install(LinuxPlatform::create()); }
    ~InstalledPlatform() { Platform::install({}); }
    InstalledPlatform(const InstalledPlatform&) = delete;
    InstalledPlatform& operator=(const InstalledPlatform&) = delete;
};

} // namespace

int main(int argc, char** argv)
{
    // The desktop's own display, never a Wayland session the program is not built for.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("Lorvane needs an X11 display, and DISPLAY is not set.\n", stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    LinuxPlatform::returnLargeBlocks();
    // The terminal a person started the program from shows warnings only: the program's own account of what it
    // does is there for whoever asks with QT_LOGGING_RULES="app.lorvane.desktop.*=true", which takes precedence.
    QLoggingCategory::setFilterRules(
        QStringLiteral("app.lorvane.desktop.*.debug=false\napp.lorvane.desktop.*.info=false"));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvane"));
    QApplication::setOrganizationDomain(QStringLiteral("lorvane.app"));
    QApplication::setDesktopFileName(QStringLiteral("app.lorvane.desktop"));
    const QStringList arguments = application.arguments().mid(1);
    // The desktop's own objects, for every layer; several are bound to the application object, so they go
    // before it does.
    const InstalledPlatform platform;

    SingleInstance instance;
    if (!instance.listen()) {
        if (SingleInstance::handOff(SingleInstance::defaultName(), arguments))
            return 0;
        // Nobody answered on a channel we could not take over either: run without it rather than not at all.
    }

    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::showRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&instance, &SingleInstance::callbackReceived, &delegate,
                     [&delegate](const QUrl& url) { delegate.state().authentication().receiveCallback(url); });
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &delegate, &AppDelegate::quit);

    delegate.applicationDidFinishLaunching();
    // Started by the browser's sign-in callback with no instance running: nothing waits for it any more.
    if (const std::optional<QUrl> callback = callbackIn(arguments))
        delegate.state().authentication().receiveCallback(*callback);
    return application.exec();
}
