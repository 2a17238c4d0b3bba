#pragma once

#include <QByteArray>

#include <stop_token>

class QTextDocument;

namespace lorvane {

/// Reads an Office Open XML word-processing document into editor text (see TextConventions.h):
/// paragraphs with their alignment and indents, character emphasis, colours, highlights and shading,
/// hyperlinks, headings and quotes from their paragraph styles, and list paragraphs with their level, kind
/// and visible marker text. Styles are resolved into the characters they format. Formatting the document
/// model cannot keep (fonts, sizes, tables, pictures, text boxes, notes) is read past.
///
/// The archive is untrusted: parts are read only up to the caps below, entry names that would escape the
/// package are refused, XML with a document type declaration is refused (so no entity is ever expanded),
/// and the element nesting and the text produced are bounded.
class DocxReader
{
public:
    enum class Status {
        ok,
        /// The bytes are no zip archive, or the archive holds no main document part.
        notDocx,
        /// A part is not well-formed XML, declares a document type, nests too deeply, is encrypted, or the
        /// archive names an entry outside the package.
        malformed,
        /// A part would unpack to more than `maxPartBytes`, or the parts read to more than `maxTotalBytes`.
        tooLarge,
        /// The text would exceed `maxTextLength` characters, `maxRuns` runs or `maxParagraphs` paragraphs.
        tooLong,
        /// The reading was stopped from outside before it ended.
        stopped,
    };

    /// The main document of a long report is a few megabytes; far more is an archive built to exhaust memory.
    static constexpr qint64 maxPartBytes = 32LL * 1024 * 1024;
    static constexpr qint64 maxTotalBytes = 64LL * 1024 * 1024;
    /// A package of a few hundred parts is large; the name check walks every entry.
    static constexpr qint64 maxEntries = 10'000;
    /// Word processors nest a few dozen elements deep.
    static constexpr int maxElementDepth = 256;
    /// As for RTF: far beyond what a document may hold, so the user is told a file is too long rather than
    /// having it cut silently.
    static constexpr qsizetype maxTextLength = 2'000'000;
    static constexpr qsizetype maxRuns = 200'000;
    static constexpr qsizetype maxParagraphs = 100'000;

    /// Replaces the content of `document` with the DOCX's text. Anything other than `Status::ok` leaves the
    /// document empty. Once `stop` is requested the reading ends within a few milliseconds, with `stopped`.
    static Status read(const QByteArray& docx, QTextDocument& document, std::stop_token stop = {});
};

} // namespace lorvane
