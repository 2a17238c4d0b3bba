/*
 * Checks how a rich document is made from plain text, turned back into text, validated, compared
 * and carried through JSON. Building, decoding and validating are separate steps: a document that
 * breaks the rules can be built and even decoded, and is refused only when validated() is called.
 * The helpers start from a small valid document and change one run or block, so a row's verdict
 * depends on that change alone. Limits are tried in pairs, the last value allowed and the first
 * one refused.
 */
#include "core/json/Json.h"
#include "core/document/RichDocument.h"
#include "support/MetaTypes.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using namespace lorvane;

namespace {

// Nothing is checked here. The rows count on this to build documents, even one without blocks,
// that are refused later.
RichDocument documentOf(std::vector<RichBlock> blocks)
{
    return RichDocument(std::move(blocks));
}

RichBlock paragraph(const QString& text)
{
    return RichBlock({RichRun(text)});
}

// Turns the exception of validated() into a verdict. Only ContractError means refused; any other
// exception leaves the helper and is not taken for a verdict.
bool passes(const RichDocument& document)
{
    try {
        document.validated();
        return true;
    } catch (const ContractError&) {
        return false;
    }
}

// The run is valid before the change, so a refusal can only come from what the change sets.
RichDocument withRun(const std::function<void(RichRun&)>& change)
{
    RichRun run(QStringLiteral("x"));
    change(run);
    return documentOf({RichBlock({run})});
}

// The same for a block: the row that changes nothing expects the document to pass.
RichDocument withBlock(const std::function<void(RichBlock&)>& change)
{
    RichBlock block = paragraph(QStringLiteral("x"));
    change(block);
    return documentOf({block});
}

} // namespace

class TestRichDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromTextSplitsAtDoubleLineFeeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Empty text gives one empty block and not none, since a document without blocks would not
        // be valid.
        QTest::newRow("empty") << QString() << QStringList{QString()};
        QTest::newRow("one") << QStringLiteral("a b") << QStringList{QStringLiteral("a b")};
        // The split goes from left to right: the first two line feeds separate, and the third
        // stays at the start of the next piece.
        QTest::newRow("three line feeds") << QStringLiteral("a\n\n\nb") << QStringList{"a", "\nb"};
        // Two separators in a row leave an empty block between them, which is what lets text()
        // restore all four line feeds.
        QTest::newRow("four line feeds") << QStringLiteral("a\n\n\n\nb") << QStringList{"a", "", "b"};
        QTest::newRow("single line feed stays") << QStringLiteral("a\nb") << QStringList{"a\nb"};
    }

    void fromTextSplitsAtDoubleLineFeeds()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        const RichDocument document = RichDocument::fromText(text);
        QCOMPARE(document.version, 1);
        QCOMPARE(document.blocks.size(), size_t(pieces.size()));
        for (size_t i = 0; i < document.blocks.size(); ++i) {
            const RichBlock& block = document.blocks[i];
            QCOMPARE(block.type, QStringLiteral("p"));
            QCOMPARE(block.runs.size(), size_t(1));
            // Comparing with a fresh run checks more than the text: a style set to false would
            // already make the two differ.
            QCOMPARE(block.runs[0], RichRun(pieces[qsizetype(i)]));
            QVERIFY(!block.list && !block.depth && !block.indent && !block.align);
        }
        QVERIFY(passes(document));
    }

    void textJoinsBlocksAndTrimsEnds_data()
    {
        QTest::addColumn<RichDocument>("document");
        QTest::addColumn<QString>("text");
        // The blocks "a", "" and "b" are joined by double line feeds, which gives back the four
        // that were split.
        QTest::newRow("round trip of four line feeds")
            << RichDocument::fromText(QStringLiteral("a\n\n\n\nb")) << QStringLiteral("a\n\n\n\nb");
        // Trimming happens after joining and only at the outer ends: "  a" and "b  " become
        // "a\n\nb".
        QTest::newRow("outer white space trimmed, inner kept")
            << documentOf({paragraph(QStringLiteral("  a")), paragraph(QStringLiteral("b  "))})
            << QStringLiteral("a\n\nb");
        QTest::newRow("runs joined without separator")
            << documentOf({RichBlock({RichRun("He"), RichRun("llo"), RichRun(" you")})}) << QStringLiteral("Hello you");
        // Joining leaves just the separator, two line feeds, and trimming takes that away as well.
        QTest::newRow("all empty") << documentOf({paragraph(""), paragraph("")}) << QString();
        // An em space in front and a no-break space behind are trimmed too, so testing for ASCII
        // blanks would not be enough.
        QTest::newRow("unicode space trimmed") << documentOf({paragraph(QString::fromUtf8("\u2003a\u00a0\n"))})
                                               << QStringLiteral("a");
    }

    void textJoinsBlocksAndTrimsEnds()
    {
        QFETCH(RichDocument, document);
        QFETCH(QString, text);
        QCOMPARE(document.text(), text);
    }

    void validatedAppliesEveryRule_data()
    {
        QTest::addColumn<RichDocument>("document");
        QTest::addColumn<bool>("valid");

        auto blocks = [](int count) {
            std::vector<RichBlock> list(size_t(count), paragraph("x"));
            return documentOf(list);
        };
        // 400 blocks are allowed and at least one is needed.
        QTest::newRow("400 blocks") << blocks(400) << true;
        QTest::newRow("401 blocks") << blocks(401) << false;
        QTest::newRow("no blocks") << documentOf({}) << false;

        // Blocks are filled with 200 runs each, below the limit of 256 for one block, so that only
        // the total decides. 2048 runs make ten full blocks and one of 48, far from the limit on
        // blocks.
        auto runsSpread = [](int total) {
            std::vector<RichBlock> list;
            while (total > 0) {
                const int here = std::min(total, 200);
                list.push_back(RichBlock(std::vector<RichRun>(size_t(here), RichRun("x"))));
                total -= here;
            }
            return documentOf(list);
        };
        QTest::newRow("2048 runs over blocks") << runsSpread(2048) << true;
        QTest::newRow("2049 runs over blocks") << runsSpread(2049) << false;
        QTest::newRow("256 runs in a block") << documentOf({RichBlock(std::vector<RichRun>(256, RichRun("x")))})
                                             << true;
        QTest::newRow("257 runs in a block") << documentOf({RichBlock(std::vector<RichRun>(257, RichRun("x")))})
                                             << false;
        // An empty block still needs a run, as fromText gives it one with empty text.
        QTest::newRow("block without runs") << documentOf({RichBlock()}) << false;

        // Each of these three is one character to a reader but several units in a QString: four
        // for the flag, eight for the family with its two joiners and two for the letter with its
        // accent.
        const QString flag = QString::fromUtf8("\U0001F1FA\U0001F1E6");
        const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        const QString combining = QString::fromUtf8("e\u0301");
        // The limit holds for the sum over all blocks. The line feeds that text() would put
        // between them are not counted, or this row would come to 24,002.
        QTest::newRow("24000 characters") << documentOf({paragraph(QString(12000, 'a')), paragraph(QString(12000, 'b'))})
                                          << true;
        QTest::newRow("24001 characters") << documentOf({paragraph(QString(12000, 'a')), paragraph(QString(12001, 'b'))})
                                          << false;
        // 23,999 letters and one flag make 24,000 characters, though the string is 24,003 units
        // long. Counting with size() would refuse it.
        QTest::newRow("flags count once") << documentOf({paragraph(QString(23999, 'a') + flag)}) << true;
        QTest::newRow("emoji sequence counts once") << documentOf({paragraph(QString(23999, 'a') + family)}) << true;
        QTest::newRow("combining mark counts once") << documentOf({paragraph(QString(23999, 'a') + combining)}) << true;
        QTest::newRow("one more after a flag") << documentOf({paragraph(QString(24000, 'a') + flag)}) << false;

        RichDocument version2 = blocks(1);
        version2.version = 2;
        QTest::newRow("version 2") << version2 << false;

        // The type is captured by reference, which is fine because withBlock calls the change
        // before it returns.
        for (const char* type : {"p", "blockquote", "h1", "h6"})
            QTest::addRow("type %s", type) << withBlock([&](RichBlock& b) { b.type = type; }) << true;
        // Types are compared exactly, so a capital letter is enough for a refusal, and headings
        // end at h6.
        for (const char* type : {"LI", "h7", "P", ""})
            QTest::addRow("type '%s'", type) << withBlock([&](RichBlock& b) { b.type = type; }) << false;
        // A list item must say which kind of list it belongs to, and only "ol" and "ul" will do.
        // For other types the field is not looked at, as the row with "whatever" shows.
        QTest::newRow("li without list") << withBlock([](RichBlock& b) { b.type = "li"; }) << false;
        QTest::newRow("li ol") << withBlock([](RichBlock& b) { b.type = "li"; b.list = "ol"; }) << true;
        QTest::newRow("li ul") << withBlock([](RichBlock& b) { b.type = "li"; b.list = "ul"; }) << true;
        QTest::newRow("li UL") << withBlock([](RichBlock& b) { b.type = "li"; b.list = "UL"; }) << false;
        QTest::newRow("p with any list") << withBlock([](RichBlock& b) { b.list = "whatever"; }) << true;

        // Both ends of the range from 0 to 5 are allowed. The block is a heading, which shows that
        // depth is checked outside list items too.
        for (qint64 depth : {-1, 0, 5, 6})
            QTest::addRow("depth %lld", depth)
                << withBlock([&](RichBlock& b) { b.type = "h2"; b.depth = depth; }) << (depth >= 0 && depth <= 5);
        // Indent is likewise allowed from 0 to 240 with both ends included, here on a quote.
        for (qint64 indent : {-1, 0, 240, 241})
            QTest::addRow("indent %lld", indent)
                << withBlock([&](RichBlock& b) { b.type = "blockquote"; b.indent = indent; })
                << (indent >= 0 && indent <= 240);
        QTest::newRow("align absent") << withBlock([](RichBlock&) {}) << true;
        // An alignment is optional, but once set it has to match a known word in lower case.
        QTest::newRow("align justify") << withBlock([](RichBlock& b) { b.align = "justify"; }) << true;
        QTest::newRow("align Left") << withBlock([](RichBlock& b) { b.align = "Left"; }) << false;

        // A color is a hash and exactly six hexadecimal digits, in either case. The short form
        // with three digits is refused.
        QTest::newRow("color mixed case") << withRun([](RichRun& r) { r.color = "#aBc0F9"; }) << true;
        QTest::newRow("color three digits") << withRun([](RichRun& r) { r.color = "#abc"; }) << false;
        QTest::newRow("color without hash") << withRun([](RichRun& r) { r.color = "abcdef"; }) << false;
        QTest::newRow("color seven characters") << withRun([](RichRun& r) { r.color = "#abcdef0"; }) << false;
        // In a regular expression $ also matches before a final line feed, so this row makes sure
        // the whole text is matched.
        QTest::newRow("color trailing line feed") << withRun([](RichRun& r) { r.color = "#abcdef\n"; }) << false;
        QTest::newRow("highlight bad") << withRun([](RichRun& r) { r.highlight = "#ggg000"; }) << false;
        QTest::newRow("highlight good") << withRun([](RichRun& r) { r.highlight = "#000000"; }) << true;

        QTest::newRow("link https") << withRun([](RichRun& r) { r.link = "https://example.com/a?b=c"; }) << true;
        // The scheme is compared without regard to case, unlike block types and alignments.
        QTest::newRow("link HTTPS") << withRun([](RichRun& r) { r.link = "HTTPS://example.com"; }) << true;
        QTest::newRow("link mailto") << withRun([](RichRun& r) { r.link = "mailto:a@example.com"; }) << true;
        QTest::newRow("link ftp") << withRun([](RichRun& r) { r.link = "ftp://example.com"; }) << false;
        QTest::newRow("link without scheme") << withRun([](RichRun& r) { r.link = "example.com/page"; }) << false;
        // White space is refused wherever it stands in a link, even as the last character, and is
        // not trimmed first.
        QTest::newRow("link with space") << withRun([](RichRun& r) { r.link = "https://example.com/a b"; }) << false;
        QTest::newRow("link with tab") << withRun([](RichRun& r) { r.link = "https://example.com/\tb"; }) << false;
        QTest::newRow("link with line feed") << withRun([](RichRun& r) { r.link = "https://example.com/\n"; })
                                             << false;
        // The base has 20 characters, so 2,028 letters bring the link to exactly 2048 and one more
        // takes it over the limit.
        const QString base = QStringLiteral("https://example.com/");
        QTest::newRow("link of 2048") << withRun([&](RichRun& r) { r.link = base + QString(2048 - base.size(), 'a'); })
                                      << true;
        QTest::newRow("link of 2049") << withRun([&](RichRun& r) { r.link = base + QString(2049 - base.size(), 'a'); })
                                      << false;
    }

    void validatedAppliesEveryRule()
    {
        QFETCH(RichDocument, document);
        QFETCH(bool, valid);
        QCOMPARE(passes(document), valid);
        // validated() returns the very document it was called on and not a copy, which comparing
        // the addresses proves.
        if (valid)
            QCOMPARE(&document.validated(), &document);
    }

    void equalityIsFieldByFieldUnderCanonicalEquivalence()
    {
        // One text holds é as a single code point, the other an e followed by a combining accent.
        // A plain QString comparison calls them different, so the runs must compare by canonical
        // equivalence.
        RichRun composed(QString::fromUtf8("caf\u00e9"));
        RichRun decomposed(QString::fromUtf8("cafe\u0301"));
        QCOMPARE(composed, decomposed);

        // Bold has three states, and leaving it unset is not the same as setting it to false.
        RichRun absentBold("x");
        RichRun falseBold("x");
        falseBold.bold = false;
        QVERIFY(!(absentBold == falseBold));

        RichBlock a = paragraph("x");
        RichBlock b = paragraph("x");
        b.align = "left";
        QVERIFY(!(a == b));

        QVERIFY(!(documentOf({paragraph("x")}) == documentOf({paragraph("x"), paragraph("x")})));
    }

    void jsonRoundTripAndOmitsAbsentFields()
    {
        // Bold is set to false while italic is left unset, so the encoded text has to show the
        // difference between the two.
        RichRun run("Hi");
        run.bold = false;
        run.link = "https://example.com";
        RichBlock block({run, RichRun("!")});
        block.type = "li";
        block.list = "ol";
        block.depth = 2;
        const RichDocument document({block});

        const QByteArray encoded = Json::compact(document.toJson());
        // Since equality tells an unset field from a false one, this also proves that decoding
        // fills in no defaults.
        QCOMPARE(RichDocument::fromJson(Json::parse(encoded)), document);
        // None of the texts used contains the word null, so finding it would mean that an unset
        // field was written out.
        QVERIFY(!encoded.contains("null"));
        QVERIFY(!encoded.contains("italic"));
        QVERIFY(encoded.contains("\"bold\":false"));
        QVERIFY(!encoded.contains("indent"));
    }

    void decodingRefusesWhatTheRecordRefuses_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal") << QByteArray(R"({"version":1,"blocks":[{"type":"p","runs":[{"text":"a"}]}]})")
                                 << true;
        QTest::newRow("unknown keys ignored")
            << QByteArray(R"({"version":1,"x":3,"blocks":[{"type":"p","runs":[{"text":"a","y":[]}],"z":{}}]})")
            << true;
        // A null is taken as absent for optional fields, in a run as well as in a block. For the
        // required version it is refused below.
        QTest::newRow("null optional is absent")
            << QByteArray(R"({"version":1,"blocks":[{"type":"p","runs":[{"text":"a","bold":null}],"depth":null}]})")
            << true;
        // Decoding checks only the shape. This document has a version and a block count that
        // validated() would refuse.
        QTest::newRow("version 2 decodes") << QByteArray(R"({"version":2,"blocks":[]})") << true;
        // The value decides here and not the spelling: 1.0 is whole and accepted, while 1.5 is
        // refused.
        QTest::newRow("integral float version") << QByteArray(R"({"version":1.0,"blocks":[]})") << true;
        QTest::newRow("missing version") << QByteArray(R"({"blocks":[]})") << false;
        QTest::newRow("null version") << QByteArray(R"({"version":null,"blocks":[]})") << false;
        QTest::newRow("string version") << QByteArray(R"({"version":"1","blocks":[]})") << false;
        QTest::newRow("fractional version") << QByteArray(R"({"version":1.5,"blocks":[]})") << false;
        // 1e19 is a whole number but lies above the largest signed 64-bit integer, about 9.22e18,
        // and must not be cut down to fit.
        QTest::newRow("version beyond 64 bits") << QByteArray(R"({"version":1e19,"blocks":[]})") << false;
        QTest::newRow("missing type") << QByteArray(R"({"version":1,"blocks":[{"runs":[]}]})") << false;
        QTest::newRow("missing runs") << QByteArray(R"({"version":1,"blocks":[{"type":"p"}]})") << false;
        QTest::newRow("run without text") << QByteArray(R"({"version":1,"blocks":[{"type":"p","runs":[{}]}]})")
                                          << false;
        // One wrong field deep inside refuses the whole document; neither the field nor its run is
        // quietly dropped.
        QTest::newRow("bold of wrong type fails everything")
            << QByteArray(R"({"version":1,"blocks":[{"type":"p","runs":[{"text":"a","bold":1}]}]})") << false;
        QTest::newRow("depth fractional")
            << QByteArray(R"({"version":1,"blocks":[{"type":"p","runs":[],"depth":1.5}]})") << false;
        QTest::newRow("color number") << QByteArray(R"({"version":1,"blocks":[{"type":"p","runs":[{"text":"a","color":5}]}]})")
                                      << false;
        QTest::newRow("blocks not a list") << QByteArray(R"({"version":1,"blocks":{}})") << false;
        QTest::newRow("not an object") << QByteArray(R"([1])") << false;
    }

    void decodingRefusesWhatTheRecordRefuses()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        bool decoded = true;
        try {
            // Each row is well-formed JSON, so parsing succeeds and a refusal comes from the
            // content.
            RichDocument::fromJson(Json::parse(json));
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, decodes);
    }

    void integersUseTheWhole64BitRange()
    {
        // A double holds whole numbers exactly only up to 2 to the power of 53. Passing this value
        // through one would round it up to 2 to the power of 63, so integers have to be kept as
        // integers from the parser on.
        QCOMPARE(Json::integer(Json::parse("[9223372036854775807]").toArray().at(0)), 9223372036854775807LL);
        QCOMPARE(Json::integer(Json::parse("[-9223372036854775808]").toArray().at(0)),
                 std::numeric_limits<qint64>::min());
        // One above the largest value gives no result, instead of wrapping round or stopping at
        // the limit.
        QVERIFY(!Json::integer(Json::parse("[9223372036854775808]").toArray().at(0)));
        // A boolean is no number, so true is not read as 1.
        QVERIFY(!Json::integer(Json::parse("[true]").toArray().at(0)));
    }
};

LORVANE_TEST_GUILESS_MAIN(TestRichDocument)
#include "tst_richdocument.moc"
