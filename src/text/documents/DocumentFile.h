#pragma once

#include "core/json/RawValue.h"
#include "core/document/RichDocument.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QMimeType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>

class QTextDocument;

namespace lorvane {

/// Why a document file could not be imported or exported; each case has its fixed message.
class DocumentFileError : public std::exception
{
public:
    enum class Kind { unsupported, unreadable, empty, scanned, tooLarge, tooLong };

    explicit DocumentFileError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    /// The fixed English message, which is also the interface text's key.
    QString message() const;
    /// The message in the current interface language.
    QString localizedDescription() const;
    const char* what() const noexcept override;
    bool operator==(const DocumentFileError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

inline size_t qHash(const DocumentFileError& error, size_t salt = 0) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), salt);
}

/// Every case, in order.
inline constexpr std::array<DocumentFileError::Kind, 6> allDocumentFileErrorKinds{
    DocumentFileError::Kind::unsupported, DocumentFileError::Kind::unreadable, DocumentFileError::Kind::empty,
    DocumentFileError::Kind::scanned,     DocumentFileError::Kind::tooLarge,   DocumentFileError::Kind::tooLong};

/// What an import gives: a document that keeps the service contract, or the bytes of an image for text
/// recognition.
class ImportedFile
{
public:
    enum class Kind { document, image };

    static ImportedFile fromDocument(RichDocument document);
    static ImportedFile fromImage(QByteArray bytes);

    Kind kind() const { return m_kind; }
    /// The imported document; empty for an image.
    const RichDocument& document() const { return m_document; }
    /// The image file's bytes, unchanged; empty for a document.
    const QByteArray& image() const { return m_image; }
    bool operator==(const ImportedFile& other) const;

private:
    Kind m_kind = Kind::document;
    RichDocument m_document;
    QByteArray m_image;
};

/// The formats a document can be exported in.
enum class ExportFormat { docx, pdf };

inline size_t qHash(ExportFormat format, size_t salt = 0) noexcept
{
    return ::qHash(static_cast<int>(format), salt);
}

/// Every export format, in order.
inline constexpr std::array<ExportFormat, 2> allExportFormats{ExportFormat::docx, ExportFormat::pdf};

QString toRaw(ExportFormat format);
template <> std::optional<ExportFormat> fromRaw<ExportFormat>(const QString& raw);

/// The content type the save dialog offers for the format; the generic binary type when the system knows
/// no type for "docx".
QMimeType type(ExportFormat format);

/// Document files in and out: plain text, Markdown, RTF, DOCX, HTML and PDF become documents, PNG and JPEG
/// images are handed back for text recognition; documents leave as DOCX or PDF. Stateless; the PDF and
/// export operations need a GUI application (fonts and text layout).
namespace DocumentFile {

/// Files and bytes larger than this are refused ("20 MB").
inline constexpr qint64 kMaxBytes = 20'971'520;
/// A web page that would keep more tags than this once sanitised, or more bytes, is refused as too large: the
/// text reader cannot be stopped, and each tag costs it about half a kilobyte and tens of microseconds. A
/// document's worth of text and formatting needs a small part of either.
inline constexpr qsizetype kMaxHtmlTags = 20'000;
inline constexpr qsizetype kMaxHtmlBytes = 2'097'152;
/// Text beyond this page of a PDF export is not exported.
inline constexpr int kMaxPdfPages = 400;

/// The accepted file-name extensions, lower case, in order.
const QStringList& extensions();

/// The content types the open dialog accepts: one per extension the system knows a type for, in order.
QList<QMimeType> contentTypes();

/// Thrown by an import whose stop was requested before it ended: what it had read is dropped.
class Stopped : public std::exception
{
public:
    const char* what() const noexcept override { return "the import was stopped"; }
};

/// Imports a local file by its URL. Throws `DocumentFileError`, or `Stopped` once `stop` is requested: the
/// import may run on a thread of its own, and the reading of a long PDF ends at the next page.
ImportedFile read(const QUrl& url, std::stop_token stop = {});

/// Imports bytes for a lower-case extension. Throws `DocumentFileError`, or `Stopped` as above.
ImportedFile read(const QByteArray& data, const QString& extension, std::stop_token stop = {});

/// Exports a document. Throws `DocumentFileError`; a DOCX archive that cannot be built throws
/// `DocxWriter::Error`.
QByteArray data(const RichDocument& document, ExportFormat format);

// The steps of import and export, public for their tests.

/// Rich formats read through `rich`.
enum class RichType { rtf, officeOpenXml, html };

/// Line ends made line feeds, runs of three or more line feeds cut to two, both ends trimmed.
QString normalized(const QString& text);

/// Reads a rich format into a document fitted to the contract; pure black text loses its colour. Throws
/// `Stopped` once `stop` is requested.
ImportedFile rich(const QByteArray& bytes, RichType type, const std::stop_token& stop = {});

/// The document when it keeps the contract, else the plain text (`plain`, or the document's own text) as
/// plain paragraphs when that does; throws `empty` or `tooLong` otherwise.
ImportedFile fitted(const RichDocument& document, const std::optional<QString>& plain);

/// The editor text both exports start from: no private block keys, "Helvetica Neue" at print sizes
/// (12 points for body text), larger text bold, heading and quote levels on their paragraphs, and text
/// without a colour of its own in black.
std::unique_ptr<QTextDocument> printable(const RichDocument& document);

QByteArray docx(const RichDocument& document);
QByteArray pdf(const RichDocument& document);

} // namespace DocumentFile

} // namespace lorvane
