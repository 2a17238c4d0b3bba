#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

/// File work on application bundles that an update brings.
namespace lorvane::BundleFiles {

/// The largest information file read from a bundle.
inline constexpr qint64 kLargestInfoFile = 1'048'576;

/// Copies the bundle folder `source` to `target`, which must not exist. Links are copied as links; a link
/// whose target is absolute or could lead outside the bundle fails the copy, as does anything that is
/// neither a folder, a regular file nor a link. Permissions are kept without set-user and set-group bits,
/// and folders stay writable by their owner so the copy can be removed again. Returns false, leaving a
/// partial copy behind for the caller to remove, when anything could not be copied.
bool copy(const QString& source, const QString& target, QString* error = nullptr);

/// Removes a file, link or folder tree without following links, making read-only folders writable on
/// the way. Never fails; whatever cannot be removed stays.
void removeTree(const QString& path);

/// The text values of the top-level dictionary of an XML property list, by key; values of other types are
/// left out. Nothing when the bytes are not such a property list or repeat a key.
std::optional<QHash<QString, QString>> propertyListStrings(const QByteArray& xml);

/// `propertyListStrings` of the file "Contents/Info.plist" inside the bundle; nothing when it is missing,
/// not a regular file or larger than `kLargestInfoFile`.
std::optional<QHash<QString, QString>> infoStrings(const QString& bundle);

} // namespace lorvane::BundleFiles
