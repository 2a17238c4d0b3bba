#include "session/update/AppUpdate.h"

#include "core/Bundle.h"
#include "core/jobs/CancellationError.h"
#include "core/json/Json.h"
#include "platform/ApplicationBundle.h"
#include "platform/FileSwap.h"
#include "platform/Platform.h"
#include "session/service/HttpPolicy.h"
#include "session/storage/CryptoThreadState.h"
#include "platform/SignatureVerifier.h"
#include "platform/TemporaryFolder.h"
#include "platform/ToolRunner.h"
#include "session/update/BundleFiles.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <openssl/evp.h>

#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

Q_LOGGING_CATEGORY(lcUpdate, "app.lorvane.desktop.update")

namespace lorvane::AppUpdate {

namespace {

// The waiter polls until the old process is gone, then replaces itself with the launch command. Its values
// (the process, the number of polls, the command) arrive as positional arguments, never inside the text.
constexpr char kWaiterScript[] = "tries=$2; while /bin/kill -0 \"$1\" 2>/dev/null; do tries=$((tries - 1)); "
                                 "[ \"$tries\" -gt 0 ] || exit 1; /bin/sleep 0.2; done; shift 2; exec \"$@\"";

std::mutex setupMutex;
Setup currentSetup;

// The network manager of one call. QCoro resumes the awaiting coroutine from inside the reply's finished
// signal, so the manager and its replies must outlive that emission: the event loop deletes them later.
class Session
{
public:
    Session() : m_manager(new QNetworkAccessManager)
    {
        // Each updater call keeps nothing between requests.
        HttpPolicy::configure(*m_manager);
    }
    ~Session() { m_manager->deleteLater(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QNetworkReply* get(const QNetworkRequest& request) { return m_manager->get(request); }

private:
    QNetworkAccessManager* m_manager;
};

// The HTTP status of a finished reply, or nothing when the exchange failed below HTTP (no reply, a broken
// connection, a timeout, a body cut short) or the reply was not HTTP at all. Qt reports 4xx and 5xx
// statuses as errors too; those keep their status.
std::optional<int> httpStatus(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    const int error = reply->error();
    const bool transport = (error > 0 && error < 200) || (error >= 300 && error < 400);
    if (transport)
        return std::nullopt;
    return status.toInt();
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::shared_ptr<ToolRunner> tools()
{
    return Platform::object(&Platform::toolRunner);
}

std::shared_ptr<SignatureVerifier> verifier()
{
    return Platform::object(&Platform::signatureVerifier);
}

QString bundleOf(const Setup& setup)
{
    return setup.applicationBundle.isEmpty() ? ApplicationBundle::path() : setup.applicationBundle;
}

qint64 buildOf(const Setup& setup)
{
    const QString text = setup.buildText ? *setup.buildText : ApplicationBundle::buildText();
    return parseBuild(text).value_or(std::numeric_limits<qint64>::max());
}

bool verifiedWith(SignatureVerifier& verifier, const QString& application, qint64 build)
{
    const QString identifier = QString::fromLatin1(kBundleIdentifier);
    if (!verifier.accepts(application, identifier))
        return false;
    const auto info = BundleFiles::infoStrings(application);
    if (!info)
        return false;
    const auto found = info->constFind(QStringLiteral("CFBundleIdentifier"));
    if (found == info->constEnd() || *found != identifier)
        return false;
    const auto version = info->constFind(QStringLiteral("CFBundleVersion"));
    return version != info->constEnd() && parseBuild(*version) == build;
}

// Runs its action when the scope ends, however it ends; the clean-up of the install is a stack of these.
template <typename Action> class Finally
{
public:
    explicit Finally(Action action) : m_action(std::move(action)) {}
    ~Finally() { m_action(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    Action m_action;
};

struct InstallJob
{
    QString image;
    QString bundle;
    qint64 build = 0;
    QString diskImageTool;
    std::shared_ptr<ToolRunner> tools;
    std::shared_ptr<SignatureVerifier> verifier;
};

bool isReplaceable(const QString& bundle)
{
    const QFileInfo info(bundle);
    if (info.suffix() != QLatin1String("app") || bundle.contains(QLatin1String(kTranslocated)))
        return false;
    const QFileInfo parent(info.absolutePath());
    return parent.isDir() && parent.isWritable();
}

// Runs on a worker thread. The clean-up stack unwinds in the order replacement folder, detach, mount
// point, image: the image goes last so that nothing still refers to it while it is deleted.
void installFiles(const InstallJob& job)
{
    const Finally removeImage([&] { QFile::remove(job.image); });

    if (!isReplaceable(job.bundle))
        throw UpdateError(UpdateError::Kind::location);

    const QString temporary = TemporaryFolder::userPrivate();
    if (temporary.isEmpty())
        throw std::filesystem::filesystem_error("no private temporary folder",
                                                std::make_error_code(std::errc::permission_denied));
    const QString mountPoint = temporary + QLatin1Char('/') + QLatin1String(kMountPrefix) + newUuid();
    std::filesystem::create_directories(QFile::encodeName(mountPoint).toStdString());
    // Not a recursive delete: if the detach failed, the image would still be mounted there.
    const Finally removeMountPoint([&] { QDir().rmdir(mountPoint); });

    const ToolRunner::Result attached = job.tools->run(
        job.diskImageTool, {QStringLiteral("attach"), QStringLiteral("-nobrowse"), QStringLiteral("-readonly"),
                            QStringLiteral("-noautoopen"), QStringLiteral("-mountpoint"), mountPoint, job.image});
    if (attached.status != 0)
        throw UpdateError(UpdateError::Kind::image);
    const Finally detach([&] {
        job.tools->run(job.diskImageTool, {QStringLiteral("detach"), mountPoint, QStringLiteral("-force")});
    });

    const QString source = mountPoint + QLatin1Char('/') + QLatin1String(kApplicationName);
    std::error_code code;
    const auto status = std::filesystem::symlink_status(QFile::encodeName(source).toStdString(), code);
    if (code || !std::filesystem::is_directory(status))
        throw UpdateError(UpdateError::Kind::image);

    // Staged beside the installed bundle, on the same file system, so that the swap below is one rename.
    const QString staging =
        QFileInfo(job.bundle).absolutePath() + QLatin1Char('/') + QLatin1String(kStagingPrefix) + newUuid();
    if (!QDir().mkdir(staging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw UpdateError(UpdateError::Kind::location);
    const Finally removeStaging([&] { BundleFiles::removeTree(staging); });

    const QString staged = staging + QLatin1Char('/') + QLatin1String(kApplicationName);
    QString problem;
    if (!BundleFiles::copy(source, staged, &problem)) {
        qCWarning(lcUpdate) << "Could not copy the application out of the image:" << problem;
        throw UpdateError(UpdateError::Kind::image);
    }
    if (!verifiedWith(*job.verifier, staged, job.build))
        throw UpdateError(UpdateError::Kind::signature);

    // After the exchange the old application sits at the staged path and leaves with the staging folder;
    // at no moment is there no application at the installed path.
    if (!FileSwap::exchange(staged, job.bundle, &problem)) {
        qCWarning(lcUpdate) << "Could not swap in the new application:" << problem;
        throw UpdateError(UpdateError::Kind::replace);
    }
}

std::exception_ptr runInstall(const InstallJob& job) noexcept
{
    try {
        installFiles(job);
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

struct Transfer
{
    QFile* file = nullptr;
    qint64 limit = 0;
    qint64 received = 0;
    bool refused = false;
    bool tooLarge = false;
    bool writeFailed = false;
};

// Moves what has arrived into the file, and stops the transfer as soon as the reply cannot be the image:
// a status other than 200, more bytes than the release may have, or a file that cannot take them.
void drain(QNetworkReply* reply, Transfer& transfer)
{
    if (!reply->isOpen())
        return;
    const QByteArray bytes = reply->readAll();
    if (transfer.refused || transfer.tooLarge || transfer.writeFailed)
        return;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        transfer.refused = true;
        reply->abort();
        return;
    }
    transfer.received += bytes.size();
    if (transfer.received > transfer.limit) {
        transfer.tooLarge = true;
        reply->abort();
        return;
    }
    if (transfer.file->write(bytes) != bytes.size()) {
        transfer.writeFailed = true;
        reply->abort();
    }
}

} // namespace

void configure(Setup setup)
{
    const std::lock_guard lock(setupMutex);
    currentSetup = std::move(setup);
}

Setup setup()
{
    const std::lock_guard lock(setupMutex);
    return currentSetup;
}

QUrl manifestUrl()
{
    QUrl origin;
    if (qEnvironmentVariableIsSet(kOriginVariable)) {
        const std::optional<QUrl> configured = HttpPolicy::origin(qEnvironmentVariable(kOriginVariable));
        if (!configured) {
            qCWarning(lcUpdate) << "Ignoring updates: refused origin in" << kOriginVariable;
            return {};
        }
        origin = *configured;
    } else {
        origin.setScheme(QStringLiteral("https"));
        origin.setHost(QString::fromLatin1(kUpdateHost));
    }
    origin.setPath(QString::fromLatin1(kManifestPath));
    return origin;
}

std::optional<qint64> parseBuild(const QString& text)
{
    qsizetype start = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        start = 1;
    }
    if (start == text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range is the larger one, so the smallest value parses too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == lowest)
        return std::nullopt;
    return -value;
}

qint64 currentBuild()
{
    return buildOf(setup());
}

std::optional<ReleaseInfo> decodeManifest(const QByteArray& body)
{
    if (body.size() > kManifestLimit)
        return std::nullopt;
    try {
        return ReleaseInfo::fromJson(Json::parse(body));
    } catch (const JsonDecodingError&) {
        return std::nullopt;
    }
}

QCoro::Task<UpdateLookup> lookup(std::stop_token stop)
{
    if (stop.stop_requested())
        throw CancellationError();
    const QUrl manifest = manifestUrl();
    if (!manifest.isValid())
        co_return UpdateLookup::unreachable();

    QByteArray body;
    bool tooLong = false;
    Session session;
    QNetworkRequest request = HttpPolicy::request(manifest);
    request.setTransferTimeout(int(std::chrono::milliseconds(kManifestTimeout).count()));
    QNetworkReply* reply = session.get(request);
    // Reading as the body arrives, at most one byte past the limit, keeps an oversized reply out of memory.
    const auto take = [reply, &body, &tooLong] {
        if (!reply->isOpen())
            return;
        const QByteArray bytes = reply->readAll();
        if (tooLong || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        body += bytes;
        if (body.size() > kManifestLimit) {
            tooLong = true;
            reply->abort();
        }
    };
    const QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    {
        // Aborted at once, not queued as the service client does: whoever stops a lookup is going away, and
        // once the event loop has ended a queued abort would never run. The abort resumes this lookup inside it.
        std::stop_callback onStop(stop, [reply] { reply->abort(); });
        co_await reply;
    }
    QObject::disconnect(reading);
    if (stop.stop_requested())
        throw CancellationError();
    take();

    if (tooLong)
        co_return UpdateLookup::unreachable();
    const std::optional<int> status = httpStatus(reply);
    if (!status)
        co_return UpdateLookup::unreachable();
    if (*status == 404)
        co_return UpdateLookup::current();
    if (*status != 200)
        co_return UpdateLookup::unreachable();
    const std::optional<ReleaseInfo> release = decodeManifest(body);
    if (!release)
        co_return UpdateLookup::unreachable();
    if (const auto valid = release->validated(manifest, currentBuild()))
        co_return UpdateLookup::available(*valid);
    co_return UpdateLookup::current();
}

QCoro::Task<QString> download(ReleaseInfo release)
{
    const QUrl manifest = manifestUrl();
    if (!manifest.isValid() || !release.validated(manifest, currentBuild()))
        throw UpdateError(UpdateError::Kind::download);
    const QUrl url(release.url, QUrl::StrictMode);
    if (!url.isValid())
        throw UpdateError(UpdateError::Kind::download);
    const QString folder = TemporaryFolder::userPrivate();
    if (folder.isEmpty())
        throw UpdateError(UpdateError::Kind::download);

    const QString image = folder + QLatin1Char('/') + QLatin1String(kImagePrefix) + newUuid() + QStringLiteral(".dmg");
    QFile file(image + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw UpdateError(UpdateError::Kind::download);
    // A file that is not the image must never fill the disk first: the transfer stops at the size the
    // release announces, or at the largest image allowed.
    Transfer transfer;
    transfer.file = &file;
    transfer.limit = std::min(release.size.value_or(ReleaseRules::kLargestImage), ReleaseRules::kLargestImage);
    std::optional<int> status;
    {
        Session session;
        QNetworkReply* reply = session.get(HttpPolicy::request(url));
        reply->setReadBufferSize(kDigestChunk);
        QTimer::singleShot(kDownloadTimeout, reply, [reply] { reply->abort(); });
        const QMetaObject::Connection reading =
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &transfer] { drain(reply, transfer); });
        co_await reply;
        QObject::disconnect(reading);
        drain(reply, transfer);
        status = httpStatus(reply);
    }
    const bool flushed = file.flush();
    file.close();
    if (transfer.tooLarge || transfer.writeFailed || transfer.refused || !flushed || status != 200) {
        file.remove();
        throw UpdateError(transfer.tooLarge ? UpdateError::Kind::checksum : UpdateError::Kind::download);
    }
    if (!file.rename(image)) {
        file.remove();
        throw UpdateError(UpdateError::Kind::download);
    }

    // Named, not a temporary of the co_await expression: g++ 12 may destroy such temporaries twice.
    QFuture<std::optional<QString>> hashing = QtConcurrent::run([image] {
        const CryptoThreadState released;
        return digest(image);
    });
    const std::optional<QString> computed = co_await hashing;
    if (computed != release.sha256) {
        QFile::remove(image);
        throw UpdateError(UpdateError::Kind::checksum);
    }
    co_return image;
}

std::optional<QString> digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    QByteArray chunk(kDigestChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // A read failure ends reading as the end of the file would.
        const qint64 count = file.read(chunk.data(), chunk.size());
        if (count <= 0)
            break;
        total += count;
        if (total > ReleaseRules::kLargestImage)
            return std::nullopt;
        if (EVP_DigestUpdate(context.get(), chunk.constData(), size_t(count)) != 1)
            return std::nullopt;
    }
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), value, &length) != 1)
        return std::nullopt;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(value), int(length)).toHex());
}

QCoro::Task<void> install(QString image, ReleaseInfo release)
{
    const Setup current = setup();
    InstallJob job{image,     QDir::cleanPath(bundleOf(current)), release.build, current.diskImageTool, tools(),
                   verifier()};
    QFuture<std::exception_ptr> installing = QtConcurrent::run([job] {
        // The verifier may check signatures with OpenSSL on this pool thread.
        const CryptoThreadState released;
        return runInstall(job);
    });
    const std::exception_ptr failure = co_await installing;
    if (failure)
        std::rethrow_exception(failure);
}

bool canInstall()
{
    const std::shared_ptr<SignatureVerifier> installed = Platform::current().signatureVerifier;
    return installed && installed->acceptsAny();
}

bool verified(const QString& application, qint64 build)
{
    return verifiedWith(*verifier(), application, build);
}

QStringList relaunchArguments(qint64 pid, const QStringList& launch, int polls)
{
    return QStringList{QStringLiteral("-c"), QString::fromLatin1(kWaiterScript), QStringLiteral("sh"),
                       QString::number(pid), QString::number(polls)} +
           launch;
}

bool relaunch()
{
    const Setup current = setup();
    QProcess waiter;
    waiter.setProgram(current.shell);
    waiter.setArguments(
        relaunchArguments(QCoreApplication::applicationPid(), ApplicationBundle::launchCommand(bundleOf(current))));
    waiter.setStandardInputFile(QProcess::nullDevice());
    waiter.setStandardOutputFile(QProcess::nullDevice());
    waiter.setStandardErrorFile(QProcess::nullDevice());
    const bool started = waiter.startDetached();
    if (!started)
        qCWarning(lcUpdate) << "Could not start the relaunch waiter; the new version starts at the next launch";
    if (current.quit)
        current.quit();
    else if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
    return started;
}

} // namespace lorvane::AppUpdate
