/*
 * Checks the conversion between RichDocument and QTextDocument in both directions, and the
 * clipboard code built on it. Most tests build a document, send it through RichBridge or
 * Pasteboard, and compare the JSON of what returns with the JSON of what is expected, which may be
 * a normalised form of the input. List numbers are checked twice, as the marker text in the editor
 * and as the definitions the exports would number by. The clipboard and the installed RTF codec
 * are shared by the whole process, so they are reset after each test.
 */
#include "text/RichBridge.h"
#include "text/ListParagraphs.h"
#include "text/Pasteboard.h"
#include "text/TextConventions.h"
#include "support/MetaTypes.h"
#include "support/TestMain.h"
#include "support/RichRecords.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>

using namespace lorvane;

namespace {
using test::block;
using test::json;
using test::run;

// Both optionals are passed on as they are, so std::nullopt gives a list item with no kind or no
// depth, which is different from "ul" or 0.
RichBlock item(const QString& text, std::optional<QString> kind, std::optional<qint64> depth)
{
    return block(QStringLiteral("li"), {run(text)}, [&](RichBlock& b) {
        b.list = kind;
        b.depth = depth;
    });
}

RichDocument roundTrip(const RichDocument& document)
{
    return RichBridge::document(*RichBridge::attributed(document));
}

// Leaves out empty blocks, because attributed() puts an empty separator block between paragraphs
// and the numbering rows list only the paragraphs with text.
QStringList blockTexts(const QTextDocument& text)
{
    QStringList texts;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        if (!b.text().isEmpty())
            texts << b.text();
    }
    return texts;
}

// The markers the editor shows, one per list paragraph.
QStringList editorMarkers(const QTextDocument& text)
{
    QStringList markers;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        // The marker length takes in the tab on each side, so the text between them starts at 1
        // and is two shorter: "\t1.\t" has length 4 and mid(1, 2) gives "1.". A length of 0 means
        // the block is no list paragraph and adds nothing.
        if (const qsizetype length = ListParagraphs::markerLength(b.text()))
            markers << b.text().mid(1, length - 2);
    }
    return markers;
}

// The markers a word processor shows for the list definitions the exports write: each level of a definition
// counts on from its start, and an item restarts the count of the levels below it.
QStringList exportedMarkers(const QTextDocument& text)
{
    QStringList markers;
    const ListParagraphs::Layout layout = ListParagraphs::layout(text);
    // Holds how many items have been seen so far, keyed by list and level. A key not yet present
    // starts at 0 when it is first read through operator[].
    std::map<std::pair<int, int>, int> counted;
    for (const auto& item : layout.blocks) {
        if (!item)
            continue;
        // An item ends the counts of the levels below its own. With depths 1, 0, 1 in one list,
        // the item at depth 0 erases the count of level 1, so the third item begins at that
        // level's start again.
        for (int level = item->depth + 1; level < ListParagraphs::kLevels; ++level)
            counted.erase({item->list, level});
        // The count is raised after use, so the first item gets the start itself. Bullets raise it
        // too: with a start of 1, a number, a bullet and a number at one level give "1.", "•" and
        // "3.".
        const int number =
            layout.starts[std::size_t(item->list)][std::size_t(item->depth)] + counted[{item->list, item->depth}]++;
        markers << (item->numbered ? QString::number(number) + QLatin1Char('.') : QStringLiteral("•"));
    }
    return markers;
}

// Test stand-in for the RTF codec: "RTF" is the document's JSON behind a marker.
const QByteArray kFakeRtfMarker = "{\\rtf1 fake}";

// Only text passes through this codec: write puts the raw text behind the marker and read hands
// what follows the marker to fromText(), so formatting is lost on the way. The counter behind
// writes is raised by the installed codec and must stay valid for as long as that codec can be
// called.
void installFakeRtf(int* writes = nullptr)
{
    Pasteboard::RtfCodec codec;
    codec.read = [](const QByteArray& data) -> std::unique_ptr<QTextDocument> {
        // Data without the marker gives null, which is how a codec reports RTF it can't read; the
        // paste then has to go on to the next format.
        if (!data.startsWith(kFakeRtfMarker))
            return nullptr;
        return RichBridge::attributed(RichDocument::fromText(QString::fromUtf8(data.mid(kFakeRtfMarker.size()))));
    };
    codec.write = [writes](const QTextDocument& text) -> std::optional<QByteArray> {
        if (writes)
            ++*writes;
        return kFakeRtfMarker + text.toRawText().toUtf8();
    };
    Pasteboard::installRtfCodec(std::move(codec));
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data fills a table, and calls cleanup() after each run. The column types must match the types
// in QFETCH exactly.
class TestRichBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each row, also when one has failed. A codec or clipboard content
    // left behind would otherwise decide what the next paste reads.
    void cleanup()
    {
        Pasteboard::installRtfCodec({});
        QGuiApplication::clipboard()->clear();
    }

    void documentOfPlainEditorText_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<RichDocument>("expected");
        // When the text holds no visible paragraph at all, as in these first three rows, the whole
        // input is kept the way fromText() has it. Blank paragraphs are dropped only where there
        // is other text.
        QTest::newRow("empty") << QString() << RichDocument::fromText(QString());
        QTest::newRow("only line feeds") << QStringLiteral("\n\n\n") << RichDocument::fromText("\n\n\n");
        QTest::newRow("only a line separator")
            << QStringLiteral("\u2028") << RichDocument::fromText(QStringLiteral("\u2028"));
        QTest::newRow("blank paragraphs vanish")
            << QStringLiteral("a\n\n\n\nb") << RichDocument({RichBlock({run("a")}), RichBlock({run("b")})});
        QTest::newRow("trailing line separators cut")
            << QStringLiteral("a\u2028\u2028\nb") << RichDocument({RichBlock({run("a")}), RichBlock({run("b")})});
        // The text document doesn't split at U+0085, so the bridge has to do it within a block,
        // whereas U+2028 between two letters remains part of the run's text.
        QTest::newRow("next line ends a paragraph")
            << QStringLiteral("a\u0085b") << RichDocument({RichBlock({run("a")}), RichBlock({run("b")})});
        QTest::newRow("inner line separator stays")
            << QStringLiteral("a\u2028b") << RichDocument({RichBlock({run(QStringLiteral("a\u2028b"))})});
    }
    void documentOfPlainEditorText()
    {
        QFETCH(QString, plain);
        QFETCH(RichDocument, expected);
        QTextDocument text;
        text.setPlainText(plain);
        QCOMPARE(json(RichBridge::document(text)), json(expected));
    }

    // Next-line characters end paragraphs inside one Qt block; pasted text may hold tens of thousands of them.
    void manyParagraphsInOneBlock()
    {
        // Each paragraph is made of a plain run and a bold one that ends in U+0085, so the bridge
        // has to split both text and runs. The last separator has nothing after it and must not
        // add a block: 30000 pieces give 30000 blocks.
        const int paragraphs = 30000;
        QTextDocument text;
        QTextCursor cursor(&text);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Grouping the 60000 insertions into one edit puts off the document's layout work until
        // the end, instead of doing it after each insertion.
        cursor.beginEditBlock();
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            cursor.insertText(QStringLiteral("p%1 ").arg(paragraph), QTextCharFormat());
            cursor.insertText(QStringLiteral("b\u0085"), bold);
        }
        cursor.endEditBlock();
        // Makes sure the input is what the test is about: if Qt had split the text itself, the
        // bridge's own splitting would not be exercised.
        QCOMPARE(text.blockCount(), 1);
        const RichDocument document = RichBridge::document(text);
        QCOMPARE(document.blocks.size(), std::size_t(paragraphs));
        const auto expected = [](int paragraph) {
            return json(RichDocument({RichBlock(
                {run(QStringLiteral("p%1 ").arg(paragraph)), run("b", [](RichRun& r) { r.bold = true; })})}));
        };
        // The first and last paragraphs stand for the rest. The last one, with "p29999 ", would
        // show a position that had drifted by even one character on the way through the block.
        QCOMPARE(json(RichDocument({document.blocks.front()})), expected(0));
        QCOMPARE(json(RichDocument({document.blocks.back()})), expected(paragraphs - 1));
    }

    // A pasted paragraph may hold tens of thousands of differently formatted runs.
    void manyRunsInOneBlock()
    {
        // Odd runs are bold and even ones plain, so no two neighbours are equal. Equal neighbours
        // merge on the way back, and the 60000 runs would then come back as one.
        std::vector<RichRun> runs;
        for (int index = 0; index < 60000; ++index)
            runs.push_back(run(QStringLiteral("r%1").arg(index), [index](RichRun& r) {
                if (index % 2)
                    r.bold = true;
            }));
        const RichDocument document({RichBlock(std::move(runs))});
        QCOMPARE(json(roundTrip(document)), json(document));
    }

    void roundTripNormalises_data()
    {
        QTest::addColumn<RichDocument>("input");
        QTest::addColumn<RichDocument>("expected");

        // The last item has both a depth and an indent of its own, so this row also shows that an
        // explicit indent of 200 survives beside the list depth and isn't replaced by the margin
        // that the depth would give.
        const RichDocument rich(
            {block("p", {run("plain "), run("bold", [](RichRun& r) { r.bold = true; }),
                         run(" both",
                             [](RichRun& r) {
                                 r.bold = true;
                                 r.italic = true;
                                 r.underline = true;
                                 r.strike = true;
                             })}),
             block("blockquote", {run("quoted")}, [](RichBlock& b) { b.indent = 36; }), block("h1", {run("Title")}),
             block("h6", {run("Small")}), block("p", {run("centred")}, [](RichBlock& b) { b.align = "center"; }),
             block("p", {run("right")}, [](RichBlock& b) { b.align = "right"; }),
             block("p", {run("justified")}, [](RichBlock& b) { b.align = "justify"; }), item("one", "ol", 0),
             item("two", "ul", 2), block("li", {run("indented")}, [](RichBlock& b) {
                 b.list = "ul";
                 b.depth = 1;
                 b.indent = 200;
             })});
        QTest::newRow("types, lists, indents, alignment survive") << rich << rich;

        // False, an indent of 0 and left alignment are what a paragraph has anyway, and the text
        // document can't tell them from values never set. They therefore come back absent.
        QTest::newRow("false and left come back absent") << RichDocument({block("p",
                                                                                {run("x",
                                                                                     [](RichRun& r) {
                                                                                         r.bold = false;
                                                                                         r.italic = false;
                                                                                         r.underline = false;
                                                                                         r.strike = false;
                                                                                     })},
                                                                                [](RichBlock& b) {
                                                                                    b.indent = 0;
                                                                                    b.align = "left";
                                                                                })})
                                                         << RichDocument({RichBlock({run("x")})});
        QTest::newRow("list item without kind reads back as bulleted")
            << RichDocument({item("x", std::nullopt, std::nullopt)}) << RichDocument({item("x", "ul", 0)});
        QTest::newRow("colours come back lower case") << RichDocument({RichBlock({run("x", [](RichRun& r) {
            r.color = "#AbCdEf";
            r.highlight = "#FF0080";
        })})}) << RichDocument({RichBlock({run("x", [](RichRun& r) {
            r.color = "#abcdef";
            r.highlight = "#ff0080";
        })})});
        // The two runs look alike on a light page but are different data: black that was set is
        // stored as a foreground, while text without a colour gets none. Treating them as one
        // would merge "a" and "b" into a single run.
        QTest::newRow("explicit black stays, no colour stays absent")
            << RichDocument({RichBlock({run("a", [](RichRun& r) { r.color = "#000000"; }), run("b")})})
            << RichDocument({RichBlock({run("a", [](RichRun& r) { r.color = "#000000"; }), run("b")})});
        // The middle run carries bold = false, which reads the same as no value, so all three
        // count as equal and come back as the one run "abc".
        QTest::newRow("equal neighbours merge")
            << RichDocument({RichBlock({run("a"), run("b", [](RichRun& r) { r.bold = false; }), run("c")})})
            << RichDocument({RichBlock({run("abc")})});
        // The link with the scheme in capitals and the javascript link both lose their target but
        // keep their text. Since nothing then sets "c" and "d" apart, they come back as the single
        // run "cd".
        QTest::newRow("links keep their schemes, capitals dropped")
            << RichDocument({RichBlock({run("a", [](RichRun& r) { r.link = "https://x.example/a?b=1"; }),
                                        run("b", [](RichRun& r) { r.link = "mailto:a@x.example"; }),
                                        run("c", [](RichRun& r) { r.link = "HTTPS://x.example"; }),
                                        run("d", [](RichRun& r) { r.link = "javascript:alert(1)"; })})})
            << RichDocument({RichBlock({run("a", [](RichRun& r) { r.link = "https://x.example/a?b=1"; }),
                                        run("b", [](RichRun& r) { r.link = "mailto:a@x.example"; }), run("cd")})});
        QTest::newRow("empty block between others is lost")
            << RichDocument({RichBlock({run("a")}), RichBlock({run("")}), RichBlock({run("b")})})
            << RichDocument({RichBlock({run("a")}), RichBlock({run("b")})});
        QTest::newRow("line feeds inside a run become paragraphs")
            << RichDocument::fromText(QStringLiteral("a\n\n\nb"))
            << RichDocument({RichBlock({run("a")}), RichBlock({run("b")})});
    }
    void roundTripNormalises()
    {
        QFETCH(RichDocument, input);
        QFETCH(RichDocument, expected);
        QCOMPARE(json(roundTrip(input)), json(expected));
    }

    // Pins down the layout that the editor and the reader in document() both rely on: which blocks
    // exist, which properties mark them, and the margins and fonts. A change here changes how
    // existing text documents are read back.
    void attributedFollowsTheConventions()
    {
        const auto text =
            RichBridge::attributed(RichDocument({block("h2", {run("Head")}), item("x", "ol", 1),
                                                 block("p", {run("y")}, [](RichBlock& b) { b.indent = 20; })}));
        // Three blocks become five paragraphs, since an empty one stands between each pair. Code
        // that walks the result has to step over these separators, as the next() calls below do.
        QStringList plain = text->toRawText().split(QChar::ParagraphSeparator);
        QCOMPARE(plain, (QStringList{"Head", "", "\t1.\tx", "", "y"}));

        QTextBlock heading = text->begin();
        const QTextCharFormat headingFormat = heading.begin().fragment().charFormat();
        QCOMPARE(headingFormat.property(TextConventions::BlockProperty).toString(), QStringLiteral("h2"));
        QCOMPARE(headingFormat.font().pixelSize(), 20);
        QCOMPARE(headingFormat.fontWeight(), int(QFont::DemiBold));
        // A heading gets no colour of its own; if one were set, it would read back as a colour the
        // document never had.
        QVERIFY(!headingFormat.hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(heading.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        QCOMPARE(heading.blockFormat().lineHeight(), 4.0);

        const QTextBlock separator = heading.next();
        QVERIFY(separator.text().isEmpty());
        QVERIFY(!separator.blockFormat().hasProperty(TextConventions::ListLevelsProperty));

        const QTextBlock listItem = separator.next();
        // The property holds the number of levels and not the depth, so it is one higher: depth 1
        // gives 2. That leaves 0, which is also what an unset property reads as, to mean no list.
        QCOMPARE(listItem.blockFormat().intProperty(TextConventions::ListLevelsProperty), 2);
        QVERIFY(listItem.blockFormat().boolProperty(TextConventions::ListDecimalProperty));
        // List items are ordinary paragraphs whose marker is text. A QTextList here would draw a
        // second marker beside it.
        QVERIFY(listItem.textList() == nullptr);
        QCOMPARE(listItem.blockFormat().leftMargin(), 48.0);
        // The text indent is negative and pulls the first line back by one step: for depth 1 the
        // wrapped lines start at 2 × 24 = 48 and the first line at 48 - 24 = 24, which leaves the
        // space between for the marker.
        QCOMPARE(listItem.blockFormat().leftMargin() + listItem.blockFormat().textIndent(), 24.0);
        // The margin of 48 comes from the depth alone, so it must not be recorded as an indent
        // given by the document. Otherwise an item without an indent would come back with one.
        QCOMPARE(listItem.begin().fragment().charFormat().property(TextConventions::IndentProperty).toLongLong(), 0);

        const QTextBlock paragraph = listItem.next().next();
        QCOMPARE(paragraph.blockFormat().leftMargin(), 20.0);
        QCOMPARE(paragraph.blockFormat().textIndent(), 0.0);
        QCOMPARE(paragraph.begin().fragment().charFormat().font().pixelSize(), 15);
        QCOMPARE(RichBridge::baseFont().pixelSize(), 15);
    }

    // One count is kept for each depth. An item raises the count at its own depth and drops the
    // deeper ones, and any paragraph that isn't a list item, even an empty one, drops them all.
    void numbering_data()
    {
        QTest::addColumn<RichDocument>("input");
        QTest::addColumn<QStringList>("texts");
        // The third item opens depth 1 and starts at 1 while depth 0 keeps its count of 2; the
        // last item returns to depth 0 and therefore gets 3.
        QTest::newRow("depths 0 0 1 1 0") << RichDocument({item("a", "ol", 0), item("b", "ol", 0), item("c", "ol", 1),
                                                           item("d", "ol", 1), item("e", "ol", 0)})
                                          << QStringList{"\t1.\ta", "\t2.\tb", "\t1.\tc", "\t2.\td", "\t3.\te"};
        QTest::newRow("paragraph restarts")
            << RichDocument({item("a", "ol", 0), RichBlock({run("p")}), item("b", "ol", 0)})
            << QStringList{"\t1.\ta", "p", "\t1.\tb"};
        // Bulleted and numbered items count alike, and an item without a kind is a bullet that counts.
        QTest::newRow("numbers after bullets count them")
            << RichDocument({item("a", "ul", 0), item("b", "ul", 0), item("c", "ol", 0), item("d", "ol", 0)})
            << QStringList{"\t•\ta", "\t•\tb", "\t3.\tc", "\t4.\td"};
        QTest::newRow("numbered, bulleted, numbered")
            << RichDocument({item("a", "ol", 0), item("b", "ul", 0), item("c", "ol", 0)})
            << QStringList{"\t1.\ta", "\t•\tb", "\t3.\tc"};
        QTest::newRow("an item without a kind")
            << RichDocument({item("a", std::nullopt, 0), item("b", "ol", 0)}) << QStringList{"\t•\ta", "\t2.\tb"};
        QTest::newRow("bullets nested in numbers keep the count")
            << RichDocument({item("a", "ol", 0), item("b", "ul", 1), item("c", "ol", 0)})
            << QStringList{"\t1.\ta", "\t•\tb", "\t2.\tc"};
        // At depth 1 the bullet takes the second place without showing a number, so the item after
        // it is 3. The count at depth 0 isn't touched by any of these, and the last item is 2.
        QTest::newRow("a level that changes kind counts on")
            << RichDocument(
                   {item("a", "ol", 0), item("b", "ol", 1), item("c", "ul", 1), item("d", "ol", 1), item("e", "ol", 0)})
            << QStringList{"\t1.\ta", "\t1.\tb", "\t•\tc", "\t3.\td", "\t2.\te"};
        QTest::newRow("an empty paragraph restarts")
            << RichDocument({item("a", "ol", 0), item("b", "ol", 0), RichBlock({run("")}), item("c", "ol", 0)})
            << QStringList{"\t1.\ta", "\t2.\tb", "\t1.\tc"};
        QTest::newRow("a heading restarts")
            << RichDocument({item("a", "ol", 0), block(QStringLiteral("h2"), {run("h")}), item("b", "ol", 0)})
            << QStringList{"\t1.\ta", "h", "\t1.\tb"};
        // The list opens at depth 1 with no parent above it and still begins at 1. The item at
        // depth 0 then drops that count, so the third item is 1 again and not 2.
        QTest::newRow("deeper counters dropped")
            << RichDocument({item("a", "ol", 1), item("b", "ol", 0), item("c", "ol", 1)})
            << QStringList{"\t1.\ta", "\t1.\tb", "\t1.\tc"};
    }
    void numbering()
    {
        QFETCH(RichDocument, input);
        QFETCH(QStringList, texts);
        const auto text = RichBridge::attributed(input);
        QCOMPARE(blockTexts(*text), texts);
        // Empty paragraphs vanish on the way back, and an item without a kind comes back bulleted.
        if (std::none_of(input.blocks.begin(), input.blocks.end(), [](const RichBlock& b) {
                // Rows with an empty paragraph or an item without a kind are left out, as they
                // don't come back as they went in. The test reads runs[0], so a "p" block in the
                // table needs at least one run, if only an empty one.
                return (b.type == QLatin1String("p") && b.runs[0].text.isEmpty()) ||
                       (b.type == QLatin1String("li") && !b.list);
            }))
            QCOMPARE(json(RichBridge::document(*text)), json(input));
        // What the editor shows is what the exports give: their list definitions number the same way.
        QCOMPARE(exportedMarkers(*text), editorMarkers(*text));
    }

    // Markers are text, and the tab stops put them at the indents the lists are drawn with: the item's
    // first line at depth × 24, its text (and any wrapped line) at (depth + 1) × 24, the marker in between.
    void listIndents_data()
    {
        QTest::addColumn<RichDocument>("input");
        QTest::addColumn<int>("depth");
        QTest::newRow("bullet") << RichDocument({item("Item text", "ul", 0)}) << 0;
        QTest::newRow("number") << RichDocument({item("Item text", "ol", 0)}) << 0;
        QTest::newRow("nested bullet") << RichDocument({item("Item text", "ul", 2)}) << 2;
        // The item under test is the tenth, so its marker is "10.", one digit wider than the
        // others, and has to fit between 24 and 48 without pushing the text to a later tab stop.
        QTest::newRow("tenth number") << RichDocument({item("1", "ol", 1), item("2", "ol", 1), item("3", "ol", 1),
                                                       item("4", "ol", 1), item("5", "ol", 1), item("6", "ol", 1),
                                                       item("7", "ol", 1), item("8", "ol", 1), item("9", "ol", 1),
                                                       item("Item text", "ol", 1)})
                                      << 1;
    }

    void listIndents()
    {
        QFETCH(RichDocument, input);
        QFETCH(int, depth);
        const auto text = RichBridge::attributed(input);
        // Without the document margin, the positions on the line can be compared directly with
        // multiples of 24.
        text->setDocumentMargin(0);
        text->setTextWidth(600);
        // The layout is worked out when it is needed; asking for the size forces it, so that
        // lineAt(0) below has a line to give.
        text->documentLayout()->documentSize();
        const QTextBlock last = text->lastBlock();
        const QTextLine line = last.layout()->lineAt(0);
        // Finds the second tab, the one after the marker, by searching from index 1. In
        // "\t1.\tItem text" it is at 3: the marker runs from position 1 to 3 and the text begins
        // at 4.
        const int marker = int(last.text().indexOf(QLatin1Char('\t'), 1));
        const qreal markerStart = line.cursorToX(1);
        const qreal markerEnd = line.cursorToX(marker);
        const qreal textStart = line.cursorToX(marker + 1);
        QVERIFY2(markerStart >= depth * 24 && markerEnd <= (depth + 1) * 24,
                 qPrintable(QStringLiteral("marker %1..%2").arg(markerStart).arg(markerEnd)));
        QCOMPARE(textStart, qreal((depth + 1) * 24));
    }

    // HTML read by Qt has none of the properties that attributed() sets, so kind, depth, indent
    // and weight have to be worked out from Qt's own list and text formats.
    void outsideTextReadsByFormat_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<RichDocument>("expected");
        // A real list keeps a depth counted from 0 and also gets an indent of 40 for each level:
        // "b" on the second level has depth 1 and indent 80. The numbered list that follows starts
        // again at depth 0.
        QTest::newRow("qt lists") << QStringLiteral("<ul><li>a<ul><li>b</li></ul></li></ul><ol><li>c</li></ol>")
                                  << RichDocument({block("li", {run("a")},
                                                         [](RichBlock& b) {
                                                             b.list = "ul";
                                                             b.depth = 0;
                                                             b.indent = 40;
                                                         }),
                                                   block("li", {run("b")},
                                                         [](RichBlock& b) {
                                                             b.list = "ul";
                                                             b.depth = 1;
                                                             b.indent = 80;
                                                         }),
                                                   block("li", {run("c")}, [](RichBlock& b) {
                                                       b.list = "ol";
                                                       b.depth = 0;
                                                       b.indent = 40;
                                                   })});
        // Seven nested lists would give depth 6 and an indent of 7 × 40 = 280; both are cut to
        // their upper limits, 5 and 240.
        QTest::newRow("deep list capped")
            << QStringLiteral("<ul><li><ul><li><ul><li><ul><li><ul><li><ul><li><ul><li>x</li></ul></li></ul></li></ul>"
                              "</li></ul></li></ul></li></ul></li></ul>")
            << RichDocument({block("li", {run("x")}, [](RichBlock& b) {
                   b.list = "ul";
                   b.depth = 5;
                   b.indent = 240;
               })});
        // Weight 600 is what headings are drawn with, and it doesn't count as bold; 700 does. The
        // two bold spans differ only in size, which the document doesn't store, so they merge into
        // "bb".
        QTest::newRow("semibold is not bold, bold is")
            << QStringLiteral("<p><span style=\"font-weight:600\">s</span><span style=\"font-weight:700\">b</span>"
                              "<span style=\"font-weight:700;font-size:30px\">b</span></p>")
            << RichDocument({RichBlock({run("s"), run("bb", [](RichRun& r) { r.bold = true; })})});
        QTest::newRow("font size alone does not split runs")
            << QStringLiteral("<p>a<span style=\"font-size:30px\">b</span>c</p>")
            << RichDocument({RichBlock({run("abc")})});
    }
    void outsideTextReadsByFormat()
    {
        QFETCH(QString, html);
        QFETCH(RichDocument, expected);
        QTextDocument text;
        text.setHtml(html);
        QCOMPARE(json(RichBridge::document(text)), json(expected));
    }

    // The type alone doesn't make a list paragraph. Without the list levels on the block, the
    // leading "\t1.\t" can't be taken for a marker, so it stays in the text, and the item comes
    // back with no kind and no depth.
    void blockKeyWithoutListGivesBareItem()
    {
        QTextDocument text;
        QTextCursor cursor(&text);
        QTextCharFormat format;
        format.setProperty(TextConventions::BlockProperty, QStringLiteral("li"));
        cursor.insertText(QStringLiteral("\t1.\tkept"), format);
        QCOMPARE(json(RichBridge::document(text)), json(RichDocument({block("li", {run("\t1.\tkept")})})));
    }

    // Qt stores an inline image as one placeholder character in the block's text. It must not
    // reach the document, and once it is dropped the equal runs on either side join into "ab".
    void objectsAreNotText()
    {
        QTextDocument text;
        QTextCursor cursor(&text);
        cursor.insertText(QStringLiteral("a"));
        QTextImageFormat image;
        image.setName(QStringLiteral("picture"));
        cursor.insertImage(image);
        cursor.insertText(QStringLiteral("b"));
        QCOMPARE(json(RichBridge::document(text)), json(RichDocument({RichBlock({run("ab")})})));
    }

    // These values lie outside what the editor itself would produce. The largest qint64 matters
    // most, since multiplying it by an indent step or adding one to it before limiting it would
    // overflow.
    void unvalidatedDocumentsStayBounded_data()
    {
        QTest::addColumn<RichDocument>("input");
        QTest::newRow("negative depth") << RichDocument({item("x", "ol", -3)});
        QTest::newRow("huge depth") << RichDocument({item("x", "ol", std::numeric_limits<qint64>::max())});
        QTest::newRow("negative indent") << RichDocument(
            {block("p", {run("x")}, [](RichBlock& b) { b.indent = -50; })});
        QTest::newRow("huge indent") << RichDocument(
            {block("li", {run("x")}, [](RichBlock& b) { b.indent = std::numeric_limits<qint64>::max(); })});
        // Covers a level above and one below the usual range, none at all, and twenty nines, which
        // is more than a 64-bit integer can hold.
        QTest::newRow("odd headings") << RichDocument({block("h99", {run("x")}), block("h-7", {run("y")}),
                                                       block("h", {run("z")}),
                                                       block("h99999999999999999999", {run("w")})});
        QTest::newRow("bad colours") << RichDocument({RichBlock({run("x", [](RichRun& r) {
            r.color = "zz";
            r.highlight = "";
        })})});
    }
    void unvalidatedDocumentsStayBounded()
    {
        QFETCH(RichDocument, input);
        const auto text = RichBridge::attributed(input);
        for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) {
            const QTextBlockFormat format = b.blockFormat();
            QVERIFY(format.leftMargin() >= 0 && format.leftMargin() <= 2424);
            // A negative text indent may reach back only as far as the margin allows, so the first
            // line never starts left of the page edge.
            QVERIFY(format.leftMargin() + format.textIndent() >= 0);
            // Six levels match the depths 0 to 5 that the way back accepts below.
            QVERIFY(format.intProperty(TextConventions::ListLevelsProperty) <= 6);
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const int size = it.fragment().charFormat().font().pixelSize();
                QVERIFY2(size >= 12 && size <= 24, qPrintable(QString::number(size)));
            }
        }
        const RichDocument back = RichBridge::document(*text);
        for (const RichBlock& b : back.blocks) {
            // The fallback values lie inside the range, so an absent depth or indent passes. An
            // indent that is present has to be at least 1, because 0 is written as no indent.
            QVERIFY(b.depth.value_or(0) >= 0 && b.depth.value_or(0) <= 5);
            QVERIFY(b.indent.value_or(1) >= 1 && b.indent.value_or(1) <= 240);
        }
    }

    // The sizes tested follow 24 - 2 × level: 22 for h1, 18 for h3 and 12 for h6. A type with no
    // readable number gets 20, the same as h2.
    void headingSizes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("size");
        QTest::newRow("h1") << "h1" << 22;
        QTest::newRow("h3") << "h3" << 18;
        QTest::newRow("h6") << "h6" << 12;
        QTest::newRow("no number") << "h" << 20;
        QTest::newRow("not a number") << "heading" << 20;
    }
    void headingSizes()
    {
        QFETCH(QString, type);
        QFETCH(int, size);
        const QFont font = RichBridge::headingFont(type);
        QCOMPARE(font.pixelSize(), size);
        QCOMPARE(font.weight(), QFont::DemiBold);
    }

    void hexTruncatesComponents()
    {
        // Half of 255 is 127.5, which is cut down to 127, or 7f; rounding would give 80.
        QCOMPARE(RichBridge::hex(QColor::fromRgbF(0.5f, 0.f, 1.f)), std::optional<QString>("#7f00ff"));
        // An invalid colour gives no value instead of black, so text without a colour doesn't gain
        // one.
        QCOMPARE(RichBridge::hex(QColor()), std::optional<QString>());
        QCOMPARE(RichBridge::hex(QColor::fromHsv(0, 255, 255)), std::optional<QString>("#ff0000"));
        // Guards the other side of truncation: c / 255 × 255 may come out a hair below c in
        // floating point, and plain truncation would then give c - 1. Each of the 256 grey levels
        // has to return unchanged.
        for (int c = 0; c < 256; ++c) {
            const QString digits = QStringLiteral("#%1%1%1").arg(c, 2, 16, QLatin1Char('0'));
            QCOMPARE(RichBridge::hex(RichBridge::color(digits)), std::optional<QString>(digits));
        }
        // Text that can't be read as a colour becomes black and not an invalid colour, so callers
        // always get something to draw with.
        QCOMPARE(RichBridge::color(QStringLiteral("#nothex")), QColor(Qt::black));
        QCOMPARE(RichBridge::color(QStringLiteral("#FF8000")), QColor(255, 128, 0));
    }

    // The formats are tried from richest to poorest: RTF, then HTML, then plain text. One that is
    // over its limit or can't be read is passed over, and the paste goes on to the next.
    void pasteReadsInOrder_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("expectedJson");
        const QString fromHtml = json(RichDocument({RichBlock({run("h", [](RichRun& r) { r.bold = true; })})}));
        // The filler is shorter by the marker's length, so the whole comes to exactly
        // kMaxRtfBytes. One more "r" in a later row takes it over the limit, which shows that the
        // limit itself is still allowed.
        const QByteArray rtfAtLimit =
            kFakeRtfMarker + QByteArray(Pasteboard::kMaxRtfBytes - kFakeRtfMarker.size(), 'r');
        // One paragraph per piece between blank lines; a single line feed still ends a paragraph in the editor.
        QTest::newRow("plain only") << QByteArray() << QString() << QStringLiteral("a\n\nb c")
                                    << json(RichDocument({RichBlock({run("a")}), RichBlock({run("b c")})}));
        QTest::newRow("html before plain")
            << QByteArray() << QStringLiteral("<b>h</b><script>x</script>") << QStringLiteral("plain") << fromHtml;
        QTest::newRow("rtf at the limit is read")
            << rtfAtLimit << QStringLiteral("<b>h</b>") << QString()
            << json(RichDocument({RichBlock({run(QString(Pasteboard::kMaxRtfBytes - kFakeRtfMarker.size(), 'r'))})}));
        QTest::newRow("rtf over the limit falls back")
            << QByteArray(rtfAtLimit + "r") << QStringLiteral("<b>h</b>") << QString() << fromHtml;
        QTest::newRow("unreadable rtf falls back")
            << QByteArray("{\\rtf1 broken") << QString() << QStringLiteral("p") << json(RichDocument::fromText("p"));
        // The limit counts bytes and not characters: é takes two bytes in UTF-8, so half as many
        // of them already fill an even limit, and the "x" goes one past it. A check on the
        // string's length would let this through.
        QTest::newRow("html over the limit falls back")
            << QByteArray() << QString(Pasteboard::kMaxHtmlBytes / 2, QChar(0x00e9)) + "x" << QStringLiteral("p")
            << json(RichDocument::fromText("p"));
    }
    void pasteReadsInOrder()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QFETCH(QString, expectedJson);
        installFakeRtf();
        // The clipboard takes ownership in setMimeData(), so the object is created with new and
        // never deleted here.
        auto* data = new QMimeData;
        if (!plain.isNull())
            data->setText(plain);
        // A null value leaves the format off the clipboard altogether, so each row decides which
        // formats the paste can see.
        if (!rtf.isNull())
            data->setData(QLatin1String(Pasteboard::kRtfMimeType), rtf);
        if (!html.isNull())
            data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
        const auto pasted = Pasteboard::paste();
        QVERIFY(pasted);
        QCOMPARE(json(RichBridge::document(*pasted)), expectedJson);
    }

    // Content in a format that can't be read as text, such as an image, counts as nothing, just
    // like an empty clipboard. The caller gets a null result and no empty document.
    void pasteOfNothingGivesNothing()
    {
        QGuiApplication::clipboard()->clear();
        QVERIFY(!Pasteboard::paste());
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), QByteArray("png"));
        QGuiApplication::clipboard()->setMimeData(data);
        QVERIFY(!Pasteboard::paste());
    }

    void copyWritesThreeRepresentations()
    {
        int writes = 0;
        installFakeRtf(&writes);
        const RichDocument list({RichBlock({run(" Intro ")}), item("first", "ol", 0), item("second", "ol", 0)});
        Pasteboard::copy(list);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // The plain text is that of the document itself, without markers, while HTML and RTF are
        // made from the editor's text, where the markers are part of the paragraphs.
        QCOMPARE(data->text(), list.text());
        QVERIFY(!data->text().contains(QLatin1String("1.")));
        QVERIFY(data->html().contains(QLatin1String("1.")) && data->html().contains(QLatin1String("2.")));
        QCOMPARE(writes, 1);
        QVERIFY(data->data(QLatin1String(Pasteboard::kRtfMimeType)).contains("\t2.\tsecond"));
        const QStringList formats = data->formats();
        // The order in which the formats are offered is checked as well; it isn't the order in
        // which paste() tries them, since that begins with RTF.
        QVERIFY(formats.indexOf(QLatin1String("text/plain")) < formats.indexOf(QLatin1String("text/rtf")));
        QVERIFY(formats.indexOf(QLatin1String("text/rtf")) < formats.indexOf(QLatin1String("text/html")));

        // Without a codec nothing pretends to be RTF, and the rest still arrives.
        Pasteboard::installRtfCodec({});
        Pasteboard::copy(list);
        // The new copy replaced the clipboard's content and the old pointer may no longer be used,
        // so the data is fetched again.
        data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!data->hasFormat(QLatin1String(Pasteboard::kRtfMimeType)));
        QCOMPARE(data->text(), list.text());
    }

    // Other applications read the HTML as CSS: Qt's own declarations would space lines four times apart.
    void copiedHtmlCarriesNoQtStyles()
    {
        const RichDocument document({block("h2", {run("Head")}),
                                     RichBlock({run("Bold", [](RichRun& r) { r.bold = true; })}),
                                     item("first", "ol", 0), item("second", "ul", 1)});
        const QString html = Pasteboard::mimeData(document)->html();
        QVERIFY2(!html.contains(QLatin1String("-qt-")), qPrintable(html));
        QVERIFY2(!html.contains(QLatin1String("line-height")), qPrintable(html));
        QVERIFY2(!html.contains(QLatin1String("qrichtext")), qPrintable(html));
        QVERIFY(html.contains(QLatin1String("font-weight:700")));
        // The item at depth 1 has a left margin of (1 + 1) × 24 = 48. The indent has to survive
        // the removal of Qt's own declarations, as a receiver has nothing else to place the item
        // by.
        QVERIFY(html.contains(QLatin1String("margin-left:48px")));

        // Read back, the text and its formatting are the same.
        QTextDocument read;
        read.setHtml(html);
        // Simplifying turns tabs, paragraph ends and repeated spaces into single spaces on both
        // sides, so this compares the words and markers and not how the blocks are divided.
        QCOMPARE(read.toPlainText().simplified(), RichBridge::attributed(document)->toPlainText().simplified());
        QCOMPARE(RichBridge::document(read).blocks[1].runs[0].bold, std::optional<bool>(true));
    }

    // A list from the service, copied, reaches other applications as one paragraph per item: the editor's space
    // between items stays out, while the space between other blocks stays.
    void copiedListIsNotDoubleSpaced()
    {
        const RichDocument document({RichBlock({run("Intro")}), item("one", "ol", 0), item("two", "ol", 0),
                                     item("three", "ul", 1), RichBlock({run("After")})});
        const auto data = Pasteboard::mimeData(document);
        QTextDocument read;
        read.setHtml(data->html());
        QStringList paragraphs;
        for (QTextBlock b = read.begin(); b.isValid(); b = b.next())
            paragraphs << b.text().simplified();
        // Simplifying turns "\t1.\tone" into "1. one". The empty paragraphs are left only where
        // the list meets other text, and a change of kind or depth, as before "three", doesn't
        // bring one back.
        QCOMPARE(paragraphs, (QStringList{"Intro", "", "1. one", "2. two", "• three", "", "After"}));
    }

    void copyThenPasteKeepsFormatting()
    {
        const RichDocument document(
            {RichBlock({run("a", [](RichRun& r) { r.bold = true; }), run("b", [](RichRun& r) { r.color = "#123456"; }),
                        run("c", [](RichRun& r) { r.link = "https://x.example/"; })})});
        Pasteboard::copy(document);
        const auto pasted = Pasteboard::paste();
        QVERIFY(pasted);
        // Qt's HTML reader shows links blue and underlined, as browsers do; everything else comes back as it was.
        RichDocument expected = document;
        // The third run is the one with the link. Its colour and underline come from the reader's
        // link style and are now stored as if they had been set, so a paste through HTML isn't an
        // exact copy for links.
        expected.blocks[0].runs[2].color = "#0000ff";
        expected.blocks[0].runs[2].underline = true;
        QCOMPARE(json(RichBridge::document(*pasted)), json(expected));
    }

    // Our own RTF reader and writer on the clipboard: RTF is preferred, and its size limit is exact.
    void ourRtfOnTheClipboard_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("expectedJson");
        // The two formats carry different words and different styles, so the result shows which of
        // them was read.
        const QString fromRtf = json(RichDocument({RichBlock({run("rtf", [](RichRun& r) { r.bold = true; })})}));
        const QString fromHtml = json(RichDocument({RichBlock({run("html", [](RichRun& r) { r.italic = true; })})}));
        // A size of 0 stands for no padding; the other rows give the exact number of bytes that
        // the RTF must have.
        QTest::newRow("small") << 0 << fromRtf;
        QTest::newRow("exactly at the limit") << int(Pasteboard::kMaxRtfBytes) << fromRtf;
        QTest::newRow("one byte over") << int(Pasteboard::kMaxRtfBytes + 1) << fromHtml;
    }
    void ourRtfOnTheClipboard()
    {
        QFETCH(int, size);
        QFETCH(QString, expectedJson);
        Pasteboard::installRtfCodec(Pasteboard::ourRtfCodec());
        // An ignorable destination pads the RTF to the wanted size without adding text.
        const QByteArray head = "{\\rtf1\\ansi{\\b rtf}{\\*\\lorvanepadding ";
        const QByteArray tail = "}}";
        QByteArray rtf = head + tail;
        // The padding fills what head and tail leave open, so the sum is exactly the size asked
        // for. The check that follows would catch a mistake in this arithmetic, which would
        // otherwise move the limit being tested.
        if (size > 0)
            rtf = head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
        QVERIFY(size == 0 || rtf.size() == size);
        auto* data = new QMimeData;
        data->setData(QLatin1String(Pasteboard::kRtfMimeType), rtf);
        data->setHtml(QStringLiteral("<i>html</i>"));
        QGuiApplication::clipboard()->setMimeData(data);
        const auto pasted = Pasteboard::paste();
        QVERIFY(pasted);
        QCOMPARE(json(RichBridge::document(*pasted)), expectedJson);
    }

    void copyThenPasteThroughOurRtf()
    {
        Pasteboard::installRtfCodec(Pasteboard::ourRtfCodec());
        const RichDocument document({RichBlock({run("a", [](RichRun& r) { r.bold = true; }),
                                                run("b", [](RichRun& r) { r.color = "#123456"; })}),
                                     item("first", "ol", 0), item("second", "ul", 1)});
        const auto written = Pasteboard::mimeData(document);
        QVERIFY(written->hasFormat(QLatin1String(Pasteboard::kRtfMimeType)));
        // Only the RTF travels, so what comes back can only have come through our reader.
        auto* data = new QMimeData;
        data->setData(QLatin1String(Pasteboard::kRtfMimeType), written->data(QLatin1String(Pasteboard::kRtfMimeType)));
        QGuiApplication::clipboard()->setMimeData(data);
        const auto pasted = Pasteboard::paste();
        QVERIFY(pasted);
        // The comparison is with the document as it was copied, so the reader has to turn the
        // markers back into a kind and a depth. Had "1." stayed in the text of the item, or a list
        // margin come back as an indent, the two would differ.
        QCOMPARE(json(RichBridge::document(*pasted)), json(document));
    }
};

LORVANE_TEST_MAIN(TestRichBridge)
#include "tst_richbridge.moc"
