#include "session/update/BundleFiles.h"

#include <QFile>
#include <QXmlStreamReader>

#include <filesystem>
#include <system_error>

namespace lorvane::BundleFiles {

namespace fs = std::filesystem;

namespace {

// Nobody but the owner may change the installed program: write access for the group or everyone on the
// image is dropped, as are the set-id bits.
constexpr fs::perms kKeptPermissions = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec;

fs::path pathOf(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// A link may climb out of its own folder only by leading "..", and never above the bundle. Every other
// component then descends from a real folder of the copy (links are never followed while copying), and
// links met on the way down are checked by the same rule, so resolving any link ends inside the bundle.
// A ".." after a named component is refused: if that component were a link, ".." would not undo it.
bool staysInside(const fs::path& target, int depth)
{
    if (target.empty() || target.is_absolute() || target.has_root_name())
        return false;
    bool descending = false;
    for (const fs::path& component : target) {
        const std::string name = component.string();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (descending || --depth < 0)
                return false;
        } else {
            descending = true;
        }
    }
    return true;
}

bool fail(QString* error, const fs::path& path, const QString& reason)
{
    if (error)
        *error = QFile::decodeName(QByteArray::fromStdString(path.string())) + QStringLiteral(": ") + reason;
    return false;
}

bool copyFolder(const fs::path& source, const fs::path& target, int depth, QString* error)
{
    std::error_code code;
    if (!fs::create_directory(target, code))
        return fail(error, target, QString::fromStdString(code ? code.message() : "already exists"));
    fs::directory_iterator entries(source, code);
    if (code)
        return fail(error, source, QString::fromStdString(code.message()));
    for (; entries != fs::directory_iterator(); entries.increment(code)) {
        const fs::path from = entries->path();
        const fs::path to = target / from.filename();
        const fs::file_status status = entries->symlink_status(code);
        if (code)
            return fail(error, from, QString::fromStdString(code.message()));
        if (fs::is_symlink(status)) {
            const fs::path link = fs::read_symlink(from, code);
            if (code)
                return fail(error, from, QString::fromStdString(code.message()));
            if (!staysInside(link, depth))
                return fail(error, from, QStringLiteral("link leaves the bundle"));
            fs::create_symlink(link, to, code);
        } else if (fs::is_directory(status)) {
            if (!copyFolder(from, to, depth + 1, error))
                return false;
        } else if (fs::is_regular_file(status)) {
            if (fs::copy_file(from, to, fs::copy_options::none, code))
                fs::permissions(to, status.permissions() & kKeptPermissions, code);
        } else {
            return fail(error, from, QStringLiteral("not a file, folder or link"));
        }
        if (code)
            return fail(error, to, QString::fromStdString(code.message()));
    }
    if (code)
        return fail(error, source, QString::fromStdString(code.message()));
    // Folder permissions are set last, after the folder was filled, and always let the owner write, so a
    // read-only image still gives a copy that a later update can delete.
    const fs::file_status status = fs::symlink_status(source, code);
    if (!code)
        fs::permissions(target, (status.permissions() & kKeptPermissions) | fs::perms::owner_all, code);
    if (code)
        return fail(error, target, QString::fromStdString(code.message()));
    return true;
}

void removePath(const fs::path& path)
{
    std::error_code code;
    const fs::file_status status = fs::symlink_status(path, code);
    if (code)
        return;
    if (fs::is_directory(status)) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, code);
        std::vector<fs::path> children;
        for (fs::directory_iterator entries(path, code); !code && entries != fs::directory_iterator();
             entries.increment(code))
            children.push_back(entries->path());
        for (const fs::path& child : children)
            removePath(child);
    }
    fs::remove(path, code);
}

} // namespace

bool copy(const QString& source, const QString& target, QString* error)
{
    const fs::path from = pathOf(source);
    std::error_code code;
    if (!fs::is_directory(fs::symlink_status(from, code)))
        return fail(error, from, QStringLiteral("not a folder"));
    return copyFolder(from, pathOf(target), 0, error);
}

void removeTree(const QString& path)
{
    if (!path.isEmpty())
        removePath(pathOf(path));
}

std::optional<QHash<QString, QString>> propertyListStrings(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dict"))
        return std::nullopt;
    QHash<QString, QString> values;
    QHash<QString, bool> seen;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("key"))
            return std::nullopt;
        const QString key = reader.readElementText();
        if (reader.hasError() || seen.contains(key) || !reader.readNextStartElement())
            return std::nullopt;
        seen.insert(key, true);
        if (reader.name() == QLatin1String("string"))
            values.insert(key, reader.readElementText());
        else
            reader.skipCurrentElement();
    }
    if (reader.hasError())
        return std::nullopt;
    // The rest of the document must still be well-formed.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return std::nullopt;
    return values;
}

std::optional<QHash<QString, QString>> infoStrings(const QString& bundle)
{
    const fs::path path = pathOf(bundle) / "Contents" / "Info.plist";
    std::error_code code;
    const fs::file_status status = fs::symlink_status(path, code);
    if (code || !fs::is_regular_file(status))
        return std::nullopt;
    QFile file(QFile::decodeName(QByteArray::fromStdString(path.string())));
    if (file.size() > kLargestInfoFile || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kLargestInfoFile + 1);
    if (bytes.size() > kLargestInfoFile)
        return std::nullopt;
    return propertyListStrings(bytes);
}

} // namespace lorvane::BundleFiles
