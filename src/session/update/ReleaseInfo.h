#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

namespace lorvane {

/// The newest release as the update host's manifest describes it.
struct ReleaseInfo
{
    /// The version shown to the user.
    QString version;
    /// The build number, compared with the running build.
    qint64 build = 0;
    /// Absolute address of the disk image.
    QString url;
    /// SHA-256 of the disk image, 64 lowercase hexadecimal digits.
    QString sha256;
    /// Size of the image in bytes; only its range is checked.
    std::optional<qint64> size;

    /// Throws `JsonDecodingError` when a required field is missing or a field has the wrong type.
    static ReleaseInfo fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    /// The record itself when it passes every rule of a release that may be installed over build `current`
    /// from the manifest at `base`, else nothing.
    std::optional<ReleaseInfo> validated(const QUrl& base, qint64 current) const;

    bool operator==(const ReleaseInfo&) const = default;
};

namespace ReleaseRules {

/// The highest build number a release may carry.
inline constexpr qint64 kHighestBuild = 999'999;
/// The largest disk image accepted, in bytes (300 MiB).
inline constexpr qint64 kLargestImage = 314'572'800;

} // namespace ReleaseRules

} // namespace lorvane
