/*
 * Takes the application's self-update through its stages: finding a release in a manifest,
 * downloading and checking the image, replacing the installed bundle and starting the new program.
 * A local HTTP host serves the manifest and image, shell scripts play the disk-image tool and the
 * launched program, and TestVerifier answers for the signature check. init() builds all of this
 * under a new temporary root and passes it on through process-wide settings, which cleanup()
 * resets. The run helpers block until a coroutine ends and turn its exceptions into an Outcome, so
 * a test can compare the kind of failure and then look at what is left on disk.
 */
#include "core/Bundle.h"
#include "core/jobs/CancellationError.h"
#include "core/json/Json.h"
#include "platform/SignatureVerifier.h"
#include "session/update/AppUpdate.h"
#include "session/update/BundleFiles.h"
#include "session/update/ReleaseInfo.h"
#include "session/update/UpdateError.h"
#include "session/update/UpdateLookup.h"
#include "support/TestMain.h"
#include "support/UpdateHost.h"
#include "support/TestPlatform.h"
#include "support/Files.h"
#include "support/UpdateFixtures.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>
#include <unistd.h>

using namespace lorvane;
using Kind = UpdateError::Kind;
using test::UpdateHost;

// Qt Test keeps column values in QVariant, so these types must be declared as metatypes before a
// data function or QFETCH uses them.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(std::optional<Kind>)
Q_DECLARE_METATYPE(UpdateLookup::Kind)

namespace {
using test::contentsOf;
using test::kImagePath;
using test::kManifestPath;
using test::kRunningBuild;
using test::writeFile;
using test::writeScript;

// Plays the disk-image tool: "attach" unpacks the image (a tar archive here) into the mount point and makes
// it read-only as a mounted image is, "detach" empties it again. Every call is logged with its arguments in brackets;
// at detach it also notes which of the installer's temporary items still exist, which shows the order of the clean-up.
constexpr char kToolScript[] = R"SH(#!/bin/sh
log="$LORVANE_TEST_TOOL_LOG"
line=""
for argument in "$@"; do line="$line[$argument]"; done
printf '%s\n' "$line" >> "$log"
case "$1" in
attach)
    [ -z "$LORVANE_TEST_ATTACH_FAILS" ] || exit 3
    printf '%s' "$7" > "$log.image"
    tar -xf "$7" -C "$6" || exit 1
    chmod -R a-w "$6"/*
    ;;
detach)
    staging=no
    for item in "$LORVANE_TEST_APPS"/.Lorvane-update-*; do [ -e "$item" ] && staging=yes; done
    mount=no; [ -d "$2" ] && mount=yes
    image=no; [ -e "$(cat "$log.image")" ] && image=yes
    printf 'at detach: staging=%s mount=%s image=%s\n' "$staging" "$mount" "$image" >> "$log"
    chmod -R u+w "$2" 2>/dev/null
    rm -rf "$2"/* 2>/dev/null
    ;;
esac
exit 0
)SH";

// Stands in for a launched program or a shell: writes its arguments, one per line, to the file it is told.
constexpr char kLoggerScript[] = R"SH(#!/bin/sh
out="$LORVANE_TEST_LAUNCH_LOG"
: > "$out.tmp"
for argument in "$@"; do printf '%s\n' "$argument" >> "$out.tmp"; done
mv "$out.tmp" "$out"
)SH";

// Answers every question with the same verdict and keeps a record of what it was asked. The tests
// use that record to see which copy was checked and whether the installation got as far as
// checking.
class TestVerifier final : public SignatureVerifier
{
public:
    bool accepts(const QString& application, const QString& identifier) override
    {
        // Recorded before the answer, so a refused application appears in the list too.
        asked.append(application);
        identifiers.append(identifier);
        return accept;
    }

    // Read at each call, so a test can turn the verdict round after the Platform has been
    // installed.
    bool accept = true;
    QStringList asked;
    QStringList identifiers;
};

// versionElement goes in as raw XML. That lets a row replace the string element by an integer, or
// add a second key after it, without a builder of its own.
QByteArray infoPlist(const QString& identifier, const QString& versionElement)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<plist version=\"1.0\">\n<dict>\n"
                             "  <key>CFBundleName</key>\n  <string>Lorvane</string>\n"
                             "  <key>CFBundleIdentifier</key>\n  <string>") +
           identifier.toUtf8() + QByteArrayLiteral("</string>\n  <key>CFBundleVersion</key>\n  ") +
           versionElement.toUtf8() + QByteArrayLiteral("\n</dict>\n</plist>\n");
}

// The build is written as text: 101 becomes <string>101</string>. An integer element would be
// refused, as the verification rows show.
QByteArray infoPlistFor(qint64 build)
{
    return infoPlist(QString::fromLatin1(kBundleIdentifier), QStringLiteral("<string>%1</string>").arg(build));
}

// An application bundle with a program, an information file, and links inside the bundle as frameworks
// carry them.
void makeBundle(const QString& path, const QByteArray& program, qint64 build)
{
    writeFile(path + QStringLiteral("/Contents/Info.plist"), infoPlistFor(build));
    writeFile(path + QStringLiteral("/Contents/MacOS/Lorvane"), program);
    writeFile(path + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/A/Kit"), "kit");
    // Only a link goes into Resources, and creating a link does not create its folder.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/Contents/Resources")));
    // The link targets are relative, so they still resolve inside the bundle after it is packed,
    // unpacked and copied. Here Kit leads through Versions/Current to Versions/A/Kit.
    QFile::link(QStringLiteral("A"), path + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/Current"));
    QFile::link(QStringLiteral("Versions/Current/Kit"),
                path + QStringLiteral("/Contents/Frameworks/Kit.framework/Kit"));
    QFile::link(QStringLiteral("../MacOS/Lorvane"), path + QStringLiteral("/Contents/Resources/launcher"));
}

// Packs `folder`'s entries into a tar archive at `image`, which the stand-in tool unpacks on attach.
void packImage(const QString& folder, const QString& image)
{
    QDir().mkpath(QFileInfo(image).absolutePath());
    QProcess tar;
    // Packing "." from inside the folder stores names relative to it, so the entries unpack
    // directly into the mount point and not into a subfolder.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-C"), folder, QStringLiteral("-cf"), image, QStringLiteral(".")});
    QVERIFY(tar.waitForFinished(30000));
    QCOMPARE(tar.exitCode(), 0);
}

// The result is 64 lower-case hex digits, the only form of digest that the release rules accept.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Returns the text stored in the link without following it, so a dangling link can be compared as
// well. Anything that is not a link gives an empty string, because the error code is dropped.
QString linkTarget(const QString& path)
{
    std::error_code code;
    return QString::fromStdString(std::filesystem::read_symlink(QFile::encodeName(path).toStdString(), code).string());
}

// Hidden entries are included because staging folders begin with a dot, and System covers dangling
// links. A folder that does not exist gives an empty list, so "nothing left" also holds where the
// folder was not made.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// How a task ended: value if it returned, error if it threw an UpdateError, otherError with the
// text of another exception. A test that expects success prints otherError when value is absent.
template <typename T> struct Outcome
{
    std::optional<T> value;
    std::optional<Kind> error;
    QString otherError;
};

// The task is taken by value so that it lives in this coroutine's frame while awaited. The outcome
// is only pointed to and must outlive the wait, which it does in the callers because they block.
template <typename T> QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T>* outcome)
{
    try {
        // A task without a result has nothing to store, and assigning it would not compile.
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (const UpdateError& error) {
        // This handler comes before the general one so that the kind of the error is kept and not
        // just its text.
        outcome->error = error.kind();
    } catch (const std::exception& error) {
        outcome->otherError = QString::fromUtf8(error.what());
    }
}

// Stands for the missing result of install(), since an optional of void cannot exist.
struct Done
{};

Outcome<QString> runDownload(const ReleaseInfo& release)
{
    Outcome<QString> outcome;
    QCoro::waitFor(capture(AppUpdate::download(release), &outcome));
    return outcome;
}

Outcome<Done> runInstall(const QString& image, const ReleaseInfo& release)
{
    Outcome<Done> outcome;
    // Everything the coroutine needs is passed as a parameter, which is copied into its frame; the
    // lambda captures nothing. Done is set only after the await, so a value means that the
    // installation ran to its end.
    QCoro::waitFor([](QString path, ReleaseInfo info, Outcome<Done>* out) -> QCoro::Task<void> {
        try {
            co_await AppUpdate::install(path, info);
            out->value = Done{};
        } catch (const UpdateError& error) {
            out->error = error.kind();
        } catch (const std::exception& error) {
            out->otherError = QString::fromUtf8(error.what());
        }
    }(image, release, &outcome));
    return outcome;
}

// A lookup reports its failures as a kind of result, so nothing is caught here. The optional lets
// the result be filled in from inside the coroutine.
UpdateLookup runLookup()
{
    std::optional<UpdateLookup> outcome;
    QCoro::waitFor(
        [](std::optional<UpdateLookup>* out) -> QCoro::Task<void> { *out = co_await AppUpdate::lookup(); }(&outcome));
    return outcome.value_or(UpdateLookup::unreachable());
}

} // namespace

// The fixture for the update tests. Each test gets its own root with an installed bundle of the
// running build, its own host and a verifier that accepts.
class TestAppUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void errorDescriptions_data();
    void errorDescriptions();
    void buildNumbers_data();
    void buildNumbers();
    void manifestAddress_data();
    void manifestAddress();
    void releaseRules_data();
    void releaseRules();
    void manifestDecoding_data();
    void manifestDecoding();

    void lookup_data();
    void lookup();
    void lookupSendsPlainRequest();
    void lookupWithRefusedOrigin();
    void lookupEndsAtOnceWhenStopped();
    void redirects_data();
    void redirects();

    void digestOfFiles();
    void digestLimit();
    void downloadKeepsVerifiedImage();
    void downloadFailures_data();
    void downloadFailures();
    void downloadStopsAtAnnouncedSize();

    void installReplacesApplication();
    void installFailures_data();
    void installFailures();
    void installWithoutMountPoint();
    void installIntoReadOnlyFolder();
    void linuxVerifierRefusesEveryImage();
    void verification_data();
    void verification();
    void copyRefusesEscapingLinks_data();
    void copyRefusesEscapingLinks();
    void copyKeepsOthersFromWriting();

    void relaunchArguments();
    void waiterStartsProgramAfterExit();
    void waiterGivesUp();
    void relaunchStartsWaiterAndQuits();
    void relaunchWithoutShellStillQuits();

private:
    QString path(const QString& relative) const { return m_root->filePath(relative); }
    QString bundlePath() const { return path(QStringLiteral("Applications/Lorvane.app")); }
    // Where downloads and mount points are expected: a folder named after the effective user ID
    // below TMPDIR, such as tmp/Lorvane-1000. init() points TMPDIR into the test's root so that
    // this path applies.
    QString privateFolder() const { return path(QStringLiteral("tmp/Lorvane-%1").arg(::geteuid())); }
    // One entry for each line the tool script wrote. An empty list means that the tool was not
    // started.
    QStringList toolLog() const
    {
        return QString::fromUtf8(contentsOf(path(QStringLiteral("tool.log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    ReleaseInfo releaseFor(const QByteArray& image) const;
    void serveImage(const QByteArray& image);
    QString newImage(const QString& name, qint64 build);
    void configure();

    // TMPDIR as it was before the first test; empty stands for not set.
    QByteArray m_originalTemp;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<UpdateHost> m_host;
    // Shared with the installed Platform, so a test can change the verdict and read the questions
    // afterwards.
    std::shared_ptr<TestVerifier> m_verifier;
    // Counts the calls to the quit callback, which here takes the place of ending the application.
    int m_quits = 0;
};

// Runs once, before the first init() replaces TMPDIR. Read any later, it would give a test's own
// folder.
void TestAppUpdate::initTestCase()
{
    m_originalTemp = qgetenv("TMPDIR");
}

void TestAppUpdate::init()
{
    // The previous test left TMPDIR pointing into its deleted root. QTemporaryDir creates its
    // folder under TMPDIR, so the original value has to be back first.
    if (m_originalTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_originalTemp);
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
    // From here on temporary files of the code under test land inside the root, where the tests
    // can list them and cleanup() can remove them.
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
    // The scripts run as child processes and learn their paths from the inherited environment, so
    // these must be set before a tool is started.
    qputenv("LORVANE_TEST_TOOL_LOG", QFile::encodeName(path(QStringLiteral("tool.log"))));
    qputenv("LORVANE_TEST_APPS", QFile::encodeName(path(QStringLiteral("Applications"))));
    qputenv("LORVANE_TEST_LAUNCH_LOG", QFile::encodeName(path(QStringLiteral("launch.log"))));
    // One row of the installation failures sets this variable, and it would otherwise make every
    // later attach fail.
    qunsetenv("LORVANE_TEST_ATTACH_FAILS");
    // The script relies on argument positions: for attach the sixth is the mount point and the
    // seventh the image. A change in the order of the installer's arguments has to be matched in
    // the script.
    writeScript(path(QStringLiteral("tools/hdiutil")), kToolScript);
    writeScript(path(QStringLiteral("tools/logger")), kLoggerScript);
    // The installed program's content differs from that of the new images, so reading it back
    // tells whether it was replaced.
    makeBundle(bundlePath(), "old program", kRunningBuild);

    m_host = std::make_unique<UpdateHost>();
    QVERIFY(m_host->listen());
    // The manifest address is built from this origin, so lookups go to the local host.
    qputenv(AppUpdate::kOriginVariable, m_host->origin().toLatin1());
    m_verifier = std::make_shared<TestVerifier>();
    m_quits = 0;
    // Comes last because it hands the verifier made above to the Platform.
    configure();
}

// Passes the fixture's paths on to the code under test. A test that needs other values copies the
// current setup, changes a field and configures again.
void TestAppUpdate::configure()
{
    AppUpdate::Setup setup;
    setup.applicationBundle = bundlePath();
    setup.buildText = QString::number(kRunningBuild);
    setup.diskImageTool = path(QStringLiteral("tools/hdiutil"));
    setup.quit = [this] { ++m_quits; };
    AppUpdate::configure(setup);
    Platform platform = testPlatform();
    platform.signatureVerifier = m_verifier;
    Platform::install(platform);
}

// Runs after a failed test as well, so the settings and the origin do not leak into the next one.
void TestAppUpdate::cleanup()
{
    AppUpdate::configure({});
    Platform::install({});
    qunsetenv(AppUpdate::kOriginVariable);
    m_host.reset();
    if (m_root) {
        BundleFiles::removeTree(m_root->path());
        m_root.reset();
    }
}

// The build is one above the running one, the smallest that counts as newer. The digest and size
// describe exactly the given bytes, so a test breaks one field to make the release disagree with
// what is served.
ReleaseInfo TestAppUpdate::releaseFor(const QByteArray& image) const
{
    return {QStringLiteral("2.0"), kRunningBuild + 1, m_host->url(kImagePath), sha256Of(image), image.size()};
}

void TestAppUpdate::serveImage(const QByteArray& image)
{
    UpdateHost::Reply reply;
    reply.body = image;
    m_host->route(kImagePath, reply);
}

// An image holding a new application of the given build, packed under `name` in the downloads folder.
QString TestAppUpdate::newImage(const QString& name, qint64 build)
{
    // Each name has its own content folder, so one test can pack two images without mixing their
    // files.
    const QString content = path(QStringLiteral("content-") + name);
    makeBundle(content + QStringLiteral("/Lorvane.app"), "new program", build);
    const QString image = path(QStringLiteral("downloads/") + name + QStringLiteral(".dmg"));
    packImage(content, image);
    return image;
}

// Checksum, image and signature share one sentence: the user is told that verification failed, and
// only the kind tells which check it was.
void TestAppUpdate::errorDescriptions_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("description");
    const QString verification =
        QStringLiteral("The downloaded update did not pass verification and was not installed.");
    QTest::newRow("download") << Kind::download
                              << QStringLiteral(
                                     "The update could not be downloaded. Check your connection and try again.");
    QTest::newRow("checksum") << Kind::checksum << verification;
    QTest::newRow("image") << Kind::image << verification;
    QTest::newRow("signature") << Kind::signature << verification;
    QTest::newRow("location") << Kind::location
                              << QStringLiteral("Move Lorvane to the Applications folder, then update again.");
    QTest::newRow("replace") << Kind::replace << QStringLiteral("The update could not be installed.");
}

void TestAppUpdate::errorDescriptions()
{
    QFETCH(Kind, kind);
    QFETCH(QString, description);
    QCOMPARE(UpdateError(kind).description(), description);
    // what() must carry the same text, so code that catches only std::exception still has the full
    // sentence.
    QCOMPARE(QString::fromUtf8(UpdateError(kind).what()), description);
}

// The accepted form is an optional single sign followed by ASCII digits, within the range of
// qint64. An empty optional stands for a text that must be refused.
void TestAppUpdate::buildNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("build");
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    QTest::newRow("plain") << QStringLiteral("42") << std::optional<qint64>(42);
    QTest::newRow("plus") << QStringLiteral("+42") << std::optional<qint64>(42);
    QTest::newRow("minus") << QStringLiteral("-3") << std::optional<qint64>(-3);
    QTest::newRow("leading zeros") << QStringLiteral("007") << std::optional<qint64>(7);
    QTest::newRow("largest") << QStringLiteral("9223372036854775807") << std::optional<qint64>(highest);
    // The lowest value has no positive counterpart in qint64, so a parser that reads the digits
    // first and negates afterwards would fail on it.
    QTest::newRow("smallest") << QStringLiteral("-9223372036854775808") << std::optional<qint64>(lowest);
    // One above the largest value: the text must be refused and not wrap round to a negative
    // build.
    QTest::newRow("overflow") << QStringLiteral("9223372036854775808") << std::optional<qint64>();
    QTest::newRow("empty") << QString() << std::optional<qint64>();
    QTest::newRow("sign only") << QStringLiteral("+") << std::optional<qint64>();
    QTest::newRow("two signs") << QStringLiteral("+-1") << std::optional<qint64>();
    QTest::newRow("space") << QStringLiteral(" 42") << std::optional<qint64>();
    QTest::newRow("dotted") << QStringLiteral("1.2") << std::optional<qint64>();
    // These are Arabic-Indic digits for 42. A test for Unicode digits would let them through,
    // whereas only 0 to 9 may count.
    QTest::newRow("other digits") << QStringLiteral("\u0664\u0662") << std::optional<qint64>();
}

void TestAppUpdate::buildNumbers()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, build);
    QCOMPARE(AppUpdate::parseBuild(text), build);
    // Works on a copy of the fixture's setup, so only the build text differs.
    AppUpdate::Setup setup = AppUpdate::setup();
    setup.buildText = text;
    AppUpdate::configure(setup);
    // An unreadable running build is the largest number, so that no release is newer.
    QCOMPARE(AppUpdate::currentBuild(), build.value_or(std::numeric_limits<qint64>::max()));
}

// Each row gives an origin override and the manifest address that must follow. An empty address
// means that the override is refused.
void TestAppUpdate::manifestAddress_data()
{
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QString>("manifest");
    // A null array removes the variable, so the built-in address applies.
    QTest::newRow("no override") << QByteArray()
                                 << QStringLiteral("https://updates.lorvane.example/desktop/latest.json");
    QTest::newRow("loopback http") << QByteArray("http://127.0.0.1:8080")
                                   << QStringLiteral("http://127.0.0.1:8080/desktop/latest.json");
    QTest::newRow("localhost") << QByteArray("http://localhost:9")
                               << QStringLiteral("http://localhost:9/desktop/latest.json");
    // The closing slash is accepted and does not appear twice in the address.
    QTest::newRow("loopback v6") << QByteArray("http://[::1]:81/")
                                 << QStringLiteral("http://[::1]:81/desktop/latest.json");
    QTest::newRow("https elsewhere") << QByteArray("https://mirror.example")
                                     << QStringLiteral("https://mirror.example/desktop/latest.json");
    // Plain http is accepted only for this machine itself, as in the loopback rows; another host
    // needs https.
    QTest::newRow("plain http elsewhere") << QByteArray("http://mirror.example") << QString();
    QTest::newRow("with a path") << QByteArray("https://mirror.example/x") << QString();
    QTest::newRow("with a user") << QByteArray("https://me@mirror.example") << QString();
    QTest::newRow("other scheme") << QByteArray("ftp://127.0.0.1") << QString();
    QTest::newRow("not an address") << QByteArray("127.0.0.1:80") << QString();
}

void TestAppUpdate::manifestAddress()
{
    QFETCH(QByteArray, origin);
    QFETCH(QString, manifest);
    // Null and empty differ here: null removes the variable, while an empty value would set it to
    // nothing.
    if (origin.isNull())
        qunsetenv(AppUpdate::kOriginVariable);
    else
        qputenv(AppUpdate::kOriginVariable, origin);
    const QUrl url = AppUpdate::manifestUrl();
    // A refused override gives an invalid URL and not the built-in address, so a mistake in the
    // variable does not go unnoticed.
    if (manifest.isEmpty())
        QVERIFY2(!url.isValid(), qPrintable(url.toString()));
    else
        QCOMPARE(url.toString(), manifest);
}

// Each row changes one field of a release that is otherwise valid, so a refusal can only come from
// that field. An empty field name leaves the release as it is.
void TestAppUpdate::releaseRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("valid");
    const auto row = [](const char* name, const char* field, const QVariant& value, bool valid) {
        QTest::newRow(name) << QString::fromLatin1(field) << value << valid;
    };
    row("as published", "", {}, true);
    // A release must be strictly newer: the running build itself is refused just like an older
    // one.
    row("same build", "build", kRunningBuild, false);
    row("older build", "build", kRunningBuild - 1, false);
    // Builds go up to 999,999; one more is refused.
    row("highest build", "build", 999'999, true);
    row("build beyond range", "build", 1'000'000, false);
    // A version has two to four groups divided by dots. The rows on either side, with one and five
    // groups, mark the limits.
    row("version two groups", "version", QStringLiteral("1.2"), true);
    row("version three groups", "version", QStringLiteral("10.20.30"), true);
    row("version four groups", "version", QStringLiteral("1.2.3.4"), true);
    row("version one group", "version", QStringLiteral("1"), false);
    row("version five groups", "version", QStringLiteral("1.2.3.4.5"), false);
    // Five digits in one group are too many.
    row("version long group", "version", QStringLiteral("12345.1"), false);
    row("version letter", "version", QStringLiteral("1.a"), false);
    // In many pattern languages $ also matches before a final line feed, so a rule ending that way
    // would let this version through.
    row("version final line feed", "version", QStringLiteral("1.2\n"), false);
    // The right length but in capitals: digests are accepted in lower case only.
    row("digest upper case", "sha256", QStringLiteral("A").repeated(64), false);
    row("digest short", "sha256", QStringLiteral("a").repeated(63), false);
    // An invalid QVariant becomes an absent size, which is allowed because the field is optional.
    // A size that is present must be at least 1 and at most kLargestImage.
    row("size absent", "size", {}, true);
    row("size zero", "size", 0, false);
    row("size one", "size", 1, true);
    row("size largest", "size", ReleaseRules::kLargestImage, true);
    row("size beyond", "size", ReleaseRules::kLargestImage + 1, false);
    // The case of the extension does not matter, and a query after the path does not hide it.
    row("image upper-case extension", "url", QStringLiteral("https://updates.lorvane.example/d/Lorvane.DMG"), true);
    row("image with query", "url", QStringLiteral("https://updates.lorvane.example/d/Lorvane.dmg?x=1"), true);
    row("image user name", "url", QStringLiteral("https://me@updates.lorvane.example/d/Lorvane.dmg"), false);
    // The user name is empty but the @ is there, and that alone is enough for a refusal.
    row("image empty user", "url", QStringLiteral("https://@updates.lorvane.example/d/Lorvane.dmg"), false);
    // The image has to come from the manifest's own origin: the same scheme, host and port.
    row("image other host", "url", QStringLiteral("https://cdn.example/d/Lorvane.dmg"), false);
    row("image other port", "url", QStringLiteral("https://updates.lorvane.example:8443/d/Lorvane.dmg"), false);
    // Port 443 is the default for https, yet writing it out is refused although it leads to the
    // same place.
    row("image default port written", "url", QStringLiteral("https://updates.lorvane.example:443/d/Lorvane.dmg"),
        false);
    row("image over http", "url", QStringLiteral("http://updates.lorvane.example/d/Lorvane.dmg"), false);
    row("image not dmg", "url", QStringLiteral("https://updates.lorvane.example/d/Lorvane.zip"), false);
    // The path ends in "dmg" without a dot, so a check for the bare letters would accept it by
    // mistake.
    row("image without name", "url", QStringLiteral("https://updates.lorvane.example/d/dmg"), false);
    row("image relative", "url", QStringLiteral("/d/Lorvane.dmg"), false);
    row("image not an address", "url", QStringLiteral("https://updates.lorvane.example/d/Lor vane.dmg"), false);
}

void TestAppUpdate::releaseRules()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, valid);
    // A valid starting point: sixteen hex digits repeated four times make the 64 that a digest
    // needs.
    ReleaseInfo release{QStringLiteral("2.0"), kRunningBuild + 1,
                        QStringLiteral("https://updates.lorvane.example/d/Lorvane-2.0.dmg"),
                        QStringLiteral("0123456789abcdef").repeated(4), 1000};
    if (field == QLatin1String("build"))
        release.build = value.toLongLong();
    else if (field == QLatin1String("version"))
        release.version = value.toString();
    else if (field == QLatin1String("sha256"))
        release.sha256 = value.toString();
    else if (field == QLatin1String("url"))
        release.url = value.toString();
    else if (field == QLatin1String("size"))
        release.size = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    const QUrl base(QStringLiteral("https://updates.lorvane.example/desktop/latest.json"));
    // The image address is judged against the address of the manifest it came from, and the build
    // against the running one.
    const std::optional<ReleaseInfo> checked = release.validated(base, kRunningBuild);
    QCOMPARE(checked.has_value(), valid);
    // An accepted release comes back as it was; checking does not normalise any of its fields.
    if (checked)
        QCOMPARE(*checked, release);
}

// Decoding looks at the presence and type of the fields, not at their meaning. The url "u" and the
// digest "s" pass here although the release rules would refuse them.
void TestAppUpdate::manifestDecoding_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    const QByteArray full = R"({"version":"2.0","build":101,"url":"u","sha256":"s","size":5})";
    QTest::newRow("full") << full << true;
    QTest::newRow("size absent") << QByteArray(R"({"version":"2.0","build":101,"url":"u","sha256":"s"})") << true;
    // null counts as absent for the optional size, while the row with a null url shows that a
    // required field may not be null.
    QTest::newRow("size null") << QByteArray(R"({"version":"2.0","build":101,"url":"u","sha256":"s","size":null})")
                               << true;
    QTest::newRow("unknown keys") << QByteArray(R"({"version":"2.0","build":101,"url":"u","sha256":"s","notes":[1]})")
                                  << true;
    // 101.0 is a whole number and decodes, whereas 101.5 below does not. Rounding must not turn a
    // fraction into a build.
    QTest::newRow("build written as 101.0")
        << QByteArray(R"({"version":"2.0","build":101.0,"url":"u","sha256":"s"})") << true;
    QTest::newRow("version missing") << QByteArray(R"({"build":101,"url":"u","sha256":"s"})") << false;
    QTest::newRow("url null") << QByteArray(R"({"version":"2.0","build":101,"url":null,"sha256":"s"})") << false;
    QTest::newRow("build as text") << QByteArray(R"({"version":"2.0","build":"101","url":"u","sha256":"s"})") << false;
    QTest::newRow("build fraction") << QByteArray(R"({"version":"2.0","build":101.5,"url":"u","sha256":"s"})") << false;
    QTest::newRow("version number") << QByteArray(R"({"version":2,"build":101,"url":"u","sha256":"s"})") << false;
    QTest::newRow("size as text") << QByteArray(R"({"version":"2.0","build":101,"url":"u","sha256":"s","size":"5"})")
                                  << false;
    QTest::newRow("array") << QByteArray(R"([{"version":"2.0","build":101,"url":"u","sha256":"s"}])") << false;
    QTest::newRow("not JSON") << QByteArray("<html>") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Spaces after the object are valid JSON, so the padding changes only the length: the body
    // plus (limit minus body) bytes gives exactly the limit, which is still allowed.
    QTest::newRow("exactly at the limit") << full + QByteArray(AppUpdate::kManifestLimit - full.size(), ' ') << true;
    QTest::newRow("one byte over") << full + QByteArray(AppUpdate::kManifestLimit + 1 - full.size(), ' ') << false;
}

void TestAppUpdate::manifestDecoding()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QCOMPARE(AppUpdate::decodeManifest(body).has_value(), decodes);
}

// "current" covers both an up-to-date application and a release it may not use; "unreachable"
// means that no usable manifest was received. IMAGE is a marker, filled in when the row runs
// because the host's address is not known before.
void TestAppUpdate::lookup_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qsizetype>("padTo");
    QTest::addColumn<QString>("runningBuild");
    QTest::addColumn<UpdateLookup::Kind>("outcome");
    const QByteArray valid = R"({"version":"2.0","build":101,"url":"IMAGE","sha256":")" + QByteArray(64, 'a') + R"("})";
    const QString running = QString::number(kRunningBuild);
    const qsizetype limit = AppUpdate::kManifestLimit;
    QTest::newRow("newer release") << 200 << valid << qsizetype(0) << running << UpdateLookup::Kind::available;
    QTest::newRow("padded to the limit") << 200 << valid << limit << running << UpdateLookup::Kind::available;
    QTest::newRow("one byte over the limit") << 200 << valid << limit + 1 << running << UpdateLookup::Kind::unreachable;
    // The release has build 101 too, so there is nothing newer.
    QTest::newRow("same build") << 200 << valid << qsizetype(0) << QStringLiteral("101") << UpdateLookup::Kind::current;
    // "dev" is not a number, so the running build counts as the largest one and no release can be
    // newer.
    QTest::newRow("running build unreadable")
        << 200 << valid << qsizetype(0) << QStringLiteral("dev") << UpdateLookup::Kind::current;
    // replace() changes every group of four, so all 64 digits become capitals. The manifest still
    // decodes but the rules refuse it, which gives "current" and not "unreachable".
    QTest::newRow("breaks a rule") << 200 << QByteArray(valid).replace("aaaa", "AAAA") << qsizetype(0) << running
                                   << UpdateLookup::Kind::current;
    QTest::newRow("image elsewhere") << 200 << QByteArray(valid).replace("IMAGE", "https://cdn.example/L.dmg")
                                     << qsizetype(0) << running << UpdateLookup::Kind::current;
    // A missing manifest means that nothing has been published, unlike a server error, which says
    // nothing about releases.
    QTest::newRow("no manifest") << 404 << QByteArray("missing") << qsizetype(0) << running
                                 << UpdateLookup::Kind::current;
    QTest::newRow("server error") << 500 << valid << qsizetype(0) << running << UpdateLookup::Kind::unreachable;
    QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << qsizetype(0) << running
                              << UpdateLookup::Kind::unreachable;
    // The quotes turn the build into text, so decoding fails even though the JSON is valid.
    QTest::newRow("wrong type") << 200 << QByteArray(valid).replace("101", "\"101\"") << qsizetype(0) << running
                                << UpdateLookup::Kind::unreachable;
}

void TestAppUpdate::lookup()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(qsizetype, padTo);
    QFETCH(QString, runningBuild);
    QFETCH(UpdateLookup::Kind, outcome);
    UpdateHost::Reply reply;
    reply.status = status;
    // The address goes in before the padding because it changes the body's length, and padTo is
    // the final length.
    reply.body = QByteArray(body).replace("IMAGE", m_host->url(kImagePath).toUtf8());
    if (padTo > 0)
        reply.body += QByteArray(padTo - reply.body.size(), '\n');
    m_host->route(kManifestPath, reply);
    AppUpdate::Setup setup = AppUpdate::setup();
    setup.buildText = runningBuild;
    AppUpdate::configure(setup);

    const UpdateLookup result = runLookup();
    QCOMPARE(result.kind(), outcome);
    if (outcome == UpdateLookup::Kind::available) {
        // The manifest has no size, so the release must come back without one.
        const ReleaseInfo expected{QStringLiteral("2.0"), 101, m_host->url(kImagePath), QString(64, QLatin1Char('a')),
                                   std::nullopt};
        QCOMPARE(result, UpdateLookup::available(expected));
    }
}

void TestAppUpdate::lookupSendsPlainRequest()
{
    UpdateHost::Reply raw;
    // The reply does not begin with an HTTP status line, so the client cannot make a response of
    // it.
    raw.raw = QByteArray("SSH-2.0-not-http\r\n\r\n");
    m_host->route(kManifestPath, raw);
    QCOMPARE(runLookup().kind(), UpdateLookup::Kind::unreachable);
    // Qt may send the request again on a fresh connection when the first one broke; each is the same GET.
    QVERIFY(!m_host->requests().isEmpty());
    for (const QString& request : m_host->requests())
        QCOMPARE(request, QStringLiteral("GET /desktop/latest.json HTTP/1.1"));
    for (const QString& header : m_host->lastHeaders())
        QVERIFY2(!header.startsWith(QLatin1String("Cookie"), Qt::CaseInsensitive), qPrintable(header));

    // Closing the connection without a reply must end the same way as an unreadable one.
    UpdateHost::Reply hangUp;
    hangUp.hangUp = true;
    m_host->route(kManifestPath, hangUp);
    QCOMPARE(runLookup().kind(), UpdateLookup::Kind::unreachable);
}

void TestAppUpdate::lookupWithRefusedOrigin()
{
    qputenv(AppUpdate::kOriginVariable, "http://example.com");
    // The override is refused before a request is made: the result is "unreachable", and the
    // built-in address does not take its place.
    QCOMPARE(runLookup().kind(), UpdateLookup::Kind::unreachable);
    QVERIFY(m_host->requests().isEmpty());
}

void TestAppUpdate::lookupEndsAtOnceWhenStopped()
{
    // Nothing answers: the lookup waits until its owner stops it.
    UpdateHost::Reply silent;
    silent.silent = true;
    m_host->route(kManifestPath, silent);
    // Written by the coroutine through a pointer, so both of these objects must live longer than
    // the tasks that fill them.
    struct Seen
    {
        bool ended = false;
        bool cancelled = false;
    } seen;
    std::stop_source owner;
    // The token is a parameter and therefore kept in the coroutine's frame. ended is set on both
    // ways out, while cancelled is set only when CancellationError was thrown.
    const auto follow = [](std::stop_token stop, Seen* out) -> QCoro::Task<void> {
        try {
            co_await AppUpdate::lookup(std::move(stop));
        } catch (const CancellationError&) {
            out->cancelled = true;
        }
        out->ended = true;
    };
    // The task starts running here and is kept in a variable while it waits for the host.
    QCoro::Task<void> waiting = follow(owner.get_token(), &seen);
    // The stop must meet a request that is already under way, so the test first waits until the
    // host has received it.
    QTRY_COMPARE(m_host->requests().size(), 1);
    QVERIFY(!seen.ended);

    // The owner may be going away after the event loop has ended: the lookup ends inside the request itself.
    owner.request_stop();
    // No event loop runs between the stop and this check, so the coroutine must have resumed
    // inside request_stop(). Going through a queued event would fail here.
    QVERIFY(seen.ended);
    QVERIFY(seen.cancelled);
    // Closing the connection does need the event loop, so this is waited for.
    QTRY_COMPARE(m_host->openConnections(), 0);

    // Stopped before it starts, it sends nothing.
    Seen early;
    // The token is already stopped, so the task must end within this call. The host's count stays
    // at 1.
    QCoro::Task<void> refused = follow(owner.get_token(), &early);
    QVERIFY(early.ended && early.cancelled);
    QCOMPARE(m_host->requests().size(), 1);
}

void TestAppUpdate::redirects_data()
{
    QTest::addColumn<bool>("sameOrigin");
    QTest::newRow("same origin") << true;
    // Another port is another origin, even on the same address.
    QTest::newRow("other origin") << false;
}

void TestAppUpdate::redirects()
{
    QFETCH(bool, sameOrigin);
    // A second host on its own port, so it differs from the first in origin but not in address.
    UpdateHost other;
    QVERIFY(other.listen());
    UpdateHost& target = sameOrigin ? *m_host : other;
    const QByteArray image = QByteArray("disk image ").repeated(100);
    const ReleaseInfo release = releaseFor(image);
    UpdateHost::Reply manifest;
    // The manifest describes the same release that the test downloads, so one object serves for
    // both comparisons.
    manifest.body = Json::compact(release.toJson());
    UpdateHost::Reply served;
    served.body = image;
    // Both hosts serve both files. A refused redirect therefore comes from the rule about origins
    // and not from a missing file.
    for (UpdateHost* host : {m_host.get(), &other}) {
        host->route(QStringLiteral("/moved/latest.json"), manifest);
        host->route(QStringLiteral("/moved/Lorvane-2.0.dmg"), served);
    }
    // One reply is used for both routes: its Location header is replaced after the manifest route
    // has been set.
    UpdateHost::Reply moved;
    moved.status = 302;
    moved.headers = {"Location: " + target.url(QStringLiteral("/moved/latest.json")).toUtf8()};
    m_host->route(kManifestPath, moved);
    moved.headers = {"Location: " + target.url(QStringLiteral("/moved/Lorvane-2.0.dmg")).toUtf8()};
    m_host->route(kImagePath, moved);

    QCOMPARE(runLookup(), sameOrigin ? UpdateLookup::available(release) : UpdateLookup::unreachable());
    const Outcome<QString> outcome = runDownload(release);
    QCOMPARE(outcome.value.has_value(), sameOrigin);
    if (!sameOrigin)
        QCOMPARE(outcome.error, std::optional<Kind>(Kind::download));
    // The other host must not have been contacted at all. Fetching from it and then dropping the
    // answer would be too late.
    QCOMPARE(other.requests(), QStringList());
}

void TestAppUpdate::digestOfFiles()
{
    const QString file = path(QStringLiteral("abc"));
    writeFile(file, "abc");
    // The published SHA-256 value for "abc", which checks the digest against the standard and not
    // just against Qt's own hash.
    QCOMPARE(AppUpdate::digest(file),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Several chunks, the last one partial.
    const QByteArray large(AppUpdate::kDigestChunk * 2 + 17, 'x');
    // Two full chunks and 17 bytes more, so the loop must carry its state across chunks and hash
    // only what the last read returned.
    writeFile(file, large);
    QCOMPARE(AppUpdate::digest(file), sha256Of(large));
    QCOMPARE(AppUpdate::digest(path(QStringLiteral("missing"))), std::nullopt);
}

void TestAppUpdate::digestLimit()
{
    // Sparse files, so the limit costs reading but no disk space.
    const QString file = path(QStringLiteral("large"));
    {
        // The inner scope closes the file before it is hashed. Resizing an empty file leaves a
        // hole that reads as zeros.
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(ReleaseRules::kLargestImage));
    }
    const std::optional<QString> atLimit = AppUpdate::digest(file);
    QVERIFY(atLimit.has_value());
    QCOMPARE(atLimit->size(), 64);
    // One byte more than the largest image is refused, where exactly the largest still gives a
    // digest of 64 digits.
    QVERIFY(QFile::resize(file, ReleaseRules::kLargestImage + 1));
    QCOMPARE(AppUpdate::digest(file), std::nullopt);
}

void TestAppUpdate::downloadKeepsVerifiedImage()
{
    // 11 bytes repeated 5000 times make 55,000.
    const QByteArray image = QByteArray("disk image ").repeated(5000);
    serveImage(image);
    const Outcome<QString> outcome = runDownload(releaseFor(image));
    QVERIFY2(outcome.value, qPrintable(outcome.otherError));
    const QFileInfo file(*outcome.value);
    // The image is kept in the user's private folder, not directly in the shared temporary one.
    QCOMPARE(file.absolutePath(), privateFolder());
    // The name carries an upper-case UUID, so two downloads do not share a file. The anchors make
    // sure that nothing stands before or after it.
    QVERIFY(
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral(
                               "Lorvane-update-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.dmg")))
            .match(file.fileName())
            .hasMatch());
    QCOMPARE(contentsOf(file.filePath()), image);
    // The image is the only entry, so no partial file stays beside it.
    QCOMPARE(entriesOf(privateFolder()), QStringList{file.fileName()});
    // The folder is closed to other users of the shared temporary folder.
    QCOMPARE(QFileInfo(privateFolder()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                                         QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup),
             QFile::Permissions());
    QCOMPARE(m_host->requests(), QStringList{QStringLiteral("GET ") + kImagePath + QStringLiteral(" HTTP/1.1")});
}

// "download" is for a file that could not be fetched whole, "checksum" for bytes that arrived but
// are not those announced. The second kind leads to the message about verification.
void TestAppUpdate::downloadFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<Kind>("error");
    QTest::newRow("release no longer valid") << QStringLiteral("stale") << Kind::download;
    QTest::newRow("server error") << QStringLiteral("500") << Kind::download;
    QTest::newRow("no image") << QStringLiteral("404") << Kind::download;
    QTest::newRow("connection dropped") << QStringLiteral("hang up") << Kind::download;
    QTest::newRow("body cut short") << QStringLiteral("short") << Kind::download;
    QTest::newRow("other digest") << QStringLiteral("digest") << Kind::checksum;
    QTest::newRow("larger than announced") << QStringLiteral("larger") << Kind::checksum;
}

void TestAppUpdate::downloadFailures()
{
    QFETCH(QString, situation);
    QFETCH(Kind, error);
    const QByteArray image = QByteArray("disk image ").repeated(1000);
    ReleaseInfo release = releaseFor(image);
    UpdateHost::Reply reply;
    reply.body = image;
    // Each branch spoils one thing. "stale" gives the release the running build, so it is no
    // longer newer. "short" promises 99,999 bytes and ends after 11,000. "larger" announces 10,999
    // bytes and sends 11,000.
    if (situation == QLatin1String("stale"))
        release.build = kRunningBuild;
    else if (situation == QLatin1String("500"))
        reply.status = 500;
    else if (situation == QLatin1String("404"))
        reply.status = 404;
    else if (situation == QLatin1String("hang up"))
        reply.hangUp = true;
    else if (situation == QLatin1String("short"))
        reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: 99999\r\nConnection: close\r\n\r\n" + image;
    else if (situation == QLatin1String("digest"))
        release.sha256 = sha256Of("something else");
    else if (situation == QLatin1String("larger"))
        release.size = image.size() - 1;
    m_host->route(kImagePath, reply);

    const Outcome<QString> outcome = runDownload(release);
    QCOMPARE(outcome.error, std::optional<Kind>(error));
    // However the download failed, no partial image may stay. The folder itself may be missing,
    // which also lists as empty.
    QCOMPARE(entriesOf(privateFolder()), QStringList());
}

void TestAppUpdate::downloadStopsAtAnnouncedSize()
{
    // A host that sends far more than the release announced must not get to fill the disk.
    constexpr qint64 sent = 256LL * 1024 * 1024;
    UpdateHost::Reply reply;
    // The host produces the body as it sends, and streamedBytes() tells how much it got rid of
    // before the connection ended.
    reply.streamedLength = sent;
    m_host->route(kImagePath, reply);
    ReleaseInfo release = releaseFor("x");
    // Announces 100,000 bytes where 256 MiB are on offer, so the download has to stop very early.
    release.size = 100'000;
    const Outcome<QString> outcome = runDownload(release);
    QCOMPARE(outcome.error, std::optional<Kind>(Kind::checksum));
    QCOMPARE(entriesOf(privateFolder()), QStringList());
    // The bound lies far above the announced size because bytes already in the buffers on both
    // sides count as sent. It is still an eighth of what a full transfer would take.
    QVERIFY2(m_host->streamedBytes() < 32LL * 1024 * 1024, qPrintable(QString::number(m_host->streamedBytes())));
}

void TestAppUpdate::installReplacesApplication()
{
    const QString image = newImage(QStringLiteral("good"), kRunningBuild + 1);
    // This release has the digest and size of "x", not of the image. Comparing those is the
    // download's part; the installation looks at the build.
    ReleaseInfo release = releaseFor("x");
    const Outcome<Done> outcome = runInstall(image, release);
    QVERIFY2(outcome.value, qPrintable(outcome.otherError));

    const QString bundle = bundlePath();
    QCOMPARE(contentsOf(bundle + QStringLiteral("/Contents/MacOS/Lorvane")), QByteArray("new program"));
    QCOMPARE(contentsOf(bundle + QStringLiteral("/Contents/Info.plist")), infoPlistFor(kRunningBuild + 1));
    // The links must be copied as links with their text unchanged. Following them would turn them
    // into files or folders.
    QCOMPARE(linkTarget(bundle + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/Current")),
             QStringLiteral("A"));
    QCOMPARE(linkTarget(bundle + QStringLiteral("/Contents/Frameworks/Kit.framework/Kit")),
             QStringLiteral("Versions/Current/Kit"));
    QCOMPARE(linkTarget(bundle + QStringLiteral("/Contents/Resources/launcher")), QStringLiteral("../MacOS/Lorvane"));
    // Read through the link, the content is the new program, so the link leads into the new
    // bundle.
    QCOMPARE(contentsOf(bundle + QStringLiteral("/Contents/Resources/launcher")), QByteArray("new program"));
    // Folders copied from the read-only image stay writable by their owner, so a later update can remove them.
    QVERIFY(QFileInfo(bundle + QStringLiteral("/Contents/MacOS")).permissions().testFlag(QFile::WriteOwner));

    // The staged copy was checked, for our identifier, before it replaced anything.
    QCOMPARE(m_verifier->asked.size(), 1);
    QVERIFY(m_verifier->asked.first().startsWith(path(QStringLiteral("Applications/.Lorvane-update-"))));
    QVERIFY(m_verifier->asked.first().endsWith(QStringLiteral("/Lorvane.app")));
    QCOMPARE(m_verifier->identifiers, QStringList{QString::fromLatin1(kBundleIdentifier)});

    // Nothing stays: not the old copy, the staging folder, the mount point or the image.
    QCOMPARE(entriesOf(path(QStringLiteral("Applications"))), QStringList{QStringLiteral("Lorvane.app")});
    QCOMPARE(entriesOf(privateFolder()), QStringList());
    QVERIFY(!QFileInfo::exists(image));

    const QStringList log = toolLog();
    QCOMPARE(log.size(), 3);
    // Splitting "[attach][-nobrowse][-readonly][-noautoopen][-mountpoint][path][image]" at "]["
    // puts the mount point in field 5, counted from 0. Its name differs from run to run, so it is
    // taken from the log.
    const QString mountPoint = log.at(0).section(QStringLiteral("]["), 5, 5);
    QVERIFY(QFileInfo(mountPoint).fileName().startsWith(QLatin1String("Lorvane-mount-")));
    QCOMPARE(QFileInfo(mountPoint).absolutePath(), privateFolder());
    QCOMPARE(log.at(0),
             QStringLiteral("[attach][-nobrowse][-readonly][-noautoopen][-mountpoint][%1][%2]").arg(mountPoint, image));
    QCOMPARE(log.at(1), QStringLiteral("[detach][%1][-force]").arg(mountPoint));
    // The staging folder is gone before the detach; the mount point and the image are removed after it.
    QCOMPARE(log.at(2), QStringLiteral("at detach: staging=no mount=yes image=yes"));
}

// attached tells whether the image was mounted by the time of the failure, in which case it must
// also be detached.
void TestAppUpdate::installFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<Kind>("error");
    QTest::addColumn<bool>("attached");
    // The location rows fail before the image is touched: there is no use in mounting it when the
    // application cannot be replaced where it is.
    QTest::newRow("translocated") << QStringLiteral("translocated") << Kind::location << false;
    QTest::newRow("not a bundle") << QStringLiteral("not a bundle") << Kind::location << false;
    QTest::newRow("folder missing") << QStringLiteral("folder missing") << Kind::location << false;
    QTest::newRow("image does not attach") << QStringLiteral("attach fails") << Kind::image << false;
    QTest::newRow("application is a link") << QStringLiteral("app link") << Kind::image << true;
    QTest::newRow("no application") << QStringLiteral("no app") << Kind::image << true;
    QTest::newRow("link leaves the bundle") << QStringLiteral("escaping link") << Kind::image << true;
    QTest::newRow("signature refused") << QStringLiteral("refused") << Kind::signature << true;
    QTest::newRow("other build") << QStringLiteral("other build") << Kind::signature << true;
    QTest::newRow("other identifier") << QStringLiteral("other identifier") << Kind::signature << true;
    // All checks pass in this row and the failure comes in the last step, when there is no
    // installed bundle to replace.
    QTest::newRow("installed application gone") << QStringLiteral("installed gone") << Kind::replace << true;
}

void TestAppUpdate::installFailures()
{
    QFETCH(QString, situation);
    QFETCH(Kind, error);
    QFETCH(bool, attached);
    QString image = newImage(QStringLiteral("good"), kRunningBuild + 1);
    // Only the rows with an unusual image fill this folder. Its existence is what decides further
    // down whether to pack a new image in place of the good one.
    const QString content = path(QStringLiteral("content-odd"));
    AppUpdate::Setup setup = AppUpdate::setup();
    if (situation == QLatin1String("translocated")) {
        // macOS runs a quarantined application from a read-only path containing AppTranslocation.
        // The bundle is complete here, so only that path can cause the refusal.
        setup.applicationBundle = path(QStringLiteral("AppTranslocation/X/Lorvane.app"));
        makeBundle(setup.applicationBundle, "old program", kRunningBuild);
    } else if (situation == QLatin1String("not a bundle")) {
        // Without the .app ending the path does not name a bundle.
        setup.applicationBundle = path(QStringLiteral("Applications/Lorvane"));
    } else if (situation == QLatin1String("folder missing")) {
        setup.applicationBundle = path(QStringLiteral("Gone/Lorvane.app"));
    } else if (situation == QLatin1String("attach fails")) {
        // Makes the tool exit with status 3 after it has logged the call but before it unpacks
        // anything.
        qputenv("LORVANE_TEST_ATTACH_FAILS", "1");
    } else if (situation == QLatin1String("app link")) {
        // The linked bundle is complete and of the right build, so the refusal is about the link
        // itself.
        makeBundle(content + QStringLiteral("/Real.app"), "new program", kRunningBuild + 1);
        QFile::link(QStringLiteral("Real.app"), content + QStringLiteral("/Lorvane.app"));
    } else if (situation == QLatin1String("no app")) {
        makeBundle(content + QStringLiteral("/Other.app"), "new program", kRunningBuild + 1);
    } else if (situation == QLatin1String("escaping link")) {
        makeBundle(content + QStringLiteral("/Lorvane.app"), "new program", kRunningBuild + 1);
        // From Contents/Resources the first two steps up reach the bundle's root, the third leaves
        // the bundle and the fourth goes above the image.
        QVERIFY(QFile::link(QStringLiteral("../../../../Applications"),
                            content + QStringLiteral("/Lorvane.app/Contents/Resources/up")));
    } else if (situation == QLatin1String("refused")) {
        m_verifier->accept = false;
    } else if (situation == QLatin1String("other build")) {
        // The image is two builds ahead while the release names one, so being newer is not enough:
        // the build must be the one announced.
        image = newImage(QStringLiteral("other-build"), kRunningBuild + 2);
    } else if (situation == QLatin1String("other identifier")) {
        makeBundle(content + QStringLiteral("/Lorvane.app"), "new program", kRunningBuild + 1);
        writeFile(content + QStringLiteral("/Lorvane.app/Contents/Info.plist"),
                  infoPlist(QStringLiteral("app.lorvane.other"), QStringLiteral("<string>101</string>")));
    } else if (situation == QLatin1String("installed gone")) {
        // Done after the images are made, so only the installed copy is missing.
        BundleFiles::removeTree(bundlePath());
    }
    if (QFileInfo::exists(content)) {
        image = path(QStringLiteral("downloads/odd.dmg"));
        packImage(content, image);
    }
    AppUpdate::configure(setup);
    // Read after the row's preparation. Where the installed bundle is gone this is empty, and it
    // must still be empty afterwards.
    const QByteArray installedBefore = contentsOf(bundlePath() + QStringLiteral("/Contents/MacOS/Lorvane"));

    const Outcome<Done> outcome = runInstall(image, releaseFor("x"));
    QCOMPARE(outcome.error, std::optional<Kind>(error));
    QCOMPARE(UpdateError(error).description().isEmpty(), false);

    // However it ends, the installed application is untouched and every temporary item is gone.
    QCOMPARE(contentsOf(bundlePath() + QStringLiteral("/Contents/MacOS/Lorvane")), installedBefore);
    QVERIFY(!QFileInfo::exists(image));
    QCOMPARE(entriesOf(privateFolder()), QStringList());
    // Only the staging prefix is looked for, because the rows leave different contents in this
    // folder.
    for (const QString& entry : entriesOf(path(QStringLiteral("Applications"))))
        QVERIFY2(!entry.startsWith(QLatin1String(".Lorvane-update-")), qPrintable(entry));

    const QStringList log = toolLog();
    if (error == Kind::location) {
        // A wrong location must be noticed before the tool is started.
        QCOMPARE(log, QStringList());
    } else if (!attached) {
        // The failed attach is logged, but nothing was mounted, so no detach may follow.
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(QLatin1String("[attach]")));
    } else {
        QCOMPARE(log.size(), 3);
        QVERIFY(log.at(1).startsWith(QLatin1String("[detach]")));
        QCOMPARE(log.at(2), QStringLiteral("at detach: staging=no mount=yes image=yes"));
    }
    // The verifier is asked only once a copy has been staged. That includes the rows where the
    // build or the identifier is wrong, but not those where the image was already refused.
    QCOMPARE(m_verifier->asked.isEmpty(), error != Kind::signature && error != Kind::replace);
}

void TestAppUpdate::installWithoutMountPoint()
{
    // A file squatting on the private folder's name leaves nowhere to mount the image.
    writeFile(privateFolder(), "squatter");
    const QString image = newImage(QStringLiteral("good"), kRunningBuild + 1);
    const Outcome<Done> outcome = runInstall(image, releaseFor("x"));
    // This is not one of the update's own errors: the outcome holds just the text of another
    // exception. Even so the image must be removed.
    QCOMPARE(outcome.error, std::nullopt);
    QVERIFY(!outcome.value);
    QVERIFY(!outcome.otherError.isEmpty());
    QVERIFY(!QFileInfo::exists(image));
    // Without a mount point there is nothing to attach to, so the tool is not called.
    QCOMPARE(toolLog(), QStringList());
}

void TestAppUpdate::installIntoReadOnlyFolder()
{
    // Permission bits do not hold the superuser back, so the installation would succeed and the
    // test would fail.
    if (::geteuid() == 0)
        QSKIP("The superuser may write into any folder");
    const QString image = newImage(QStringLiteral("good"), kRunningBuild + 1);
    const QString applications = path(QStringLiteral("Applications"));
    // Without write permission no staging folder can be created beside the application.
    QFile::setPermissions(applications, QFile::ReadOwner | QFile::ExeOwner);
    const Outcome<Done> outcome = runInstall(image, releaseFor("x"));
    // Restored before the checks, because a failed check returns at once and cleanup() could then
    // not delete the folder's entries.
    QFile::setPermissions(applications, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(outcome.error, std::optional<Kind>(Kind::location));
    QVERIFY(!QFileInfo::exists(image));
}

void TestAppUpdate::linuxVerifierRefusesEveryImage()
{
    // Replaces the fixture's Platform by the plain one, without TestVerifier. The image would
    // otherwise be installable, so the refusal comes from the platform's own verifier.
    Platform::install(testPlatform());
    const QString image = newImage(QStringLiteral("good"), kRunningBuild + 1);
    const Outcome<Done> outcome = runInstall(image, releaseFor("x"));
    QCOMPARE(outcome.error, std::optional<Kind>(Kind::signature));
    QCOMPARE(contentsOf(bundlePath() + QStringLiteral("/Contents/MacOS/Lorvane")), QByteArray("old program"));
}

// Build 101 is expected in all rows. The build is compared as a number, so "+101" matches, but it
// has to be written as a string element.
void TestAppUpdate::verification_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<bool>("verified");
    const QString identifier = QString::fromLatin1(kBundleIdentifier);
    QTest::newRow("matching") << infoPlist(identifier, QStringLiteral("<string>101</string>")) << true;
    QTest::newRow("build with plus") << infoPlist(identifier, QStringLiteral("<string>+101</string>")) << true;
    QTest::newRow("other build") << infoPlist(identifier, QStringLiteral("<string>102</string>")) << false;
    QTest::newRow("build not text") << infoPlist(identifier, QStringLiteral("<integer>101</integer>")) << false;
    QTest::newRow("build not a number") << infoPlist(identifier, QStringLiteral("<string>101a</string>")) << false;
    QTest::newRow("other identifier") << infoPlist(QStringLiteral("app.lorvane.Desktop"),
                                                   QStringLiteral("<string>101</string>"))
                                      << false;
    // Both values are the right one, yet a repeated key is refused, since two readers might choose
    // different entries.
    QTest::newRow("repeated key")
        << infoPlist(identifier, QStringLiteral("<string>101</string><key>CFBundleVersion</key><string>101</string>"))
        << false;
    QTest::newRow("not a property list") << QByteArray("bplist00\x01\x02") << false;
    // The first 150 characters end before the closing tags, so the XML is incomplete.
    QTest::newRow("cut short") << infoPlist(identifier, QStringLiteral("<string>101</string>")).left(150) << false;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestAppUpdate::verification()
{
    QFETCH(QByteArray, info);
    QFETCH(bool, verified);
    const QString app = path(QStringLiteral("check/Lorvane.app"));
    QVERIFY(QDir().mkpath(app + QStringLiteral("/Contents")));
    // Empty means that no file is written, which makes the row about a missing file and not about
    // an empty one.
    if (!info.isEmpty())
        writeFile(app + QStringLiteral("/Contents/Info.plist"), info);
    QCOMPARE(AppUpdate::verified(app, 101), verified);
    // With the verifier refusing, no information file may make up for it: both checks have to
    // pass.
    m_verifier->accept = false;
    QCOMPARE(AppUpdate::verified(app, 101), false);
}

// A link may point anywhere inside the bundle, whether or not something is there, but not outside
// it. Targets are followed step by step from the folder that holds the link.
void TestAppUpdate::copyRefusesEscapingLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("copied");
    QTest::newRow("sibling") << QStringLiteral("Contents/Resources/x") << QStringLiteral("y") << true;
    // From Contents/Resources two steps up reach the bundle's root, which is still inside; the
    // three steps in the row "above the root" are one too many.
    QTest::newRow("up to the root") << QStringLiteral("Contents/Resources/x") << QStringLiteral("../../Contents")
                                    << true;
    QTest::newRow("dangling inside") << QStringLiteral("Contents/x") << QStringLiteral("nowhere") << true;
    QTest::newRow("above the root") << QStringLiteral("Contents/Resources/x") << QStringLiteral("../../../etc")
                                    << false;
    QTest::newRow("absolute") << QStringLiteral("Contents/x") << QStringLiteral("/etc/passwd") << false;
    // Starting in Contents at depth 1, Resources goes down to 2 and the three steps up lead to 1,
    // 0 and -1. Looking only at the beginning of the target would miss this.
    QTest::newRow("up after a name") << QStringLiteral("Contents/x") << QStringLiteral("Resources/../../..") << false;
    QTest::newRow("at the root") << QStringLiteral("x") << QStringLiteral("..") << false;
}

void TestAppUpdate::copyRefusesEscapingLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, copied);
    const QString source = path(QStringLiteral("source/Lorvane.app"));
    makeBundle(source, "program", 101);
    // Some rows place the link in a folder that has to exist first.
    QDir().mkpath(QFileInfo(source + QLatin1Char('/') + link).absolutePath());
    QVERIFY(QFile::link(target, source + QLatin1Char('/') + link));
    const QString copy = path(QStringLiteral("copy/Lorvane.app"));
    QDir().mkpath(path(QStringLiteral("copy")));
    QCOMPARE(BundleFiles::copy(source, copy), copied);
    // The link's text must be kept exactly, which can be compared for a dangling link too.
    if (copied)
        QCOMPARE(linkTarget(copy + QLatin1Char('/') + link), target);
}

void TestAppUpdate::copyKeepsOthersFromWriting()
{
    const QString source = path(QStringLiteral("source/Lorvane.app"));
    makeBundle(source, "program", 101);
    const QString folder = source + QStringLiteral("/Contents/Resources");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/tool"), "#!/bin/sh\n");
    // chmod() is used because it sets exactly these bits, whereas the mode of a newly created file
    // is reduced by the umask.
    QVERIFY(::chmod(QFile::encodeName(folder + QStringLiteral("/tool")).constData(), 0777) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    const QString copy = path(QStringLiteral("copy/Lorvane.app"));
    QDir().mkpath(path(QStringLiteral("copy")));
    QVERIFY(BundleFiles::copy(source, copy));
    // The struct keyword is needed because the function stat() has the same name.
    struct stat status
    {};
    QCOMPARE(::stat(QFile::encodeName(copy + QStringLiteral("/Contents/Resources/tool")).constData(), &status), 0);
    // The mask drops the file type and keeps the permission bits. 0777 without write permission
    // for group and others is 0755, so the tool stays executable.
    QCOMPARE(status.st_mode & 07777, mode_t(0755));
    QCOMPARE(::stat(QFile::encodeName(copy + QStringLiteral("/Contents/Resources")).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0755));
}

// Fixes the shape of the command: -c, the script, "sh" as its $0, then the process ID, the number
// of polls and the program as positional parameters.
void TestAppUpdate::relaunchArguments()
{
    const QStringList arguments = AppUpdate::relaunchArguments(4242, {QStringLiteral("/opt/Lorvane.app/lorvane")});
    QCOMPARE(arguments.size(), 6);
    QCOMPARE(arguments.at(0), QStringLiteral("-c"));
    QCOMPARE(arguments.mid(2), (QStringList{QStringLiteral("sh"), QStringLiteral("4242"), QStringLiteral("300"),
                                            QStringLiteral("/opt/Lorvane.app/lorvane")}));
    // No value is part of the script text.
    QVERIFY(!arguments.at(1).contains(QLatin1String("4242")));
    QVERIFY(!arguments.at(1).contains(QLatin1String("Lorvane.app")));
}

void TestAppUpdate::waiterStartsProgramAfterExit()
{
    // The old process runs until the test ends it.
    qint64 pid = 0;
    // Started detached so that this process is not its parent. An ended child that nobody has
    // waited for keeps its process ID and would still look alive to the waiter.
    QVERIFY(QProcess::startDetached(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, QString(), &pid));
    // Kills the sleeping process if a check fails and the test returns early; otherwise it would
    // run on for ten minutes.
    struct Old
    {
        pid_t pid;
        ~Old()
        {
            if (pid)
                ::kill(pid, SIGKILL);
        }
    } old{pid_t(pid)};
    // Arguments with a space, a command substitution and quotes: they must reach the program
    // letter by letter, without being run or split.
    const QStringList launch{path(QStringLiteral("tools/logger")), QStringLiteral("a folder/Lorvane.app"),
                             QStringLiteral("$(touch injected)"), QStringLiteral("'; touch injected; '\"")};
    QProcess waiter;
    // If the shell did run one of the touch commands, the file would appear in this folder, where
    // the last check looks for it.
    waiter.setWorkingDirectory(m_root->path());
    waiter.start(QString::fromLatin1(AppUpdate::kShell), AppUpdate::relaunchArguments(pid, launch));
    QVERIFY(waiter.waitForStarted());
    // Gives the waiter time for a mistaken early launch before checking that there was none.
    QTest::qWait(300);
    QVERIFY2(!QFileInfo::exists(path(QStringLiteral("launch.log"))), "launched before the old process ended");
    // Setting the ID to 0 first keeps the guard from sending a second signal to a number that the
    // system may have given to another process.
    QCOMPARE(::kill(std::exchange(old.pid, 0), SIGTERM), 0);
    QVERIFY(waiter.waitForFinished(60000));
    QCOMPARE(waiter.exitCode(), 0);
    // The logger writes its arguments but not its own path, so the first entry is left out of the
    // comparison.
    QCOMPARE(
        QString::fromUtf8(contentsOf(path(QStringLiteral("launch.log")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        launch.mid(1));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("injected"))));
}

void TestAppUpdate::waiterGivesUp()
{
    // This process outlives the waiter, which stops polling after its bound and launches nothing.
    QProcess waiter;
    // The last argument replaces the usual 300 polls by 3, so the test does not have to wait for
    // the full bound.
    waiter.start(
        QString::fromLatin1(AppUpdate::kShell),
        AppUpdate::relaunchArguments(QCoreApplication::applicationPid(), {path(QStringLiteral("tools/logger"))}, 3));
    QVERIFY(waiter.waitForFinished(60000));
    QCOMPARE(waiter.exitCode(), 1);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("launch.log"))));
}

void TestAppUpdate::relaunchStartsWaiterAndQuits()
{
    AppUpdate::Setup setup = AppUpdate::setup();
    // The logger takes the shell's place and writes down the arguments that it would have
    // received, so nothing is really relaunched.
    setup.shell = path(QStringLiteral("tools/logger"));
    AppUpdate::configure(setup);
    QVERIFY(AppUpdate::relaunch());
    QCOMPARE(m_quits, 1);
    // The started process runs on its own, so its file is waited for. The logger writes to another
    // name and renames it at the end, so once the file exists it is complete.
    QTRY_VERIFY(QFileInfo::exists(path(QStringLiteral("launch.log"))));
    // The new program is looked for inside the bundle under the name of the running executable,
    // which here is that of the test.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QStringList expected =
        AppUpdate::relaunchArguments(QCoreApplication::applicationPid(), {bundlePath() + QLatin1Char('/') + program});
    // The script spans no lines, so the logged lines are the arguments one by one.
    QCOMPARE(
        QString::fromUtf8(contentsOf(path(QStringLiteral("launch.log")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        expected);
}

void TestAppUpdate::relaunchWithoutShellStillQuits()
{
    // The installed files are already the new version's; the old process must not run on against them.
    AppUpdate::Setup setup = AppUpdate::setup();
    // Nothing exists at this path, so starting the waiter fails and relaunch() returns false. The
    // quit callback must run once all the same.
    setup.shell = path(QStringLiteral("tools/missing-shell"));
    AppUpdate::configure(setup);
    QVERIFY(!AppUpdate::relaunch());
    QCOMPARE(m_quits, 1);
}

// As the class is declared in this .cpp file, its moc output is included after it.
LORVANE_TEST_GUILESS_MAIN(TestAppUpdate)
#include "tst_appupdate.moc"
