/*
 * Exercises the path that HTML takes into a document: sanitize() turns it into wrapped UTF-8
 * bytes, read() makes a text document of those, and RichBridge::document() turns that into blocks
 * of runs. One group of tests compares the sanitised markup as text, another follows the whole
 * path and looks at the resulting blocks. A third group checks shownCharactersAtLeast(), which
 * estimates the size of a page from the raw HTML, against what the whole path really yields. The
 * estimate may be too low but must not be too high. Apart from a default resource provider that
 * one test installs and takes away again, the tests share no state.
 */
#include "core/document/RichDocument.h"
#include "core/document/Unicode.h"
#include "text/RichBridge.h"
#include "text/html/HtmlSanitizer.h"
#include "support/TestMain.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;

namespace {

// Must match the sanitiser's wrapper character for character, since body() compares and strips by
// these two strings.
const QString kPrefix = QStringLiteral("<html><meta charset=\"utf-8\"><body>");
const QString kSuffix = QStringLiteral("</body></html>");

// Gives the sanitised markup without its wrapper, so that test rows need to spell out only what
// lies inside the body. A missing wrapper comes back as a marker plus the full output, which makes
// the comparison fail with something readable.
QString body(const QString& html)
{
    const QString wrapped = QString::fromUtf8(HtmlSanitizer::sanitize(html));
    if (!wrapped.startsWith(kPrefix) || !wrapped.endsWith(kSuffix))
        return QStringLiteral("<not wrapped>") + wrapped;
    return wrapped.mid(kPrefix.size(), wrapped.size() - kPrefix.size() - kSuffix.size());
}

// At the least what an import counts against the document limit for this HTML: the characters, white space
// aside, of the document that sanitised and read HTML makes, and of the plain text the import falls back to.
qint64 importedCharacters(const QString& html)
{
    // Sanitised first because the count has to describe what the import ends up with, not the raw
    // page.
    const auto text = HtmlSanitizer::read(HtmlSanitizer::sanitize(html));
    // Takes its argument by value, so removing the white space leaves the run or the document's
    // text untouched. Paragraph separators in the raw text count as white space and go as well.
    const auto shown = [](QString piece) {
        piece.removeIf([](QChar c) { return c.isSpace(); });
        return qint64(Unicode::characterCount(piece));
    };
    qint64 rich = 0;
    for (const RichBlock& block : RichBridge::document(*text).blocks) {
        for (const RichRun& run : block.runs)
            rich += shown(run.text);
    }
    // The estimate has to stay below both ways of importing, so it is measured against the smaller
    // of the two.
    return std::min(rich, shown(text->toRawText()));
}

} // namespace

// Qt Test runs the private slots one by one and calls a slot with a name ending in _data first, to
// fill the table for the slot of the same name. The column names given there must match the names
// fetched with QFETCH.
class TestSanitizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected column holds the body alone, compared exactly, so attribute order, letter case
    // and spacing in it are part of what is tested.
    void sanitises_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("script in any case with attributes") << "a<ScRiPt type=\"x\">alert('<p>')</sCrIpT >b"
                                                            << "ab";
        QTest::newRow("style across lines") << "a<style>\np{}\n</style\n>b"
                                            << "ab";
        QTest::newRow("iframe object svg math")
            << "<iframe src=x>i</iframe><object>o</object><svg><g/></svg><math>m</math>t"
            << "t";
        // With no closing tag there is no element to remove: the tag itself goes and the text
        // after it stays.
        QTest::newRow("unclosed script keeps following text") << "<script>tail"
                                                              << "tail";
        // The style element is taken out first, which leaves "<script y". No ">" follows that, so
        // it is text and its "<" is escaped.
        QTest::newRow("element inside an unclosed one still goes") << "<script <style>x</style>y"
                                                                   << "&lt;script y";
        QTest::newRow("closing tag in another case") << "<SCRIPT>a</script>b<Svg x>c</sVG\t>d"
                                                     << "bd";
        // The content ends at the first closing tag, so b survives. The second closing tag has
        // nothing to close and is simply dropped.
        QTest::newRow("first closing tag ends the element") << "<style>a</style>b</style>c"
                                                            << "bc";
        // An unclosed script must not stop the search for later elements: the script tag goes, a
        // stays, and the iframe is still removed with its content.
        QTest::newRow("closed after an unclosed one") << "<script>a<iframe>b</iframe>c"
                                                      << "ac";
        QTest::newRow("later openings of an unclosed name stay text") << "<math>a<object>b</object><math>c"
                                                                      << "ac";
        // The output is UTF-8, which cannot hold half a surrogate pair, so each lone half becomes
        // U+FFFD. The proper pair at the end passes unchanged, and the script between the halves
        // is still found.
        QTest::newRow("stray surrogates do not stop sanitising")
            << QStringLiteral("<img src=x><b>b</b>") + QChar(0xd800) + "<script>x</script>" + QChar(0xdc00) +
                   "\U0001F600"
            << QStringLiteral("<b>b</b>\ufffd\ufffd\U0001F600");
        QTest::newRow("comments across lines") << "a<!-- one\n<p> -->b<!---->c"
                                               << "abc";
        // A kept tag is written anew rather than copied: name, property and value in lower case,
        // the class and the position property gone, the space in the closing tag gone.
        QTest::newRow("paragraph rebuilt") << "<P class=\"c\" style=\"Color: Red; position: fixed\">x</P >"
                                           << "<p style=\"color:red\">x</p>";
        // A style attribute whose declarations are all refused stays as an empty one. The next row
        // shows that a tag without the attribute does not gain it.
        QTest::newRow("span with url background keeps an empty style")
            << "<span style=\"background-color: url(x.png)\">y</span>"
            << "<span style=\"\">y</span>";
        QTest::newRow("bare span unchanged") << "<span>y</span>"
                                             << "<span>y</span>";
        QTest::newRow("expression refused") << "<div style='color:expression(alert(1))'>d</div>"
                                            << "<div style=\"\">d</div>";
        // The empty declaration between the two semicolons is skipped, width is not among the kept
        // properties, and the rest keep their order.
        QTest::newRow("several properties kept in order")
            << "<p style=\"text-align:center;;margin-left:20px;font-weight:bold;width:3px\">p</p>"
            << "<p style=\"text-align:center;margin-left:20px;font-weight:bold\">p</p>";
        // A value of 51 characters is refused, and only that declaration goes; the one after it is
        // kept.
        QTest::newRow("value pattern refuses quotes and long values")
            << "<p style=\"color:" + QString(51, 'a') + ";font-style:italic\">p</p>"
            << "<p style=\"font-style:italic\">p</p>";
        // The value is not cut at the second colon to leave "red"; the whole declaration is
        // refused.
        QTest::newRow("extra colon makes the value invalid") << "<p style=\"color:red:blue\">p</p>"
                                                             << "<p style=\"\">p</p>";
        // This row and the two after it lose the address but keep the tag, so the link text stays
        // in place as plain text.
        QTest::newRow("javascript link loses href") << "<a href=\"javascript:alert(1)\">j</a>"
                                                    << "<a>j</a>";
        QTest::newRow("ftp link loses href") << "<a href='ftp://x.example/'>f</a>"
                                             << "<a>f</a>";
        QTest::newRow("relative link loses href") << "<a href=\"/path\">r</a>"
                                                  << "<a>r</a>";
        // The scheme is matched in any case, yet the address is written back as it came, because
        // the rest of an address may depend on case.
        QTest::newRow("upper-case http kept as written") << "<a href=\"HTTP://X.example/A\">h</a>"
                                                         << "<a href=\"HTTP://X.example/A\">h</a>";
        // Attributes come out in a fixed order, style before href, whatever their order in the
        // source.
        QTest::newRow("style before href")
            << "<a onclick=\"x()\" href=\"mailto:a@x.example\" style=\"color:#FF0000\">m</a>"
            << "<a style=\"color:#ff0000\" href=\"mailto:a@x.example\">m</a>";
        QTest::newRow("self-closing break") << "a<br/>b<BR />c"
                                            << "a<br>b<br>c";
        QTest::newRow("image disappears") << "a<img src=\"x.png\" onerror=\"alert(1)\">b"
                                          << "ab";
        // Quotes do not protect a ">": the tag ends at the first one, and the rest of the
        // attribute turns into visible text. The character counting has to follow the same rule.
        QTest::newRow("greater-than inside quotes ends the tag") << "<p title=\"a>b\">t</p>"
                                                                 << "<p>b\">t</p>";
        // References pass through as they are; escaping the ampersands again would show "&amp;" to
        // the reader.
        QTest::newRow("entities and text unchanged") << "x &amp; &lt;p&gt; &#60; y"
                                                     << "x &amp; &lt;p&gt; &#60; y";
        QTest::newRow("lone less-than becomes a character reference") << "1 < 2"
                                                                      << "1 &lt; 2";
        QTest::newRow("trailing unclosed tag stays text") << "x<img src=\"file:///etc/passwd\""
                                                          << "x&lt;img src=\"file:///etc/passwd\"";
        // A line break straight after the name makes the opening tag unrecognised, while the
        // closing tag is judged by itself and kept. The output may therefore hold a closing tag
        // without its opening one.
        QTest::newRow("line break after name drops the tag") << "<p\nstyle=\"color:red\">x</p>"
                                                             << "x</p>";
        // Covers the carriage return, vertical tab, form feed, U+0085, U+2028 and U+2029, each
        // after a different tag name, so a missed one shows up as a surviving tag.
        QTest::newRow("other line breaks after name drop the tag")
            << QStringLiteral("<p\rstyle=\"color:red\">a<b\u2028>b<i\u0085>c<u\u000b>d<s\u000c>e<em\u2029>f<br\r\n>g")
            << "abcdefg";
        // White space between "<" and the name is skipped, the no-break space included, so this
        // counts as a paragraph tag and not as text.
        QTest::newRow("unicode space after less-than") << QStringLiteral("<\u00a0p>x") << "<p>x";
        QTest::newRow("unknown tags dropped") << "<center>c</center><font color=red>f</font>"
                                              << "cf";
        // Each row becomes a paragraph, and a tab written as a reference separates its cells. The
        // table tags themselves disappear.
        QTest::newRow("table rows become paragraphs, cells apart")
            << "<table border=1><tr><th>Name</th><th>Age</th></tr><tr><td>Ann</td><TD class=x>42</TD></tr></table>"
            << "<p>Name&#9;Age</p><p>Ann&#9;42</p>";
        // A row is already one paragraph, so nothing inside a cell may start another. Each closing
        // paragraph tag and each break becomes a space, which is why one stands after b, ahead of
        // the tab.
        QTest::newRow("paragraphs inside a cell become spaces") << "<tr><td><p>a</p><p>b</p></td><td>c<br>d</td></tr>"
                                                                << "<p>a b &#9;c d</p>";
        QTest::newRow("closing tag drops attributes") << "<b>x</b class=\"y\">"
                                                      << "<b>x</b>";
    }
    void sanitises()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(body(html), expected);
    }

    // The characters counted before sanitising never outnumber those the import counts afterwards, whatever
    // the page hides, joins or spells as references.
    void shownCharactersAreALowerBound_data()
    {
        // The counted column is the exact estimate, not just a limit for it, so a change in how
        // cautious the counting is shows up here even while the bound still holds.
        QTest::addColumn<QString>("html");
        QTest::addColumn<qint64>("counted");
        QTest::newRow("prose") << "<p>Hello, <b>world</b></p>" << qint64(11);
        // Leaves a, c, d, f and j.
        QTest::newRow("dropped elements")
            << "a<script>bb</script>c<STYLE>p{}</style >d<svg><text>ee</text></svg>f<iframe>g</iframe><math>h</math>"
               "<object>i</object>j"
            << qint64(5);
        // U+017F, the long s, equals s when case is ignored, so this is a script element to a
        // case-insensitive match, and only x remains.
        QTest::newRow("long s spells script") << QStringLiteral("<\u017Fcript>hidden</\u017FCRIPT>x") << qint64(1);
        QTest::newRow("unclosed script leaves text") << "<script>tail" << qint64(4);
        // Taking the comment out first leaves y, taking the script out first leaves "-->y". One
        // character is right for either reading; the next row is the mirror image, with only x
        // certain.
        QTest::newRow("comment hiding a script end") << "<script><!-- </script> -->y" << qint64(1);
        QTest::newRow("script hiding a comment end") << "<!-- <script> --> hidden </script> -->x" << qint64(1);
        // Once the script element is gone, the pieces around it join into a single tag, "<a  >",
        // and just the last word is text.
        QTest::newRow("script joins a tag") << "<a <script>x</script> > shown" << qint64(5);
        QTest::newRow("comment inside a tag") << "<p title=\"<!-- > -->\"x>text</p>" << qint64(4);
        // A comment needs its own closing dashes: "<!-->" does not end itself but runs on to the
        // next "-->", taking c with it, and "<!--->" likewise takes e. That leaves a, b, d and f.
        QTest::newRow("empty comments") << "a<!---->b<!-->c-->d<!--->e-->f" << qint64(4);
        QTest::newRow("unclosed comment") << "a<!-- b" << qint64(1);
        // The tag ends inside the quotes, leaving y, a quote, ">" and z as text. The ">" is not
        // counted, hence 3.
        QTest::newRow("quoted > ends a tag") << "<a title=\"x>y\">z</a>" << qint64(3);
        QTest::newRow("unclosed tag") << "ab<c d" << qint64(2);
        // References add nothing, known or unknown, so only x and y count.
        QTest::newRow("references") << "&amp;&lt;&#65;&#x42;&nbsp;x&unknown;y" << qint64(2);
        QTest::newRow("reference without semicolon") << "Tom &amp Jerry and Spike" << qint64(11);
        // Tags in the middle of a reference do not turn its pieces into counted text.
        QTest::newRow("references split by tags") << "&am<b>p;</b>x&l<span>t;</span>y" << qint64(2);
        // Combining marks belong to the letter before them, so this is three characters however
        // many code points it has.
        QTest::newRow("combining marks") << QStringLiteral("e\u0301e\u0301\u0308 o\u20DD") << qint64(3);
        QTest::newRow("prepended mark") << QStringLiteral("\u0600a\u0600b") << qint64(2);
        QTest::newRow("emoji and flags") << QStringLiteral("\U0001F469\u200D\U0001F467 \U0001F1FA\U0001F1E6 ok")
                                         << qint64(2);
        QTest::newRow("joiners between letters") << QStringLiteral("a\u200Db\u200Cc") << qint64(3);
        QTest::newRow("white space") << "  a \n\n\t b \r\n&#9; <br> c  " << qint64(3);
        // Typed list markers are left out: First, Second and dash give 5 + 6 + 4 = 15.
        QTest::newRow("list numbers") << "<ol><li>1. First</li><li>2) Second</li></ol><ul><li>- dash</li></ul>"
                                      << qint64(15);
        // "12." opens the text of the list item, after an empty cell, and is left out like a typed
        // number; only x counts.
        QTest::newRow("numbered cells in a list")
            << "<ul><li><table><tr><td></td><td>12.</td><td>x</td></tr></table></li></ul>" << qint64(1);
        QTest::newRow("text outside list items") << "<ul>abc<li>d</li>e</ul><ol>f</ol>" << qint64(6);
        QTest::newRow("text in a table outside its cells")
            << "<table>ab<tr>c<td>d</td>e</tr>f</table></body>g</html>h" << qint64(8);
        // Hiding by attribute or style has no effect on the count: both letters are in it.
        QTest::newRow("hidden by attributes") << "<div hidden>x</div><p style=\"display:none\">y</p>" << qint64(2);
        QTest::newRow("head and title") << "<html><head><title>T</title></head><body>b</body></html>" << qint64(2);
        QTest::newRow("other scripts") << "<template>t</template><noscript>n</noscript><textarea>a</textarea>"
                                       << qint64(3);
        // Only the plain letters n, c and d are counted; the accented ones and the Cyrillic one
        // add nothing, which keeps the result on the low side.
        QTest::newRow("letters of other scripts") << QStringLiteral("\u00DCn\u00EFc\u00F6d\u00E9 \u043F") << qint64(3);
        QTest::newRow("stray surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("<b>b</b>")
                                         << qint64(2);
    }
    void shownCharactersAreALowerBound()
    {
        QFETCH(QString, html);
        QFETCH(qint64, counted);
        // Pins the exact estimate first; the check after it ties that number to what the import
        // really produces, so a wrong expected value in a row cannot hide a broken bound.
        QCOMPARE(HtmlSanitizer::shownCharactersAtLeast(html, DocumentLimits::characters), counted);
        QVERIFY2(counted <= importedCharacters(html), qPrintable(QString::number(importedCharacters(html))));
    }

    // Only the beginning of a page may be at hand: cut anywhere, it counts nothing that the rest could still
    // hide, and the counting stops once past what is enough.
    void shownCharactersOfABeginning()
    {
        // Combines the awkward cases in one page: removed elements, a reference, a ">" in quotes,
        // a script that begins within a comment, and a numbered list item.
        const QString page = QStringLiteral(
            "<html><head><style>p{}</style><title>Title</title></head><body><!-- note --><p>First &amp; second"
            "</p><script>var a = '<p>not shown</p>';</script><svg><g>no</g></svg><p title=\"a>b\">Third</p>"
            "<!-- <script> --> hidden </script> --><ol><li>1. item</li></ol>&nbsp;end</body></html>");
        // Measured once for the whole page, because a beginning must not count more than the
        // complete page later gives.
        const qint64 imported = importedCharacters(page);
        // Runs from the empty string up to and including the full page, so every tag, comment and
        // reference gets cut in the middle at some point. Passing false says that more may follow.
        for (qsizetype cut = 0; cut <= page.size(); ++cut) {
            const qint64 counted = HtmlSanitizer::shownCharactersAtLeast(page.left(cut), 1000, false);
            QVERIFY2(counted <= imported, qPrintable(page.left(cut)));
        }
        // Title 5, First 5, second 6, the b and quote left over from the title attribute 2, Third
        // 5, item 4 and end 3 make 30.
        QCOMPARE(HtmlSanitizer::shownCharactersAtLeast(page, 1000), 30);
        // Counting stops at the first character past the limit, so a result above the limit means
        // "too many" and not the real total.
        QCOMPARE(HtmlSanitizer::shownCharactersAtLeast(page, 20), 21);
        // In a complete page an unclosed script leaves its text visible, but here a closing tag
        // could still arrive and hide y, so only x counts. The next line does the same with a tag
        // that is itself cut off.
        QCOMPARE(HtmlSanitizer::shownCharactersAtLeast(QStringLiteral("<p>x<script>y"), 1000, false), 1);
        QCOMPARE(HtmlSanitizer::shownCharactersAtLeast(QStringLiteral("<p>x<script y=1"), 1000, false), 1);
    }

    // Pages put together from the fragments that make the counting hard, in every order a fixed seed gives,
    // and every beginning of them.
    void shownCharactersOfMixedPages()
    {
        // Openings and closings, halves of references, list markers and joining marks are separate
        // pieces, so that they can meet in unforeseen ways. Adding, removing or moving an entry
        // changes every page the seed produces.
        const QStringList pieces = {"<script>",
                                    "</script>",
                                    "<STYLE a='>'>",
                                    "</style >",
                                    "<svg>",
                                    "</svg\n>",
                                    "<!--",
                                    "-->",
                                    "--",
                                    "<",
                                    ">",
                                    "<p>",
                                    "</p>",
                                    "<b>",
                                    "<li>",
                                    "<ol>",
                                    "<ul>",
                                    "<td>",
                                    "<tr>",
                                    "<br>",
                                    "<a href=\"x>\">",
                                    "&",
                                    "&amp;",
                                    "&#65;",
                                    "&#x2014;",
                                    ";",
                                    "&lt",
                                    " ",
                                    "\n",
                                    "\t",
                                    "&#9;",
                                    "word",
                                    "x",
                                    "1.",
                                    "12",
                                    ")",
                                    "-",
                                    QStringLiteral("\u0301"),
                                    QStringLiteral("\u200D"),
                                    QStringLiteral("\u0600"),
                                    QStringLiteral("\u00E9"),
                                    QStringLiteral("\U0001F469"),
                                    "\"",
                                    "'",
                                    "/",
                                    "!"};
        // The fixed seed makes a failing page come back on each run.
        QRandomGenerator random(57);
        for (int round = 0; round < 1500; ++round) {
            QString page;
            // The upper bound is exclusive, so a page has 1 to 39 pieces. The longest piece has 13
            // characters, which keeps a page within 507 and the limit of 1000 out of reach.
            const int count = random.bounded(1, 40);
            for (int i = 0; i < count; ++i)
                page += pieces.at(random.bounded(pieces.size()));
            const qint64 imported = importedCharacters(page);
            QVERIFY2(HtmlSanitizer::shownCharactersAtLeast(page, 1000) <= imported, qPrintable(page));
            // One cut per round; the + 1 lets it fall at the very end as well as at 0.
            const qsizetype cut = random.bounded(page.size() + 1);
            QVERIFY2(HtmlSanitizer::shownCharactersAtLeast(page.left(cut), 1000, false) <= imported,
                     qPrintable(page.left(cut)));
        }
    }

    // A megabyte (the paste limit) of opening tags that are never closed, with an element to remove after them.
    void unclosedTagsAreReadInOnePass_data()
    {
        // Each row gives the repeated opening, what remains of one repetition, and what remains of
        // the tail. Searching the whole rest for a closing tag at each opening would take time
        // growing with the square of the size; no time is measured, so that would show as a very
        // slow run.
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("end");
        QTest::newRow("script tags") << "<script>"
                                     << ""
                                     << ">xz";
        // Without a ">" of their own, the repeated names run together up to the first ">" of the
        // tail and are dropped as one tag. In the other rows that ">" is left over as text.
        QTest::newRow("script names make one long tag") << "<script"
                                                        << ""
                                                        << "xz";
        QTest::newRow("style tags with text") << "<style>a"
                                              << "a"
                                              << ">xz";
    }
    void unclosedTagsAreReadInOnePass()
    {
        QFETCH(QString, opening);
        QFETCH(QString, kept);
        QFETCH(QString, end);
        const QString tail = QStringLiteral(">x<iframe>y</iframe>z");
        // Rounds down so that the page stays within a million characters: the tail takes 21, which
        // leaves room for 124997 tags of 8 characters.
        const qsizetype count = (1000000 - tail.size()) / opening.size();
        QCOMPARE(body(opening.repeated(count) + tail), kept.repeated(count) + end);
    }

    void readingLoadsNoResources_data()
    {
        // The %1 stands for the address of a real image file that the test creates.
        QTest::addColumn<QString>("html");
        // An unmatched "<" at the end meets the wrapper's closing tags and becomes a real tag for the reader.
        QTest::newRow("trailing image tag") << "text <img src=\"%1\"";
        QTest::newRow("trailing link tag") << "text <link rel=\"stylesheet\" href=\"%1\"";
        // U+FFFC is the character a text document uses in place of an embedded object, so one
        // arriving from the page must not reach the text.
        QTest::newRow("object character entity") << "a&#xfffc;b<img src=\"%1\"";
    }
    void readingLoadsNoResources()
    {
        QFETCH(QString, html);
        QTemporaryDir dir;
        const QString imagePath = dir.filePath(QStringLiteral("picture.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The file has to exist and be readable; otherwise a load that was attempted would fail
        // and look the same as none.
        QVERIFY(image.save(imagePath));

        int requests = 0;
        // This provider belongs to the whole process, and the lambda holds a reference to a local
        // variable. It has to be removed before the function returns.
        QTextDocument::setDefaultResourceProvider([&requests](const QUrl&) {
            ++requests;
            return QVariant();
        });
        const QUrl imageUrl = QUrl::fromLocalFile(imagePath);
        const auto text = HtmlSanitizer::read(HtmlSanitizer::sanitize(html.arg(imageUrl.toString())));
        // Images are fetched when the document is laid out, not when it is parsed, so the layout
        // has to be forced for the check to mean anything.
        text->documentLayout()->documentSize();
        // Asks the document for the file directly, under both resource types. The counting
        // provider is still installed, so these lookups must not reach it either.
        const bool loaded = !text->resource(QTextDocument::ImageResource, imageUrl).isNull() ||
                            !text->resource(QTextDocument::StyleSheetResource, imageUrl).isNull();
        // Comes ahead of the checks because a failing QVERIFY returns at once and would leave the
        // provider behind for later tests.
        QTextDocument::setDefaultResourceProvider({});

        QVERIFY(!loaded);
        QCOMPARE(requests, 0);
        QVERIFY(!text->toRawText().contains(QChar::ObjectReplacementCharacter));
        const RichDocument document = RichBridge::document(*text);
        QVERIFY(!document.text().contains(QChar::ObjectReplacementCharacter));
        QVERIFY(document.text().startsWith(QLatin1Char('a')) || document.text().startsWith(QLatin1String("text")));
        // The unmatched tag is shown as the text it is, not read as markup.
        QVERIFY(document.text().endsWith(QLatin1String("\"") + imageUrl.toString() + QLatin1Char('"')));
    }

    void readsWhitelistedFormatting()
    {
        const auto text = HtmlSanitizer::read(HtmlSanitizer::sanitize(
            "<p style=\"margin-left:30px;text-align:right\"><b>b</b><i>i</i><u>u</u><s>s</s>"
            "<span style=\"color:#00ff00;background-color:#0000ff\">c</span>"
            "<a href=\"https://x.example/\" style=\"color:#111111;text-decoration:none\">l</a></p>"));
        const RichDocument document = RichBridge::document(*text);
        QCOMPARE(document.blocks.size(), size_t(1));
        const RichBlock& block = document.blocks.front();
        QCOMPARE(block.indent, std::optional<qint64>(30));
        QCOMPARE(block.align, std::optional<QString>("right"));
        // Six inline elements give six runs in source order. A failing comparison leaves the
        // function, so the indexed accesses below stay in range.
        QCOMPARE(block.runs.size(), size_t(6));
        QCOMPARE(block.runs[0].bold, std::optional<bool>(true));
        QCOMPARE(block.runs[1].italic, std::optional<bool>(true));
        QCOMPARE(block.runs[2].underline, std::optional<bool>(true));
        QCOMPARE(block.runs[3].strike, std::optional<bool>(true));
        QCOMPARE(block.runs[4].color, std::optional<QString>("#00ff00"));
        QCOMPARE(block.runs[4].highlight, std::optional<QString>("#0000ff"));
        QCOMPARE(block.runs[5].link, std::optional<QString>("https://x.example/"));
    }

    // A pasted table keeps its cells apart: one paragraph per row, a tab between cells.
    void readsTablesAsRowsOfCells()
    {
        const auto text = HtmlSanitizer::read(
            HtmlSanitizer::sanitize("<table><thead><tr><th>Name</th><th>Age</th></tr></thead>"
                                    "<tbody><tr><td><b>Ann</b></td><td>42</td></tr></tbody></table><p>After</p>"));
        const RichDocument document = RichBridge::document(*text);
        QStringList paragraphs;
        for (const RichBlock& block : document.blocks) {
            // Bold text splits a paragraph into several runs, so the runs are joined before
            // comparing.
            QString paragraph;
            for (const RichRun& run : block.runs)
                paragraph += run.text;
            paragraphs << paragraph;
        }
        QCOMPARE(paragraphs, (QStringList{"Name\tAge", "Ann\t42", "After"}));
        // The row for Ann is the second paragraph, after the heading row; its first run shows that
        // formatting inside a cell survives the rebuilding of the table.
        QCOMPARE(document.blocks[1].runs[0].bold, std::optional<bool>(true));
    }

    // Office programs write the strike element and margins in physical units; one point is one pixel.
    void readsOfficeMarkup_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<std::optional<qint64>>("indent");
        QTest::addColumn<bool>("strike");
        // No indent is expected as an absent value, not as 0, also for zero and negative margins.
        const auto none = std::optional<qint64>();
        QTest::newRow("strike element") << "<p><strike>x</strike></p>" << none << true;
        QTest::newRow("strike with a style") << "<p><STRIKE style=\"color:red\">x</strike></p>" << none << true;
        QTest::newRow("s element") << "<p><s>x</s></p>" << none << true;
        QTest::newRow("line-through") << "<p><span style=\"text-decoration:line-through\">x</span></p>" << none << true;
        QTest::newRow("pixels") << "<p style=\"margin-left:36px\">x</p>" << std::optional<qint64>(36) << false;
        QTest::newRow("points") << "<p style=\"margin-left: 36pt\">x</p>" << std::optional<qint64>(36) << false;
        // The fraction is lost because the indent is a whole number of pixels.
        QTest::newRow("fractional points")
            << "<p style=\"text-align:left;margin-left:35.4pt\">x</p>" << std::optional<qint64>(35) << false;
        QTest::newRow("inches") << "<p style=\"margin-left:0.5in\">x</p>" << std::optional<qint64>(36) << false;
        QTest::newRow("inches after other styles")
            << "<p style=\"font-weight:bold;margin-left:1in;text-align:right\">x</p>" << std::optional<qint64>(72)
            << false;
        // 2.54 cm is one inch, thus 72 points. In the next row 10 mm is 28.3 points and becomes
        // 28.
        QTest::newRow("centimetres") << "<p style=\"margin-left:2.54cm\">x</p>" << std::optional<qint64>(72) << false;
        QTest::newRow("millimetres") << "<p style=\"margin-left:10mm\">x</p>" << std::optional<qint64>(28) << false;
        QTest::newRow("picas") << "<p style=\"margin-left:3pc\">x</p>" << std::optional<qint64>(36) << false;
        QTest::newRow("zero") << "<p style=\"margin-left:0in\">x</p>" << none << false;
        QTest::newRow("negative") << "<p style=\"margin-left:-1in\">x</p>" << none << false;
        // Five inches would be 360, but the indent stops at 240.
        QTest::newRow("capped") << "<p style=\"margin-left:5in\">x</p>" << std::optional<qint64>(240) << false;
        // Guards against rewriting units or tag names in visible text, where they are merely
        // words.
        QTest::newRow("unit words in the text stay text") << "<p>margin-left:1in &lt;strike&gt;</p>" << none << false;
    }

    void readsOfficeMarkup()
    {
        QFETCH(QString, html);
        QFETCH(std::optional<qint64>, indent);
        QFETCH(bool, strike);
        const auto text = HtmlSanitizer::read(HtmlSanitizer::sanitize(html));
        const RichDocument document = RichBridge::document(*text);
        QCOMPARE(document.blocks.size(), size_t(1));
        const RichBlock& block = document.blocks.front();
        QCOMPARE(block.indent, indent);
        QCOMPARE(block.runs.size(), size_t(1));
        // A run that is not struck out has no value at all, rather than false.
        QCOMPARE(block.runs.front().strike, strike ? std::optional<bool>(true) : std::nullopt);
        if (html.contains(QLatin1String("&lt;")))
            QCOMPARE(block.runs.front().text, QStringLiteral("margin-left:1in <strike>"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition.
LORVANE_TEST_MAIN(TestSanitizer)
#include "tst_sanitizer.moc"
