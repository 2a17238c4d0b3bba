/*
 * Checks that RTF bytes become the expected QTextDocument and that documents written as RTF read
 * back unchanged. The reading tests are table driven: a data function fills rows of input and
 * expectation, and its test reads the input and compares either plain text or the one-line
 * description that describe() makes of a paragraph. The round-trip tests build or fill a document,
 * pass it through RtfWriter::write and then RtfReader::read, and compare the two ends. Malformed
 * input and size limits call the reader directly, because the status it returns is part of what
 * they check.
 */
#include "text/rtf/RtfReader.h"
#include "text/rtf/RtfWriter.h"
#include "text/TextConventions.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using namespace lorvane;

namespace {

// Aborts the whole run when the file cannot be opened, so a missing fixture is not mistaken for a
// reader that returned an empty document. LORVANE_FIXTURES has to be a string literal, since it is
// joined to "/rtf/" at compile time.
QByteArray rtfFixture(const QString& name)
{
    QFile file(QStringLiteral(LORVANE_FIXTURES "/rtf/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A status other than ok only prints a warning, and the document comes back as the reader left it,
// so the caller's comparison of the contents decides the result. QCOMPARE cannot be used here: on
// failure it returns without a value, which a function with a result does not allow.
std::unique_ptr<QTextDocument> readOk(const QByteArray& rtf)
{
    auto document = std::make_unique<QTextDocument>();
    const RtfReader::Status status = RtfReader::read(rtf, *document);
    if (status != RtfReader::Status::ok)
        qWarning("read failed with status %d", int(status));
    return document;
}

// Turns a tab and a line separator into the two characters \t and \n, which the raw string
// literals in the expectations can spell. The parameter is a copy because replace() edits in
// place.
QString visible(QString text)
{
    return text.replace(u'\t', QStringLiteral("\\t")).replace(QChar::LineSeparator, QStringLiteral("\\n"));
}

// One line per paragraph: its list and layout properties, then each fragment with the attributes the
// document model keeps, so a test compares what a user would see.
QString describe(const QTextBlock& block)
{
    QStringList parts;
    const QTextBlockFormat format = block.blockFormat();
    // Left alignment, whether set or defaulted, adds no word, so an expectation without one means
    // left.
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        parts << QStringLiteral("center");
    else if (alignment & Qt::AlignJustify)
        parts << QStringLiteral("justify");
    else if (alignment & Qt::AlignRight)
        parts << QStringLiteral("right");
    // Zero margins are left out. Values are in points while RTF counts twips, 20 to the point:
    // \li720 is expected as left=36 and \fi-360 as first=-18.
    if (format.leftMargin() != 0)
        parts << QStringLiteral("left=%1").arg(format.leftMargin());
    if (format.textIndent() != 0)
        parts << QStringLiteral("first=%1").arg(format.textIndent());
    if (format.hasProperty(TextConventions::ListLevelsProperty))
        parts << QStringLiteral("levels=%1").arg(format.intProperty(TextConventions::ListLevelsProperty));
    // There are three outcomes here: a missing property prints nothing, true prints decimal, and
    // false prints bullet. Testing only the value would make ordinary paragraphs look like
    // bullets.
    if (format.hasProperty(TextConventions::ListDecimalProperty))
        parts << (format.boolProperty(TextConventions::ListDecimalProperty) ? QStringLiteral("decimal")
                                                                            : QStringLiteral("bullet"));
    // Neighbouring characters with equal formats form one fragment, so the number of parts is
    // checked too. A stray property on half of a word would split it in two and fail the
    // comparison.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat chars = fragment.charFormat();
        QStringList attributes;
        if (chars.fontWeight() >= QFont::Bold)
            attributes << QStringLiteral("b");
        if (chars.fontItalic())
            attributes << QStringLiteral("i");
        if (chars.fontUnderline())
            attributes << QStringLiteral("u");
        if (chars.fontStrikeOut())
            attributes << QStringLiteral("s");
        // Tests for presence, not for a colour other than the default: text explicitly set to
        // black prints fg=#000000, and text without a colour prints nothing.
        if (chars.hasProperty(QTextFormat::ForegroundBrush))
            attributes << QStringLiteral("fg=") + chars.foreground().color().name();
        if (chars.hasProperty(QTextFormat::BackgroundBrush))
            attributes << QStringLiteral("bg=") + chars.background().color().name();
        if (chars.isAnchor())
            attributes << QStringLiteral("link=") + chars.anchorHref();
        // The block and indent keys are read from the characters, not from the block format,
        // because that is where EditorText::text() puts them.
        if (chars.hasProperty(TextConventions::BlockProperty))
            attributes << QStringLiteral("block=") + chars.stringProperty(TextConventions::BlockProperty);
        if (chars.hasProperty(TextConventions::IndentProperty))
            attributes << QStringLiteral("indent=%1").arg(chars.property(TextConventions::IndentProperty).toLongLong());
        QString part = u'"' + visible(fragment.text()) + u'"';
        if (!attributes.isEmpty())
            part += u'{' + attributes.join(u',') + u'}';
        parts << part;
    }
    // A paragraph without text or properties gives an empty string, which is how the expectations
    // write an empty paragraph.
    return parts.join(u' ');
}

// Gives one entry per block in document order, so comparing the whole list also catches an extra
// or missing paragraph.
QStringList describe(const QTextDocument& document)
{
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks << describe(block);
    return blocks;
}

// The space after \ansi ends that control word and is consumed with it, so the body can start with
// a letter without that letter joining the word. Test functions that fetch a column called rtf
// hide this helper; the data functions are its callers.
QByteArray rtf(const QByteArray& body)
{
    return QByteArray("{\\rtf1\\ansi ") + body + '}';
}

} // namespace

// A document built the way the editor builds its text: block and indent keys on every character of a
// block, empty paragraphs between blocks, list markers as text.
class EditorText
{
public:
    EditorText() : m_cursor(&m_document)
    {
        // The marker groups that writtenForWordProcessors() looks for carry \fs30, which is thirty
        // half-points, twice the size set here. Changing one calls for changing the other.
        QFont font = m_document.defaultFont();
        font.setPixelSize(15);
        m_document.setDefaultFont(font);
    }

    // Starts a paragraph and remembers its block name and indent for the text() calls that follow,
    // so it has to come before them. Returns the builder so that calls can be chained.
    EditorText& paragraph(const QString& block, qint64 indent = 0, Qt::Alignment alignment = Qt::AlignLeft,
                          int listLevels = 0, bool decimal = false)
    {
        QTextBlockFormat format;
        if (alignment != Qt::AlignLeft)
            format.setAlignment(alignment);
        if (indent > 0)
            format.setLeftMargin(double(indent));
        // The list margin replaces the one set from the indent above. In roundTrip() the last item
        // has indent 12 and one level: its left margin is 24, its first line -24, and 12 survives
        // only as the key on its characters.
        if (listLevels > 0) {
            format.setProperty(TextConventions::ListLevelsProperty, listLevels);
            format.setProperty(TextConventions::ListDecimalProperty, decimal);
            format.setLeftMargin(24.0 * listLevels);
            format.setTextIndent(-24.0);
        }
        // A new QTextDocument already holds one block, so the first paragraph formats that one.
        // Later paragraphs add two blocks each, which makes n paragraphs 2n - 1 blocks: the nine
        // in roundTrip() give 17. The default formats passed for the empty block keep it from
        // taking over the list or alignment of the paragraph before it.
        if (m_blocks++ > 0) {
            m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat()); // the empty paragraph between blocks
            m_cursor.insertBlock(format);
        } else {
            m_cursor.setBlockFormat(format);
        }
        m_block = block;
        m_indent = indent;
        return *this;
    }

    // The keys are set on each run after the caller's format has been copied, so a run cannot lack
    // them. An indent of 0 is stored as well, and describe() prints it as indent=0, so a round
    // trip has to bring back the zero too.
    EditorText& text(const QString& text, QTextCharFormat format = {})
    {
        format.setProperty(TextConventions::BlockProperty, m_block);
        format.setProperty(TextConventions::IndentProperty, m_indent);
        m_cursor.insertText(text, format);
        return *this;
    }

    const QTextDocument& document() const { return m_document; }

private:
    // Has to stay declared before m_cursor: members are constructed in declaration order, and the
    // cursor is built on this document.
    QTextDocument m_document;
    QTextCursor m_cursor;
    int m_blocks = 0;
    QString m_block;
    qint64 m_indent = 0;
};

// The anchor flag is needed besides the address, as describe() prints the link only when
// isAnchor() is true.
QTextCharFormat linkFormat(const QString& href)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setFontUnderline(true);
    return format;
}

// Qt Test runs the private slots in declaration order and calls the slot with the same name plus
// _data first to get the rows. Since the class is declared in a .cpp file, Q_OBJECT also needs the
// generated tst_rtf.moc included at the end.
class TestRtf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordProcessorFiles_data();
    void wordProcessorFiles();
    void codePages_data();
    void codePages();
    void unicodeFallback_data();
    void unicodeFallback();
    void characterFormatting_data();
    void characterFormatting();
    void paragraphs_data();
    void paragraphs();
    void hyperlinks_data();
    void hyperlinks();
    void lists_data();
    void lists();
    void skippedDestinations_data();
    void skippedDestinations();
    void malformedInput_data();
    void malformedInput();
    void limits();
    void fullListTables();
    void roundTrip();
    void roundTripText_data();
    void roundTripText();
    void roundTripParagraphs_data();
    void roundTripParagraphs();
    void writtenForWordProcessors();
};

void TestRtf::wordProcessorFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("blocks");
    // The first three literals have no commas between them, so they join into one long expected
    // paragraph; the commas start after the link.
    QTest::newRow("formatting") << "writer-formatting.rtf"
                                << QStringList{
                                       R"("Plain " "bold"{b} " " "italic"{i} " " "underlined"{u} " " "struck"{s} )"
                                       R"(" " "red"{fg=#c00000} " " "marked"{bg=#ffff00} " " )"
                                       R"("a link"{u,fg=#000080,link=https://example.com/a?b=c} ".")",
                                       R"(center "Centred line\nsecond line")",
                                       R"(right "Right")",
                                       R"(left=72 first=36 "Indented café – “quoted”")",
                                   };
    // Fractions come from dividing twips by 20: 35.45 corresponds to 709 and -14.15 to -283. The
    // nested bullet differs from its neighbours in both levels and margin, and the numbered items
    // follow the bullets directly.
    QTest::newRow("lists") << "writer-lists.rtf"
                           << QStringList{
                                  R"("Before")",
                                  R"(left=35.45 first=-14.15 levels=1 bullet "\t•\tApple"{block=li})",
                                  R"(left=35.45 first=-14.15 levels=1 bullet "\t•\tPear"{block=li})",
                                  R"(left=70.9 first=-14.15 levels=2 bullet "\t•\tInner"{block=li})",
                                  R"(left=35.45 first=-14.15 levels=1 decimal "\t1.\tFirst"{block=li})",
                                  R"(left=35.45 first=-14.15 levels=1 decimal "\t2.\tSecond"{block=li})",
                                  R"("After")",
                              };
    QTest::newRow("unicode") << "writer-unicode.rtf" << QStringList{R"("Привіт, світе! Żółć gęślą.")"};
}

void TestRtf::wordProcessorFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, blocks);
    const auto document = readOk(rtfFixture(file));
    QCOMPARE(describe(*document), blocks);
}

// The rows decide which code page a \'hh byte is decoded with. The same byte gives different
// letters: \'9c is œ under the default 1252 and ś under 1250.
void TestRtf::codePages_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("1252 by default") << QByteArray(R"({\rtf1\ansi caf\'e9 \'80\'93x\'94 \'9c})")
                                     << QStringLiteral("café €“x” œ");
    QTest::newRow("1250") << QByteArray(R"({\rtf1\ansi\ansicpg1250 \'af\'f3\'b3\'e6 g\'ea\'9cl\'b9 \'8a\'9d})")
                          << QStringLiteral("Żółć gęślą Šť");
    QTest::newRow("1251") << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'b3\'f2, \'b2\'bf\'a5\'b4})")
                          << QStringLiteral("Привіт, ІїҐґ");
    // Byte e9 is é in 1252 and in 1250 but й in 1251, so only the group using \f1, whose
    // \fcharset204 is Cyrillic, changes. The last \'e9 follows the closed groups and shows that
    // the font goes back to \f0.
    QTest::newRow("font charset over document")
        << QByteArray(R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;})"
                      R"({\f2\fcharset238 Arial CE;}}\f0 \'e9 {\f1 \'e9}{\f2 \'e9} \'e9})")
        << QStringLiteral("é йé é");
    QTest::newRow("font code page") << QByteArray(R"({\rtf1\ansi{\fonttbl{\f0\cpg1251 X;}}\f0 \'c4\'e0})")
                                    << QStringLiteral("Да");
    // The text never selects a font, so \deff1 alone has to lead to the Cyrillic charset of font
    // 1.
    QTest::newRow("default font charset")
        << QByteArray(R"({\rtf1\ansi\deff1{\fonttbl{\f0 A;}{\f1\fcharset204 B;}}\'c4\'e0})") << QStringLiteral("Да");
    QTest::newRow("unknown code page falls back to 1252")
        << QByteArray(R"({\rtf1\ansi\ansicpg99999 \'e9})") << QStringLiteral("é");
    // Each character takes two escapes, 93 fa and 96 7b, so the bytes have to be joined before
    // they are decoded. The second 7b is also the code of an opening brace, yet written as a hex
    // escape it opens no group.
    QTest::newRow("double-byte pairs") << QByteArray(R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})")
                                       << QStringLiteral("日本");
}

void TestRtf::codePages()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readOk(rtf)->toPlainText(), text);
}

void TestRtf::unicodeFallback_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("one fallback byte") << rtf(R"(\u1046?x)") << QStringLiteral("Жx");
    QTest::newRow("hex fallback") << rtf(R"(\u1046\'c6x)") << QStringLiteral("Жx");
    QTest::newRow("two fallback bytes") << rtf(R"(\uc2\u1046\'3f\'3fx)") << QStringLiteral("Жx");
    QTest::newRow("no fallback") << rtf(R"(\uc0\u1046 x)") << QStringLiteral("Жx");
    // The whole word \emdash, with the space that ends it, is the single fallback item, so no dash
    // appears.
    QTest::newRow("control word counts as one") << rtf(R"(\u1046\emdash x)") << QStringLiteral("Жx");
    // Three items are due, but the opening brace cancels the rest of the skip and x is kept.
    QTest::newRow("group ends the skip") << rtf(R"(\uc3\u1046{x})") << QStringLiteral("Жx");
    QTest::newRow("uc is scoped to its group") << rtf(R"({\uc2 \u1046??}\u1046?x)") << QStringLiteral("ЖЖx");
    // Values are signed 16-bit numbers: -3913 + 65536 = 61623, which is 0xf0b7.
    QTest::newRow("negative value") << rtf(R"(\u-3913?)") << QString(QChar(0xf0b7));
    // The halves are -10179 + 65536 = 0xd83d and -8704 + 65536 = 0xde00, together U+1F600. The
    // skipped ? between them must not break the pair, while a half without its partner becomes
    // U+FFFD in the next two rows.
    QTest::newRow("surrogate pair") << rtf(R"(\u-10179?\u-8704?!)") << QStringLiteral("😀!");
    QTest::newRow("lone high surrogate") << rtf(R"(\u-10179?x)") << QStringLiteral("\ufffdx");
    QTest::newRow("lone low surrogate") << rtf(R"(\u-8704?x)") << QStringLiteral("\ufffdx");
    // 10 and 13 are line ends and 8233 is the paragraph separator. Inserted into a QTextDocument
    // as text they would start new blocks, so a number in the input could split a paragraph.
    QTest::newRow("control characters dropped") << rtf(R"(a\u10?\u13?\u8233?\u0?b)") << QStringLiteral("ab");
}

void TestRtf::unicodeFallback()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readOk(rtf)->toPlainText(), text);
}

void TestRtf::characterFormatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("block");
    // Index 0 is the empty entry before the first semicolon, meaning the default colour; 1 is red,
    // 2 black and 3 yellow.
    const QByteArray colors = R"({\colortbl;\red255\green0\blue0;\red0\green0\blue0;\red255\green255\blue0;})";
    QTest::newRow("emphasis on and off")
        << rtf(R"(\b a\b0 b\i c\i0\ul d\ulnone e\ul f\ul0 g\strike h\strike0 \striked1 i)")
        << R"("a"{b} "b" "c"{i} "d"{u} "e" "f"{u} "g" "hi"{s})";
    QTest::newRow("underline variants") << rtf(R"(\uldb a\ulnone b\ulwave c)") << R"("a"{u} "b" "c"{u})";
    QTest::newRow("groups restore") << rtf(R"(a{\b\i b}c)") << R"("a" "b"{b,i} "c")";
    QTest::newRow("plain resets") << rtf(R"(\b\i a\plain b)") << R"("a"{b,i} "b")";
    // Index 0 and the missing index 9 both leave the text without a colour, whereas index 2 is
    // black as an explicit choice and is kept.
    QTest::newRow("colours") << rtf(colors + R"(\cf1 a\cf0 b\cf2 c\cf9 d)")
                             << R"("a"{fg=#ff0000} "b" "c"{fg=#000000} "d")";
    // \highlight, \cb and \chcbpat all lead to the same background property, and a 0 clears it.
    QTest::newRow("backgrounds") << rtf(colors + R"(\highlight3 a\highlight0 b\cb1 c\cb0\chcbpat3 d)")
                                 << R"("a"{bg=#ffff00} "b" "c"{bg=#ff0000} "d"{bg=#ffff00})";
    QTest::newRow("hidden text") << rtf(R"(a{\v hidden}b\v c\v0 d)") << R"("abd")";
    QTest::newRow("special characters")
        << rtf(R"(a\tab b\line c\~d\_e\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\{\}\\)")
        << QStringLiteral("\"a\\tb\\nc\u00a0d\u2011e—–•‘’“”{}\\\"");
    // Bare line ends in the source are only layout and vanish, while a raw tab is text. A line end
    // after a backslash is different: paragraphs_data() expects it to break the paragraph.
    QTest::newRow("raw tab and line ends") << rtf("a\tb\r\nc") << R"("a\tbc")";
}

void TestRtf::characterFormatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, block);
    const auto document = readOk(rtf);
    // Checked first because only the first block is described below; text that spilled into a
    // second paragraph would otherwise go unnoticed.
    QCOMPARE(document->blockCount(), 1);
    QCOMPARE(describe(document->firstBlock()), block);
}

void TestRtf::paragraphs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("blocks");
    // \par ends a paragraph instead of separating two, so nothing is left over after the last one.
    // Text without a closing \par still counts as a paragraph, as the next row shows.
    QTest::newRow("final par adds no paragraph") << rtf(R"(a\par b\par)") << QStringList{R"("a")", R"("b")"};
    QTest::newRow("last paragraph without par") << rtf(R"(a\par b)") << QStringList{R"("a")", R"("b")"};
    QTest::newRow("empty paragraphs kept") << rtf(R"(a\par\par b)") << QStringList{R"("a")", "", R"("b")"};
    QTest::newRow("escaped line end is a paragraph") << rtf("a\\\nb") << QStringList{R"("a")", R"("b")"};
    QTest::newRow("alignment and indents")
        << rtf(R"(\qc a\par\qr b\par\qj c\par\pard\li720\fi-360 d\par\pard e)")
        << QStringList{R"(center "a")", R"(right "b")", R"(justify "c")", R"(left=36 first=-18 "d")", R"("e")"};
    // \qc comes after the a but before its \par, and still centres it. Without a \pard the
    // alignment then carries over to b.
    QTest::newRow("paragraph properties at the break count")
        << rtf(R"(a\qc\par b)") << QStringList{R"(center "a")", R"(center "b")"};
    // Cells are parted by tabs, with none after the last one, and \row ends the paragraph.
    QTest::newRow("table rows") << rtf(R"(\trowd\cellx100\cellx200 a\cell b\cell\row c)")
                                << QStringList{R"("a\tb")", R"("c")"};
    // The second paragraph has no indent and the third no keys at all, so keys must not outlive
    // the \par\pard after their paragraph.
    QTest::newRow("our block keys")
        << rtf(R"({\*\lorvaneblock h2}{\*\lorvaneindent 36}Title\par\pard {\*\lorvaneblock blockquote}Quote\par\pard Plain)")
        << QStringList{R"("Title"{block=h2,indent=36})", R"("Quote"{block=blockquote})", R"("Plain")"};
    QTest::newRow("unreadable indent key ignored")
        << rtf(R"({\*\lorvaneblock p}{\*\lorvaneindent x}a)") << QStringList{R"("a"{block=p})"};
}

void TestRtf::paragraphs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, blocks);
    QCOMPARE(describe(*readOk(rtf)), blocks);
}

void TestRtf::hyperlinks_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("block");
    QTest::newRow("field") << rtf(R"(a {\field{\*\fldinst{HYPERLINK "https://example.com/x"}}{\fldrslt{\ul link}}} b)")
                           << R"("a " "link"{u,link=https://example.com/x} " b")";
    // The instruction is collected across nested groups, so HYPER and LINK join into one word.
    // Without quotes the target ends at the space.
    QTest::newRow("unquoted, split instruction")
        << rtf(R"({\field{\*\fldinst {\rtlch HYPER}{LINK mailto:a@b.example }}{\fldrslt x}})")
        << R"("x"{link=mailto:a@b.example})";
    // In the raw literal \\l is an escaped backslash in RTF, so the field instruction holds \l
    // "part". That bookmark is appended after a #, and the \o tip is dropped.
    QTest::newRow("switches and bookmark")
        << rtf(R"({\field{\*\fldinst HYPERLINK "https://e.example/" \\l "part" \\o "tip"}{\fldrslt x}})")
        << R"("x"{link=https://e.example/#part})";
    // Two layers of escaping are undone: four backslashes in RTF are two in the instruction, and
    // those stand for one in the address.
    QTest::newRow("escaped backslash in target")
        << rtf(R"({\field{\*\fldinst HYPERLINK "https://e.example/a\\\\b"}{\fldrslt x}})")
        << R"("x"{link=https://e.example/a\b})";
    QTest::newRow("other fields keep their result") << rtf(R"({\field{\*\fldinst PAGE}{\fldrslt 3}} x)") << R"("3 x")";
    QTest::newRow("field result without instruction") << rtf(R"({\field{\fldrslt plain}})") << R"("plain")";
    QTest::newRow("link ends with its field")
        << rtf(R"({\field{\*\fldinst HYPERLINK "http://a.example"}{\fldrslt a}}b)")
        << R"("a"{link=http://a.example} "b")";
}

void TestRtf::hyperlinks()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, block);
    QCOMPARE(describe(readOk(rtf)->firstBlock()), block);
}

void TestRtf::lists_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("blocks");
    // As one widespread word processor writes lists: marker text for old readers, then the list reference,
    // and a symbol-font bullet.
    const QByteArray listTables =
        R"({\fonttbl{\f0 Times;}{\f3\fcharset2 Symbol;}{\f4 Courier New;}})"
        R"({\*\listtable{\list{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}}{\listlevel\levelnfc23}\listid7})"
        R"({\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid8})"
        R"({\list{\listlevel\levelnfc255}\listid9}})"
        R"({\listoverridetable{\listoverride\listid7\listoverridecount0\ls1})"
        R"({\listoverride\listid8\listoverridecount0\ls2}{\listoverride\listid9\ls3}})";
    // \ls picks an override, its \listid picks the list, and \ilvl counts levels from 0, so \ilvl1
    // is expected as levels=2. \levelnfc 23 gives bullets, 0 gives numbers and 255 means no list
    // item at all. The markers come from the \listtext groups, where the Symbol byte b7 turns into
    // • and the letter o into ◦.
    QTest::newRow("list table with marker text")
        << rtf(listTables + R"(\pard\li720\fi-360\ls1\ilvl0{\listtext\pard\plain\f3 \'b7\tab}One\par)"
                            R"(\pard\li1440\fi-360\ls1\ilvl1{\listtext\pard\plain\f4 o\tab}Two\par)"
                            R"(\pard\ls2{\listtext 1.\tab}Three\par)"
                            R"(\pard\ls3 Not an item\par)")
        << QStringList{R"(left=36 first=-18 levels=1 bullet "\t•\tOne"{block=li})",
                       R"(left=72 first=-18 levels=2 bullet "\t◦\tTwo"{block=li})",
                       R"(levels=1 decimal "\t1.\tThree"{block=li})", R"("Not an item")"};
    // With no marker text the reader has to make the marker and count. The paragraph b stays in
    // the list as no \pard precedes it, and the ordinary paragraph x makes c start again at 1.
    QTest::newRow("list reference without marker text")
        << rtf(listTables + R"(\pard\ls2 a\par b\par\pard x\par\ls2 c\par\pard\ls1 d)")
        << QStringList{R"(levels=1 decimal "\t1.\ta"{block=li})", R"(levels=1 decimal "\t2.\tb"{block=li})", R"("x")",
                       R"(levels=1 decimal "\t1.\tc"{block=li})", R"(levels=1 bullet "\t•\td"{block=li})"};
    // The marker is kept as written, and the \pn group gives the kind and level. Lettering counts
    // as decimal, so a) appears in a numbered item, and \pnlvl2 gives levels=2.
    QTest::newRow("old-style numbering")
        << rtf(R"({\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\fi-720\li720 Dot\par)"
               R"(\pard{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta.}}Num\par)"
               R"(\pard{\pntext a)\tab}{\*\pn\pnlvl2\pnlcltr}Letter\par)")
        << QStringList{R"(left=36 first=-36 levels=1 bullet "\t•\tDot"{block=li})",
                       R"(levels=1 decimal "\t1.\tNum"{block=li})", R"(levels=2 decimal "\ta)\tLetter"{block=li})"};
    // Without list reference or table, the kind is judged from the marker itself and the level is
    // 1.
    QTest::newRow("marker text alone") << rtf(R"({\listtext 3)\tab}x\par{\listtext \bullet\tab}y)")
                                       << QStringList{R"(levels=1 decimal "\t3)\tx"{block=li})",
                                                      R"(levels=1 bullet "\t•\ty"{block=li})"};
    // For a, the first \ls1 names list 1, which does not exist, so the second leads to list 4,
    // whose first definition is decimal. Within one list the last \listid counts: the second list
    // is 6 and the third is 8. Nothing is left under 5, so c is an ordinary paragraph.
    QTest::newRow("first definition of an identifier wins")
        << rtf(R"({\*\listtable{\list{\listlevel\levelnfc0}\listid4}{\list{\listlevel\levelnfc23}\listid4\listid6})"
               R"({\list{\listlevel\levelnfc23}\listid5\listid8}})"
               R"({\listoverridetable{\listoverride\listid1\ls1}{\listoverride\listid4\ls1})"
               R"({\listoverride\listid6\ls2}{\listoverride\listid5\ls3}{\listoverride\listid8\ls4}})"
               R"(\pard\ls1 a\par\pard\ls2 b\par\pard\ls3 c\par\pard\ls4 d)")
        << QStringList{R"(levels=1 decimal "\t1.\ta"{block=li})", R"(levels=1 bullet "\t•\tb"{block=li})", R"("c")",
                       R"(levels=1 bullet "\t•\td"{block=li})"};
    // The marker text already begins with a tab and must not get a second one. The indent key is
    // kept beside the list properties taken from the marker.
    QTest::newRow("our keys over list defaults")
        << rtf(R"({\*\lorvaneblock li}{\*\lorvaneindent 30}{\listtext\tab 2.\tab}x)")
        << QStringList{R"(levels=1 decimal "\t2.\tx"{block=li,indent=30})"};
}

void TestRtf::lists()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, blocks);
    QCOMPARE(describe(*readOk(rtf)), blocks);
}

void TestRtf::skippedDestinations_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown ignorable") << rtf(R"(a{\*\unknown text {\b more}}b)") << QStringLiteral("ab");
    // \b is a known word, but behind \* it is not a known destination, so the group is skipped. In
    // the next row an unknown word without \* is ignored alone and its text stays.
    QTest::newRow("known ignorable marker on a word") << rtf(R"(a{\*\b text}b)") << QStringLiteral("ab");
    QTest::newRow("unknown plain group stays") << rtf(R"(a{\unknownword b}c)") << QStringLiteral("abc");
    QTest::newRow("document tables")
        << rtf(R"({\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}})"
               R"({\info{\title T}{\author A}}a)")
        << QStringLiteral("a");
    // The four bytes }}{{ are data and have to be passed over by count. Read as braces they would
    // upset the nesting, and b would be lost or misplaced.
    QTest::newRow("picture with binary braces") << rtf("a{\\pict\\bin4 }}{{}b") << QStringLiteral("ab");
    QTest::newRow("binary in text") << rtf("a\\bin3 xyzb") << QStringLiteral("ab");
    QTest::newRow("headers and footnotes")
        << rtf(R"({\header H}a{\footnote F}{\*\bkmkstart x}b)") << QStringLiteral("ab");
    QTest::newRow("after the document") << QByteArray(R"({\rtf1 a}b{c})") << QStringLiteral("a");
    QTest::newRow("leading white space") << QByteArray("\r\n {\\rtf1 a}") << QStringLiteral("a");
}

void TestRtf::skippedDestinations()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readOk(rtf)->toPlainText(), text);
}

void TestRtf::malformedInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // The status travels as an int so that the column needs no metatype for the enum.
    const int ok = int(RtfReader::Status::ok);
    QTest::newRow("empty") << QByteArray() << int(RtfReader::Status::notRtf) << QString();
    QTest::newRow("plain text") << QByteArray("hello") << int(RtfReader::Status::notRtf) << QString();
    QTest::newRow("html") << QByteArray("<p>{\\rtf1 x}</p>") << int(RtfReader::Status::notRtf) << QString();
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "x"
                                  << int(RtfReader::Status::tooDeep) << QString();
    // The brace before \rtf1 is a level too, so maxGroupDepth - 1 more reach the limit exactly.
    // The groups are never closed, which is accepted as in the truncated rows.
    QTest::newRow("deepest allowed") << QByteArray("{\\rtf1 ") + QByteArray(RtfReader::maxGroupDepth - 1, '{') + "x"
                                     << ok << QStringLiteral("x");
    QTest::newRow("truncated") << QByteArray(R"({\rtf1\ansi Hello {\b wor)") << ok << QStringLiteral("Hello wor");
    QTest::newRow("truncated control word") << QByteArray(R"({\rtf1 a\)") << ok << QStringLiteral("a");
    QTest::newRow("truncated hex") << QByteArray(R"({\rtf1 a\'e)") << ok << QStringLiteral("a\u000e").left(1);
    QTest::newRow("truncated unicode") << QByteArray(R"({\rtf1 a\u)") << ok << QStringLiteral("a");
    QTest::newRow("truncated in a table") << QByteArray(R"({\rtf1{\colortbl;\red)") << ok << QString();
    // The count runs past the end of the input, so the rest is consumed as data. A negative count,
    // in the next row, skips nothing.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin999999999999 xyz}") << ok << QStringLiteral("a");
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << ok << QStringLiteral("ab");
    QTest::newRow("unterminated groups") << QByteArray(R"({\rtf1 a{\i b{\b c)") << ok << QStringLiteral("abc");
    QTest::newRow("extra closing braces") << QByteArray(R"({\rtf1 a}}}})") << ok << QStringLiteral("a");
    QTest::newRow("overlong keyword") << QByteArray("{\\rtf1 a\\") + QByteArray(5000, 'b') + " c}" << ok
                                      << QStringLiteral("ac");
    QTest::newRow("overflowing parameters")
        << QByteArray(R"({\rtf1\uc99999999999\li99999999999999999999\cf-99999999999\u99999999999 a})") << ok
        << QString();
    QTest::newRow("colour index out of range")
        << QByteArray(R"({\rtf1{\colortbl;}\cf5\highlight-1 a})") << ok << QStringLiteral("a");
    // The broken escape itself yields nothing, but the two characters that are not hex digits stay
    // as text.
    QTest::newRow("bad hex digits") << QByteArray(R"({\rtf1 \'zz a})") << ok << QStringLiteral("zz a");
}

void TestRtf::malformedInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, status);
    QFETCH(QString, text);
    QTextDocument document;
    // Earlier content shows that a read replaces the document even when it fails; the notRtf and
    // tooDeep rows expect it to end up empty.
    document.setPlainText(QStringLiteral("previous"));
    QCOMPARE(int(RtfReader::read(rtf, document)), status);
    QCOMPARE(document.toPlainText(), text);
}

void TestRtf::limits()
{
    QTextDocument document;
    const QByteArray longText = QByteArray("{\\rtf1 ") + QByteArray(RtfReader::maxTextLength + 1, 'a') + '}';
    QCOMPARE(RtfReader::read(longText, document), RtfReader::Status::tooLarge);
    QVERIFY(document.isEmpty());

    QByteArray manyRuns = "{\\rtf1 ";
    // Bold and plain alternate so that runs cannot merge. The loop makes maxRuns / 2 + 1 passes of
    // two runs, which exceeds maxRuns whether it is even or odd.
    for (qsizetype run = 0; run <= RtfReader::maxRuns / 2; ++run)
        manyRuns += "\\b a\\b0 a";
    QCOMPARE(RtfReader::read(manyRuns, document), RtfReader::Status::tooLarge);
    QVERIFY(document.isEmpty());

    // Empty paragraphs cost the document more than text, so they are bounded on their own.
    QByteArray manyParagraphs = "{\\rtf1 ";
    // maxParagraphs - 1 breaks plus the final x give exactly maxParagraphs blocks. One more \par
    // below tips it over.
    for (qsizetype paragraph = 0; paragraph < RtfReader::maxParagraphs - 1; ++paragraph)
        manyParagraphs += "\\par ";
    QCOMPARE(RtfReader::read(manyParagraphs + "x}", document), RtfReader::Status::ok);
    QCOMPARE(document.blockCount(), RtfReader::maxParagraphs);
    QCOMPARE(RtfReader::read(manyParagraphs + "\\par x}", document), RtfReader::Status::tooLarge);
    QVERIFY(document.isEmpty());

    // A caller with a smaller limit is told each paragraph's text as it is read and stops the reading there.
    const QByteArray three("{\\rtf1 One \\b bold\\b0  line\\par Two\\par {\\v hidden}Three}");
    QStringList told;
    // With more set to false the callback accepts the first paragraph and refuses the second: told
    // has one entry, then two. With true it never refuses. It records into told by reference, so
    // told has to be cleared between reads.
    const auto tell = [&told](bool more) {
        return [&told, more](const QString& text) {
            told << text;
            return more || told.size() < 2;
        };
    };
    QCOMPARE(RtfReader::read(three, document, tell(false)), RtfReader::Status::tooLarge);
    QCOMPARE(told, (QStringList{"One bold line", "Two"}));
    // The paragraph accepted before the stop is discarded as well, so a refused document is never
    // half filled.
    QVERIFY(document.isEmpty());
    told.clear();
    QCOMPARE(RtfReader::read(three, document, tell(true)), RtfReader::Status::ok);
    // The last paragraph is reported although no \par ends it, and its hidden text is left out.
    QCOMPARE(told, (QStringList{"One bold line", "Two", "Three"}));
    QCOMPARE(document.toPlainText(), QStringLiteral("One bold line\nTwo\nThree"));
}

// Full list tables whose references mostly lead nowhere: every list paragraph still finds its definition
// without searching the tables again.
void TestRtf::fullListTables()
{
    // The 4095 lists with identifier 2 and the 4095 overrides to the missing list 1 come before
    // the only useful entries. Searching both tables for each of the 20000 items would visit about
    // 164 million entries.
    const int entries = 4096;
    QByteArray rtf = "{\\rtf1{\\*\\listtable";
    for (int list = 1; list < entries; ++list)
        rtf += "{\\list{\\listlevel\\levelnfc23}\\listid2}";
    rtf += "{\\list{\\listlevel\\levelnfc0}\\listid3}}{\\*\\listoverridetable";
    for (int entry = 1; entry < entries; ++entry)
        rtf += "{\\listoverride\\listid1\\ls1}";
    rtf += "{\\listoverride\\listid3\\ls1}}\\pard\\ls1 ";
    const int items = 20000;
    for (int item = 0; item < items; ++item)
        rtf += "a\\par ";
    rtf += "}";
    const auto document = readOk(rtf);
    const QStringList blocks = describe(*document);
    QCOMPARE(blocks.size(), items);
    QCOMPARE(blocks.front(), QStringLiteral(R"(levels=1 decimal "\t1.\ta"{block=li})"));
    // The list reference stays in force across \par, so the count has to run on unbroken up to
    // 20000.
    QCOMPARE(blocks.back(), QStringLiteral(R"(levels=1 decimal "\t%1.\ta"{block=li})").arg(items));
}

void TestRtf::roundTrip()
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italicUnderline;
    italicUnderline.setFontItalic(true);
    italicUnderline.setFontUnderline(true);
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    QTextCharFormat colored;
    colored.setForeground(QColor(QStringLiteral("#12ab9f")));
    colored.setBackground(QColor(QStringLiteral("#ffee00")));
    // Explicit black has to survive as a colour and not be reduced to having none.
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));

    EditorText text;
    text.paragraph(QStringLiteral("h1")).text(QStringLiteral("Title"));
    // The words "this" and " and " share an address and must come back as one link, while "that"
    // starts another directly after it. The backslash in the address passes through both layers of
    // escaping.
    text.paragraph(QStringLiteral("p"), 36, Qt::AlignJustify)
        .text(QStringLiteral("Plain "))
        .text(QStringLiteral("bold"), bold)
        .text(QStringLiteral(" "))
        .text(QStringLiteral("both"), italicUnderline)
        .text(QStringLiteral(" "))
        .text(QStringLiteral("gone"), struck)
        .text(QStringLiteral(" "))
        .text(QStringLiteral("teal"), colored)
        .text(QStringLiteral("black"), black)
        .text(QStringLiteral(" see "))
        .text(QStringLiteral("this"), linkFormat(QStringLiteral("https://example.com/a?b=c&d=\\e")))
        .text(QStringLiteral(" and "), linkFormat(QStringLiteral("https://example.com/a?b=c&d=\\e")))
        .text(QStringLiteral("that"), linkFormat(QStringLiteral("mailto:someone@example.com")));
    text.paragraph(QStringLiteral("blockquote"), 0, Qt::AlignHCenter).text(QStringLiteral("Quoted"));
    text.paragraph(QStringLiteral("li"), 0, Qt::AlignLeft, 1, false).text(QStringLiteral("\t•\tFirst"));
    text.paragraph(QStringLiteral("li"), 0, Qt::AlignLeft, 2, true).text(QStringLiteral("\t1.\tNested"));
    text.paragraph(QStringLiteral("li"), 0, Qt::AlignLeft, 2, true)
        .text(QStringLiteral("\t2.\t"))
        .text(QStringLiteral("Nested bold"), bold);
    text.paragraph(QStringLiteral("li"), 0, Qt::AlignLeft, 1, false).text(QStringLiteral("\t•\tSecond"));
    text.paragraph(QStringLiteral("h3"), 0, Qt::AlignRight).text(QStringLiteral("Right heading"));
    // Its number starts at 1 again after the heading, and its indent key of 12 differs from its
    // margin of 24, so neither can be derived from the other.
    text.paragraph(QStringLiteral("li"), 12, Qt::AlignLeft, 1, true).text(QStringLiteral("\t1.\tRestarted"));

    const QByteArray written = RtfWriter::write(text.document());
    const auto read = readOk(written);
    // Only what describe() prints is compared; an attribute it does not know can be lost without
    // failing here.
    const QStringList expected = describe(text.document());
    const QStringList actual = describe(*read);
    // Has to come before the loop, which uses one index for both lists.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index)
        QVERIFY2(actual[index] == expected[index], qPrintable(actual[index] + QStringLiteral("\n") + expected[index]));
}

void TestRtf::roundTripText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii specials") << QStringLiteral("a\\b{c}d\te;f\"g");
    QTest::newRow("latin") << QStringLiteral("café – “quoted” €5 œuvre ÿ");
    QTest::newRow("cyrillic and polish") << QStringLiteral("Привіт, світе! Żółć gęślą.");
    QTest::newRow("outside the basic plane") << QStringLiteral("emoji 😀👍🏽 and 𝄞");
    QTest::newRow("line breaks and spaces")
        << QString(QStringLiteral("one") + QChar::LineSeparator + QStringLiteral("two\u00a0three\u2011four  five"));
    // Letters directly after an escape could be read as part of it: a tab followed by "tab" must
    // not turn into the control word \tabtab.
    QTest::newRow("letters after escapes") << QStringLiteral("\ttab\u00e9abc\u0416def");
}

void TestRtf::roundTripText()
{
    QFETCH(QString, text);
    EditorText editor;
    editor.paragraph(QStringLiteral("p")).text(text);
    const QByteArray written = RtfWriter::write(editor.document());
    // The cast matters where char is signed: byte e9 would be negative there and pass the
    // comparison.
    for (const char byte : written)
        QVERIFY2(static_cast<unsigned char>(byte) < 0x80, "RTF is 7-bit");
    // Uses the block's text and not toPlainText(), which would turn no-break spaces into spaces
    // and line separators into newlines.
    QCOMPARE(readOk(written)->firstBlock().text(), text);
}

void TestRtf::roundTripParagraphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty document") << QString();
    QTest::newRow("one paragraph") << QStringLiteral("a");
    QTest::newRow("empty paragraphs between") << QStringLiteral("a\n\nb");
    // An empty last paragraph is the hard case, since the reader adds no paragraph after a final
    // \par. The writer's output has to make all four blocks come back.
    QTest::newRow("empty paragraph at the end") << QStringLiteral("a\n\nb\n");
    QTest::newRow("only empty paragraphs") << QStringLiteral("\n\n");
}

void TestRtf::roundTripParagraphs()
{
    QFETCH(QString, text);
    QTextDocument document;
    // Plain text carries no block keys or list properties, so this also covers documents that
    // EditorText did not build.
    document.setPlainText(text);
    QCOMPARE(readOk(RtfWriter::write(document))->toPlainText(), text);
}

void TestRtf::writtenForWordProcessors()
{
    EditorText text;
    text.paragraph(QStringLiteral("p")).text(QStringLiteral("Intro"));
    // The empty paragraph that EditorText puts between the two numbered items must not split them:
    // both belong to \ls1, and only the bullet after "Between" gets \ls2.
    text.paragraph(QStringLiteral("li"), 0, Qt::AlignLeft, 1, true).text(QStringLiteral("\t1.\tOne"));
    text.paragraph(QStringLiteral("li"), 0, Qt::AlignLeft, 1, true).text(QStringLiteral("\t2.\tTwo"));
    text.paragraph(QStringLiteral("p")).text(QStringLiteral("Between"));
    text.paragraph(QStringLiteral("li"), 0, Qt::AlignLeft, 1, false).text(QStringLiteral("\t•\tDot"));
    const QString written = QString::fromLatin1(RtfWriter::write(text.document()));

    QVERIFY(written.startsWith(QLatin1String("{\\rtf1\\ansi")));
    QVERIFY(written.trimmed().endsWith(u'}'));
    // The visible markers travel as list text, and each list is a list of its own so numbering restarts.
    QVERIFY(written.contains(QLatin1String("{\\listtext\\pard\\plain\\f0\\fs30 \\tab 1.\\tab }")));
    QVERIFY(written.contains(QLatin1String("{\\listtext\\pard\\plain\\f0\\fs30 \\tab 2.\\tab }")));
    QVERIFY(written.contains(QLatin1String("{\\listtext\\pard\\plain\\f0\\fs30 \\tab \\u8226\\'95\\tab }")));
    QVERIFY(written.contains(QLatin1String("\\ls1\\ilvl0")));
    QVERIFY(written.contains(QLatin1String("\\ls2\\ilvl0")));
    QVERIFY(!written.contains(QLatin1String("\\ls3")));
    QVERIFY(written.contains(QLatin1String("\\levelnfc0\\levelnfcn0")));
    // Our keys are ignorable, so other readers skip them.
    QVERIFY(written.contains(QLatin1String("{\\*\\lorvaneblock li}")));
    QCOMPARE(written.count(QLatin1String("{\\rtf1")), 1);
    // Counting works because the sample text has no braces of its own; escaped ones would be
    // counted as well.
    QCOMPARE(written.count(u'{'), written.count(u'}'));
}

LORVANE_TEST_MAIN(TestRtf)
#include "tst_rtf.moc"
