/*
 * Turns release data from JSON into a record and decides whether that record may be installed.
 * fromJson only decodes, so a decoded record is still unchecked. validated then tests build,
 * version, digest, size and address in turn and returns a copy only when all of them pass.
 */
#include "session/update/ReleaseInfo.h"

#include "core/json/Json.h"

#include <QRegularExpression>

namespace lorvane {

namespace {

const QRegularExpression& versionPattern()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,4}(\\.[0-9]{1,4}){1,3}")));
    return pattern;
}

const QRegularExpression& digestPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return pattern;
}

// The image must come from the manifest's own host on the same scheme and port, as a plain ".dmg" file.
bool isImageAddress(const QString& text, const QUrl& base)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    // An unwritten port reads as -1, so it equals only another unwritten one.
    if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port())
        return false;
    // An "@" in the authority means a user part, even an empty one.
    if (!url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')))
        return false;
    const QString name = url.fileName(QUrl::FullyDecoded);
    // A name without a dot gives -1 and ".dmg" gives 0, so both are refused; "App.DMG" passes.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.mid(dot + 1).toLower() == QLatin1String("dmg");
}

} // namespace

ReleaseInfo ReleaseInfo::fromJson(const QJsonValue& value)
{
    const Json::Reader reader(value, "ReleaseInfo");
    // Positional: the order must follow the field declarations.
    return {reader.string("version"), reader.integer("build"), reader.string("url"), reader.string("sha256"),
            reader.optionalInteger("size")};
}

QJsonObject ReleaseInfo::toJson() const
{
    return Json::Writer()
        .set("version", version)
        .set("build", build)
        .set("url", url)
        .set("sha256", sha256)
        .set("size", size)
        .object();
}

std::optional<ReleaseInfo> ReleaseInfo::validated(const QUrl& base, qint64 current) const
{
    // An equal build is refused too: 120 over 120 gives nothing.
    if (build <= current || build > ReleaseRules::kHighestBuild)
        return std::nullopt;
    if (!versionPattern().match(version).hasMatch())
        return std::nullopt;
    if (!digestPattern().match(sha256).hasMatch())
        return std::nullopt;
    if (size && (*size < 1 || *size > ReleaseRules::kLargestImage))
        return std::nullopt;
    if (!isImageAddress(url, base))
        return std::nullopt;
    return *this;
}

} // namespace lorvane
