#pragma once

#include "session/update/ReleaseInfo.h"
#include "session/update/UpdateError.h"
#include "session/update/UpdateLookup.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace lorvane {

/// The self-updater: looks the newest release up on the update host, downloads and checks its disk image,
/// installs the application from it in place of the running one, and relaunches. Keeps no state between
/// calls; every call makes its own network manager and its own temporary names.
namespace AppUpdate {

inline constexpr char kUpdateHost[] = "updates.lorvane.example";
inline constexpr char kManifestPath[] = "/desktop/latest.json";
/// Replaces the scheme, host and port of the manifest address, for tests and local runs. Plain http is
/// accepted only for a loopback host.
inline constexpr char kOriginVariable[] = "LORVANE_UPDATE_ORIGIN";
/// Manifest bodies above this many bytes are refused.
inline constexpr qsizetype kManifestLimit = 16'384;
/// The digest reads the image in chunks of this size, never the whole file at once.
inline constexpr qint64 kDigestChunk = 1'048'576;
inline constexpr std::chrono::seconds kManifestTimeout{30};
/// The whole image download, not just a pause in it, must end within this time.
inline constexpr std::chrono::seconds kDownloadTimeout{900};
/// The name of the application inside the image and of its staged copy.
inline constexpr char kApplicationName[] = "Lorvane.app";
inline constexpr char kImagePrefix[] = "Lorvane-update-";
inline constexpr char kMountPrefix[] = "Lorvane-mount-";
/// The folder beside the installed application in which the new copy is staged.
inline constexpr char kStagingPrefix[] = ".Lorvane-update-";
/// A bundle at a path containing this runs from the system's read-only translocated copy.
inline constexpr char kTranslocated[] = "/AppTranslocation/";
inline constexpr char kDiskImageTool[] = "/usr/bin/hdiutil";
inline constexpr char kShell[] = "/bin/sh";
/// The relaunch waiter polls every 0.2 seconds and gives up after this many polls (one minute), so a
/// process that never exits does not leave a waiter behind for ever.
inline constexpr int kRelaunchPolls = 300;

/// What the updater works with. The defaults are the real ones; tests put stand-ins in their place. The
/// disk-image tool runs through the installed platform's tool runner and staged copies are checked by its
/// signature verifier.
struct Setup
{
    /// The installed application bundle; empty means the platform's answer.
    QString applicationBundle;
    /// The running build as text; nothing means the platform's answer.
    std::optional<QString> buildText;
    /// The disk-image tool, called with "attach" and "detach".
    QString diskImageTool = QString::fromLatin1(kDiskImageTool);
    /// The shell that runs the relaunch waiter.
    QString shell = QString::fromLatin1(kShell);
    /// Asks the application to quit; null means a queued `QCoreApplication::quit`.
    std::function<void()> quit;
};

/// Replaces what the updater works with. For start-up and tests; not while an update runs.
void configure(Setup setup);
/// What the updater works with now.
Setup setup();

/// "https://" + the update host + the manifest path, or the same path under the origin that
/// `kOriginVariable` names. Invalid when that variable is set to anything but a bare origin, or to plain
/// http on a host other than a loopback one; nothing is then looked up or downloaded.
QUrl manifestUrl();

/// A decimal build number: an optional "+" or "-", then ASCII digits only, within 64 bits.
std::optional<qint64> parseBuild(const QString& text);

/// The running application's build, read afresh on every call. When it cannot be read or parsed, the
/// largest integer, so that no release counts as newer.
qint64 currentBuild();

/// The release a manifest body describes; nothing when the body is larger than `kManifestLimit` or does
/// not decode as a `ReleaseInfo`.
std::optional<ReleaseInfo> decodeManifest(const QByteArray& body);

/// Fetches and checks the manifest: `unreachable` when the manifest cannot be fetched or read, `current` for
/// a 404 reply or a release that is not newer or breaks a rule. Its only failure is `CancellationError`, at
/// once, inside the request to stop, when `stop` is requested while it waits: whoever stops a lookup is
/// going away, often after the event loop has ended, so nothing of it may wait for a later turn of it.
QCoro::Task<UpdateLookup> lookup(std::stop_token stop = {});

/// Downloads the release's disk image into the private temporary folder and checks its digest; the path of
/// the checked file. Throws `UpdateError` (`download` or `checksum`); nothing of a failed download stays.
QCoro::Task<QString> download(ReleaseInfo release);

/// The lowercase hexadecimal SHA-256 of a file, read in chunks; nothing when it cannot be opened or holds
/// more than `ReleaseRules::kLargestImage` bytes.
std::optional<QString> digest(const QString& path);

/// Installs the application in the image at `image` in place of the installed bundle, on a worker thread.
/// Throws `UpdateError`, or `std::filesystem::filesystem_error` when the mount point cannot be made. The
/// image and everything made on the way are removed however it ends.
QCoro::Task<void> install(QString image, ReleaseInfo release);

/// Whether this build can install a new version at all: its verifier can accept one. Where it cannot, a new
/// version is only announced, and never downloaded.
bool canInstall();

/// The signature and identity check of a copied application: the platform verifier accepts it for the
/// bundle identifier, and its information file names the bundle identifier and the build `build`.
bool verified(const QString& application, qint64 build);

/// The arguments of the shell that waits for the process `pid` to exit and then runs `launch`. Every value
/// travels as an argument of its own; the script text is fixed.
QStringList relaunchArguments(qint64 pid, const QStringList& launch, int polls = kRelaunchPolls);

/// Starts the waiter that reopens the installed bundle once this process has exited, then asks the
/// application to quit, whether or not the waiter started: the installed files are already the new
/// version's, so this process must not run on against them. False when the waiter could not be started;
/// the new version then starts when the user opens the application again.
bool relaunch();

} // namespace AppUpdate
} // namespace lorvane
