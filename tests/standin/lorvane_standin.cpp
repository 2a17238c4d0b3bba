// A local stand-in of the Lorvane service for running the program by hand (scripts/run): the tests' fake
// service on 127.0.0.1, answering the way the real one would, with fixed results. Like the real service it
// remembers what it handed out (sessions, jobs, style guides) from one run to the next, in a folder of the
// user's cache, so a program that kept its sign-in finds it still valid and its unfinished work still there.
// One stand-in serves a folder at a time.
//
// "--job-polls N" makes a job report progress N times (3 unless given) before it completes. "--hold-jobs"
// keeps every job running until a line "complete" comes on the standard input; the jobs complete at their next
// poll then, and so does every later one.
//
// It also answers the update host's manifest with a release of the running version, so that a program pointed at
// it (LORVANE_UPDATE_ORIGIN, as scripts/run does) finds itself up to date.
//
// It prints its origin on the first line of its output and serves until it is stopped or its standard input
// closes. Exit status: 0 after serving, 1 when it cannot listen or keep its folder, 3 when another stand-in
// already serves from the folder (the "origin" file there names it).
#include "session/update/AppUpdate.h"
#include "session/update/ReleaseInfo.h"
#include "support/FakeService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace {

constexpr int kAlreadyServing = 3;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject readyStyle()
{
    return QJsonObject{{QStringLiteral("language"), QStringLiteral("en")},
                       {QStringLiteral("revision"), QStringLiteral("style-en-1")},
                       {QStringLiteral("state"), QStringLiteral("ready")},
                       {QStringLiteral("word_count"), 1840},
                       {QStringLiteral("sample_count"), 6}};
}

// The manifest of the release this build is: never newer than the program that asks, so it is up to date.
// The stand-in serves no disk image; the address and digest only keep the record well-formed.
QJsonObject currentRelease(const QUrl& origin)
{
    lorvane::ReleaseInfo release;
    release.version = QStringLiteral(LORVANE_VERSION);
    release.build = lorvane::AppUpdate::currentBuild();
    QUrl image = origin;
    image.setPath(QStringLiteral("/desktop/Lorvane-%1.dmg").arg(release.version));
    release.url = image.toString();
    release.sha256 = QString::fromLatin1(QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex());
    return release.toJson();
}

void complain(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Writes the file whole or not at all, readable by its owner only: it names the user's jobs and their text.
bool writePrivately(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    return QFile::setPermissions(path, kOwnerOnly);
}

// Keeps the service's state in its folder whenever a request has changed it.
class StateFile
{
public:
    StateFile(QString path, lorvane::test::FakeService& service) : m_path(std::move(path)), m_service(service) {}

    // Takes over the state of an earlier run; an unreadable one is said and left to be replaced.
    void load()
    {
        QFile file(m_path);
        if (!file.exists())
            return;
        QJsonParseError error{};
        const QJsonDocument document =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
        if (!document.isObject() || !m_service.restoreState(document.object())) {
            complain(
                QStringLiteral("The stand-in's saved state in %1 could not be read; it starts afresh.").arg(m_path));
            return;
        }
        m_saved = QJsonDocument(m_service.savedState()).toJson(QJsonDocument::Compact);
    }

    void save()
    {
        const QByteArray bytes = QJsonDocument(m_service.savedState()).toJson(QJsonDocument::Compact);
        if (bytes == m_saved)
            return;
        if (!writePrivately(m_path, bytes)) {
            complain(QStringLiteral("The stand-in could not save its state in %1.").arg(m_path));
            return;
        }
        m_saved = bytes;
    }

private:
    QString m_path;
    lorvane::test::FakeService& m_service;
    QByteArray m_saved;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });

    QCommandLineParser parser;
    const QCommandLineOption folderOption(
        QStringLiteral("state"), QStringLiteral("The folder the stand-in keeps its state in."),
        QStringLiteral("folder"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/lorvane-standin"));
    parser.addOption(folderOption);
    const QCommandLineOption pollsOption(QStringLiteral("job-polls"),
                                         QStringLiteral("How often a job reports progress before it completes."),
                                         QStringLiteral("count"), QStringLiteral("3"));
    parser.addOption(pollsOption);
    const QCommandLineOption holdOption(QStringLiteral("hold-jobs"),
                                        QStringLiteral("Keep jobs running until \"complete\" is read on the input."));
    parser.addOption(holdOption);
    parser.process(application);
    bool pollsValid = false;
    const int polls = parser.value(pollsOption).toInt(&pollsValid);
    if (!pollsValid || polls < 1) {
        complain(QStringLiteral("--job-polls takes a whole number from 1 on."));
        return 1;
    }

    const QString folder = parser.value(folderOption);
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        complain(QStringLiteral("The stand-in could not make its folder %1.").arg(folder));
        return 1;
    }
    const QDir state(folder);
    // Two stand-ins on one folder would each overwrite what the other handed out.
    QLockFile lock(state.filePath(QStringLiteral("lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError) {
            complain(QStringLiteral("Another stand-in already serves from %1.").arg(folder));
            return kAlreadyServing;
        }
        complain(QStringLiteral("The stand-in could not lock its folder %1.").arg(folder));
        return 1;
    }

    lorvane::test::FakeService service;
    if (!service.isListening()) {
        complain(QStringLiteral("The stand-in service could not listen on 127.0.0.1."));
        return 1;
    }
    // Any user of the computer can reach the stand-in: nobody may guess the values it hands out.
    service.setRandomIdentifiers(true);
    // A job reports progress a few times before it completes, as a real one does.
    service.pollsUntilComplete = parser.isSet(holdOption) ? std::numeric_limits<int>::max() : polls;
    service.styleProfiles = QJsonArray{readyStyle()};
    service.releaseManifest = currentRelease(service.origin());

    StateFile saved(state.filePath(QStringLiteral("state.json")), service);
    saved.load();
    // Queued: the request has been answered, and its changes made, by the time this runs.
    QObject::connect(
        &service, &lorvane::test::FakeService::requestReceived, &application, [&saved] { saved.save(); },
        Qt::QueuedConnection);

    const QByteArray origin = service.origin().toEncoded();
    const QString originFile = state.filePath(QStringLiteral("origin"));
    if (!writePrivately(originFile, origin + '\n')) {
        complain(QStringLiteral("The stand-in could not write %1.").arg(originFile));
        return 1;
    }
    std::fwrite(origin.constData(), 1, size_t(origin.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray lines;
    if (::isatty(STDIN_FILENO) == 0) {
        QObject::connect(&input, &QSocketNotifier::activated, &application, [&service, &lines] {
            char buffer[64];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0) {
                QCoreApplication::quit();
                return;
            }
            lines.append(buffer, count);
            for (qsizetype end = lines.indexOf('\n'); end >= 0; end = lines.indexOf('\n')) {
                if (lines.left(end).trimmed() == "complete")
                    service.pollsUntilComplete = 1;
                lines.remove(0, end + 1);
            }
        });
    } else {
        input.setEnabled(false);
    }
    const int status = application.exec();
    // Changes of the last requests may still be waiting for their queued save.
    saved.save();
    QFile::remove(originFile);
    return status;
}
