#include "text/RichBridge.h"
#include "text/html/HtmlSanitizer.h"
#include "support/TestMain.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;

namespace {

const QString kPrefix = QStringLiteral("<html><meta charset=\"utf-8\"><body>");
const QString kSuffix = QStringLiteral("</body></html>");

QString body(const QString& html)
{
    const QString wrapped = QString::fromUtf8(HtmlSanitizer::sanitize(html));
    if (!wrapped.startsWith(kPrefix) || !wrapped.endsWith(kSuffix))
        return QStringLiteral("<not wrapped>") + wrapped;
    return wrapped.mid(kPrefix.size(), wrapped.size() - kPrefix.size() - kSuffix.size());
}

} // namespace

class TestSanitizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("unclosed script keeps following text") << "<script>tail"
                                                              << "tail";
        QTest::newRow("element inside an unclosed one still goes") << "<script <style>x</style>y"
                                                                   << "&lt;script y";
        QTest::newRow("closing tag in another case") << "<SCRIPT>a</script>b<Svg x>c</sVG\t>d"
                                                     << "bd";
        QTest::newRow("first closing tag ends the element") << "<style>a</style>b</style>c"
                                                            << "bc";
        QTest::newRow("closed after an unclosed one") << "<script>a<iframe>b</iframe>c"
                                                      << "ac";
        QTest::newRow("later openings of an unclosed name stay text") << "<math>a<object>b</object><math>c"
                                                                      << "ac";
        QTest::newRow("stray surrogates do not stop sanitising")
            << QStringLiteral("<img src=x><b>b</b>") + QChar(0xd800) + "<script>x</script>" + QChar(0xdc00) +
                   "\U0001F600"
            << QStringLiteral("<b>b</b>\ufffd\ufffd\U0001F600");
        QTest::newRow("comments across lines") << "a<!-- one\n<p> -->b<!---->c"
                                               << "abc";
        QTest::newRow("paragraph rebuilt") << "<P class=\"c\" style=\"Color: Red; position: fixed\">x</P >"
                                           << "<p style=\"color:red\">x</p>";
        QTest::newRow("span with url background keeps an empty style")
            << "<span style=\"background-color: url(x.png)\">y</span>"
            << "<span style=\"\">y</span>";
        QTest::newRow("bare span unchanged") << "<span>y</span>"
                                             << "<span>y</span>";
        QTest::newRow("expression refused") << "<div style='color:expression(alert(1))'>d</div>"
                                            << "<div style=\"\">d</div>";
        QTest::newRow("several properties kept in order")
            << "<p style=\"text-align:center;;margin-left:20px;font-weight:bold;width:3px\">p</p>"
            << "<p style=\"text-align:center;margin-left:20px;font-weight:bold\">p</p>";
        QTest::newRow("value pattern refuses quotes and long values")
            << "<p style=\"color:" + QString(51, 'a') + ";font-style:italic\">p</p>"
            << "<p style=\"font-style:italic\">p</p>";
        QTest::newRow("extra colon makes the value invalid") << "<p style=\"color:red:blue\">p</p>"
                                                             << "<p style=\"\">p</p>";
        QTest::newRow("javascript link loses href") << "<a href=\"javascript:alert(1)\">j</a>"
                                                    << "<a>j</a>";
        QTest::newRow("ftp link loses href") << "<a href='ftp://x.example/'>f</a>"
                                             << "<a>f</a>";
        QTest::newRow("relative link loses href") << "<a href=\"/path\">r</a>"
                                                  << "<a>r</a>";
        QTest::newRow("upper-case http kept as written") << "<a href=\"HTTP://X.example/A\">h</a>"
                                                         << "<a href=\"HTTP://X.example/A\">h</a>";
        QTest::newRow("style before href")
            << "<a onclick=\"x()\" href=\"mailto:a@x.example\" style=\"color:#FF0000\">m</a>"
            << "<a style=\"color:#ff0000\" href=\"mailto:a@x.example\">m</a>";
        QTest::newRow("self-closing break") << "a<br/>b<BR />c"
                                            << "a<br>b<br>c";
        QTest::newRow("image disappears") << "a<img src=\"x.png\" onerror=\"alert(1)\">b"
                                          << "ab";
        QTest::newRow("greater-than inside quotes ends the tag") << "<p title=\"a>b\">t</p>"
                                                                 << "<p>b\">t</p>";
        QTest::newRow("entities and text unchanged") << "x &amp; &lt;p&gt; &#60; y"
                                                     << "x &amp; &lt;p&gt; &#60; y";
        QTest::newRow("lone less-than becomes a character reference") << "1 < 2"
                                                                      << "1 &lt; 2";
        QTest::newRow("trailing unclosed tag stays text") << "x<img src=\"file:///etc/passwd\""
                                                          << "x&lt;img src=\"file:///etc/passwd\"";
        QTest::newRow("line break after name drops the tag") << "<p\nstyle=\"color:red\">x</p>"
                                                             << "x</p>";
        QTest::newRow("other line breaks after name drop the tag")
            << QStringLiteral("<p\rstyle=\"color:red\">a<b\u2028>b<i\u0085>c<u\u000b>d<s\u000c>e<em\u2029>f<br\r\n>g")
            << "abcdefg";
        QTest::newRow("unicode space after less-than") << QStringLiteral("<\u00a0p>x") << "<p>x";
        QTest::newRow("unknown tags dropped") << "<center>c</center><font color=red>f</font>"
                                              << "cf";
        QTest::newRow("table rows become paragraphs, cells apart")
            << "<table border=1><tr><th>Name</th><th>Age</th></tr><tr><td>Ann</td><TD class=x>42</TD></tr></table>"
            << "<p>Name&#9;Age</p><p>Ann&#9;42</p>";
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

    // A megabyte (the paste limit) of opening tags that are never closed, with an element to remove after them.
    void unclosedTagsAreReadInOnePass_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("end");
        QTest::newRow("script tags") << "<script>"
                                     << ""
                                     << ">xz";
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
        const qsizetype count = (1000000 - tail.size()) / opening.size();
        QCOMPARE(body(opening.repeated(count) + tail), kept.repeated(count) + end);
    }

    void readingLoadsNoResources_data()
    {
        QTest::addColumn<QString>("html");
        // An unmatched "<" at the end meets the wrapper's closing tags and becomes a real tag for the reader.
        QTest::newRow("trailing image tag") << "text <img src=\"%1\"";
        QTest::newRow("trailing link tag") << "text <link rel=\"stylesheet\" href=\"%1\"";
        QTest::newRow("object character entity") << "a&#xfffc;b<img src=\"%1\"";
    }
    void readingLoadsNoResources()
    {
        QFETCH(QString, html);
        QTemporaryDir dir;
        const QString imagePath = dir.filePath(QStringLiteral("picture.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(imagePath));

        int requests = 0;
        QTextDocument::setDefaultResourceProvider([&requests](const QUrl&) {
            ++requests;
            return QVariant();
        });
        const QUrl imageUrl = QUrl::fromLocalFile(imagePath);
        const auto text = HtmlSanitizer::read(HtmlSanitizer::sanitize(html.arg(imageUrl.toString())));
        text->documentLayout()->documentSize();
        const bool loaded = !text->resource(QTextDocument::ImageResource, imageUrl).isNull() ||
                            !text->resource(QTextDocument::StyleSheetResource, imageUrl).isNull();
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
            QString paragraph;
            for (const RichRun& run : block.runs)
                paragraph += run.text;
            paragraphs << paragraph;
        }
        QCOMPARE(paragraphs, (QStringList{"Name\tAge", "Ann\t42", "After"}));
        QCOMPARE(document.blocks[1].runs[0].bold, std::optional<bool>(true));
    }

    // Office programs write the strike element and margins in physical units; one point is one pixel.
    void readsOfficeMarkup_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<std::optional<qint64>>("indent");
        QTest::addColumn<bool>("strike");
        const auto none = std::optional<qint64>();
        QTest::newRow("strike element") << "<p><strike>x</strike></p>" << none << true;
        QTest::newRow("strike with a style") << "<p><STRIKE style=\"color:red\">x</strike></p>" << none << true;
        QTest::newRow("s element") << "<p><s>x</s></p>" << none << true;
        QTest::newRow("line-through") << "<p><span style=\"text-decoration:line-through\">x</span></p>" << none << true;
        QTest::newRow("pixels") << "<p style=\"margin-left:36px\">x</p>" << std::optional<qint64>(36) << false;
        QTest::newRow("points") << "<p style=\"margin-left: 36pt\">x</p>" << std::optional<qint64>(36) << false;
        QTest::newRow("fractional points")
            << "<p style=\"text-align:left;margin-left:35.4pt\">x</p>" << std::optional<qint64>(35) << false;
        QTest::newRow("inches") << "<p style=\"margin-left:0.5in\">x</p>" << std::optional<qint64>(36) << false;
        QTest::newRow("inches after other styles")
            << "<p style=\"font-weight:bold;margin-left:1in;text-align:right\">x</p>" << std::optional<qint64>(72)
            << false;
        QTest::newRow("centimetres") << "<p style=\"margin-left:2.54cm\">x</p>" << std::optional<qint64>(72) << false;
        QTest::newRow("millimetres") << "<p style=\"margin-left:10mm\">x</p>" << std::optional<qint64>(28) << false;
        QTest::newRow("picas") << "<p style=\"margin-left:3pc\">x</p>" << std::optional<qint64>(36) << false;
        QTest::newRow("zero") << "<p style=\"margin-left:0in\">x</p>" << none << false;
        QTest::newRow("negative") << "<p style=\"margin-left:-1in\">x</p>" << none << false;
        QTest::newRow("capped") << "<p style=\"margin-left:5in\">x</p>" << std::optional<qint64>(240) << false;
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
        QCOMPARE(block.runs.front().strike, strike ? std::optional<bool>(true) : std::nullopt);
        if (html.contains(QLatin1String("&lt;")))
            QCOMPARE(block.runs.front().text, QStringLiteral("margin-left:1in <strike>"));
    }
};

LORVANE_TEST_MAIN(TestSanitizer)
#include "tst_sanitizer.moc"
