#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace lorvane {

/// What the About pane shows and opens, without widgets.
namespace AboutRules {

/// The version shown when the build names none.
inline constexpr char kFallbackVersion[] = "0.1.0";
/// The licence notices beside the installed program, relative to the folder of its executable: the build
/// copies them to the same place under the build folder, so a program run from the build finds them too.
inline constexpr char kNoticesPath[] = "../share/doc/lorvane/THIRD_PARTY_NOTICES.txt";

/// "Version 1.4.0 (212)": the short version, or 0.1.0 without one; the build, or nothing, in parentheses.
QString versionLine(const std::optional<QString>& version, const std::optional<QString>& build);

/// The version the program was built as.
std::optional<QString> builtVersion();

/// The notices file for a program whose executable lies in `programFolder`; nothing when it is not there.
std::optional<QString> noticesFile(const QString& programFolder);

/// A page of the service's site: the origin with `path` appended as a path component; the origin itself for
/// an empty path.
QUrl page(const QUrl& origin, const QString& path);

} // namespace AboutRules

} // namespace lorvane
