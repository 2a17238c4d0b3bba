/*
 * Works out the version line, the notices file and page addresses from the arguments, the build's
 * macro and the file system, and keeps no state between calls.
 */
#include "settings/panes/AboutRules.h"

#include "core/Localization.h"

#include <QDir>
#include <QFileInfo>

namespace lorvane::AboutRules {

QString versionLine(const std::optional<QString>& version, const std::optional<QString>& build)
{
    return lorvane::tr(QStringLiteral("Version")) + QLatin1Char(' ') +
           version.value_or(QString::fromLatin1(kFallbackVersion)) + QStringLiteral(" (") + build.value_or(QString()) +
           QLatin1Char(')');
}

std::optional<QString> builtVersion()
{
#ifdef LORVANE_VERSION
    // The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
    return QStringLiteral(LORVANE_VERSION);
#else
    return std::nullopt;
#endif
}

std::optional<QString> noticesFile(const QString& programFolder)
{
    const QFileInfo file(QDir(programFolder).filePath(QString::fromLatin1(kNoticesPath)));
    // Tested before the path is resolved, since canonicalFilePath() returns an empty string for a
    // file that does not exist. Resolving removes the ".." of kNoticesPath and follows symbolic
    // links.
    if (!file.isFile() || !file.isReadable())
        return std::nullopt;
    return file.canonicalFilePath();
}

QUrl page(const QUrl& origin, const QString& path)
{
    QUrl url = origin;
    QString joined = url.path();
    if (!path.isEmpty()) {
        // Leaves exactly one slash at the joint: "/app/" and "account" give "/app/account", and so
        // do "/app" and "/account".
        while (joined.endsWith(QLatin1Char('/')))
            joined.chop(1);
        joined += path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    }
    url.setPath(joined);
    return url;
}

} // namespace lorvane::AboutRules
