/*
 * Builds small Word packages in memory, reads them with DocxReader and compares the resulting text
 * as compact JSON. A row's markup is wrapped into a document part, joined with fixed styles,
 * numbering and relationships, zipped with libzip and read back through the rich text bridge.
 * Damaged or oversized packages take the same path, but there the returned status and the emptied
 * target document are what counts. The writer is checked through the reader: its output is opened
 * as an archive once, and otherwise read back and compared with the text that went in. The last
 * test exports whole rich documents and compares the paragraphs and list markers a reader of the
 * file gets.
 */
#include "text/docx/DocxReader.h"
#include "text/docx/DocxWriter.h"
#include "text/RichBridge.h"
#include "text/documents/DocumentFile.h"
#include "support/MetaTypes.h"
#include "support/TestMain.h"
#include "support/RichRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <zip.h>

#include <map>

using namespace lorvane;
using Status = DocxReader::Status;

// Lets the status serve as a column type in the data tables, from which QFETCH takes it back by
// type. The macro specialises a Qt template, so it has to stand at global scope, outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(lorvane::DocxReader::Status)

namespace {
using test::json;

using Parts = std::map<QString, QByteArray>;

// Carries no space at either end, so whoever inserts it into a start tag adds the space before it.
// The numbering and styles constants below are built from it while the program starts, so it has
// to stay above them: within one source file such constants are initialised in the order they are
// written.
const QByteArray kNamespaces = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Puts the body in unescaped and unchecked. That is deliberate for rows that pass unclosed
// elements or unknown entities, and it means a row with plain text must do its own escaping.
QByteArray documentXml(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document " + kNamespaces + "><w:body>" +
           body + "</w:body></w:document>";
}

// Like the document wrapper, takes its content as it is. The size rows also use it to make an
// oversized styles part and, with the root element renamed, an oversized numbering part.
QByteArray stylesXml(const QByteArray& styles)
{
    return "<?xml version=\"1.0\"?><w:styles " + kNamespaces + ">" + styles + "</w:styles>";
}

// Two lists: 1 numbers its first level and bullets its second, 2 shows no marker at all.
const QByteArray kNumbering =
    "<?xml version=\"1.0\"?><w:numbering " + kNamespaces +
    "><w:abstractNum w:abstractNumId=\"0\">"
    "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/><w:pPr><w:ind w:left=\"1440\" w:hanging=\"360\"/></w:pPr></w:lvl>"
    "<w:lvl w:ilvl=\"7\"><w:numFmt w:val=\"lowerRoman\"/></w:lvl></w:abstractNum><w:abstractNum "
    "w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"none\"/></w:lvl>"
    "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>";

// The styles are chosen for how they resolve. Louder is based on Loud and that on Normal, so its
// text is bold by itself and centred and italic by inheritance. Loop names itself as its base,
// which a reader following the chain has to notice. Outline has a name that says nothing of
// headings, only an outline level, and Listed gives a list number without a level, which has to
// read as the first level.
const QByteArray kStyles = stylesXml(
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:rPr><w:b/><w:color w:val=\"2F5496\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Loud\"><w:name w:val=\"Loud\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Louder\"><w:name w:val=\"Louder\"/><w:basedOn w:val=\"Loud\"/>"
    "<w:rPr><w:b/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:name w:val=\"Loop\"/><w:basedOn w:val=\"Loop\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Outline\"><w:name w:val=\"Custom\"/><w:pPr><w:outlineLvl w:val=\"2\"/>"
    "</w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Listed\"><w:name w:val=\"Listed\"/><w:pPr><w:numPr>"
    "<w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/><w:u w:val=\"single\"/>"
    "</w:rPr></w:style>");

// Returns the parts by value, so a row can add or alter one without touching the others. The
// styles target is relative to the word folder while the numbering target starts at the package
// root, so each read resolves both forms. rId9 is the external link the hyperlink row refers to.
Parts packageWith(const QByteArray& document)
{
    return {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {QStringLiteral("word/_rels/document.xml.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "numbering\" Target=\"/word/numbering.xml\"/>"
         "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "hyperlink\" Target=\"https://example.com/x?a=1&amp;b=2\" TargetMode=\"External\"/>"
         "</Relationships>"},
        {QStringLiteral("word/styles.xml"), kStyles},
        {QStringLiteral("word/numbering.xml"), kNumbering},
        {QStringLiteral("word/document.xml"), document},
    };
}

// Writes the archive into a growing memory buffer and copies the finished bytes out. The entries
// follow the order of the map, sorted by name, so a row does not choose the order of its parts.
QByteArray zipped(const Parts& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    // A null pointer with size zero makes an empty source that libzip can write to and enlarge.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // Closing the archive gives up its reference to the buffer. The extra reference taken here
    // keeps the written bytes alive, so that they can be read after zip_close.
    zip_source_keep(buffer);
    for (const auto& [name, data] : parts) {
        // The last argument of 0 leaves the bytes with the map: libzip neither copies nor frees
        // them. They are read when the archive is closed, so the parts must stay unchanged until
        // then.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    }
    // The entries are compressed and the directory written here and not when they are added, so
    // this is where a failed write shows.
    if (zip_close(archive) < 0)
        qFatal("zip_close failed");
    // The size is asked for after closing, when the buffer holds the finished archive. The source
    // then has to be opened before it can be read, and the result array is allocated without being
    // filled, as the read overwrites it.
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    zip_source_open(buffer);
    QByteArray result(qsizetype(stat.size), Qt::Uninitialized);
    zip_source_read(buffer, result.data(), stat.size);
    zip_source_close(buffer);
    // Gives back the reference taken by zip_source_keep, the last one, which releases the buffer.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

// The blocks of the document the reader makes, as compact JSON without the version.
QString blocksOf(const QByteArray& docx, Status* status = nullptr)
{
    // A fresh document for each read, so no text or format of an earlier row can appear in the
    // result.
    QTextDocument text;
    const Status read = DocxReader::read(docx, text);
    if (status)
        *status = read;
    // This word is no JSON array, so a read that fails cannot match an expected value by accident.
    // The caller sees which failure it was through the status pointer, which is filled before this
    // return.
    if (read != Status::ok)
        return QStringLiteral("failed");
    QString all = json(RichBridge::document(text));
    // Cuts the wrapper off both ends: {"blocks":[],"version":1} becomes []. The tail is removed by
    // its length alone, 13 characters, so this holds only while the version is the last key and
    // has one digit.
    all.remove(QStringLiteral("{\"blocks\":")).chop(QStringLiteral(",\"version\":1}").size());
    return all;
}

// The properties element goes before the content, where WordprocessingML wants it, and is left out
// altogether when there are none, so plain paragraphs are tested in their shortest form.
QByteArray paragraph(const QByteArray& content, const QByteArray& properties = {})
{
    return "<w:p>" + (properties.isEmpty() ? QByteArray() : "<w:pPr>" + properties + "</w:pPr>") + content + "</w:p>";
}

// The space attribute keeps blanks at the ends, without which "kept " and "inserted " would run
// together under XML's usual treatment of text in Word files. The text is not escaped, so a row
// can pass an entity.
QByteArray textRun(const QByteArray& text, const QByteArray& properties = {})
{
    return "<w:r>" + (properties.isEmpty() ? QByteArray() : "<w:rPr>" + properties + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once for each row.
class TestDocx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatting_data();
    void formatting();
    void untrustedArchives_data();
    void untrustedArchives();
    void writtenPackage();
    void writtenTextSurvives_data();
    void writtenTextSurvives();
    void exportedListsShowTheEditorsNumbers_data();
    void exportedListsShowTheEditorsNumbers();
};

// The expected strings are exact, so they depend on three habits of the output: keys come in
// alphabetical order, a format that is off has no key at all, and neighbouring runs with equal
// formats are joined into one.
void TestDocx::formatting_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // "b" switches its toggles off with 0 and off, "c" with none and false, and both come out
    // plain, so they join as "bc". Double underline and double strike on "d" become the single
    // kind.
    QTest::newRow("toggles and their off values")
        << paragraph(textRun("a", "<w:b/><w:i w:val=\"true\"/>") +
                     textRun("b", "<w:b w:val=\"0\"/><w:i w:val=\"off\"/>") +
                     textRun("c", "<w:u w:val=\"none\"/><w:strike w:val=\"false\"/>") +
                     textRun("d", "<w:u w:val=\"double\"/><w:dstrike/>"))
        << R"([{"runs":[{"bold":true,"italic":true,"text":"a"},{"text":"bc"},{"strike":true,"text":"d","underline":true}],"type":"p"}])";
    // The highlight on "c" wins although the shading follows it in the markup, and the shading on
    // "d" counts when it stands alone. The value auto means no colour of its own, so "b" and "e"
    // come out plain.
    QTest::newRow("colours, highlight over shading")
        << paragraph(textRun("a", "<w:color w:val=\"C00000\"/>") + textRun("b", "<w:color w:val=\"auto\"/>") +
                     textRun("c", "<w:highlight w:val=\"yellow\"/><w:shd w:val=\"clear\" w:fill=\"00FF00\"/>") +
                     textRun("d", "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFF2A8\"/>") +
                     textRun("e", "<w:shd w:fill=\"auto\"/><w:highlight w:val=\"none\"/>"))
        << R"([{"runs":[{"color":"#c00000","text":"a"},{"text":"b"},{"highlight":"#ffff00","text":"c"},{"highlight":"#fff2a8","text":"d"},{"text":"e"}],"type":"p"}])";
    // On "y" the direct off value removes only the italic inherited from Loud, while the bold of
    // Louder and the centring stay. The style that is based on itself has to end in plain text and
    // not in endless following.
    QTest::newRow("styles inherit, direct formatting wins")
        << paragraph(textRun("x") + textRun("y", "<w:i w:val=\"0\"/>"), "<w:pStyle w:val=\"Louder\"/>") +
               paragraph(textRun("z", "<w:rStyle w:val=\"Strong\"/>")) +
               paragraph(textRun("loop"), "<w:pStyle w:val=\"Loop\"/>")
        << R"([{"align":"center","runs":[{"bold":true,"italic":true,"text":"x"},{"bold":true,"text":"y"}],"type":"p"},)"
           R"({"runs":[{"bold":true,"text":"z","underline":true}],"type":"p"},{"runs":[{"text":"loop"}],"type":"p"}])";
    // Outline levels count from 0, so the 2 in the Outline style gives h3 and the direct 0 gives
    // h1. Level 9 stands for body text and gives an ordinary paragraph. The bold and the colour of
    // the heading style are carried into its run.
    QTest::newRow("headings, title and quote")
        << paragraph(textRun("H"), "<w:pStyle w:val=\"Heading2\"/>") +
               paragraph(textRun("O"), "<w:pStyle w:val=\"Outline\"/>") +
               paragraph(textRun("D"), "<w:outlineLvl w:val=\"0\"/>") +
               paragraph(textRun("Body level"), "<w:outlineLvl w:val=\"9\"/>") +
               paragraph(textRun("T"), "<w:pStyle w:val=\"Title\"/>") +
               paragraph(textRun("Q"), "<w:pStyle w:val=\"Quote\"/>")
        << R"([{"runs":[{"bold":true,"color":"#2f5496","text":"H"}],"type":"h2"},{"runs":[{"text":"O"}],"type":"h3"},)"
           R"({"runs":[{"text":"D"}],"type":"h1"},{"runs":[{"text":"Body level"}],"type":"p"},)"
           R"({"runs":[{"text":"T"}],"type":"h1"},{"runs":[{"text":"Q"}],"type":"blockquote"}])";
    // Indents are in twentieths of a point, so the direct 2000 comes out as 100, while the indent
    // that belongs to the list level itself is not reported. Level 7 is held to depth 5. List
    // number 0, a format of none and a level the list does not define each leave an ordinary
    // paragraph.
    QTest::newRow("lists, levels and their own indent")
        << paragraph(textRun("one"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") +
               paragraph(textRun("inner"), "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr>") +
               paragraph(textRun("styled"), "<w:pStyle w:val=\"Listed\"/>") +
               paragraph(textRun("pushed"),
                         "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:ind w:left=\"2000\"/>") +
               paragraph(textRun("no marker"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>") +
               paragraph(textRun("none"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr>") +
               paragraph(textRun("deep"), "<w:numPr><w:ilvl w:val=\"7\"/><w:numId w:val=\"1\"/></w:numPr>") +
               paragraph(textRun("undefined level"), "<w:numPr><w:ilvl w:val=\"8\"/><w:numId w:val=\"1\"/></w:numPr>")
        << R"([{"depth":0,"list":"ol","runs":[{"text":"one"}],"type":"li"},{"depth":1,"list":"ul","runs":[{"text":"inner"}],"type":"li"},)"
           R"({"depth":0,"list":"ol","runs":[{"text":"styled"}],"type":"li"},)"
           R"({"depth":0,"indent":100,"list":"ol","runs":[{"text":"pushed"}],"type":"li"},)"
           R"({"runs":[{"text":"no marker"}],"type":"p"},{"runs":[{"text":"none"}],"type":"p"},)"
           R"({"depth":5,"list":"ol","runs":[{"text":"deep"}],"type":"li"},{"runs":[{"text":"undefined level"}],"type":"p"}])";
    // The alignment "start" is the default and so has no key. An inch is 72 points, and 720
    // twentieths are 36. The hanging part is not taken off the left indent, and a first line
    // indent on its own leaves no trace.
    QTest::newRow("alignment and indents")
        << paragraph(textRun("j"), "<w:jc w:val=\"both\"/>") + paragraph(textRun("r"), "<w:jc w:val=\"end\"/>") +
               paragraph(textRun("l"), "<w:jc w:val=\"start\"/><w:ind w:start=\"1in\"/>") +
               paragraph(textRun("h"), "<w:ind w:left=\"720\" w:hanging=\"720\"/>") +
               paragraph(textRun("f"), "<w:ind w:firstLine=\"400\"/>")
        << R"([{"align":"justify","runs":[{"text":"j"}],"type":"p"},{"align":"right","runs":[{"text":"r"}],"type":"p"},)"
           R"({"indent":72,"runs":[{"text":"l"}],"type":"p"},{"indent":36,"runs":[{"text":"h"}],"type":"p"},)"
           R"({"runs":[{"text":"f"}],"type":"p"}])";
    // A link that only names an anchor in the document becomes plain text, so " inside" joins the
    // space before it. From the field instruction just the address is used and not the tip, and a
    // field of another kind, here PAGE, leaves its last shown result, "7".
    QTest::newRow("links: relationships, fields, anchors")
        << paragraph("<w:hyperlink r:id=\"rId9\">" + textRun("rel") + "</w:hyperlink>" + textRun(" ") +
                     "<w:hyperlink w:anchor=\"_Toc1\">" + textRun("inside") + "</w:hyperlink>" +
                     "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> HYPERLINK "
                     "\"mailto:a@b.c\" \\o \"tip\" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/>"
                     "</w:r>" +
                     textRun("field") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" +
                     "<w:fldSimple w:instr=\"HYPERLINK http://x.y/\">" + textRun("simple") + "</w:fldSimple>" +
                     "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                     textRun("7") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")
        << R"([{"runs":[{"link":"https://example.com/x?a=1&b=2","text":"rel"},{"text":" inside"},)"
           R"({"link":"mailto:a@b.c","text":"field"},{"link":"http://x.y/","text":"simple"},{"text":"7"}],"type":"p"}])";
    // Inserted text counts as accepted and deleted text as gone. Hidden text, a text box inside a
    // drawing and the fallback of alternate content are left out, so the paragraph reads on from
    // "inserted " to "end".
    QTest::newRow("tracked changes, hidden text, drawings")
        << paragraph(textRun("kept ") + "<w:ins w:id=\"1\">" + textRun("inserted ") + "</w:ins><w:del w:id=\"2\">" +
                     "<w:r><w:delText>deleted</w:delText></w:r></w:del>" + textRun("hidden", "<w:vanish/>") +
                     "<w:r><w:drawing><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent>"
                     "</w:drawing></w:r>" +
                     "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                     "<mc:Fallback><w:r><w:t>alt</w:t></w:r></mc:Fallback></mc:AlternateContent>" +
                     textRun("end"))
        << R"([{"runs":[{"text":"kept inserted end"}],"type":"p"}])";
    // A line break becomes U+2028, which stays inside the paragraph. The symbol F0B7 lies in the
    // private use area and is dropped, while 00E9 is an ordinary letter and kept. The expected
    // value is no raw string because it needs the escapes for these characters.
    QTest::newRow("special characters")
        << paragraph("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:noBreakHyphen/><w:softHyphen/>"
                     "<w:sym w:font=\"Symbol\" w:char=\"F0B7\"/><w:sym w:char=\"00E9\"/><w:t> &amp;&lt;</w:t></w:r>")
        << QStringLiteral("[{\"runs\":[{\"text\":\"a\\tb\u2028c\u2011\u00ad\u00e9 &<\"}],\"type\":\"p\"}]");
    // Cells become paragraphs in reading order with no trace of the table, a content control gives
    // just its content, and the section properties at the end add no paragraph.
    QTest::newRow("tables and content controls")
        << QByteArray("<w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr/>") + paragraph(textRun("cell 1")) + "</w:tc><w:tc>" +
               paragraph(textRun("cell 2")) + "</w:tc></w:tr></w:tbl><w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr>" +
               "<w:sdtContent>" + paragraph(textRun("control")) + "</w:sdtContent></w:sdt>" +
               "<w:sectPr><w:pgSz w:w=\"11906\"/></w:sectPr>"
        << R"([{"runs":[{"text":"cell 1"}],"type":"p"},{"runs":[{"text":"cell 2"}],"type":"p"},{"runs":[{"text":"control"}],"type":"p"}])";
}

// Each body goes through the whole way from archive to rich document, so a row can fail through
// the styles or numbering part as well. The full JSON is printed on a mismatch, as the difference
// may lie far into a long line.
void TestDocx::formatting()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    Status status = Status::ok;
    const QString actual = blocksOf(zipped(packageWith(documentXml(body))), &status);
    QVERIFY2(actual == expected, qPrintable(actual));
    QCOMPARE(status, Status::ok);
}

// Pairs package bytes with the status the reader must return. The statuses tell apart what is no
// Word file, what is one but broken or forbidden, and what is too large or too long.
void TestDocx::untrustedArchives_data()
{
    QTest::addColumn<QByteArray>("docx");
    QTest::addColumn<Status>("expected");

    // The single word "text" is what the test expects back from each row that reads.
    const QByteArray simple = documentXml(paragraph(textRun("text")));
    QTest::newRow("plain package reads") << zipped(packageWith(simple)) << Status::ok;
    // Replacing changes the array in place, so a copy is used and the later rows still get the
    // ordinary namespace.
    QTest::newRow("strict namespace reads")
        << zipped(packageWith(QByteArray(simple).replace("http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                                                         "http://purl.oclc.org/ooxml/wordprocessingml/main")))
        << Status::ok;
    // Without relationships the document is still found under its usual name, and with no styles
    // or numbering part either the text must read.
    QTest::newRow("no package relationships") << zipped({{QStringLiteral("word/document.xml"), simple}}) << Status::ok;

    QTest::newRow("not an archive") << QByteArray("plain text") << Status::notDocx;
    QTest::newRow("empty") << QByteArray() << Status::notDocx;
    // A sound archive with XML in it is not enough: the main document part decides whether it is a
    // Word file.
    QTest::newRow("archive without a document")
        << zipped({{QStringLiteral("word/other.xml"), simple}}) << Status::notDocx;
    {
        QByteArray cut = zipped(packageWith(simple));
        // The closing record of a zip archive takes at least 22 bytes at its very end, so cutting
        // 40 removes it, and without it the archive cannot be opened.
        cut.chop(40);
        QTest::newRow("cut archive") << cut << Status::notDocx;
    }

    // The added entry has nothing to do with the document, which is complete. The name alone has
    // to make the reader refuse the whole package, and the absolute name below likewise.
    Parts escaping = packageWith(simple);
    escaping[QStringLiteral("../outside.xml")] = "x";
    QTest::newRow("entry climbing out") << zipped(escaping) << Status::malformed;
    Parts absolute = packageWith(simple);
    absolute[QStringLiteral("/etc/passwd")] = "x";
    QTest::newRow("absolute entry") << zipped(absolute) << Status::malformed;
    // Here the entries are in order but the main relationship points above the package root. It
    // must be refused and not answered by falling back to the usual document name, which is
    // present.
    Parts redirected = packageWith(simple);
    redirected[QStringLiteral("_rels/.rels")] = QByteArray(redirected[QStringLiteral("_rels/.rels")])
                                                    .replace("Target=\"word/document.xml\"", "Target=\"../../x.xml\"");
    QTest::newRow("relationship climbing out") << zipped(redirected) << Status::malformed;

    // The nested entities come to 8 times 7 times 10, or 560 characters. The expected status is
    // malformed and not tooLarge, so the declaration itself is refused and not the size it grows
    // to.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><w:document " +
        kNamespaces + "><w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>";
    QTest::newRow("entity expansion") << zipped(packageWith(laughs)) << Status::malformed;
    // The entity names a local file. Refusing the document type declaration means the file's
    // content cannot end up in the text.
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<w:document " +
        kNamespaces + "><w:body><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>";
    QTest::newRow("external entity") << zipped(packageWith(external)) << Status::malformed;
    // A declaration without a single entity in a secondary part is enough to refuse the package,
    // so the rule covers more than the main document.
    Parts styled = packageWith(simple);
    styled[QStringLiteral("word/styles.xml")] = "<?xml version=\"1.0\"?><!DOCTYPE x><w:styles " + kNamespaces + "/>";
    QTest::newRow("declaration in the styles") << zipped(styled) << Status::malformed;
    // XML knows five entities without a declaration, and nbsp, familiar from HTML, is not one of
    // them.
    QTest::newRow("undeclared entity") << zipped(packageWith(documentXml(paragraph(textRun("&nbsp;")))))
                                       << Status::malformed;
    QTest::newRow("broken xml") << zipped(packageWith(documentXml("<w:p><w:r>"))) << Status::malformed;
    QTest::newRow("paragraph left open") << zipped(
                                                packageWith(documentXml(paragraph(textRun("x"))).replace("</w:p>", "")))
                                         << Status::malformed;
    // The elements are closed properly and each is allowed by itself. It is the depth of 300 that
    // the reader has to stop at.
    QTest::newRow("nesting too deep") << zipped(packageWith(documentXml(QByteArray("<w:sdt>").repeated(300) +
                                                                        paragraph(textRun("x")) +
                                                                        QByteArray("</w:sdt>").repeated(300))))
                                      << Status::malformed;

    // Parts that unpack far beyond any document: compressed they are tiny.
    const QByteArray huge = documentXml(paragraph(textRun(QByteArray(DocxReader::maxPartBytes, ' '))));
    // The spaces alone fill the cap, so the markup around them takes the part over it.
    QTest::newRow("part beyond its cap") << zipped(packageWith(huge)) << Status::tooLarge;
    // Seven tenths of the cap keeps each part below its own limit, but the three together unpack
    // to about 2.1 times that limit, which is over the cap on the total.
    const QByteArray padding(DocxReader::maxPartBytes * 7 / 10, ' ');
    Parts many = packageWith(documentXml(paragraph(textRun(padding))));
    many[QStringLiteral("word/styles.xml")] = stylesXml(padding);
    // The replacement changes both the start and the end tag, so the part stays well formed and
    // its size is the one thing to refuse.
    many[QStringLiteral("word/numbering.xml")] = stylesXml(padding).replace("w:styles", "w:numbering");
    QTest::newRow("parts beyond the total cap") << zipped(many) << Status::tooLarge;

    // One paragraph more than allowed, and empty ones, so the count is what the reader stops at
    // and not the amount of text.
    QTest::newRow("too many paragraphs") << zipped(packageWith(documentXml(
                                                QByteArray("<w:p/>").repeated(DocxReader::maxParagraphs + 1))))
                                         << Status::tooLong;
}

// Starts from a document that already holds text. A refused package has to leave it empty, neither
// with the earlier content nor with a half read one, and a package that reads has to replace that
// content and not add to it.
void TestDocx::untrustedArchives()
{
    QFETCH(QByteArray, docx);
    QFETCH(Status, expected);
    QTextDocument text;
    text.setPlainText(QStringLiteral("earlier content"));
    QCOMPARE(DocxReader::read(docx, text), expected);
    if (expected != Status::ok)
        QVERIFY(text.isEmpty());
    else
        QCOMPARE(text.toPlainText(), QStringLiteral("text"));
}

// Looks at the raw archive first and then at what the reader makes of it, since the order of
// entries and a missing part would not show in the text.
void TestDocx::writtenPackage()
{
    QTextDocument text;
    text.setHtml(QStringLiteral("<p>Hello <a href=\"https://example.com/?a=1&amp;b=2\">there</a></p>"));
    const QByteArray docx = DocxWriter::write(text);
    QVERIFY(docx.startsWith("PK\x03\x04"));

    zip_error_t error;
    zip_error_init(&error);
    // The source borrows the bytes, as the last argument is 0, so the array must outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(docx.constData(), zip_uint64_t(docx.size()), 0, &error);
    // The consistency flag makes libzip apply stricter checks to the archive than opening normally
    // does. On success the archive owns the source, so discarding the archive below releases both.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    QVERIFY(archive);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_discard(archive);
    zip_error_fini(&error);
    // The content types come first, as word processors expect; no numbering part without lists.
    QCOMPARE(names, QStringList({"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                 "word/_rels/document.xml.rels", "word/styles.xml"}));
    // The blue and the underline are not in the HTML above. Qt gives them to a link when it reads
    // HTML, and they travel through the file as ordinary formats. The address keeps its plain
    // ampersand after being escaped and read again.
    const QString expected = QString::fromUtf8(
        R"([{"runs":[{"text":"Hello "},{"color":"#0000ff","link":"https://example.com/?a=1&b=2","text":"there","underline":true}],"type":"p"}])");
    QCOMPARE(blocksOf(docx), expected);
}

// Each text is written and read once. Where the two columns differ, the text holds something that
// XML cannot carry.
void TestDocx::writtenTextSurvives_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("markup characters") << "a < b & \"c\" > 'd'"
                                       << "a < b & \"c\" > 'd'";
    QTest::newRow("spaces at both ends") << "  spaced  "
                                         << "  spaced  ";
    QTest::newRow("tabs and line breaks") << QStringLiteral("a\tb\u2028c") << QStringLiteral("a\tb\u2028c");
    // The two control characters and U+FFFE are dropped without a replacement, so the letters
    // around them close up to "abcd".
    QTest::newRow("characters xml cannot carry") << QStringLiteral("a\u0001b\u0008c\uFFFEd") << "abcd";
    // Half of a surrogate pair has no encoding of its own, so it comes back as the replacement
    // character. It is added as a single QChar because a literal may not contain it.
    QTest::newRow("unpaired surrogate") << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")
                                        << QStringLiteral("x\uFFFDy");
    // This character is stored as a complete surrogate pair, which must pass where the lone half
    // above is replaced.
    QTest::newRow("beyond the basic plane") << QStringLiteral("emoji 😀 ok") << QStringLiteral("emoji 😀 ok");
}

void TestDocx::writtenTextSurvives()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QTextDocument source;
    source.setPlainText(text);
    QTextDocument read;
    QCOMPARE(DocxReader::read(DocxWriter::write(source), read), Status::ok);
    // The raw text is compared because toPlainText turns U+2028 into an ordinary newline, and the
    // row with a line break could then not tell the two apart.
    QCOMPARE(read.toRawText(), expected);
}

namespace {

// The kind may be absent, which is a list item that does not say whether it is numbered. The depth
// is set in each case, to 0 unless the caller gives another.
RichBlock listItem(const QString& text, std::optional<QString> kind, qint64 depth = 0)
{
    return block(QStringLiteral("li"), {run(text)}, [&](RichBlock& b) {
        b.list = kind;
        b.depth = depth;
    });
}

// The paragraphs as a reader of the file shows them, markers included, with tabs as spaces.
QStringList paragraphsOf(const QTextDocument& text)
{
    QStringList paragraphs;
    // Simplifying trims the ends and makes each stretch of white space one space, so a marker and
    // its text parted by a tab read "1. a". An empty paragraph stays in the list as an empty
    // string, which is how unwanted gaps are found.
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next())
        paragraphs << b.text().simplified();
    return paragraphs;
}

} // namespace

void TestDocx::exportedListsShowTheEditorsNumbers_data()
{
    QTest::addColumn<RichDocument>("document");
    QTest::addColumn<QStringList>("paragraphs");
    const RichBlock intro({run("Intro")});
    const RichBlock after({run("After")});
    // A bulleted item uses up a number, so "c" is 3 and not 2. One empty paragraph parts the list
    // from the text before it and one from the text after it.
    QTest::newRow("numbered, bulleted, numbered")
        << RichDocument({intro, listItem("a", "ol"), listItem("b", "ul"), listItem("c", "ol"), after})
        << QStringList{"Intro", "", "1. a", "• b", "3. c", "", "After"};
    // The item without a kind is shown with a bullet and still counts, so the next one is 2.
    QTest::newRow("an item without a kind")
        << RichDocument({listItem("a", std::nullopt), listItem("b", "ol")}) << QStringList{"• a", "2. b"};
    // The document's own empty paragraph ends the list and so gets a gap on either side, which
    // makes three empty strings in a row. The numbering then begins again at 1.
    QTest::newRow("an empty paragraph restarts")
        << RichDocument({listItem("a", "ol"), listItem("b", "ol"), RichBlock({run("")}), listItem("c", "ol")})
        << QStringList{"1. a", "2. b", "", "", "", "1. c"};
    // Each depth counts for itself. The inner list runs 1, bullet, 3, and the outer one goes on
    // with 2 when "e" returns to it.
    QTest::newRow("nested") << RichDocument({listItem("a", "ol"), listItem("b", "ol", 1), listItem("c", "ul", 1),
                                             listItem("d", "ol", 1), listItem("e", "ol")})
                            << QStringList{"1. a", "1. b", "• c", "3. d", "2. e"};
}

// The exported file numbers its lists as the editor does, with no empty paragraph between two items: a word
// processor spaces a list itself, and the editor's space between items would double it.
void TestDocx::exportedListsShowTheEditorsNumbers()
{
    QFETCH(RichDocument, document);
    QFETCH(QStringList, paragraphs);
    // The exported file is read into a document of its own, so the comparison sees what is in the
    // file and nothing that the exporting side still held.
    QTextDocument read;
    QCOMPARE(DocxReader::read(DocumentFile::docx(document), read), Status::ok);
    QCOMPARE(paragraphsOf(read), paragraphs);
}

LORVANE_TEST_MAIN(TestDocx)
#include "tst_docx.moc"
