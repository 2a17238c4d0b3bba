/*
 * Builds rich documents from JSON or plain text, turns them back into either, and checks them
 * against the service contract. Reading and checking are separate steps: a document fresh from
 * fromJson may still break the limits until validated() has passed it. Documents hold blocks and
 * blocks hold runs, and conversion and comparison follow that nesting. Text is compared by
 * canonical equivalence, not by code units.
 */
#include "core/document/RichDocument.h"

#include "core/json/Json.h"
#include "core/document/Unicode.h"

#include <QRegularExpression>
#include <QUrl>

namespace lorvane {

namespace {

const QStringList kBlockTypes = {QStringLiteral("p"),  QStringLiteral("blockquote"), QStringLiteral("li"),
                                 QStringLiteral("h1"), QStringLiteral("h2"),         QStringLiteral("h3"),
                                 QStringLiteral("h4"), QStringLiteral("h5"),         QStringLiteral("h6")};
const QStringList kAlignments = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("center"),
                                 QStringLiteral("justify")};
// This bounds a single block, on top of the total for the document: eight full blocks make 8 x 256
// = 2048 runs, which is already the whole of DocumentLimits::runs.
constexpr qint64 kRunsPerBlock = 256;
constexpr qint64 kMaxDepth = 5;
constexpr qint64 kMaxIndent = 240;
constexpr qint64 kMaxLinkCharacters = 2048;

// Takes exactly six hexadecimal digits in either case after the sign: "#1a2B3c" passes, "#fff" and
// "red" do not.
bool isColor(const QString& value)
{
    // Anchored over the whole text: a trailing line feed must not slip through as "$" would allow.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("#[0-9a-fA-F]{6}")));
    return pattern.match(value).hasMatch();
}

bool isAcceptedLink(const QString& link)
{
    // The length is measured in user-perceived characters, so a link with combining marks may hold
    // more code units than the limit.
    if (Unicode::characterCount(link) > kMaxLinkCharacters)
        return false;
    // Refuses the space and the control characters below it before the link is parsed, so the
    // answer does not depend on how QUrl treats them.
    for (const QChar c : link) {
        if (c.unicode() < 0x21)
            return false;
    }
    const QUrl url(link, QUrl::StrictMode);
    // A relative link such as "example.com/page" parses as valid but has no scheme, so validity
    // alone is not enough.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto");
}

// Each call states what must hold. The first condition that is false throws, so later rules may
// rely on the earlier ones.
void require(bool condition)
{
    if (!condition)
        throw ContractError();
}

} // namespace

RichRun RichRun::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "RichRun");
    RichRun run(json.string("text"));
    run.bold = json.optionalBoolean("bold");
    run.italic = json.optionalBoolean("italic");
    run.underline = json.optionalBoolean("underline");
    run.strike = json.optionalBoolean("strike");
    run.color = json.optionalString("color");
    run.highlight = json.optionalString("highlight");
    run.link = json.optionalString("link");
    return run;
}

QJsonValue RichRun::toJson() const
{
    return Json::Writer()
        .set("text", text)
        .set("bold", bold)
        .set("italic", italic)
        .set("underline", underline)
        .set("strike", strike)
        .set("color", color)
        .set("highlight", highlight)
        .set("link", link)
        .object();
}

// The flags are compared as optionals, so an absent bold differs from a false one. They come first
// because a mismatch there spares the text comparisons, which may have to normalize.
bool RichRun::operator==(const RichRun& other) const
{
    return bold == other.bold && italic == other.italic && underline == other.underline && strike == other.strike &&
           Unicode::canonicallyEqual(text, other.text) && Unicode::canonicallyEqual(color, other.color) &&
           Unicode::canonicallyEqual(highlight, other.highlight) && Unicode::canonicallyEqual(link, other.link);
}

RichBlock RichBlock::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "RichBlock");
    RichBlock block;
    block.type = json.string("type");
    block.runs = json.list<RichRun>("runs");
    block.list = json.optionalString("list");
    block.depth = json.optionalInteger("depth");
    block.indent = json.optionalInteger("indent");
    block.align = json.optionalString("align");
    return block;
}

QJsonValue RichBlock::toJson() const
{
    return Json::Writer()
        .set("type", type)
        .setList("runs", runs)
        .set("list", list)
        .set("depth", depth)
        .set("indent", indent)
        .set("align", align)
        .object();
}

// Runs are compared pairwise, so the division into runs counts: "ab" in one run differs from "a"
// and "b" in two, though both read the same.
bool RichBlock::operator==(const RichBlock& other) const
{
    return depth == other.depth && indent == other.indent && runs == other.runs &&
           Unicode::canonicallyEqual(type, other.type) && Unicode::canonicallyEqual(list, other.list) &&
           Unicode::canonicallyEqual(align, other.align);
}

RichDocument RichDocument::fromText(const QString& text)
{
    RichDocument document;
    // Empty pieces are kept, so empty text still gives one block with one empty run, and
    // "a\n\n\n\nb" gives "a", "" and "b". With three line feeds the odd one stays with the later
    // piece: "a" and "\nb".
    const QStringList pieces = text.split(QStringLiteral("\n\n"), Qt::KeepEmptyParts);
    document.blocks.reserve(static_cast<size_t>(pieces.size()));
    for (const QString& piece : pieces)
        document.blocks.emplace_back(std::vector<RichRun>{RichRun(piece)});
    return document;
}

QString RichDocument::text() const
{
    QStringList blockTexts;
    blockTexts.reserve(static_cast<qsizetype>(blocks.size()));
    for (const RichBlock& block : blocks) {
        QString blockText;
        // Runs are joined with nothing between them, because a run marks a change of attributes
        // and not a word boundary.
        for (const RichRun& run : block.runs)
            blockText += run.text;
        blockTexts.append(blockText);
    }
    return Unicode::trimmed(blockTexts.join(QStringLiteral("\n\n")));
}

// Returns a reference to this very object, so the result must not outlive it. The block and run
// totals are checked before any text is measured, which bounds the number of runs the character
// count has to visit.
const RichDocument& RichDocument::validated() const
{
    require(version == 1);
    require(!blocks.empty() && static_cast<qint64>(blocks.size()) <= DocumentLimits::blocks);

    qint64 runCount = 0;
    for (const RichBlock& block : blocks)
        runCount += static_cast<qint64>(block.runs.size());
    require(runCount <= DocumentLimits::runs);

    // Characters are counted run by run, so a cluster split between runs counts more than once:
    // "e" and U+0301 make one character in one run but two in separate runs.
    qint64 characters = 0;
    for (const RichBlock& block : blocks) {
        for (const RichRun& run : block.runs)
            characters += Unicode::characterCount(run.text);
    }
    require(characters <= DocumentLimits::characters);

    for (const RichBlock& block : blocks) {
        require(kBlockTypes.contains(block.type));
        require(!block.runs.empty() && static_cast<qint64>(block.runs.size()) <= kRunsPerBlock);
        require(!block.depth || (*block.depth >= 0 && *block.depth <= kMaxDepth));
        require(!block.indent || (*block.indent >= 0 && *block.indent <= kMaxIndent));
        // A missing alignment counts as "left" and passes; a present one has to match the list
        // exactly.
        require(kAlignments.contains(block.align.value_or(QStringLiteral("left"))));
        if (block.type == QLatin1String("li")) {
            // A list item without a list kind falls back to a null string, which matches neither
            // kind, so it is refused.
            const QString list = block.list.value_or(QString());
            require(list == QLatin1String("ul") || list == QLatin1String("ol"));
        }
        for (const RichRun& run : block.runs) {
            require(!run.color || isColor(*run.color));
            require(!run.highlight || isColor(*run.highlight));
            require(!run.link || isAcceptedLink(*run.link));
        }
    }
    return *this;
}

RichDocument RichDocument::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "RichDocument");
    RichDocument document;
    document.version = json.integer("version");
    document.blocks = json.list<RichBlock>("blocks");
    return document;
}

QJsonValue RichDocument::toJson() const
{
    return Json::Writer().set("version", version).setList("blocks", blocks).object();
}

bool RichDocument::operator==(const RichDocument& other) const
{
    return version == other.version && blocks == other.blocks;
}

} // namespace lorvane
