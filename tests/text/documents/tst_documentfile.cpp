/*
 * Feeds byte arrays, fixture files and temporary files to DocumentFile and compares what comes
 * back: an error kind, the texts and formatting of blocks, or the pages of an exported PDF. Most
 * tests are tables, where a `_data` slot adds the rows and the slot of the same name fetches one
 * row at a time. The helpers in the unnamed namespace turn thrown errors and documents into plain
 * values that a row can state. Several inputs are themselves exported by DocumentFile, so a change
 * to the export can make an import test fail. The last tests ask for a stop before or during a
 * read, and hold a lease on the file being read.
 */
#include "text/documents/DocumentFile.h"
#include "core/document/Unicode.h"
#include "platform/LoadableModule.h"
#include "text/documents/PdfReaderModule.h"
#include "text/docx/DocxReader.h"
#include "text/docx/DocxWriter.h"
#include "text/html/HtmlSanitizer.h"
#include "text/rtf/RtfReader.h"
#include "text/TextConventions.h"
#include "support/TestMain.h"
#include "support/FileLease.h"
#include "support/RichRecords.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <atomic>
#include <ctime>
#include <functional>
#include <map>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>

using namespace lorvane;
using Kind = DocumentFileError::Kind;

// Test table columns hold their values as QVariant, so Qt's meta-type system has to know this
// enum. The macro specialises a Qt template and therefore stands at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(lorvane::DocumentFileError::Kind)

namespace {
using test::block;
using test::json;
using test::run;

// Ends the whole run when the fixture is missing. QVERIFY is no use here, because it leaves its
// function with a bare `return` and this one returns a value.
QByteArray documentFixture(const QString& name)
{
    QFile file(QStringLiteral(LORVANE_FIXTURES "/documents/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The error an import or export throws, or none when it succeeds.
std::optional<Kind> errorOf(const std::function<void()>& operation)
{
    // Only DocumentFileError becomes a value. An exception of an unrelated type passes through, so
    // that it is not taken for success or for one of the kinds.
    try {
        operation();
    } catch (const DocumentFileError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// For input that must become a document. An import error still reaches the caller as an exception,
// while an image ends the run.
RichDocument imported(const QByteArray& bytes, const QString& extension)
{
    const ImportedFile file = DocumentFile::read(bytes, extension);
    if (file.kind() != ImportedFile::Kind::document)
        qFatal("not a document");
    return file.document();
}

// Gives one string per block, in order and with the runs joined. An empty block gives an empty
// string, so a position in this list is also the position in `document.blocks`; wordProcessorFiles
// and producedFiles rely on that to get from a text back to its block.
QStringList blockTexts(const RichDocument& document)
{
    QStringList texts;
    for (const RichBlock& b : document.blocks) {
        QString text;
        for (const RichRun& r : b.runs)
            text += r.text;
        texts << text;
    }
    return texts;
}

// Finds the first run whose whole text equals `text`; words that are split over two runs, or are
// only part of one, give null. The pointer leads into `document` and is good only as long as that
// document lives unchanged.
const RichRun* runWithText(const RichDocument& document, const QString& text)
{
    for (const RichBlock& b : document.blocks) {
        for (const RichRun& r : b.runs) {
            if (r.text == text)
                return &r;
        }
    }
    return nullptr;
}

// Joins the copies with blank lines, the mark between paragraphs in plain text. With the default
// word, 401 copies make 401 × 9 + 400 × 2 = 4409 characters, far below 24,000, so only the number
// of paragraphs can get them refused.
QByteArray paragraphs(int count, const QString& text = QStringLiteral("Paragraph"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list.join(QStringLiteral("\n\n")).toUtf8();
}

// Returns -1 when the bytes do not load as a PDF, and then leaves both outputs untouched. The text
// and the size, in points, are those of the first page, and each is written only if the caller
// passed a pointer for it.
int pdfPageCount(const QByteArray& bytes, QString* firstPageText = nullptr, QSizeF* pageSize = nullptr)
{
    // Declared before `pdf` so that it is destroyed after it: the PDF document reads from this
    // device and must not outlive it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() != QPdfDocument::Status::Ready)
        return -1;
    if (firstPageText)
        *firstPageText = pdf.getAllText(0).text();
    if (pageSize)
        *pageSize = pdf.pagePointSize(0);
    return pdf.pageCount();
}

} // namespace

// QtTest finds the slots through the meta-object, runs `x_data` before `x` to fill its table, then
// runs `x` once per row. The class has no fields, so a test shares no state with the others and
// can be run by itself.
class TestDocumentFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vocabulary();
    void importErrors_data();
    void importErrors();
    void fileErrors_data();
    void fileErrors();
    void sizeLimitOnFiles();
    void plainText_data();
    void plainText();
    void images_data();
    void images();
    void wordProcessorFiles_data();
    void wordProcessorFiles();
    void blackTextLosesItsColour_data();
    void blackTextLosesItsColour();
    void producedFiles_data();
    void producedFiles();
    void brokenFormattingFallsBackToPlainText();
    void fitted_data();
    void fitted();
    void exportRefusesEmptyDocuments_data();
    void exportRefusesEmptyDocuments();
    void docxExportReadsBack();
    void docxListIndentsReadBack_data();
    void docxListIndentsReadBack();
    void printable();
    void pdfExport();
    void pdfExportStopsAtPageLimit();
    void pdfReadingStopsWhereItIsTold();
    void stoppedImportGivesNothing_data();
    void stoppedImportGivesNothing();
    void htmlNearTheLimit_data();
    void htmlNearTheLimit();
    void htmlBeyondWhatTheReaderMayHold_data();
    void htmlBeyondWhatTheReaderMayHold();
    void eachReaderEndsOnceStopped_data();
    void eachReaderEndsOnceStopped();
    void stopEndsAnImportUnderWay_data();
    void stopEndsAnImportUnderWay();
    void leasedFileIsRefusedAtOnce();
};

void TestDocumentFile::vocabulary()
{
    // Compares the whole list, so the order of the extensions is fixed as well as their presence.
    QCOMPARE(DocumentFile::extensions(),
             QStringList({"txt", "text", "md", "markdown", "rtf", "docx", "html", "htm", "pdf", "png", "jpg", "jpeg"}));
    QStringList types;
    for (const QMimeType& type : DocumentFile::contentTypes())
        types << type.name();
    QVERIFY(types.contains(QStringLiteral("text/plain")));
    QVERIFY(types.contains(QStringLiteral("application/pdf")));
    QVERIFY(types.contains(QStringLiteral("image/png")));
    QVERIFY(types.contains(QStringLiteral("image/jpeg")));
    // This is the type the MIME database falls back on for what it does not know; in the list it
    // would stand for files of any kind.
    QVERIFY(!types.contains(QStringLiteral("application/octet-stream")));
    // indexOf gives -1 for a missing type, which would pass this comparison; the `contains` checks
    // above rule that out first.
    QVERIFY(types.indexOf(QStringLiteral("text/plain")) < types.indexOf(QStringLiteral("application/pdf")));

    QCOMPARE(toRaw(ExportFormat::docx), QStringLiteral("docx"));
    QCOMPARE(toRaw(ExportFormat::pdf), QStringLiteral("pdf"));
    QCOMPARE(fromRaw<ExportFormat>(QStringLiteral("pdf")), ExportFormat::pdf);
    // Raw names compare exactly, so the upper-case form is no format at all rather than a second
    // spelling of pdf.
    QCOMPARE(fromRaw<ExportFormat>(QStringLiteral("PDF")), std::nullopt);
    QCOMPARE(type(ExportFormat::pdf).name(), QStringLiteral("application/pdf"));
    QVERIFY(type(ExportFormat::docx).suffixes().contains(QStringLiteral("docx")));

    QCOMPARE(DocumentFileError(Kind::tooLarge).message(),
             QStringLiteral("This file is too large. Use a file up to 20 MB."));
    QCOMPARE(DocumentFileError(Kind::tooLong).message(),
             QStringLiteral("This file is too long. Lorvane accepts up to 24,000 characters per document."));
    // The set shows that the kinds differ as errors: two kinds that compared equal would leave
    // fewer than six entries. A new kind in `allDocumentFileErrorKinds` also needs the count below
    // changed.
    QSet<DocumentFileError> errors;
    for (const Kind kind : allDocumentFileErrorKinds) {
        QVERIFY(!DocumentFileError(kind).message().isEmpty());
        errors.insert(DocumentFileError(kind));
    }
    QCOMPARE(errors.size(), 6);
}

void TestDocumentFile::importErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<Kind>("expected");

    // Readable text, so that the rows which use it can be refused for their extension alone.
    const QByteArray text("Some text");
    QTest::newRow("doc") << text << "doc" << Kind::unsupported;
    QTest::newRow("odt") << text << "odt" << Kind::unsupported;
    QTest::newRow("rtfd") << text << "rtfd" << Kind::unsupported;
    QTest::newRow("no extension") << text << "" << Kind::unsupported;
    QTest::newRow("extensions compare exactly") << text << "TXT" << Kind::unsupported;

    // One byte beyond the cap is the smallest size that is refused; sizeLimitOnFiles and the "jpeg
    // at the cap" image row cover the cap itself.
    QTest::newRow("text over the cap") << QByteArray(DocumentFile::kMaxBytes + 1, 'a') << "txt" << Kind::tooLarge;
    QTest::newRow("image over the cap") << QByteArray(DocumentFile::kMaxBytes + 1, 'a') << "png" << Kind::tooLarge;
    // Both the extension and the size are wrong here, and the answer is the size: it has to be
    // checked before the extension.
    QTest::newRow("unknown kind over the cap")
        << QByteArray(DocumentFile::kMaxBytes + 1, 'a') << "doc" << Kind::tooLarge;

    QTest::newRow("empty text file") << QByteArray() << "txt" << Kind::empty;
    QTest::newRow("white space only") << QByteArray(" \r\n\t\n\n  \n") << "md" << Kind::empty;
    // The mark is not text, so what is left after it is only white space.
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF  ") << "text" << Kind::empty;
    // The script's characters do not make the page count as having text.
    QTest::newRow("html without text") << QByteArray("<p> </p><script>alert(1)</script>") << "html" << Kind::empty;

    // Even-length bytes in another encoding must not turn into nonsense UTF-16 characters.
    QTest::newRow("latin-1, even length") << QByteArray("caf\xe9 au lait") << "txt" << Kind::unreadable;
    // Nine bytes cannot be UTF-16, which comes in pairs; the twelve of the row above could be, so
    // there the refusal has to come from the characters they would make.
    QTest::newRow("latin-1, odd length") << QByteArray("caf\xe9 noir") << "txt" << Kind::unreadable;
    // E2 82 starts a three-byte sequence whose last byte is missing.
    QTest::newRow("cut UTF-8 sequence") << QByteArray("ab\xE2\x82") << "txt" << Kind::unreadable;
    // After the little-endian mark come `a`, the lone surrogate D800 and `b`: four units, eight
    // bytes. The literal is split because `b` is a hexadecimal digit and would otherwise be read
    // as part of `\xD8`, and the length is given because the text contains zero bytes.
    QTest::newRow("UTF-16 with an unpaired surrogate") << QByteArray("\xFF\xFE"
                                                                     "a\0\x00\xD8"
                                                                     "b\0",
                                                                     8)
                                                       << "txt" << Kind::unreadable;
    // An even number of zero bytes would also pass as 32 UTF-16 units of value zero; they must not
    // be taken for text.
    QTest::newRow("zero bytes") << QByteArray(64, '\0') << "txt" << Kind::unreadable;
    QTest::newRow("binary data") << QByteArray("\x01\0\0\x02\0\0\x03", 7) << "md" << Kind::unreadable;
    QTest::newRow("html in latin-1") << QByteArray("<p>caf\xe9</p>") << "html" << Kind::unreadable;
    QTest::newRow("rtf that is not rtf") << QByteArray("Just text") << "rtf" << Kind::unreadable;
    // Only the zip signature is right, so recognising the first four bytes cannot be enough to
    // accept a file.
    QTest::newRow("docx that is not a zip") << QByteArray("PK\x03\x04 broken") << "docx" << Kind::unreadable;
    QTest::newRow("pdf that is not a pdf") << QByteArray("%PDF-1.4 nothing") << "pdf" << Kind::unreadable;
    QTest::newRow("password-protected pdf")
        << documentFixture(QStringLiteral("locked.pdf")) << "pdf" << Kind::unreadable;
    // A PDF that opens but has no text gets a kind of its own, while the locked one above, which
    // does not open, is unreadable.
    QTest::newRow("pdf without a text layer")
        << documentFixture(QStringLiteral("scanned.pdf")) << "pdf" << Kind::scanned;

    // One character past the limit; plainText_data has the row with exactly 24,000, which is
    // accepted. The two rows after it pass the paragraph limit by one and the character limit by a
    // wide margin.
    QTest::newRow("24,001 characters") << QByteArray(24001, 'x') << "txt" << Kind::tooLong;
    QTest::newRow("401 paragraphs") << paragraphs(401) << "txt" << Kind::tooLong;
    QByteArray million;
    // Each copy is 18 characters, so the loop ends after 55,556 copies with 1,000,008.
    while (million.size() < 1'000'000)
        million += "Words and spaces, ";
    QTest::newRow("a million characters") << million << "txt" << Kind::tooLong;
    // Text that only its last pages would bring over the limit, and text far over it that is refused after its
    // first pages: the reading stops there, and the answer is the same.
    QStringList lines;
    // The number is padded to four digits, so each line has 21 characters. The first 1400 lines
    // make 29,400 and all 2500 make 52,500, line breaks not counted, both above the 24,000
    // allowed.
    for (int i = 0; i < 2500; ++i)
        lines << QStringLiteral("Line %1 of the book").arg(i, 4, 10, QLatin1Char('0'));
    // The export does not hold its input to the import's length limit, which is what lets these
    // rows be built at all. The text is a single block whose run contains the line feeds.
    const auto pdfOf = [](const QStringList& text) {
        return DocumentFile::data(RichDocument({block("p", {run(text.join(u'\n'))})}), ExportFormat::pdf);
    };
    QTest::newRow("pdf just over the limit") << pdfOf(lines.mid(0, 1400)) << "pdf" << Kind::tooLong;
    QTest::newRow("pdf far over the limit") << pdfOf(lines) << "pdf" << Kind::tooLong;
    // Written by hand, since there is no RTF export. `\par` ends a paragraph, so here the lines
    // are paragraphs of their own, unlike the single block behind the PDF rows.
    const auto rtfOf = [](const QStringList& text) {
        return "{\\rtf1\\ansi " + text.join(QStringLiteral("\\par\n")).toUtf8() + '}';
    };
    QTest::newRow("rtf just over the limit") << rtfOf(lines.mid(0, 1400)) << "rtf" << Kind::tooLong;
    QTest::newRow("rtf far over the limit") << rtfOf(lines) << "rtf" << Kind::tooLong;
}

void TestDocumentFile::importErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(Kind, expected);
    // A read that succeeds gives nullopt, which equals no kind, so a row also fails when its bytes
    // are accepted.
    QCOMPARE(errorOf([&] { DocumentFile::read(bytes, extension); }), expected);
}

// `setUp` says what lies at the path before the read: "file" writes a short text, "folder" makes a
// directory and "fifo" a named pipe. With "none" nothing is made and the path stays missing.
void TestDocumentFile::fileErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<std::optional<Kind>>("expected");

    using Result = std::optional<Kind>;
    // No error is expected although importErrors has "TXT" refused for bytes: the case of a suffix
    // has to be folded on the way from a file's name to its extension.
    QTest::newRow("upper-case extension") << "REPORT.TXT"
                                          << "file" << Result();
    QTest::newRow("no extension") << "notes"
                                  << "file" << Result(Kind::unsupported);
    QTest::newRow("rtfd") << "notes.rtfd"
                          << "file" << Result(Kind::unsupported);
    QTest::newRow("doc") << "notes.doc"
                         << "file" << Result(Kind::unsupported);
    QTest::newRow("odt") << "notes.odt"
                         << "file" << Result(Kind::unsupported);
    QTest::newRow("missing file") << "gone.txt"
                                  << "none" << Result(Kind::unreadable);
    // The name ends in an accepted extension, so the refusal must come from what the path is, not
    // from how it is called.
    QTest::newRow("folder") << "folder.txt"
                            << "folder" << Result(Kind::unreadable);
    QTest::newRow("inside a missing folder") << "missing/inner.md"
                                             << "none" << Result(Kind::unreadable);
    // A plain open of a pipe for reading waits until some program opens it for writing. Nothing
    // ever does here, so a read that simply opened the path would hang the test instead of failing
    // it.
    QTest::newRow("named pipe") << "pipe.txt"
                                << "fifo" << Result(Kind::unreadable);
}

void TestDocumentFile::fileErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, setUp);
    QFETCH(std::optional<Kind>, expected);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (setUp == QLatin1String("file")) {
        // The QFile lives only in this branch; leaving it closes the file and writes out its
        // buffer before the read below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Quarterly report");
    } else if (setUp == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (setUp == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    // Assigned inside the lambda, so it holds a file only when nothing was thrown. That is the
    // case looked at below, where `expected` is empty and the comparison has passed.
    std::optional<ImportedFile> result;
    QCOMPARE(errorOf([&] { result = DocumentFile::read(QUrl::fromLocalFile(path)); }), expected);
    if (!expected)
        QCOMPARE(result->document().text(), QStringLiteral("Quarterly report"));
}

void TestDocumentFile::sizeLimitOnFiles()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("limit.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A file of exactly the cap reads (and is far too long as a document); one byte more is too large.
    QVERIFY(file.resize(DocumentFile::kMaxBytes));
    file.close();
    // The resized file holds only zero bytes. Being refused as unreadable, and not as too large,
    // shows that it got past the size check.
    QCOMPARE(errorOf([&] { DocumentFile::read(QUrl::fromLocalFile(path)); }), Kind::unreadable);
    // The same size again, now filled with letters: the content can be read, so the next limit to
    // refuse it is the document's length.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(DocumentFile::kMaxBytes, 'a'));
    file.close();
    QCOMPARE(errorOf([&] { DocumentFile::read(QUrl::fromLocalFile(path)); }), Kind::tooLong);
    // Appending one byte takes the file past the cap, and the answer changes from too long to too
    // large, although the text is too long as well.
    QVERIFY(file.open(QIODevice::Append));
    file.write("a");
    file.close();
    QCOMPARE(errorOf([&] { DocumentFile::read(QUrl::fromLocalFile(path)); }), Kind::tooLarge);

    // The extension is an accepted one; the URL is refused because it does not name a local file.
    QCOMPARE(errorOf([] { DocumentFile::read(QUrl(QStringLiteral("https://example.com/report.txt"))); }),
             Kind::unsupported);
}

void TestDocumentFile::plainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("expected");

    // A single line end stays in its block as a line feed, whichever style the file uses, and an
    // empty line starts a new block.
    QTest::newRow("windows line ends") << QByteArray("One\r\nline\r\n\r\nTwo") << "txt"
                                       << QStringList{"One\nline", "Two"};
    QTest::newRow("old mac line ends") << QByteArray("One\rline\r\rTwo") << "txt" << QStringList{"One\nline", "Two"};
    // Six line feeds make five empty lines, which still separate two blocks and leave no empty
    // blocks between them.
    QTest::newRow("five blank lines") << QByteArray("First\n\n\n\n\n\nSecond") << "txt"
                                      << QStringList{"First", "Second"};
    // The spaces before the first word and after the last go along with the empty lines.
    QTest::newRow("blank lines at both ends")
        << QByteArray("\n\n\n  First\n\nSecond  \n\n\n") << "text" << QStringList{"First", "Second"};
    QTest::newRow("markdown markup stays") << QByteArray("# Title\n\n* **bold** item\n* [link](https://a.b)") << "md"
                                           << QStringList{"# Title", "* **bold** item\n* [link](https://a.b)"};
    QTest::newRow("utf-8 byte-order mark") << QByteArray("\xEF\xBB\xBFHello") << "markdown" << QStringList{"Hello"};
    QTest::newRow("utf-8 text") << QByteArray("Привіт, café") << "txt" << QStringList{"Привіт, café"};
    // Two bytes of mark and five units make 12 bytes; the last unit is 0414, stored low byte
    // first. The length is passed because a QByteArray made from the bare literal would end at its
    // first zero.
    QTest::newRow("utf-16 little-endian with mark")
        << QByteArray("\xFF\xFEH\0i\0\n\0\n\0\x14\x04", 12) << "txt" << QStringList{"Hi", "Д"};
    QTest::newRow("utf-16 big-endian with mark") << QByteArray("\xFE\xFF\0H\0i", 6) << "txt" << QStringList{"Hi"};
    // Without a mark the byte order must be told from the bytes themselves: in Latin text the zero
    // is the second byte of a pair here and the first in the big-endian row below.
    QTest::newRow("utf-16 little-endian without mark")
        << QByteArray("H\0e\0l\0l\0o\0 \0\x14\x04", 14) << "txt" << QStringList{"Hello Д"};
    QTest::newRow("utf-16 big-endian without mark") << QByteArray("\0O\0k", 4) << "txt" << QStringList{"Ok"};
    // The most paragraphs allowed; 401 are refused in importErrors. With 19 characters each they
    // come to 7600, so the character limit plays no part.
    QTest::newRow("400 paragraphs") << paragraphs(400, QStringLiteral("A modest paragraph.")) << "txt"
                                    << QStringList(400, QStringLiteral("A modest paragraph."));
    QTest::newRow("24,000 characters") << QByteArray(24000, 'x') << "txt" << QStringList{QString(24000, u'x')};
    // A character of a letter and its mark is counted once, wherever a long text is looked at in pieces.
    const QString marked = QStringLiteral("x") + QStringLiteral("e\u0301").repeated(23999);
    // One x and 23,999 accented letters are 24,000 characters but 47,999 UTF-16 units. The x at
    // the front puts the marks at even offsets, so a piece that ends after an even number of units
    // is cut between a letter and its mark.
    QTest::newRow("24,000 characters with marks") << marked.toUtf8() << "txt" << QStringList{marked};
}

void TestDocumentFile::plainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(QStringList, expected);
    const RichDocument document = imported(bytes, extension);
    QCOMPARE(blockTexts(document), expected);
    // Plain text has to come back without structure: the blocks are paragraphs with one run each.
    // The comparison with a run made from the text alone covers the run's other fields at once.
    for (const RichBlock& b : document.blocks) {
        QCOMPARE(b.type, QStringLiteral("p"));
        QCOMPARE(b.runs.size(), std::size_t(1));
        QCOMPARE(b.runs.front(), RichRun(b.runs.front().text));
    }
}

void TestDocumentFile::images_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::newRow("png") << documentFixture(QStringLiteral("pixel.png")) << "png";
    // Bytes are handed on without being decoded: the recogniser reports what it cannot read.
    QTest::newRow("jpg") << QByteArray("\xFF\xD8\xFF\xE0 not decoded") << "jpg";
    // Exactly the cap, the largest size that is still accepted.
    QTest::newRow("jpeg at the cap") << QByteArray(DocumentFile::kMaxBytes, '\xFF') << "jpeg";
}

void TestDocumentFile::images()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    const ImportedFile file = DocumentFile::read(bytes, extension);
    QCOMPARE(file.kind(), ImportedFile::Kind::image);
    // The image has to equal the input byte for byte, so nothing may decode and write it anew on
    // the way.
    QCOMPARE(file.image(), bytes);
}

void TestDocumentFile::wordProcessorFiles_data()
{
    QTest::addColumn<QString>("name");
    // True where the import is to find the heading levels; the RTF and HTML forms of the same page
    // give ordinary paragraphs instead.
    QTest::addColumn<bool>("headings");
    QTest::addColumn<std::optional<qint64>>("indent");
    // The same page saved by a word processor in three formats; the HTML is the page it was made from.
    QTest::newRow("docx") << "formatting.docx" << true << std::optional<qint64>(72);
    QTest::newRow("rtf") << "formatting.rtf" << false << std::optional<qint64>(72);
    QTest::newRow("html") << "formatting.html" << false << std::optional<qint64>(72);
}

void TestDocumentFile::wordProcessorFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, headings);
    QFETCH(std::optional<qint64>, indent);
    // The fixture's suffix serves as the extension, so a row needs only the name to pick the
    // reader.
    const RichDocument document = imported(documentFixture(name), QFileInfo(name).suffix());
    const QStringList texts = blockTexts(document);
    // Looks up a block by its full text, using that `texts` and `document.blocks` share their
    // positions. It ends the run when the text is missing, because a lambda that returns a
    // reference cannot leave through QVERIFY. The reference leads into `document`.
    const auto blockOf = [&](const QString& text) -> const RichBlock& {
        const qsizetype index = texts.indexOf(text);
        if (index < 0)
            qFatal("no block %s", qPrintable(text));
        return document.blocks[std::size_t(index)];
    };

    QCOMPARE(blockOf(QStringLiteral("Quarterly report")).type, headings ? QStringLiteral("h1") : QStringLiteral("p"));
    QCOMPARE(blockOf(QStringLiteral("Details")).type, headings ? QStringLiteral("h2") : QStringLiteral("p"));
    // These lookups need each formatted word to be a run of its own: had the import merged it with
    // its neighbours, or split it, there would be no run with just that text.
    QCOMPARE(runWithText(document, QStringLiteral("bold"))->bold, true);
    QCOMPARE(runWithText(document, QStringLiteral("italic"))->italic, true);
    QCOMPARE(runWithText(document, QStringLiteral("underlined"))->underline, true);
    QCOMPARE(runWithText(document, QStringLiteral("struck"))->strike, true);
    QCOMPARE(runWithText(document, QStringLiteral("red"))->color, QStringLiteral("#c00000"));
    QCOMPARE(runWithText(document, QStringLiteral("highlighted"))->highlight, QStringLiteral("#ffff00"));
    QCOMPARE(runWithText(document, QStringLiteral("link"))->link, QStringLiteral("https://example.com/report"));

    const RichBlock& first = blockOf(QStringLiteral("First bullet"));
    QCOMPARE(first.type, QStringLiteral("li"));
    QCOMPARE(first.list, QStringLiteral("ul"));
    // Depth counts from zero, so the nested bullet below is at 1.
    QCOMPARE(first.depth, 0);
    QCOMPARE(blockOf(QStringLiteral("Nested bullet")).depth, 1);
    QCOMPARE(blockOf(QStringLiteral("Step two")).list, QStringLiteral("ol"));
    QCOMPARE(blockOf(QStringLiteral("Centred line")).align, QStringLiteral("center"));
    QCOMPARE(blockOf(QStringLiteral("Right line")).align, QStringLiteral("right"));
    QCOMPARE(blockOf(QStringLiteral("Indented paragraph")).indent, indent);
}

void TestDocumentFile::blackTextLosesItsColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("docx") << "formatting.docx";
    QTest::newRow("rtf") << "formatting.rtf";
    QTest::newRow("html") << "formatting.html";
}

void TestDocumentFile::blackTextLosesItsColour()
{
    QFETCH(QString, name);
    const RichDocument document = imported(documentFixture(name), QFileInfo(name).suffix());
    // Black comes back as no colour at all. The dark grey beside it keeps its value, which shows
    // that it is black that is dropped and not dark colours as such.
    QCOMPARE(runWithText(document, QStringLiteral("black text"))->color, std::nullopt);
    QCOMPARE(runWithText(document, QStringLiteral("dark grey text"))->color, QStringLiteral("#404040"));
}

void TestDocumentFile::producedFiles_data()
{
    // Files written by an office suite and a document converter from the sources beside them (see the
    // README there); each row is one thing the import keeps, or for the HTML drops, of one of them.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");     // of the run or block (trimmed), or a line of the document's text
    QTest::addColumn<QString>("feature");  // a run's or block's field, or "line"
    QTest::addColumn<QString>("expected"); // empty for absent
    // Builds the row's name from file, feature and text, so that a failure says which property of
    // which file was lost.
    const auto row = [](const QString& name, const QString& text, const QString& feature, const QString& expected) {
        QTest::addRow("%s: %s of %s", qPrintable(name), qPrintable(feature), qPrintable(text))
            << name << text << feature << expected;
    };
    const QString ukrainian = QStringLiteral("Ukrainian: Звіт за квартал");
    const QString yes = QStringLiteral("true");
    const QStringList rich{"office.docx",    "office.rtf",    "office.html",
                           "converter.docx", "converter.rtf", "converter.html"};
    for (const QString& name : rich) {
        row(name, "bold", "bold", yes);
        row(name, "italic", "italic", yes);
        row(name, "underlined", "underline", yes);
        row(name, "link", "link", "https://example.com/report");
        row(name, ukrainian, "line", ukrainian);
        // The converter's HTML strikes with "del", which the sanitiser does not let through.
        if (name != QLatin1String("converter.html"))
            row(name, "struck", "strike", yes);
    }
    // The two office files that keep colours and alignment; black again comes back as an absent
    // colour, written here as an empty string.
    for (const QString& name : {QStringLiteral("office.docx"), QStringLiteral("office.rtf")}) {
        row(name, "red", "color", "#c00000");
        row(name, "highlighted", "highlight", "#ffff00");
        row(name, "black text", "color", QString());
        row(name, "dark grey text", "color", "#404040");
        row(name, "Centred line", "align", "center");
        row(name, "Right line", "align", "right");
    }
    for (const QString& name :
         {QStringLiteral("office.docx"), QStringLiteral("office.rtf"), QStringLiteral("office.html")}) {
        row(name, "Indented paragraph", "indent", "36");
        row(name, "Plain text with bold, italic, underlined and struck words.", "line",
            "Plain text with bold, italic, underlined and struck words.");
    }
    // The converter's RTF is left out, as its bullets come in as characters of a paragraph and not
    // as list items; the row further down expects just that.
    for (const QString& name :
         {QStringLiteral("office.docx"), QStringLiteral("office.rtf"), QStringLiteral("office.html"),
          QStringLiteral("converter.docx"), QStringLiteral("converter.html")}) {
        row(name, "First bullet", "type", "li");
        row(name, "First bullet", "list", "ul");
        row(name, "First bullet", "depth", "0");
        row(name, "Nested bullet", "depth", "1");
        row(name, "Step two", "list", "ol");
    }
    for (const QString& name : {QStringLiteral("office.docx"), QStringLiteral("converter.docx")}) {
        row(name, "Quarterly report", "type", "h1");
        row(name, "Details", "type", "h2");
        row(name, "Quoted words", "type", "blockquote");
    }
    // The converter's RTF draws its list markers as text.
    row("converter.rtf", "•\tFirst bullet", "type", "p");
    // The PDF is checked only for lines of text. Its bullet is expected as a character in the
    // line, where the other office files give a list item with a depth.
    row("office.pdf", ukrainian, "line", ukrainian);
    row("office.pdf", "Plain text with bold, italic, underlined and struck words.", "line",
        "Plain text with bold, italic, underlined and struck words.");
    row("office.pdf", "• Nested bullet", "line", "• Nested bullet");
}

void TestDocumentFile::producedFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, feature);
    QFETCH(QString, expected);
    QFile file(QStringLiteral(LORVANE_FIXTURES "/producers/") + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const RichDocument document = imported(file.readAll(), QFileInfo(name).suffix());

    // These three lambdas turn an optional field into the text a row can state, with empty for
    // absent. A flag that is set to false gives "false", so it does not pass for a missing one.
    const auto text_ = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    const auto flag = [](const std::optional<bool>& value) { return value ? QVariant(*value).toString() : QString(); };
    const auto number = [](const auto& value) { return value ? QString::number(*value) : QString(); };
    QString actual;
    if (feature == QLatin1String("line")) {
        // Asks for a whole line, not for part of one. An absent line gives an empty string, which
        // then fails against the expected text below.
        const QStringList lines = document.text().split(QLatin1Char('\n'));
        actual = lines.contains(text) ? text : QString();
    } else if (QStringList{"bold", "italic", "underline", "strike", "color", "highlight", "link"}.contains(feature)) {
        // A missing run fails with the whole document printed as JSON, which shows how the import
        // did divide the text.
        const RichRun* found = runWithText(document, text);
        QVERIFY2(found, qPrintable(json(document)));
        const std::map<QString, QString> fields{
            {"bold", flag(found->bold)},     {"italic", flag(found->italic)}, {"underline", flag(found->underline)},
            {"strike", flag(found->strike)}, {"color", text_(found->color)},  {"highlight", text_(found->highlight)},
            {"link", text_(found->link)}};
        // `at` throws for a name that is not in the map, so a misspelt feature in the table cannot
        // pass as an absent value.
        actual = fields.at(feature);
    } else {
        const QStringList texts = blockTexts(document);
        qsizetype index = -1;
        // Takes the first block that matches and then stops. The ends are trimmed for the
        // comparison only, so white space a producer leaves around a block does not hide it.
        for (qsizetype i = 0; i < texts.size() && index < 0; ++i) {
            if (texts.at(i).trimmed() == text)
                index = i;
        }
        QVERIFY2(index >= 0, qPrintable(json(document)));
        const RichBlock& found = document.blocks[std::size_t(index)];
        const std::map<QString, QString> fields{{"type", found.type},
                                                {"list", text_(found.list)},
                                                {"depth", number(found.depth)},
                                                {"indent", number(found.indent)},
                                                {"align", text_(found.align)}};
        actual = fields.at(feature);
    }
    QCOMPARE(actual, expected);
}

void TestDocumentFile::brokenFormattingFallsBackToPlainText()
{
    // 300 runs in one paragraph break the contract; the text itself fits.
    const RichDocument document = imported(documentFixture(QStringLiteral("manyruns.docx")), QStringLiteral("docx"));
    // Without this an empty result would skip the loop and fail only later, at the text
    // comparisons.
    QVERIFY(document.blocks.size() >= 1);
    QString all;
    for (const RichBlock& b : document.blocks) {
        // After the fallback nothing of the formatting may be left: no bold or italic runs, just
        // one plain run per paragraph.
        QCOMPARE(b.type, QStringLiteral("p"));
        QCOMPARE(b.runs.size(), std::size_t(1));
        QCOMPARE(b.runs.front(), RichRun(b.runs.front().text));
        all += b.runs.front().text;
    }
    // The runs are named in pairs from b0 i0 to b149 i149, which makes the 300. The checks look at
    // the first, at the last and at the paragraph behind them, so text cut off at the run limit
    // would show.
    QVERIFY(all.startsWith(QStringLiteral("b0i0b1i1")));
    QVERIFY(all.contains(QStringLiteral("b149i149")));
    QVERIFY(all.endsWith(QStringLiteral("Second paragraph")));
}

void TestDocumentFile::fitted_data()
{
    QTest::addColumn<RichDocument>("document");
    // The plain characters that came with the formatted ones, if there are any. A fallback takes
    // them in place of the document's own text.
    QTest::addColumn<std::optional<QString>>("plain");
    QTest::addColumn<std::optional<Kind>>("error");
    QTest::addColumn<QString>("expected"); // JSON of the result, or empty to expect the document unchanged

    const RichDocument formatted({block("h2", {run("Title", [](RichRun& r) { r.bold = true; })})});
    QTest::newRow("keeps the contract") << formatted << std::optional<QString>() << std::optional<Kind>() << "";

    std::vector<RichRun> manyRuns;
    // Bold alternates, so no two neighbours are alike and merging equal runs could not bring the
    // number below 257.
    for (int i = 0; i < 257; ++i)
        manyRuns.push_back(run(QStringLiteral("r"), [i](RichRun& r) { r.bold = i % 2 == 0; }));
    const RichDocument tooManyRuns({block("p", manyRuns)});
    QTest::newRow("falls back to the document's text")
        << tooManyRuns << std::optional<QString>() << std::optional<Kind>()
        << json(RichDocument::fromText(QString(257, u'r')));
    // The fallback text goes through the same clean-up as a text file: line ends become line
    // feeds, the extra empty lines collapse and the ends are trimmed.
    QTest::newRow("falls back to the plain characters, normalised")
        << tooManyRuns << std::optional<QString>(QStringLiteral("\r\nOne\r\n\r\n\r\nTwo ")) << std::optional<Kind>()
        << json(RichDocument::fromText(QStringLiteral("One\n\nTwo")));
    // The formatted document breaks the contract and its replacement, at 24,001 characters, is
    // over the limit as well, so there is nothing left to fall back on.
    QTest::newRow("plain text too long too")
        << tooManyRuns << std::optional<QString>(QString(24001, u'x')) << std::optional<Kind>(Kind::tooLong) << "";
    QTest::newRow("empty") << RichDocument({block("p", {run("  \n ")})}) << std::optional<QString>()
                           << std::optional<Kind>(Kind::empty) << "";
    // A block type outside the contract costs the formatting but not the words.
    QTest::newRow("unknown block type") << RichDocument({block("table", {run("Cell")})}) << std::optional<QString>()
                                        << std::optional<Kind>() << json(RichDocument::fromText("Cell"));
}

void TestDocumentFile::fitted()
{
    QFETCH(RichDocument, document);
    QFETCH(std::optional<QString>, plain);
    QFETCH(std::optional<Kind>, error);
    QFETCH(QString, expected);
    std::optional<ImportedFile> result;
    // When the row expects an error, no result was assigned, and the test has to end before the
    // line that reads it.
    QCOMPARE(errorOf([&] { result = DocumentFile::fitted(document, plain); }), error);
    if (error)
        return;
    // Comparing JSON covers the whole document in one step and prints both sides readably when
    // they differ.
    QCOMPARE(json(result->document()), expected.isEmpty() ? json(document) : expected);
}

void TestDocumentFile::exportRefusesEmptyDocuments_data()
{
    QTest::addColumn<RichDocument>("document");
    QTest::addColumn<ExportFormat>("format");
    // Runs over all formats, so one added to `allExportFormats` gets these three rows without a
    // change here.
    for (const ExportFormat format : allExportFormats) {
        QTest::addRow("no text, %s", qPrintable(toRaw(format))) << RichDocument::fromText(QString()) << format;
        QTest::addRow("white space, %s", qPrintable(toRaw(format)))
            << RichDocument({block("p", {run(" \t ")}), block("li", {run("\n")})}) << format;
        QTest::addRow("no blocks, %s", qPrintable(toRaw(format))) << RichDocument() << format;
    }
}

void TestDocumentFile::exportRefusesEmptyDocuments()
{
    QFETCH(RichDocument, document);
    QFETCH(ExportFormat, format);
    // Covers three ways to have nothing to print: an empty text, blocks with only white space, and
    // no blocks at all. Each must be refused and not give a blank file.
    QCOMPARE(errorOf([&] { DocumentFile::data(document, format); }), Kind::empty);
}

void TestDocumentFile::docxExportReadsBack()
{
    const RichDocument original({
        block("h1", {run("Annual summary")}),
        block("p", {run("Plain, "), run("bold", [](RichRun& r) { r.bold = true; }), run(", "),
                    run("italic", [](RichRun& r) { r.italic = true; }), run(", "),
                    run("underlined", [](RichRun& r) { r.underline = true; }), run(", "),
                    run("struck", [](RichRun& r) { r.strike = true; }), run(" and "),
                    run("everything",
                        [](RichRun& r) {
                            // One run with every mark at once, to show that they add up and do not
                            // replace each other in the file.
                            r.bold = r.italic = r.underline = r.strike = true;
                            r.color = QStringLiteral("#1f6f3a");
                            r.highlight = QStringLiteral("#fff2a8");
                        })}),
        block("p", {run("Colour "), run("red", [](RichRun& r) { r.color = QStringLiteral("#c00000"); }), run(", a "),
                    run("marked", [](RichRun& r) { r.highlight = QStringLiteral("#00ffff"); }), run(" word and "),
                    run("a link", [](RichRun& r) { r.link = QStringLiteral("https://example.com/a?b=1&c=2"); }),
                    run(" and "), run("mail", [](RichRun& r) { r.link = QStringLiteral("mailto:team@example.com"); })}),
        block("h3", {run("Steps")}),
        block("li", {run("First")}, [](RichBlock& b) { b.list = QStringLiteral("ol"), b.depth = 0; }),
        block("li", {run("Inner bullet")}, [](RichBlock& b) { b.list = QStringLiteral("ul"), b.depth = 1; }),
        block("li", {run("Second")}, [](RichBlock& b) { b.list = QStringLiteral("ol"), b.depth = 0; }),
        block("li", {run("Indented item")},
              [](RichBlock& b) { b.list = QStringLiteral("ul"), b.depth = 0, b.indent = 100; }),
        block("blockquote", {run("Quoted words")}),
        block("p", {run("Centred")}, [](RichBlock& b) { b.align = QStringLiteral("center"); }),
        block("p", {run("Right")}, [](RichBlock& b) { b.align = QStringLiteral("right"); }),
        block("p", {run("Justified")}, [](RichBlock& b) { b.align = QStringLiteral("justify"); }),
        block("p", {run("Indented by 48 with\ttab")}, [](RichBlock& b) { b.indent = 48; }),
        block("h6", {run("Small heading")}),
    });
    // The input has to keep the contract itself. Otherwise the import could answer with plain
    // text, and the comparison below would fail for a reason that has nothing to do with the
    // export.
    QVERIFY(errorOf([&] { original.validated(); }) == std::nullopt);

    const QByteArray docx = DocumentFile::data(original, ExportFormat::docx);
    RichDocument expected = original;
    // Larger print sizes are set bold, so headings come back with bold runs.
    for (RichBlock& b : expected.blocks) {
        // The letter is enough to tell headings apart here, because the other types in this
        // document are p, li and blockquote.
        if (b.type.startsWith(u'h')) {
            for (RichRun& r : b.runs)
                r.bold = true;
        }
    }
    const RichDocument actual = imported(docx, QStringLiteral("docx"));
    // Comes before the loop, which uses one index for both documents. Comparing block by block
    // then keeps a failure message down to the block that differs.
    QCOMPARE(actual.blocks.size(), expected.blocks.size());
    for (std::size_t i = 0; i < expected.blocks.size(); ++i)
        QCOMPARE(json(RichDocument({actual.blocks[i]})), json(RichDocument({expected.blocks[i]})));
}

void TestDocumentFile::docxListIndentsReadBack_data()
{
    QTest::addColumn<RichDocument>("document");
    // Makes a one-run list item. An absent `indent` is passed on as absent, which is not the same
    // as zero.
    const auto item = [](const QString& text, const QString& list, int depth, std::optional<qint64> indent) {
        return block("li", {run(text)}, [&](RichBlock& b) {
            b.list = list;
            b.depth = depth;
            b.indent = indent;
        });
    };
    const QString ul = QStringLiteral("ul");
    const QString ol = QStringLiteral("ol");
    const std::optional<qint64> none;
    // A level indents its items by 24 points per depth; an item's own indent up to that is not seen on the
    // page, yet it is the document's and comes back.
    QTest::newRow("depth 1, indent 36") << RichDocument({item("Nested", ul, 1, 36)});
    // Depth counts from zero, so the levels lie at 24 points for depth 0, 48 for depth 1, 72 for
    // depth 2 and 144 for depth 5. The 12 here and the 36 above are less than their level, 24 and
    // 72 equal it, and 49 and 240 go beyond it.
    QTest::newRow("depth 0, indent 12") << RichDocument({item("Shallow", ul, 0, 12)});
    QTest::newRow("depth 0, indent 24, the level's own") << RichDocument({item("Level", ol, 0, 24)});
    QTest::newRow("depth 2, indent 72, the level's own") << RichDocument({item("Level", ul, 2, 72)});
    QTest::newRow("depth 1, indent 49, beyond the level") << RichDocument({item("Beyond", ul, 1, 49)});
    QTest::newRow("depth 5, indent 240") << RichDocument({item("Deepest", ol, 5, 240)});
    // Has to come back without an indent; reading the level's 48 points as the item's own would
    // change the document.
    QTest::newRow("depth 1 without indent") << RichDocument({item("Plain", ul, 1, none)});
    // Items of the same list and depth stand side by side with and without an indent of their own,
    // so the value of one must not spread to its neighbours.
    QTest::newRow("mixed list") << RichDocument({item("One", ol, 0, none), item("Inner", ol, 1, 36),
                                                 item("Inner two", ol, 1, none), item("Two", ol, 0, 12),
                                                 item("Bullet", ul, 2, 48)});
    QTest::newRow("paragraph and item with the same indent")
        << RichDocument({block("p", {run("Paragraph")}, [](RichBlock& b) { b.indent = 36; }), item("Item", ul, 1, 36)});
}

void TestDocumentFile::docxListIndentsReadBack()
{
    QFETCH(RichDocument, document);
    // As in docxExportReadsBack, a document outside the contract would come back as plain text and
    // say nothing about indents.
    QVERIFY(errorOf([&] { document.validated(); }) == std::nullopt);
    const RichDocument actual = imported(DocumentFile::data(document, ExportFormat::docx), QStringLiteral("docx"));
    QCOMPARE(json(actual), json(document));
}

void TestDocumentFile::printable()
{
    const RichDocument document({
        block("h1", {run("Heading")}),
        block("p", {run("Body "), run("red", [](RichRun& r) { r.color = QStringLiteral("#ff0000"); })}),
        block("blockquote", {run("Quote")}),
    });
    const auto text = DocumentFile::printable(document);
    // Both lists are filled in document order and checked by position after the loop. `formats`
    // has an entry per text fragment, `blocks` one per paragraph that has text.
    std::vector<QTextCharFormat> formats;
    std::vector<QTextBlockFormat> blocks;
    // Empty paragraphs have no fragments, so the inner loop passes over them and their character
    // format is checked in the `else` below.
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Neither of these two properties from TextConventions may be left in the printed
            // text.
            QVERIFY(!format.hasProperty(TextConventions::BlockProperty));
            QVERIFY(!format.hasProperty(TextConventions::IndentProperty));
            QVERIFY(format.fontFamilies().toStringList().startsWith(QStringLiteral("Helvetica Neue")));
            // Print sizes have to be in points; a size in pixels would depend on the resolution of
            // the device it is drawn on.
            QVERIFY(!format.hasProperty(QTextFormat::FontPixelSize));
            formats.push_back(format);
        }
        if (!b.text().isEmpty())
            blocks.push_back(b.blockFormat());
        else // the empty paragraphs between blocks keep body height in print
            QCOMPARE(b.charFormat().fontPointSize(), 12.0);
    }
    // The four are "Heading", "Body ", "red" and "Quote"; the colour is what splits the paragraph
    // in two.
    QCOMPARE(formats.size(), std::size_t(4));
    // 22 × 12 / 15 is 17.6 points: the factor that takes 15 to the 12 points of the body text
    // takes 22 to this.
    QCOMPARE(formats[0].fontPointSize(), 22.0 * 12 / 15);
    QCOMPARE(formats[0].fontWeight(), int(QFont::Bold));
    QCOMPARE(formats[1].fontPointSize(), 12.0);
    // Without the face itself, print uses the face fontconfig gives Helvetica's metrics, not the default face.
    if (!QFontDatabase::hasFamily(QStringLiteral("Helvetica Neue")))
        QCOMPARE(QFontInfo(formats[1].font()).family(), QFontInfo(QFont(QStringLiteral("Helvetica"))).family());
    QVERIFY(formats[1].fontWeight() < QFont::Bold);
    // Text without a colour is given black explicitly for paper, and a colour of its own is left
    // alone.
    QCOMPARE(formats[1].foreground().color(), QColor(Qt::black));
    QCOMPARE(formats[2].foreground().color(), QColor(Qt::red));
    // The empty paragraphs were not collected, so 0, 1 and 2 are the heading, the body and the
    // quote.
    QCOMPARE(blocks[0].headingLevel(), 1);
    QCOMPARE(blocks[1].headingLevel(), 0);
    QCOMPARE(blocks[2].intProperty(QTextFormat::BlockQuoteLevel), 1);
}

void TestDocumentFile::pdfExport()
{
    const RichDocument document({block("h1", {run("Quarterly report")}),
                                 block("p", {run("Body text with "), run("bold", [](RichRun& r) { r.bold = true; })})});
    const QByteArray pdf = DocumentFile::data(document, ExportFormat::pdf);
    QVERIFY(pdf.startsWith("%PDF-"));
    QString text;
    QSizeF size;
    QCOMPARE(pdfPageCount(pdf, &text, &size), 1);
    QVERIFY2(text.contains(QStringLiteral("Quarterly report")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Body text with bold")), qPrintable(text));
    // 595 by 842 points is A4, rounded from 210 by 297 mm at 72 points to the inch.
    QCOMPARE(qRound(size.width()), 595);
    QCOMPARE(qRound(size.height()), 842);

    // And it imports again.
    QCOMPARE(blockTexts(imported(pdf, QStringLiteral("pdf"))).join(u'|'),
             QStringLiteral("Quarterly report\nBody text with bold"));
}

void TestDocumentFile::pdfExportStopsAtPageLimit()
{
    // Unvalidated text can be as long as it likes; each line feed in a run starts a line of its own.
    const auto lines = [](int count) {
        QStringList text;
        for (int i = 0; i < count; ++i)
            text << QStringLiteral("Line %1").arg(i);
        return RichDocument({block("p", {run(text.join(u'\n'))})});
    };
    // Gives the lines of one page, counted from zero. Normalising first evens out the line ends
    // and trims the text, so `split` yields no empty last line.
    const auto pageLines = [](const QByteArray& pdf, int page) {
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        return DocumentFile::normalized(document.getAllText(page).text()).split(u'\n');
    };

    const QByteArray sample = DocumentFile::data(lines(200), ExportFormat::pdf);
    // The number of lines on a page is measured, because it follows from the font the machine has;
    // the tests below count with it and not with a fixed number.
    const qsizetype perPage = pageLines(sample, 0).size();
    QVERIFY(perPage > 10);
    // Lines are numbered from zero, so a first page with `perPage` lines ends at `perPage - 1` and
    // the next one starts at `perPage`. This confirms that no line was lost or wrapped before the
    // larger export relies on the count.
    QCOMPARE(pageLines(sample, 0).last(), QStringLiteral("Line %1").arg(perPage - 1));
    QCOMPARE(pageLines(sample, 1).first(), QStringLiteral("Line %1").arg(perPage));

    // One line more than 400 full pages hold needs page 401, which is not exported.
    const int count = int(perPage) * DocumentFile::kMaxPdfPages + 1;
    const QByteArray pdf = DocumentFile::data(lines(count), ExportFormat::pdf);
    QCOMPARE(pdfPageCount(pdf), DocumentFile::kMaxPdfPages);
    QCOMPARE(pageLines(pdf, DocumentFile::kMaxPdfPages - 1).last(), QStringLiteral("Line %1").arg(count - 2));
}

void TestDocumentFile::pdfReadingStopsWhereItIsTold()
{
    // Calls the reader directly, because the page at which reading stops cannot be seen in what
    // DocumentFile returns. The module is looked for beside the test program and asked for by
    // entry point and version.
    const auto* reader = LoadableModule::besideProgram<PdfReaderModule::Entry>(
        PdfReaderModule::kRelativePath, PdfReaderModule::kEntryPoint, PdfReaderModule::kVersion);
    QVERIFY(reader);

    QStringList lines;
    for (int i = 0; i < 600; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    const QByteArray pdf = DocumentFile::data(RichDocument({block("p", {run(lines.join(u'\n'))})}), ExportFormat::pdf);
    const int pageCount = pdfPageCount(pdf);
    // Makes sure that stopping at the third page really is stopping early.
    QVERIFY(pageCount > 5);

    // A long document is read only up to the page the reader is told to stop at.
    QStringList pages;
    int told = 0;
    // The callback answers true for the first two pages and false for the third. The page that
    // gets the false is still kept, hence three pages and three calls.
    QVERIFY(reader->pageTexts(pdf, &pages, [&told](const QString&) { return ++told < 3; }));
    QCOMPARE(told, 3);
    QCOMPARE(pages.size(), 3);
    QVERIFY(pages.first().contains(QStringLiteral("Line 0")));

    // Emptied so that the count below comes from the second call alone.
    pages.clear();
    QVERIFY(reader->pageTexts(pdf, &pages, [](const QString&) { return true; }));
    QCOMPARE(pages.size(), pageCount);
}

void TestDocumentFile::stoppedImportGivesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << "notes.txt" << QByteArray("Some notes.");
    QTest::newRow("PDF") << "report.pdf"
                         << DocumentFile::data(RichDocument({block("p", {run(QStringLiteral("A report."))})}),
                                               ExportFormat::pdf);
}

// An import whose stop was asked for ends with `Stopped`: neither a document nor an error the user would see.
void TestDocumentFile::stoppedImportGivesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Reading the same file without a stop has to work first; otherwise the exception below could
    // be put down to the file.
    QVERIFY(!DocumentFile::read(QUrl::fromLocalFile(path)).document().text().isEmpty());

    std::stop_source stop;
    // Asked for before the read begins, so the outcome does not depend on timing.
    // stopEndsAnImportUnderWay covers a stop that comes later.
    stop.request_stop();
    QVERIFY_THROWS_EXCEPTION(DocumentFile::Stopped, DocumentFile::read(QUrl::fromLocalFile(path), stop.get_token()));
}

void TestDocumentFile::htmlNearTheLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<Kind>>("error");
    // Markup many times the limit around text just within it (the title shows too): what the page does not
    // show is never counted.
    const QByteArray hidden = "<head><title>T</title><style>" + QByteArray(60'000, 's') + "</style></head><script>" +
                              QByteArray(200'000, 'j') + "</script><!--" + QByteArray(100'000, 'c') + "-->" +
                              "<svg><text>" + QByteArray(30'000, 'v') + "</text></svg>";
    // 17 characters 2000 times make 34,000, so one copy is already past the limit.
    const QByteArray prose = QByteArray("Words of a page. ").repeated(2000);
    // The one character of the title and 23,999 in the paragraph make exactly 24,000. The 390,000
    // bytes in style, script, comment and drawing add nothing.
    QTest::newRow("markup far over, text within")
        << hidden + "<p>" + QByteArray(23'999, 'x') + "</p>" << std::optional<Kind>();
    // 23,991 letters, three references that count as one character each and six accented letters
    // make 24,000. The 60,000 bytes of white space at the end are not shown and must not count.
    QTest::newRow("references, marks and spaces within")
        << "<p>" + QByteArray(23'991, 'x') + "&amp;&#65;&lt;" + QByteArray("e\xCC\x81").repeated(6) + "</p>" +
               QByteArray(" \n\t").repeated(20'000)
        << std::optional<Kind>();
    // The title brings this one to 24,001, a single character over.
    QTest::newRow("just over") << hidden + "<p>" + QByteArray(24'000, 'x') + "</p>"
                               << std::optional<Kind>(Kind::tooLong);
    // The text before the script is already too long, so the answer does not depend on anything
    // behind it.
    QTest::newRow("far over") << hidden + "<p>" + prose + "</p><script>" + QByteArray(300'000, 'j') + "</script><p>" +
                                     prose.repeated(20) + "</p>"
                              << std::optional<Kind>(Kind::tooLong);
    QTest::newRow("far over, with a script left open")
        << "<p>" + prose.repeated(5) + "</p><script>" + QByteArray(300'000, 'j') << std::optional<Kind>(Kind::tooLong);
    // A page that is not UTF-8 is unreadable, however long.
    QTest::newRow("far over, not UTF-8 at its end")
        << "<p>" + prose.repeated(20) + "caf\xE9</p>" << std::optional<Kind>(Kind::unreadable);
}

// A page far over the limit is refused as too long before it is sanitised; one that the document can hold is
// still imported whole.
void TestDocumentFile::htmlNearTheLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<Kind>, error);
    if (error) {
        QCOMPARE(errorOf([&] { DocumentFile::read(bytes, QStringLiteral("html")); }), *error);
        return;
    }
    const RichDocument document = imported(bytes, QStringLiteral("html"));
    // The accepted pages are built to hold exactly the limit, so one character lost or counted
    // twice shows in the sum. Breaks between blocks are not part of it.
    qint64 characters = 0;
    for (const RichBlock& b : document.blocks) {
        for (const RichRun& r : b.runs)
            characters += Unicode::characterCount(r.text);
    }
    QCOMPARE(characters, DocumentLimits::characters);
}

// The rows try two bounds, the number of tags and the number of bytes. 20 MB of `<b></b>`, at 7
// bytes each, stays within the file cap and so can be refused only for what it would cost to read;
// the two-byte letters go just past kMaxHtmlBytes.
void TestDocumentFile::htmlBeyondWhatTheReaderMayHold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<Kind>>("error");
    // Each element has an opening and a closing tag, so half the bound in elements reaches it, and
    // one element more is two tags over.
    const qsizetype elements = DocumentFile::kMaxHtmlTags / 2;
    QTest::newRow("tags at the bound") << QByteArray("<b>x</b>").repeated(elements) << std::optional<Kind>();
    QTest::newRow("one element more") << QByteArray("<b>x</b>").repeated(elements + 1)
                                      << std::optional<Kind>(Kind::tooLarge);
    // Nothing the page shows counts toward its length, yet each element costs the reader as much as any.
    QTest::newRow("millions of empty elements")
        << QByteArray("<b></b>").repeated(DocumentFile::kMaxBytes / 7) << std::optional<Kind>(Kind::tooLarge);
    // Letters the early count cannot tell from marks are left to the reader, which cannot be stopped.
    QTest::newRow("megabytes of text in one element")
        << "<p>" + QByteArray("\xD0\xB6").repeated(DocumentFile::kMaxHtmlBytes / 2 + 1) + "</p>"
        << std::optional<Kind>(Kind::tooLarge);
}

// What the text reader would have to hold of a page is bounded well below the machine: beyond it the page is
// refused as too large, without reading it.
void TestDocumentFile::htmlBeyondWhatTheReaderMayHold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<Kind>, error);
    QCOMPARE(errorOf([&] { DocumentFile::read(bytes, QStringLiteral("html")); }), error);
}

void TestDocumentFile::eachReaderEndsOnceStopped_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("sanitiser") << "sanitiser";
    QTest::newRow("early count of a page") << "count";
    QTest::newRow("RTF") << "rtf";
    QTest::newRow("DOCX") << "docx";
    QTest::newRow("building a page's text") << "page";
}

// Each step of an import looks at its stop as it goes: a stopped step gives nothing of what it read.
void TestDocumentFile::eachReaderEndsOnceStopped()
{
    QFETCH(QString, reader);
    std::stop_source stop;
    stop.request_stop();
    // Shows 21 characters per paragraph, 420,000 in all: well above the 100,000 the counting
    // branch compares with, and below the 1,000,000 it passes as its goal.
    const QString page = QStringLiteral("<p>Some <b>words</b> of a page.</p>").repeated(20'000);
    QTextDocument text;
    if (reader == QLatin1String("sanitiser")) {
        // Each branch first runs the step without a stop and sees it work, so that the second call
        // can differ only because of the stop.
        QVERIFY(HtmlSanitizer::sanitize(page, -1, {}));
        QCOMPARE(HtmlSanitizer::sanitize(page, -1, stop.get_token()), std::nullopt);
    } else if (reader == QLatin1String("count")) {
        QVERIFY(HtmlSanitizer::shownCharactersAtLeast(page, 1'000'000) > 100'000);
        // Stopped, the count may give what it had so far, so the check asks only that it stays far
        // below the full number.
        QVERIFY(HtmlSanitizer::shownCharactersAtLeast(page, 1'000'000, true, stop.get_token()) < 100'000);
    } else if (reader == QLatin1String("rtf")) {
        const QByteArray rtf = "{\\rtf1 " + QByteArray("Some words of a paragraph.\\par ").repeated(5000) + "}";
        QCOMPARE(RtfReader::read(rtf, text, {}), RtfReader::Status::ok);
        QCOMPARE(RtfReader::read(rtf, text, {}, stop.get_token()), RtfReader::Status::stopped);
        // The first call filled this same document. Its being empty now shows that a stopped read
        // also clears what was there, and does not leave old text behind.
        QVERIFY(text.isEmpty());
    } else if (reader == QLatin1String("docx")) {
        const QByteArray docx = DocumentFile::docx(RichDocument({block("p", {run(QStringLiteral("Some words."))})}));
        QCOMPARE(DocxReader::read(docx, text), DocxReader::Status::ok);
        QCOMPARE(DocxReader::read(docx, text, stop.get_token()), DocxReader::Status::stopped);
        QVERIFY(text.isEmpty());
    } else {
        const QByteArray sanitized = HtmlSanitizer::sanitize(QStringLiteral("<p>Some words.</p>"));
        QVERIFY(!DocumentFile::rich(sanitized, DocumentFile::RichType::html).document().text().isEmpty());
        // Here the stop has no status to return and comes out as the exception, as it does from a
        // whole import.
        QVERIFY_THROWS_EXCEPTION(DocumentFile::Stopped,
                                 DocumentFile::rich(sanitized, DocumentFile::RichType::html, stop.get_token()));
    }
}

void TestDocumentFile::stopEndsAnImportUnderWay_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    // Each takes seconds to read to its end, and holds nothing the early length checks count.
    QTest::newRow("web page of unknown elements") << QByteArray("<q>").repeated(DocumentFile::kMaxBytes / 3) << "html";
    QTest::newRow("text of white space") << QByteArray(" \n").repeated(DocumentFile::kMaxBytes / 2) << "txt";
    // Each control word takes 5 bytes but is counted as 6, which leaves room for the opening and
    // closing parts, so the file stays under the cap and is not refused for its size.
    QTest::newRow("RTF of unknown control words")
        << "{\\rtf1 " + QByteArray("\\qqq ").repeated(DocumentFile::kMaxBytes / 6) + "}"
        << "rtf";
}

// A stop asked for while a large hostile file is being read ends the reading there: the import ends stopped,
// rather than going on to read the file to its end.
void TestDocumentFile::stopEndsAnImportUnderWay()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    // `ended` stands for a read that came to a result or to an error; only the Stopped exception
    // gives `stopped`. The value is atomic because one thread writes it while the other polls it.
    enum Outcome { reading, stopped, ended };
    std::atomic<int> outcome{reading};
    std::stop_source stop;
    std::thread reader([&] {
        // An exception that leaves a thread's function ends the program, so all of them are caught
        // here and turned into an outcome.
        try {
            DocumentFile::read(bytes, extension, stop.get_token());
            outcome = ended;
        } catch (const DocumentFile::Stopped&) {
            outcome = stopped;
        } catch (...) {
            outcome = ended;
        }
    });
    // The checks below leave the function when they fail, and destroying a thread that was not
    // joined ends the program. The stop comes first, so the join does not wait for the whole file.
    // Declared after the thread and the data it uses, this runs before they are destroyed.
    const auto joined = qScopeGuard([&] {
        stop.request_stop();
        reader.join();
    });
    // Measures processor time of the reading thread. The clock belongs to that thread, which has
    // not been joined while it is being read.
    clockid_t clock = 0;
    QCOMPARE(::pthread_getcpuclockid(reader.native_handle(), &clock), 0);
    const auto busyMilliseconds = [clock] {
        timespec time = {};
        ::clock_gettime(clock, &time);
        return time.tv_sec * 1000 + time.tv_nsec / 1'000'000;
    };
    // The stop comes once the reading is well under way, its first look at the stop long past; the time is the
    // reading thread's own, which a loaded machine does not stretch.
    QTRY_VERIFY_WITH_TIMEOUT(outcome != reading || busyMilliseconds() >= 30, 60000);
    // Fails when the read was over before it had used 30 ms, as the stop would then have come too
    // late to show anything.
    QCOMPARE(outcome.load(), int(reading));
    stop.request_stop();
    QTRY_VERIFY_WITH_TIMEOUT(outcome != reading, 120000);
    // It has to have ended because of the stop: reaching the end of the file or refusing it would
    // give `ended`.
    QCOMPARE(outcome.load(), int(stopped));
}

// A file another program holds a write lease on would keep an open that waits until the lease is given up, or
// broken 45 s later, and the program's end with it: it is refused at once, as a file that cannot be read.
void TestDocumentFile::leasedFileIsRefusedAtOnce()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Quarterly report");
    // Closed before the lease is taken, because the system grants a write lease only while nobody
    // else has the file open.
    file.close();
    test::FileLease lease(path);
    // Without the lease the read would simply succeed, so there is no point in going on.
    QVERIFY(lease.isHeld());

    std::atomic<bool> done{false};
    // Not atomic: the reader writes it, and this thread looks at it only after the join, which
    // orders the two.
    std::optional<Kind> error;
    std::thread reader([&] {
        error = errorOf([&] { DocumentFile::read(QUrl::fromLocalFile(path)); });
        done = true;
    });
    // The lease is given up only once the read has had ample time to end by itself: a read that waits for it
    // is the fault.
    const bool endedWhileHeld = QTest::qWaitFor([&] { return done.load(); }, 30000);
    // Given up before the join. A read stuck in opening the file can then go on and finish, and
    // the test fails below instead of hanging.
    lease.release();
    reader.join();
    // Checked only after the join, because a failing check returns at once and would leave the
    // thread unjoined.
    QVERIFY(endedWhileHeld);
    QCOMPARE(error, std::optional<Kind>(Kind::unreadable));
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the code moc makes
// for it is included at the end, where the class is already known.
LORVANE_TEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
