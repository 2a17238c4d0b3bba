#pragma once

#include "text/docx/DocxReader.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct zip;

namespace lorvane {

/// The zip package of a DOCX file, read from untrusted bytes: entry names that would escape the package are
/// refused, encrypted parts too, and no part unpacks beyond `DocxReader::maxPartBytes`, nor all of them
/// together beyond `DocxReader::maxTotalBytes`, whatever sizes the archive claims.
class DocxPackage
{
public:
    using Status = DocxReader::Status;

    struct Part
    {
        Status status = Status::ok;
        /// Whether the package has an entry of that name.
        bool found = false;
        QByteArray data;
    };

    DocxPackage();
    ~DocxPackage();
    DocxPackage(const DocxPackage&) = delete;
    DocxPackage& operator=(const DocxPackage&) = delete;

    /// Opens the archive and checks its entry names; `notDocx` when the bytes are no zip archive,
    /// `malformed` for too many entries or one that escapes. `bytes` must outlive the package.
    Status open(const QByteArray& bytes);

    /// The part of this name (found without regard to case), unpacked.
    Part part(const QString& name);

    /// The name of a part inside the package for a path, with "." and ".." resolved; none when the path
    /// would leave the package.
    static std::optional<QString> partName(const QString& path);

private:
    struct ZipClose
    {
        void operator()(zip* archive) const;
    };

    std::unique_ptr<zip, ZipClose> m_archive;
    qint64 m_total = 0;
};

/// Namespaces the reader and the writer both name.
namespace DocxNames {
/// Markup compatibility, which tells word processors which markup they may skip.
inline const QString kMarkupCompatibility =
    QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
/// Our own markup inside the documents we write, which word processors skip as the root element tells them.
inline const QString kLorvane = QStringLiteral("urn:app.lorvane.desktop:docx");
} // namespace DocxNames

} // namespace lorvane
