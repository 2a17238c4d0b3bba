#include "text/documents/DocumentFile.h"

#include "core/Localization.h"
#include "core/document/Unicode.h"
#include "text/documents/PdfReaderModule.h"
#include "platform/LoadableModule.h"
#include "platform/RegularFile.h"
#include "text/docx/DocxReader.h"
#include "text/docx/DocxWriter.h"
#include "text/ListParagraphs.h"
#include "text/RichBridge.h"
#include "text/html/HtmlSanitizer.h"
#include "text/rtf/RtfReader.h"
#include "text/TextConventions.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>

#include <functional>

namespace lorvane {

namespace {

using Kind = DocumentFileError::Kind;

[[noreturn]] void fail(Kind kind)
{
    throw DocumentFileError(kind);
}

// ---------------------------------------------------------------------------------------------------------
// Text files

bool validUtf16(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0)
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Counts toward the document limit the characters of a text that every later step keeps: those that do not
// begin with white space, which line-end normalising and trimming never touch. Once the count is past the
// limit the text is too long whatever follows, so the rest is not looked at.
class LengthGuard
{
public:
    /// False once the text seen so far is surely longer than a document may be. `text` ends where a character
    /// ends, as a page does.
    bool add(QStringView text)
    {
        // The grapheme finder works out every break of the text it is given before its first step, which for
        // a text of megabytes takes longer than reading it: the text is given in pieces, each cut where a
        // grapheme surely ends, so that the count stops with the piece that passes the limit.
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype to = std::min(text.size(), from + kPiece);
            while (to < text.size() && !surelyBreaksBefore(text, to))
                ++to;
            if (!addPiece(text.sliced(from, to - from)))
                return false;
            from = to;
        }
        return true;
    }

    /// As `add`, for a text told in parts as it is decoded: the end of a part that may still belong to a
    /// character with the next part waits for it, until the `last` part.
    bool addPart(QStringView part, bool last)
    {
        m_waiting.append(part);
        qsizetype end = m_waiting.size();
        if (!last) {
            while (end > 1 && !surelyBreaksBefore(m_waiting, end - 1))
                --end;
            end = end > 1 ? end - 1 : 0;
        }
        const bool fits = add(QStringView(m_waiting).first(end));
        m_waiting.remove(0, end);
        return fits;
    }

private:
    static constexpr qsizetype kPiece = 16'384;

    // Between two ASCII characters a grapheme always ends, but for a carriage return before a line feed: no
    // mark, joiner or prefix that would hold them together is ASCII.
    static bool surelyBreaksBefore(QStringView text, qsizetype at)
    {
        const char16_t before = text.at(at - 1).unicode();
        const char16_t after = text.at(at).unicode();
        return before < 0x80 && after < 0x80 && !(before == u'\r' && after == u'\n');
    }

    bool addPiece(QStringView piece)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
        qsizetype start = 0;
        qsizetype end = 0;
        while ((end = finder.toNextBoundary()) != -1) {
            if (!piece.at(start).isSpace() && ++m_kept > DocumentLimits::characters)
                return false;
            start = end;
        }
        return true;
    }

    qint64 m_kept = 0;
    QString m_waiting;
};

// The first place at or after `at` where `bytes` in `encoding` can be cut without cutting a character in two.
qsizetype characterStart(QStringConverter::Encoding encoding, QByteArrayView bytes, qsizetype at)
{
    if (encoding == QStringConverter::Utf8) {
        while (at < bytes.size() && (static_cast<uchar>(bytes[at]) & 0xC0) == 0x80)
            ++at;
        return at;
    }
    // UTF-16: whole code units, never between the two halves of a surrogate pair.
    at += at % 2;
    while (at + 1 < bytes.size()) {
        const auto first = static_cast<uchar>(bytes[at]);
        const auto second = static_cast<uchar>(bytes[at + 1]);
        const char16_t unit =
            encoding == QStringConverter::Utf16LE ? char16_t(first | second << 8) : char16_t(first << 8 | second);
        if (!QChar::isLowSurrogate(unit))
            break;
        at += 2;
    }
    return std::min(at, bytes.size());
}

/// Told, after each piece of the bytes is decoded, the text so far, where the piece's text starts in it and
/// whether it was the last piece; false ends the decoding there.
using DecodedPiece = std::function<bool(const QString& text, qsizetype pieceStart, bool last)>;

// The text of `bytes` in `encoding`, or nothing when they are not valid text in it. With `decoded`, the
// bytes are decoded a piece at a time, each told to it as it comes: once it says no, the text so far is
// returned, the rest not decoded. Throws `Stopped` once `stop` is requested.
std::optional<QString> decodedInPieces(QStringConverter::Encoding encoding, QByteArrayView bytes,
                                       const DecodedPiece& decoded, const std::stop_token& stop)
{
    constexpr qsizetype kDecodePiece = 1 << 18;
    QString text;
    // Room for all of the text from the start: each piece is decoded straight into it, never moved again.
    // What no piece reaches is never touched, so a text refused after its first pieces costs only those.
    text.reserve(QStringDecoder(encoding).requiredSpace(bytes.size()));
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype to =
            decoded ? characterStart(encoding, bytes, std::min(bytes.size(), from + kDecodePiece)) : bytes.size();
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const qsizetype before = text.size();
        const QByteArrayView piece = bytes.sliced(from, to - from);
        text.resize(before + decoder.requiredSpace(piece.size()));
        const QChar* const end = decoder.appendToBuffer(text.data() + before, piece);
        text.resize(end - text.constData());
        if (decoder.hasError())
            return std::nullopt;
        if (stop.stop_requested())
            throw DocumentFile::Stopped();
        from = to;
        if (decoded && !decoded(text, before, from == bytes.size()))
            return text;
    }
    return text;
}

// The text of `bytes` in `encoding`, or nothing when they are not valid text in it. With a `guard` the bytes
// are decoded a piece at a time and counted as they go: once the text is surely too long, `tooLong` is set
// and the text so far is returned, the rest not decoded.
std::optional<QString> strictly(QStringConverter::Encoding encoding, QByteArrayView bytes, const std::stop_token& stop,
                                LengthGuard* guard = nullptr, bool* tooLong = nullptr)
{
    if (!guard)
        return decodedInPieces(encoding, bytes, {}, stop);
    return decodedInPieces(
        encoding, bytes,
        [guard, tooLong](const QString& text, qsizetype pieceStart, bool last) {
            *tooLong = !guard->addPart(QStringView(text).sliced(pieceStart), last);
            return !*tooLong;
        },
        stop);
}

std::optional<QString> utf16(QStringConverter::Encoding encoding, QByteArrayView bytes, LengthGuard& guard,
                             bool& tooLong, const std::stop_token& stop)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    auto text = strictly(encoding, bytes, stop, &guard, &tooLong);
    if (!text || !validUtf16(*text))
        return std::nullopt;
    return text;
}

// UTF-16 without a byte-order mark shows itself by its zero bytes: the high byte of every Latin character,
// space and line end, always on the same side of each pair. Text in UTF-8 has no zero bytes at all.
std::optional<QStringConverter::Encoding> utf16ByZeros(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() % 2 != 0 || !bytes.contains('\0'))
        return std::nullopt;
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0)
            (i % 2 == 0 ? even : odd) += 1;
    }
    const qsizetype units = bytes.size() / 2;
    const qsizetype enough = std::max<qsizetype>(1, units / 32);
    if (even == 0 && odd >= enough)
        return QStringConverter::Utf16LE;
    if (odd == 0 && even >= enough)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// UTF-8, or UTF-16 when a byte-order mark or the zero bytes say so; a leading byte-order mark is not text.
// Trying UTF-16 on whatever is not UTF-8 would turn every even-length file in another encoding into
// nonsense characters instead of telling the user the file cannot be read. The text is counted by `guard` as
// it is decoded; once it is surely too long, `tooLong` is set and the rest of the bytes is not looked at.
std::optional<QString> decodedText(const QByteArray& bytes, LengthGuard& guard, bool& tooLong,
                                   const std::stop_token& stop)
{
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return strictly(QStringConverter::Utf8, view.sliced(3), stop, &guard, &tooLong);
    if (view.startsWith("\xFF\xFE"))
        return utf16(QStringConverter::Utf16LE, view.sliced(2), guard, tooLong, stop);
    if (view.startsWith("\xFE\xFF"))
        return utf16(QStringConverter::Utf16BE, view.sliced(2), guard, tooLong, stop);
    if (const auto encoding = utf16ByZeros(view))
        return utf16(*encoding, view, guard, tooLong, stop);
    // Zero bytes are valid UTF-8 but never part of a text file: such a file is binary data with a text name.
    if (view.contains('\0'))
        return std::nullopt;
    return strictly(QStringConverter::Utf8, view, stop, &guard, &tooLong);
}

ImportedFile plainText(const QByteArray& bytes, const std::stop_token& stop)
{
    // A text of many times the limit is refused once its first part is read, before the rest is decoded or
    // anything is split into paragraphs.
    LengthGuard guard;
    bool tooLong = false;
    const auto text = decodedText(bytes, guard, tooLong, stop);
    if (!text)
        fail(Kind::unreadable);
    if (tooLong)
        fail(Kind::tooLong);
    return DocumentFile::fitted(RichDocument::fromText(DocumentFile::normalized(*text)), std::nullopt);
}

ImportedFile html(const QByteArray& bytes, const std::stop_token& stop)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Sanitising and reading a page of megabytes takes seconds. A page whose shown text is surely too long is
    // refused before, as soon as the part decoded so far shows enough, without decoding the rest. That part
    // is looked at again each time it has doubled, so that no page is gone through more than about twice.
    // A page that is not all UTF-8 is unreadable however long it is: only a valid one is looked at early.
    qsizetype nextLook = 0;
    bool tooLong = false;
    const DecodedPiece look = [&nextLook, &tooLong, &stop](const QString& text, qsizetype, bool last) {
        if (!last && text.size() < nextLook)
            return true;
        nextLook = 2 * text.size();
        constexpr qint64 limit = DocumentLimits::characters;
        tooLong = HtmlSanitizer::shownCharactersAtLeast(text, limit, last, stop) > limit;
        if (stop.stop_requested())
            throw DocumentFile::Stopped();
        return !tooLong;
    };
    const auto text = decodedInPieces(QStringConverter::Utf8, view, view.isValidUtf8() ? look : DecodedPiece(), stop);
    if (!text)
        fail(Kind::unreadable);
    if (tooLong)
        fail(Kind::tooLong);
    // The text reader's cost is in its elements, empty ones as much as any, and in its text, shown or not: a
    // page of nothing but millions of empty elements would take a minute and gigabytes to read, and could not
    // be stopped meanwhile.
    const std::optional<QByteArray> sanitized = HtmlSanitizer::sanitize(*text, DocumentFile::kMaxHtmlTags, stop);
    if (stop.stop_requested())
        throw DocumentFile::Stopped();
    if (!sanitized || sanitized->size() > DocumentFile::kMaxHtmlBytes)
        fail(Kind::tooLarge);
    return DocumentFile::rich(*sanitized, DocumentFile::RichType::html, stop);
}

// ---------------------------------------------------------------------------------------------------------
// PDF import

// The PDF reader module, loaded on the first PDF import on whichever thread imports first; null when it is
// missing or of another version. It stays loaded for the life of the process.
const PdfReaderModule::Entry* pdfReaderModule()
{
    static const PdfReaderModule::Entry* const entry = LoadableModule::besideProgram<PdfReaderModule::Entry>(
        PdfReaderModule::kRelativePath, PdfReaderModule::kEntryPoint, PdfReaderModule::kVersion);
    return entry;
}

ImportedFile pdfText(const QByteArray& bytes, const std::stop_token& stop)
{
    // Without the reader no PDF can be read, whatever it holds.
    const PdfReaderModule::Entry* reader = pdfReaderModule();
    QStringList pageTexts;
    // The pages are read until the text is surely too long: a book of thousands of pages is refused after
    // its first few instead of after reading and freeing them all.
    LengthGuard guard;
    bool tooLong = false;
    const auto more = [&guard, &tooLong, &stop](const QString& page) {
        return !stop.stop_requested() && !(tooLong = !guard.add(page));
    };
    if (!reader || !reader->pageTexts(bytes, &pageTexts, more))
        fail(Kind::unreadable);
    if (stop.stop_requested())
        throw DocumentFile::Stopped();
    if (tooLong)
        fail(Kind::tooLong);

    QStringList pages;
    for (const QString& text : std::as_const(pageTexts)) {
        if (!Unicode::trimmed(text).isEmpty())
            pages << text;
    }
    const QString text = DocumentFile::normalized(pages.join(QStringLiteral("\n\n")));
    if (text.isEmpty())
        fail(Kind::scanned);
    return DocumentFile::fitted(RichDocument::fromText(text), std::nullopt);
}

// ---------------------------------------------------------------------------------------------------------
// Export

// The editor sizes fonts in pixels, one pixel to the point; imported text may carry point sizes.
std::optional<qreal> sizeOf(const QTextCharFormat& format)
{
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        return format.intProperty(QTextFormat::FontPixelSize);
    return std::nullopt;
}

// The print face. Where it is not installed, fontconfig's metric aliases pick a face with Helvetica's
// metrics (Nimbus Sans, TeX Gyre Heros, Liberation Sans); a list of names alone would fall back to the
// default sans-serif face, because only the first name's fallbacks are ever asked for.
const QStringList& printFamilies()
{
    static const QStringList families = [] {
        QStringList list{QStringLiteral("Helvetica Neue")};
        if (!QFontDatabase::hasFamily(list.first())) {
            // Qt names the face with its foundry ("Nimbus Sans [urw]"), a form a family list does not match.
            static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
            const QString metricAlias = QFontInfo(QFont(QStringLiteral("Helvetica"))).family().remove(foundry);
            if (!metricAlias.isEmpty())
                list << metricAlias;
        }
        return list;
    }();
    return families;
}

constexpr qreal kBaseSize = 15;
constexpr qreal kMarkerInset = 6;
constexpr qreal kReferenceDpi = 96;
constexpr qreal kPrintBaseSize = 12;

// The page and its text area, in points (A4 less 64-point margins).
constexpr qreal kPageMargin = 64;
constexpr qreal kTextWidth = 467;
constexpr qreal kTextHeight = 714;

// A character format without the private keys, in the print face at print size: larger than body text is
// also bold.
QTextCharFormat printFormat(QTextCharFormat format)
{
    format.clearProperty(TextConventions::BlockProperty);
    format.clearProperty(TextConventions::IndentProperty);
    if (const auto size = sizeOf(format)) {
        const bool bold = format.fontWeight() >= QFont::Bold || *size > kBaseSize;
        format.clearProperty(QTextFormat::FontPixelSize);
        format.clearProperty(QTextFormat::FontFamilies);
        format.setFontFamilies(printFamilies());
        format.setFontPointSize(*size * kPrintBaseSize / kBaseSize);
        if (bold)
            format.setFontWeight(QFont::Bold);
    }
    return format;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

QString DocumentFileError::message() const
{
    switch (m_kind) {
    case Kind::unsupported:
        return QStringLiteral("Use a TXT, Markdown, RTF, DOCX, HTML or PDF file, or a PNG or JPEG image.");
    case Kind::unreadable:
        return QStringLiteral("This file could not be read.");
    case Kind::empty:
        return QStringLiteral("No text was found in this file.");
    case Kind::scanned:
        return QStringLiteral("This PDF has no text layer. Capture the page area to recognize its text.");
    case Kind::tooLarge:
        return QStringLiteral("This file is too large. Use a file up to 20 MB.");
    case Kind::tooLong:
        return QStringLiteral("This file is too long. Lorvane accepts up to 24,000 characters per document.");
    }
    return {};
}

QString DocumentFileError::localizedDescription() const
{
    return tr(message());
}

const char* DocumentFileError::what() const noexcept
{
    switch (m_kind) {
    case Kind::unsupported:
        return "lorvane::DocumentFileError::unsupported";
    case Kind::unreadable:
        return "lorvane::DocumentFileError::unreadable";
    case Kind::empty:
        return "lorvane::DocumentFileError::empty";
    case Kind::scanned:
        return "lorvane::DocumentFileError::scanned";
    case Kind::tooLarge:
        return "lorvane::DocumentFileError::tooLarge";
    case Kind::tooLong:
        return "lorvane::DocumentFileError::tooLong";
    }
    return "lorvane::DocumentFileError";
}

ImportedFile ImportedFile::fromDocument(RichDocument document)
{
    ImportedFile file;
    file.m_kind = Kind::document;
    file.m_document = std::move(document);
    return file;
}

ImportedFile ImportedFile::fromImage(QByteArray bytes)
{
    ImportedFile file;
    file.m_kind = Kind::image;
    file.m_image = std::move(bytes);
    return file;
}

bool ImportedFile::operator==(const ImportedFile& other) const
{
    return m_kind == other.m_kind && m_document == other.m_document && m_image == other.m_image;
}

QString toRaw(ExportFormat format)
{
    switch (format) {
    case ExportFormat::docx:
        return QStringLiteral("docx");
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    }
    return {};
}

template <> std::optional<ExportFormat> fromRaw<ExportFormat>(const QString& raw)
{
    for (const ExportFormat format : allExportFormats) {
        if (toRaw(format) == raw)
            return format;
    }
    return std::nullopt;
}

QMimeType type(ExportFormat format)
{
    const QMimeDatabase database;
    if (format == ExportFormat::pdf)
        return database.mimeTypeForName(QStringLiteral("application/pdf"));
    const QMimeType docx = database.mimeTypeForFile(QStringLiteral("Lorvane.docx"), QMimeDatabase::MatchExtension);
    if (docx.isValid() && !docx.isDefault())
        return docx;
    return database.mimeTypeForName(QStringLiteral("application/octet-stream"));
}

namespace DocumentFile {

const QStringList& extensions()
{
    static const QStringList list = {QStringLiteral("txt"),      QStringLiteral("text"), QStringLiteral("md"),
                                     QStringLiteral("markdown"), QStringLiteral("rtf"),  QStringLiteral("docx"),
                                     QStringLiteral("html"),     QStringLiteral("htm"),  QStringLiteral("pdf"),
                                     QStringLiteral("png"),      QStringLiteral("jpg"),  QStringLiteral("jpeg")};
    return list;
}

QList<QMimeType> contentTypes()
{
    const QMimeDatabase database;
    QList<QMimeType> types;
    for (const QString& extension : extensions()) {
        // The generic binary type is the database's answer for an extension it does not know.
        const QMimeType type =
            database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault() && !type.name().startsWith(QLatin1String("inode/")))
            types << type;
    }
    return types;
}

ImportedFile read(const QUrl& url, std::stop_token stop)
{
    if (!url.isLocalFile())
        fail(Kind::unsupported);
    const QString path = url.toLocalFile();
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension.isEmpty() || !extensions().contains(extension))
        fail(Kind::unsupported);

    // Opened without waiting, then checked: a pipe swapped in for the file, or a file another program holds a
    // lease on, would otherwise hold the import, and with it the end of the program, for as long as they like.
    // A file that is gone or cannot be looked at is a file that cannot be read, whatever its name.
    RegularFile::Contents contents = RegularFile::read(path, kMaxBytes);
    switch (contents.outcome) {
    case RegularFile::Outcome::read:
        break;
    case RegularFile::Outcome::tooLarge:
        fail(Kind::tooLarge);
    case RegularFile::Outcome::missing:
    case RegularFile::Outcome::notRegular:
    case RegularFile::Outcome::failed:
        fail(Kind::unreadable);
    }
    return read(std::move(contents.bytes), extension, std::move(stop));
}

ImportedFile read(const QByteArray& data, const QString& extension, std::stop_token stop)
{
    if (stop.stop_requested())
        throw Stopped();
    if (data.size() > kMaxBytes)
        fail(Kind::tooLarge);
    if (extension == QLatin1String("png") || extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return ImportedFile::fromImage(data);
    if (extension == QLatin1String("txt") || extension == QLatin1String("text") || extension == QLatin1String("md") ||
        extension == QLatin1String("markdown"))
        return plainText(data, stop);
    if (extension == QLatin1String("rtf"))
        return rich(data, RichType::rtf, stop);
    if (extension == QLatin1String("docx"))
        return rich(data, RichType::officeOpenXml, stop);
    if (extension == QLatin1String("html") || extension == QLatin1String("htm"))
        return html(data, stop);
    if (extension == QLatin1String("pdf"))
        return pdfText(data, stop);
    fail(Kind::unsupported);
}

QString normalized(const QString& text)
{
    static const QRegularExpression blankLines(QStringLiteral("\n{3,}"));
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    result.replace(blankLines, QStringLiteral("\n\n"));
    return Unicode::trimmed(result);
}

ImportedFile rich(const QByteArray& bytes, RichType type, const std::stop_token& stop)
{
    const auto stopIfAsked = [&stop] {
        if (stop.stop_requested())
            throw Stopped();
    };
    std::unique_ptr<QTextDocument> text;
    switch (type) {
    case RichType::rtf: {
        text = std::make_unique<QTextDocument>();
        // The paragraphs are counted as they are read: a file of many times the limit is refused after its
        // first pages instead of after reading it all. What the plain text below drops or turns into line
        // ends does not count.
        LengthGuard guard;
        const RtfReader::Status status = RtfReader::read(
            bytes, *text,
            [&guard](QString paragraph) {
                paragraph.replace(QChar::ObjectReplacementCharacter, u' ');
                paragraph.replace(QChar(0xFDD0), u' ');
                paragraph.replace(QChar(0xFDD1), u' ');
                return guard.add(paragraph);
            },
            stop);
        stopIfAsked();
        // The reader's limits lie far beyond what a document may hold: text past them is too long.
        if (status == RtfReader::Status::tooLarge)
            fail(Kind::tooLong);
        if (status != RtfReader::Status::ok)
            fail(Kind::unreadable);
        break;
    }
    case RichType::officeOpenXml: {
        text = std::make_unique<QTextDocument>();
        const DocxReader::Status status = DocxReader::read(bytes, *text, stop);
        stopIfAsked();
        if (status == DocxReader::Status::tooLong)
            fail(Kind::tooLong);
        if (status != DocxReader::Status::ok)
            fail(Kind::unreadable);
        break;
    }
    case RichType::html:
        text = HtmlSanitizer::read(bytes);
        break;
    }
    stopIfAsked();
    if (!text)
        fail(Kind::unreadable);

    RichDocument document = RichBridge::document(*text);
    stopIfAsked();
    for (RichBlock& block : document.blocks) {
        for (RichRun& run : block.runs) {
            if (run.color == QLatin1String("#000000"))
                run.color.reset();
        }
    }
    // The characters as the text holds them: paragraphs end with a line feed, list markers stay.
    QString plain = text->toRawText();
    plain.replace(QChar::ParagraphSeparator, u'\n');
    plain.replace(QChar(0xFDD0), u'\n');
    plain.replace(QChar(0xFDD1), u'\n');
    plain.remove(QChar::ObjectReplacementCharacter);
    return fitted(document, plain);
}

ImportedFile fitted(const RichDocument& document, const std::optional<QString>& plain)
{
    if (document.text().isEmpty())
        fail(Kind::empty);
    try {
        return ImportedFile::fromDocument(document.validated());
    } catch (const ContractError&) {
    }
    RichDocument plainDocument = RichDocument::fromText(normalized(plain.value_or(document.text())));
    try {
        plainDocument.validated();
    } catch (const ContractError&) {
        fail(Kind::tooLong);
    }
    return ImportedFile::fromDocument(std::move(plainDocument));
}

std::unique_ptr<QTextDocument> printable(const RichDocument& document)
{
    std::unique_ptr<QTextDocument> text = RichBridge::attributed(document);
    text->setUndoRedoEnabled(false);

    QFont base;
    base.setFamilies(printFamilies());
    base.setPointSizeF(kPrintBaseSize);
    text->setDefaultFont(base);

    // Formats are gathered first and applied afterwards: changing a range's format merges and splits the
    // fragments being walked.
    struct Change
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    std::vector<std::pair<int, QTextBlockFormat>> blockFormats;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        // The block's kind travels on as the text system's own heading and quote levels, which the DOCX
        // writer turns into the word processors' styles; the private keys themselves do not leave.
        QString kind;
        if (block.begin() != block.end())
            kind = block.begin().fragment().charFormat().stringProperty(TextConventions::BlockProperty);
        QTextBlockFormat blockFormat = block.blockFormat();
        static const QRegularExpression heading(QRegularExpression::anchoredPattern(QStringLiteral("h([1-6])")));
        if (const auto match = heading.match(kind); match.hasMatch())
            blockFormat.setHeadingLevel(match.captured(1).toInt());
        else if (kind == QLatin1String("blockquote"))
            blockFormat.setProperty(QTextFormat::BlockQuoteLevel, 1);
        if (blockFormat.intProperty(TextConventions::ListLevelsProperty) > 0) {
            // An item's own indent can hide under its level's indentation; the DOCX writer keeps it apart.
            if (block.begin() != block.end()) {
                const QVariant indent = block.begin().fragment().charFormat().property(TextConventions::IndentProperty);
                if (indent.toLongLong() > 0)
                    blockFormat.setProperty(TextConventions::ListIndentProperty, indent.toLongLong());
            }
            // The visible marker sits just inside the first line's indent and the text starts at the head
            // indent, where its wrapped lines continue. Tab positions count from the first line's start.
            blockFormat.setTabPositions({QTextOption::Tab(kMarkerInset, QTextOption::LeftTab),
                                         QTextOption::Tab(-blockFormat.textIndent(), QTextOption::LeftTab)});
        }
        blockFormats.emplace_back(block.position(), blockFormat);

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = printFormat(fragment.charFormat());
            // Text shown in the editor's own text colour prints black, whatever the screen's theme.
            if (!format.hasProperty(QTextFormat::ForegroundBrush))
                format.setForeground(QColor(Qt::black));
            changes.push_back({fragment.position(), fragment.length(), format});
        }
    }
    QTextCursor cursor(text.get());
    for (const auto& [position, format] : blockFormats) {
        cursor.setPosition(position);
        cursor.setBlockFormat(format);
        // The empty paragraphs between blocks take their height from this format.
        cursor.setBlockCharFormat(printFormat(cursor.blockCharFormat()));
    }
    for (const Change& change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    return text;
}

QByteArray docx(const RichDocument& document)
{
    const std::unique_ptr<QTextDocument> text = printable(document);
    // A word processor spaces the items of a list itself: the editor's space between them would double it.
    ListParagraphs::joinItems(*text);
    return DocxWriter::write(*text);
}

QByteArray pdf(const RichDocument& document)
{
    if (document.text().isEmpty())
        fail(Kind::empty);
    const std::unique_ptr<QTextDocument> text = printable(document);

    QBuffer sink;
    if (!sink.open(QIODevice::WriteOnly))
        fail(Kind::unreadable);
    {
        QPdfWriter writer(&sink);
        writer.setCreator(QStringLiteral("Lorvane"));
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(595, 842), QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
            QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin), QPageLayout::Point));
        // Lay the text out against the PDF's own metrics, in pages of the text area, with no padding.
        text->documentLayout()->setPaintDevice(&writer);
        // On a paint device the layout reads tab positions as pixels at the toolkit's reference 96 dpi;
        // ours are points.
        const qreal tabScale = kReferenceDpi / writer.logicalDpiY();
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
            QList<QTextOption::Tab> tabs = block.blockFormat().tabPositions();
            if (tabs.isEmpty())
                continue;
            for (QTextOption::Tab& tab : tabs)
                tab.position *= tabScale;
            QTextBlockFormat format = block.blockFormat();
            format.setTabPositions(tabs);
            QTextCursor(block).setBlockFormat(format);
        }
        text->setDocumentMargin(0);
        text->setPageSize(QSizeF(kTextWidth, kTextHeight));

        const int pages = std::min(text->pageCount(), kMaxPdfPages);
        QPainter painter;
        if (pages < 1 || !painter.begin(&writer))
            fail(Kind::unreadable);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.save();
            // The painter starts at the text area's top-left corner; each page shows its own slice of text.
            const QRectF slice(0, page * kTextHeight, kTextWidth, kTextHeight);
            painter.translate(0, -slice.top());
            painter.setClipRect(slice);
            // Lines on a page's edges touch the next slice too; the layout draws every line its clip touches,
            // and a PDF keeps clipped text, so the clip stays clear of the edges.
            context.clip = slice.adjusted(0, 0.5, 0, -0.5);
            text->documentLayout()->draw(&painter, context);
            painter.restore();
        }
        painter.end();
    }
    return sink.data();
}

QByteArray data(const RichDocument& document, ExportFormat format)
{
    if (document.text().isEmpty())
        fail(Kind::empty);
    switch (format) {
    case ExportFormat::docx:
        return docx(document);
    case ExportFormat::pdf:
        return pdf(document);
    }
    fail(Kind::unsupported);
}

} // namespace DocumentFile

} // namespace lorvane
