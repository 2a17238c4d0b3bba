// Decodes an update manifest from arbitrary bytes as the updater's lookup does, then checks the release
// rules against several running builds and manifest addresses. A record that decodes must survive its way
// through JSON unchanged, and a release that passes the rules must be exactly the decoded record.
#include "core/json/Json.h"
#include "session/update/AppUpdate.h"
#include "session/update/BundleFiles.h"
#include "session/update/ReleaseInfo.h"

#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace lorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)AppUpdate::parseBuild(QString::fromUtf8(bytes));
    // The information file of a downloaded application is untrusted too.
    (void)BundleFiles::propertyListStrings(bytes);

    const std::optional<ReleaseInfo> release = AppUpdate::decodeManifest(bytes);
    if (!release)
        return 0;
    if (bytes.size() > AppUpdate::kManifestLimit)
        std::abort();
    const ReleaseInfo again = ReleaseInfo::fromJson(Json::parse(Json::compact(release->toJson())));
    if (!(again == *release)) {
        std::fprintf(stderr, "release changed on its way through JSON\n");
        std::abort();
    }
    static const QUrl bases[] = {QUrl(QStringLiteral("https://updates.lorvane.example/desktop/latest.json")),
                                 QUrl(QStringLiteral("http://127.0.0.1:8080/desktop/latest.json"))};
    for (const QUrl& base : bases) {
        for (const qint64 current : {qint64(0), qint64(100), std::numeric_limits<qint64>::max()}) {
            const std::optional<ReleaseInfo> valid = release->validated(base, current);
            if (valid && (!(*valid == *release) || valid->build <= current || valid->build > 999'999)) {
                std::fprintf(stderr, "a release passed the rules it breaks\n");
                std::abort();
            }
        }
    }
    return 0;
}
