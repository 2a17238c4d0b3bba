/*
 * Reads a word-processing package and writes its text into a QTextDocument as blocks with
 * character formats. Reader::run opens the package, follows relationships to the main part, loads
 * styles and numbering, and then streams the body once. While a paragraph is open, its text
 * gathers as pieces whose formatting is already resolved; when it ends, endParagraph decides what
 * kind of block it is and inserts it through the cursor. Styles and numbering must be loaded
 * before the body, because both are looked up while the body streams. A Status other than ok from
 * any step ends the read and goes back to the caller.
 */
#include "text/docx/DocxReader.h"

#include "text/documents/Twips.h"
#include "text/FreshDocument.h"
#include "text/TextConventions.h"
#include "text/docx/DocxPackage.h"

#include <QColor>
#include <QHash>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace lorvane {

namespace {

using Status = DocxReader::Status;

// Word processors offer nine list levels; the document model keeps six.
constexpr int kMaxListLevels = 6;
// Outline levels count from 0, so 0 to 5 become h1 to h6 and deeper ones give no heading.
constexpr int kMaxHeadingLevel = 6;
// Where a list starts counting, bounded so that a file cannot make its numbers overflow.
constexpr int kMaxListStart = 1000000;
// Style inheritance is a chain of a handful of styles; a longer one is a loop in a damaged file.
constexpr int kMaxStyleChain = 32;

// The same vocabulary goes by two namespace names, transitional and strict. Both are accepted
// wherever an element or attribute is matched, so one set of readers serves both kinds of file.
const QString kWordTransitional = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kWordStrict = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");
const QString kRelationshipsTransitional =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kRelationshipsStrict = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships");

// ---------------------------------------------------------------------------------------------------------
// XML helpers

bool isWord(QStringView namespaceUri)
{
    return namespaceUri == kWordTransitional || namespaceUri == kWordStrict;
}

// Matches on namespace and local name, so the prefix a file happens to use does not matter.
bool isWordElement(const QXmlStreamReader& xml, const char* name)
{
    return isWord(xml.namespaceUri()) && xml.name() == QLatin1String(name);
}

// Finds an attribute that is itself in a word namespace; an unprefixed one has no namespace and is
// passed over. An absent attribute gives nullopt and an empty one an empty string, a difference
// toggleValue depends on.
std::optional<QString> wordAttribute(const QXmlStreamReader& xml, const char* name)
{
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        if (attribute.name() == QLatin1String(name) && isWord(attribute.namespaceUri()))
            return attribute.value().toString();
    }
    return std::nullopt;
}

std::optional<QString> relationshipAttribute(const QXmlStreamReader& xml, const char* name)
{
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        if (attribute.name() == QLatin1String(name) && (attribute.namespaceUri() == kRelationshipsTransitional ||
                                                        attribute.namespaceUri() == kRelationshipsStrict))
            return attribute.value().toString();
    }
    return std::nullopt;
}

// For attributes written without a prefix, as in relationship parts. An absent one reads as an
// empty string.
QString plainAttribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// On/off properties: present without a value means on.
bool toggleValue(const QXmlStreamReader& xml)
{
    // The underline element comes through here too: "none" switches it off, while any other line
    // style, such as "double", counts as on.
    const auto value = wordAttribute(xml, "val");
    if (!value)
        return true;
    const QString v = value->toLower();
    return !(v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("off") ||
             v == QLatin1String("none"));
}

// Lengths in twentieths of a point, or with a unit ("1in", "2.5cm", "12pt").
std::optional<double> twips(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The whole text must be one number with an optional unit. Without a unit the number already
    // is in twips; "2.5cm" gives 2.5 * 1440 / 2.54, about 1417, and "12pt" gives 240.
    static const QRegularExpression measure(QRegularExpression::anchoredPattern(
        QStringLiteral("\\s*(-?[0-9]+(?:\\.[0-9]+)?)\\s*(mm|cm|in|pt|pc|pi)?\\s*")));
    const auto match = measure.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    if (unit == QLatin1String("mm"))
        value *= 1440.0 / 25.4;
    else if (unit == QLatin1String("cm"))
        value *= 1440.0 / 2.54;
    else if (unit == QLatin1String("in"))
        value *= 1440.0;
    else if (unit == QLatin1String("pt"))
        value *= 20.0;
    else if (unit == QLatin1String("pc") || unit == QLatin1String("pi"))
        value *= 240.0;
    // Beyond any page; keeps later arithmetic small.
    return std::clamp(value, -1e6, 1e6);
}

// Gives nullopt for absent text, for anything but a whole number and for a number that does not
// fit an int, so callers pick their own fallback with value_or.
std::optional<int> integer(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// "RRGGBB", or an invalid colour for "auto" and anything unreadable.
QColor hexColor(const std::optional<QString>& text)
{
    // The pattern admits exactly six hex digits, so the conversion below cannot fail and needs no
    // check. "FF8000" becomes 0xFF8000, an opaque orange.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{6}")));
    if (!text || !digits.match(*text).hasMatch())
        return {};
    return QColor::fromRgb(QRgb(text->toUInt(nullptr, 16)));
}

QColor highlightColor(const QString& name)
{
    // Names match with their exact case. One that is not listed, "none" among them, gives an
    // invalid colour, which still replaces a highlight set by a lower layer.
    static const QHash<QString, QRgb> colors = {
        {QStringLiteral("black"), 0x000000},     {QStringLiteral("blue"), 0x0000ff},
        {QStringLiteral("cyan"), 0x00ffff},      {QStringLiteral("green"), 0x00ff00},
        {QStringLiteral("magenta"), 0xff00ff},   {QStringLiteral("red"), 0xff0000},
        {QStringLiteral("yellow"), 0xffff00},    {QStringLiteral("white"), 0xffffff},
        {QStringLiteral("darkBlue"), 0x000080},  {QStringLiteral("darkCyan"), 0x008080},
        {QStringLiteral("darkGreen"), 0x008000}, {QStringLiteral("darkMagenta"), 0x800080},
        {QStringLiteral("darkRed"), 0x800000},   {QStringLiteral("darkYellow"), 0x808000},
        {QStringLiteral("darkGray"), 0x808080},  {QStringLiteral("lightGray"), 0xc0c0c0},
    };
    const auto found = colors.constFind(name);
    return found == colors.constEnd() ? QColor() : QColor::fromRgb(*found);
}

// ---------------------------------------------------------------------------------------------------------
// Properties and styles

// Character properties as one layer of formatting states them; absent means "as the layer below".
// An invalid colour is an explicit "none" ("auto").
struct RunProperties
{
    // For on/off values, false differs from absent: false switches off what a style turned on,
    // while absent leaves the style's choice alone.
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<bool> hidden;
    std::optional<QColor> color;
    std::optional<QColor> highlight;
    std::optional<QColor> shading;
    // Id of a character style. It is not formatting itself: effectiveRun looks it up and puts its
    // layer under the run's direct properties.
    std::optional<QString> style;

    // Lays a nearer layer over this one: what it states replaces the value here, what it leaves
    // out stays. The style id is not carried over, since it only says which further layer to look
    // up.
    void apply(const RunProperties& over)
    {
        const auto take = [](auto& mine, const auto& theirs) {
            if (theirs)
                mine = theirs;
        };
        take(bold, over.bold);
        take(italic, over.italic);
        take(underline, over.underline);
        take(strike, over.strike);
        take(hidden, over.hidden);
        take(color, over.color);
        take(highlight, over.highlight);
        take(shading, over.shading);
    }
};

// One layer of paragraph formatting, absent again meaning "as the layer below". endParagraph
// stacks these layers from document defaults, styles, the list level and the paragraph itself.
struct ParagraphProperties
{
    std::optional<QString> style;
    std::optional<int> numberingId;
    // Counts from 0 for the outermost list level.
    std::optional<int> level;
    std::optional<double> left;       // twips
    std::optional<double> first;      // twips; negative for a hanging indent
    std::optional<qint64> itemIndent; // points: a list item's own indent, where we wrote it apart
    std::optional<Qt::Alignment> alignment;
    std::optional<int> outlineLevel;

    // Same rule as for run properties: stated values win and the style id stays out. Because an
    // explicit zero counts as stated, a paragraph can cancel an indent its style sets.
    void apply(const ParagraphProperties& over)
    {
        const auto take = [](auto& mine, const auto& theirs) {
            if (theirs)
                mine = theirs;
        };
        take(numberingId, over.numberingId);
        take(level, over.level);
        take(left, over.left);
        take(first, over.first);
        take(itemIndent, over.itemIndent);
        take(alignment, over.alignment);
        take(outlineLevel, over.outlineLevel);
    }
};

// Call with the reader on the start tag of the properties element; it returns on the matching end
// tag, so the caller must not skip the element again. Single and double strike share one field,
// and the later of the two decides.
RunProperties readRunProperties(QXmlStreamReader& xml)
{
    RunProperties run;
    while (xml.readNextStartElement()) {
        if (!isWord(xml.namespaceUri())) {
            xml.skipCurrentElement();
            continue;
        }
        const QStringView name = xml.name();
        if (name == QLatin1String("b"))
            run.bold = toggleValue(xml);
        else if (name == QLatin1String("i"))
            run.italic = toggleValue(xml);
        else if (name == QLatin1String("strike") || name == QLatin1String("dstrike"))
            run.strike = toggleValue(xml);
        else if (name == QLatin1String("vanish"))
            run.hidden = toggleValue(xml);
        else if (name == QLatin1String("u"))
            run.underline = toggleValue(xml);
        else if (name == QLatin1String("color"))
            run.color = hexColor(wordAttribute(xml, "val"));
        else if (name == QLatin1String("highlight"))
            run.highlight = highlightColor(wordAttribute(xml, "val").value_or(QString()));
        else if (name == QLatin1String("shd"))
            run.shading = hexColor(wordAttribute(xml, "fill"));
        else if (name == QLatin1String("rStyle"))
            run.style = wordAttribute(xml, "val");
        // Moves to the child's own end tag. Left out, readNextStartElement would meet that end tag
        // first and end the loop after one property.
        xml.skipCurrentElement();
    }
    return run;
}

// Kashida justification comes in several widths, all matched by their common ending. An unknown
// value gives nullopt, so the alignment of the layer below stays in force.
std::optional<Qt::Alignment> alignmentOf(const QString& value)
{
    if (value == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (value == QLatin1String("right") || value == QLatin1String("end"))
        return Qt::AlignRight;
    if (value == QLatin1String("both") || value == QLatin1String("distribute") ||
        value.endsWith(QLatin1String("Kashida")))
        return Qt::AlignJustify;
    if (value == QLatin1String("left") || value == QLatin1String("start"))
        return Qt::AlignLeft;
    return std::nullopt;
}

// Reads a paragraph-properties element, leaving the paragraph mark's own run properties aside.
ParagraphProperties readParagraphProperties(QXmlStreamReader& xml)
{
    ParagraphProperties paragraph;
    while (xml.readNextStartElement()) {
        if (!isWord(xml.namespaceUri())) {
            xml.skipCurrentElement();
            continue;
        }
        const QStringView name = xml.name();
        if (name == QLatin1String("pStyle")) {
            paragraph.style = wordAttribute(xml, "val");
        } else if (name == QLatin1String("numPr")) {
            // Walks the children up to the end tag of numPr itself. That is why the branch
            // continues past the shared skip below: skipping from an end tag would run on to the
            // end of the enclosing element and lose the properties that follow.
            while (xml.readNextStartElement()) {
                if (isWordElement(xml, "numId"))
                    paragraph.numberingId = integer(wordAttribute(xml, "val"));
                else if (isWordElement(xml, "ilvl"))
                    paragraph.level = integer(wordAttribute(xml, "val"));
                xml.skipCurrentElement();
            }
            continue;
        } else if (name == QLatin1String("ind")) {
            // "left" goes before its newer name "start", and a hanging indent before a first-line
            // one. Hanging is stored negative, so hanging="360" gives first = -360 and one field
            // covers both cases.
            if (auto left = twips(wordAttribute(xml, "left")))
                paragraph.left = left;
            else if (auto start = twips(wordAttribute(xml, "start")))
                paragraph.left = start;
            if (auto hanging = twips(wordAttribute(xml, "hanging")))
                paragraph.first = -*hanging;
            else if (auto first = twips(wordAttribute(xml, "firstLine")))
                paragraph.first = first;
            // Read from a namespace of our own and accepted when it is a whole number above zero.
            // endParagraph prefers it to the indent worked out from the left margin.
            bool isNumber = false;
            const qint64 itemIndent =
                xml.attributes().value(DocxNames::kLorvane, QStringLiteral("indent")).toLongLong(&isNumber);
            if (isNumber && itemIndent > 0)
                paragraph.itemIndent = itemIndent;
        } else if (name == QLatin1String("jc")) {
            paragraph.alignment = alignmentOf(wordAttribute(xml, "val").value_or(QString()));
        } else if (name == QLatin1String("outlineLvl")) {
            paragraph.outlineLevel = integer(wordAttribute(xml, "val"));
        }
        xml.skipCurrentElement();
    }
    return paragraph;
}

// One entry of the styles part. An empty basedOn ends the inheritance chain, and the name, rather
// than the id, is what marks headings, titles and quotes.
struct Style
{
    QString type;
    QString name;
    QString basedOn;
    ParagraphProperties paragraph;
    RunProperties run;
};

struct ListLevel
{
    // Stays empty when the level states no format; endParagraph then treats the level as numbered,
    // since it only singles out "none" and "bullet".
    QString format;
    /// The number the level's first item shows.
    int start = 1;
    // The level's indentation and alignment, laid over the style's and under the paragraph's own.
    ParagraphProperties paragraph;
};

using Levels = QHash<int, ListLevel>;

// Fails on anything but a well-formed document without a document type declaration: the declaration is
// where entities would be defined, so refusing it keeps every entity unexpanded.
Status finish(const QXmlStreamReader& xml)
{
    return xml.hasError() ? Status::malformed : Status::ok;
}

bool refuseDeclaration(QXmlStreamReader& xml)
{
    if (xml.tokenType() == QXmlStreamReader::DTD) {
        // Raising an error puts the reader at its end and makes hasError true, so loops stop and
        // readBody reports the document as malformed.
        xml.raiseError(QStringLiteral("document type declarations are not accepted"));
        return true;
    }
    return false;
}

// Call before the first token is read. Matching elements by namespace depends on the first
// setting, and with no resolver an undeclared entity has nowhere to get text from.
void configure(QXmlStreamReader& xml)
{
    xml.setNamespaceProcessing(true);
    xml.setEntityResolver(nullptr);
}

// Moves to the root element; false when the document has none or declares a document type.
bool enterRoot(QXmlStreamReader& xml)
{
    // Passes over whatever stands before the root, such as the XML declaration and comments.
    // Afterwards readNextStartElement walks the root's children.
    while (!xml.atEnd()) {
        xml.readNext();
        if (refuseDeclaration(xml))
            return false;
        if (xml.isStartElement())
            return true;
    }
    return false;
}

// An external target is an address outside the package and may become a link; any other target
// names a part and goes through resolvedTarget.
struct Relationship
{
    QString type;
    QString target;
    bool external = false;
};

// Adds the entries to the given table by id; when an id occurs twice, the later entry replaces the
// earlier one.
Status readRelationships(const QByteArray& data, QHash<QString, Relationship>& relationships)
{
    QXmlStreamReader xml(data);
    configure(xml);
    if (!enterRoot(xml))
        return Status::malformed;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Relationship")) {
            Relationship relationship;
            relationship.type = plainAttribute(xml, "Type");
            relationship.target = plainAttribute(xml, "Target");
            relationship.external = plainAttribute(xml, "TargetMode") == QLatin1String("External");
            relationships.insert(plainAttribute(xml, "Id"), relationship);
        }
        xml.skipCurrentElement();
    }
    return finish(xml);
}

// The part a relationship of `source` points at, or none when it points outside the package.
std::optional<QString> resolvedTarget(const QString& source, const QString& target)
{
    // A leading slash counts from the package root, anything else from the folder of the source
    // part. With source "word/document.xml", the target "styles.xml" is passed on as
    // "word/styles.xml". An empty source stands for the package itself and adds no folder.
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    if (decoded.startsWith(u'/'))
        return DocxPackage::partName(decoded);
    const qsizetype slash = source.lastIndexOf(u'/');
    return DocxPackage::partName((slash < 0 ? QString() : source.left(slash + 1)) + decoded);
}

QString relationshipsPartOf(const QString& part)
{
    // "word/document.xml" gives "word/_rels/document.xml.rels". With no slash in the name,
    // lastIndexOf gives -1, the folder comes out empty and the whole name goes behind "_rels/".
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

std::optional<QString> targetOfType(const QHash<QString, Relationship>& relationships, const QString& source,
                                    const char* typeSuffix)
{
    // Compares the end of the type, which the transitional and strict forms have in common. The
    // table is a hash, so with several matches the one returned need not be the first in the file.
    for (const Relationship& relationship : relationships) {
        if (!relationship.external && relationship.type.endsWith(QLatin1String(typeSuffix)))
            return resolvedTarget(source, relationship.target);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------
// The reader

struct Piece
{
    // A stretch of text with one character format. Block kind and list indent are still missing
    // from it; endParagraph adds them once it has classified the paragraph.
    QString text;
    QTextCharFormat format;
};

// A field built from begin, separate and end marks. Until the separate mark, text adds to the
// instruction; after it, text is the visible result and carries the link, if the instruction gave
// one.
struct Field
{
    QString instruction;
    bool separated = false;
    std::optional<QString> link;
};

// An open hyperlink or simple field, with the depth of its element so that the matching end tag
// removes it. An entry is kept even without a link, for instance when a simple field holds
// something else.
struct OpenLink
{
    int depth;
    std::optional<QString> link;
};

// Serves one read: styles, counters and totals build up in members and are not reset by run, so a
// second document needs a new Reader.
class Reader
{
public:
    Reader(const QByteArray& docx, QTextDocument& document, std::stop_token stop)
        : m_docx(docx), m_cursor(&document), m_stop(std::move(stop))
    {}

    Status run();

private:
    Status readStyles(const QByteArray& data);
    Status readNumbering(const QByteArray& data);
    Status readBody(const QByteArray& data);

    void startParagraph(int depth);
    Status endParagraph();
    void addText(const QString& text);
    Status checkLimits();

    // The formatting layers beneath direct formatting, resolved through the style chain.
    /// The style and the styles it is based on, nearest first, at most kMaxStyleChain of them.
    std::vector<const Style*> styleChain(const QString& styleId) const;
    RunProperties styleRun(const QString& styleId) const;
    ParagraphProperties styleParagraph(const QString& styleId) const;
    QStringList styleNames(const QString& styleId) const;
    // Null means there is no such level, and the paragraph is then handled as an ordinary one.
    const ListLevel* listLevel(int numberingId, int level) const;
    RunProperties effectiveRun() const;
    std::optional<QString> currentLink() const;

    // Held by reference, so the bytes must outlive the Reader.
    const QByteArray& m_docx;
    QTextCursor m_cursor;
    std::stop_token m_stop;
    DocxPackage m_package;
    QString m_mainPart;
    // Relationships of the main part by id, used to find the styles and numbering parts and the
    // targets of hyperlinks.
    QHash<QString, Relationship> m_relationships;

    QHash<QString, Style> m_styles;
    // Used for paragraphs that name no style. It stays empty if no style is marked as default, and
    // the style layer is then empty as well.
    QString m_defaultParagraphStyle;
    RunProperties m_defaultRun;
    ParagraphProperties m_defaultParagraph;
    // Lists resolve in two steps: m_listAbstract takes a paragraph's numbering id to an abstract
    // list, and this table takes that to its levels. m_listOverrides, by numbering id, comes
    // before both.
    QHash<QString, Levels> m_abstractLists;
    QHash<int, QString> m_listAbstract;
    QHash<int, Levels> m_listOverrides;
    // For each numbering id, how many items each level has had so far. These are counts, not shown
    // numbers; the level's start is added when the marker is made.
    QHash<int, std::vector<int>> m_counters;

    // The paragraph being read.
    int m_paragraphDepth = -1;
    ParagraphProperties m_paragraph;
    std::vector<Piece> m_pieces;
    // The run being read.
    int m_runDepth = -1;
    RunProperties m_run;
    // Open fields, outermost first. They are kept across paragraph boundaries, since a field may
    // begin in one paragraph and end in a later one.
    std::vector<Field> m_fields;
    std::vector<OpenLink> m_links;

    qsizetype m_paragraphs = 0;
    qsizetype m_textLength = 0;
    // Counts the pieces left after merging, not the run elements in the file.
    qsizetype m_runs = 0;
};

Status Reader::run()
{
    if (const Status opened = m_package.open(m_docx); opened != Status::ok)
        return opened;

    // The usual place, kept when the package relationships are absent or name no main document.
    m_mainPart = QStringLiteral("word/document.xml");
    const DocxPackage::Part packageRelationships = m_package.part(QStringLiteral("_rels/.rels"));
    if (packageRelationships.status != Status::ok)
        return packageRelationships.status;
    if (packageRelationships.found) {
        QHash<QString, Relationship> relationships;
        if (const Status status = readRelationships(packageRelationships.data, relationships); status != Status::ok)
            return status;
        for (const Relationship& relationship : std::as_const(relationships)) {
            if (relationship.type.endsWith(QLatin1String("/officeDocument")) && !relationship.external) {
                const auto target = resolvedTarget(QString(), relationship.target);
                // A main document that is named but cannot be resolved is an error; falling back
                // to the usual name could read a different part.
                if (!target)
                    return Status::malformed;
                m_mainPart = *target;
            }
        }
    }

    const DocxPackage::Part main = m_package.part(m_mainPart);
    if (main.status != Status::ok)
        return main.status;
    // A package without a main part is reported as a different kind of file, not as a damaged one.
    if (!main.found)
        return Status::notDocx;

    // Looked for beside the main part wherever that was found. Without it m_relationships stays
    // empty, so no styles or numbering are loaded and hyperlinks get no target.
    const DocxPackage::Part mainRelationships = m_package.part(relationshipsPartOf(m_mainPart));
    if (mainRelationships.status != Status::ok)
        return mainRelationships.status;
    if (mainRelationships.found) {
        if (const Status status = readRelationships(mainRelationships.data, m_relationships); status != Status::ok)
            return status;
    }

    // Runs a parser on a part the document can do without. No relationship, or a relationship to
    // an absent part, counts as ok; a part that is there but cannot be read fails the whole
    // document.
    const auto optionalPart = [&](const char* typeSuffix, Status (Reader::*parse)(const QByteArray&)) {
        const auto name = targetOfType(m_relationships, m_mainPart, typeSuffix);
        if (!name)
            return Status::ok;
        const DocxPackage::Part part = m_package.part(*name);
        if (part.status != Status::ok || !part.found)
            return part.status;
        if (m_stop.stop_requested())
            return Status::stopped;
        return (this->*parse)(part.data);
    };
    // These two may run in either order, as neither uses the other's tables, but both must come
    // before readBody.
    if (const Status status = optionalPart("/styles", &Reader::readStyles); status != Status::ok)
        return status;
    if (const Status status = optionalPart("/numbering", &Reader::readNumbering); status != Status::ok)
        return status;
    if (m_stop.stop_requested())
        return Status::stopped;
    return readBody(main.data);
}

Status Reader::readStyles(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    configure(xml);
    if (!enterRoot(xml))
        return Status::malformed;
    while (xml.readNextStartElement()) {
        // Three levels are walked here: the defaults element, its run or paragraph wrapper, and
        // the properties inside. The innermost loop runs for unknown wrappers as well, so that
        // each is read to its end tag.
        if (isWordElement(xml, "docDefaults")) {
            while (xml.readNextStartElement()) {
                const bool runDefaults = isWordElement(xml, "rPrDefault");
                const bool paragraphDefaults = isWordElement(xml, "pPrDefault");
                while (xml.readNextStartElement()) {
                    if (runDefaults && isWordElement(xml, "rPr"))
                        m_defaultRun = readRunProperties(xml);
                    else if (paragraphDefaults && isWordElement(xml, "pPr"))
                        m_defaultParagraph = readParagraphProperties(xml);
                    else
                        xml.skipCurrentElement();
                }
            }
            continue;
        }
        if (!isWordElement(xml, "style")) {
            xml.skipCurrentElement();
            continue;
        }
        Style style;
        style.type = wordAttribute(xml, "type").value_or(QStringLiteral("paragraph"));
        const QString id = wordAttribute(xml, "styleId").value_or(QString());
        // Other kinds of style can be marked as default too, so the type is checked before the id
        // is taken. If several paragraph styles are marked, the last one holds.
        const QString isDefault = wordAttribute(xml, "default").value_or(QString()).toLower();
        if (style.type == QLatin1String("paragraph") &&
            (isDefault == QLatin1String("1") || isDefault == QLatin1String("true") || isDefault == QLatin1String("on")))
            m_defaultParagraphStyle = id;
        while (xml.readNextStartElement()) {
            if (isWordElement(xml, "name"))
                style.name = wordAttribute(xml, "val").value_or(QString());
            else if (isWordElement(xml, "basedOn"))
                style.basedOn = wordAttribute(xml, "val").value_or(QString());
            else if (isWordElement(xml, "pPr")) {
                // The property readers already stand on their end tag, so both of these branches
                // go round the skip at the bottom of the loop.
                style.paragraph = readParagraphProperties(xml);
                continue;
            } else if (isWordElement(xml, "rPr")) {
                style.run = readRunProperties(xml);
                continue;
            }
            xml.skipCurrentElement();
        }
        // Nothing could refer to a style without an id. A repeated id keeps its last definition.
        if (!id.isEmpty())
            m_styles.insert(id, style);
    }
    return finish(xml);
}

Status Reader::readNumbering(const QByteArray& data)
{
    // Shared by abstract lists and overrides, so both follow the same rules: a missing or
    // unreadable level number counts as 0, and a repeated level keeps its last definition.
    const auto readLevel = [](QXmlStreamReader& xml, Levels& levels) {
        const int level = integer(wordAttribute(xml, "ilvl")).value_or(0);
        ListLevel entry;
        while (xml.readNextStartElement()) {
            if (isWordElement(xml, "numFmt")) {
                entry.format = wordAttribute(xml, "val").value_or(QString());
            } else if (isWordElement(xml, "start")) {
                // A missing or unreadable value gives 1, and -5 becomes 0.
                entry.start = std::clamp(integer(wordAttribute(xml, "val")).value_or(1), 0, kMaxListStart);
            } else if (isWordElement(xml, "pPr")) {
                entry.paragraph = readParagraphProperties(xml);
                continue;
            }
            xml.skipCurrentElement();
        }
        levels.insert(level, entry);
    };

    QXmlStreamReader xml(data);
    configure(xml);
    if (!enterRoot(xml))
        return Status::malformed;
    while (xml.readNextStartElement()) {
        if (isWordElement(xml, "abstractNum")) {
            // Kept as text and not as a number; the entries of m_listAbstract hold the same text,
            // and the two must match exactly.
            const QString id = wordAttribute(xml, "abstractNumId").value_or(QString());
            Levels levels;
            while (xml.readNextStartElement()) {
                if (isWordElement(xml, "lvl"))
                    readLevel(xml, levels);
                else
                    xml.skipCurrentElement();
            }
            m_abstractLists.insert(id, levels);
        } else if (isWordElement(xml, "num")) {
            // With an unreadable id the element is still walked to its end, but nothing from it is
            // stored.
            const auto id = integer(wordAttribute(xml, "numId"));
            Levels overrides;
            while (xml.readNextStartElement()) {
                if (isWordElement(xml, "abstractNumId")) {
                    if (id)
                        m_listAbstract.insert(*id, wordAttribute(xml, "val").value_or(QString()));
                    xml.skipCurrentElement();
                } else if (isWordElement(xml, "lvlOverride")) {
                    while (xml.readNextStartElement()) {
                        if (isWordElement(xml, "lvl"))
                            readLevel(xml, overrides);
                        else
                            xml.skipCurrentElement();
                    }
                } else {
                    xml.skipCurrentElement();
                }
            }
            // An override stands in for the abstract level as a whole; listLevel returns one or
            // the other and does not merge them.
            if (id && !overrides.isEmpty())
                m_listOverrides.insert(*id, overrides);
        } else {
            xml.skipCurrentElement();
        }
    }
    return finish(xml);
}

// Stops at an empty id, an unknown id or the length limit. If A is based on B and B on A, the
// chain runs A, B, A, B up to 32 entries and ends. The pointers lead into m_styles, so that table
// must not change while a chain is in use.
std::vector<const Style*> Reader::styleChain(const QString& styleId) const
{
    std::vector<const Style*> chain;
    QString id = styleId;
    while (!id.isEmpty() && chain.size() < std::size_t(kMaxStyleChain)) {
        const auto found = m_styles.constFind(id);
        if (found == m_styles.constEnd())
            break;
        chain.push_back(&*found);
        id = found->basedOn;
    }
    return chain;
}

RunProperties Reader::styleRun(const QString& styleId) const
{
    const std::vector<const Style*> chain = styleChain(styleId);
    RunProperties run;
    // Goes from the farthest ancestor to the style itself, so the nearest one has the last word.
    // If the base sets bold and italic and the style turns bold off, the result is italic alone.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        run.apply((*it)->run);
    return run;
}

ParagraphProperties Reader::styleParagraph(const QString& styleId) const
{
    const std::vector<const Style*> chain = styleChain(styleId);
    ParagraphProperties paragraph;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        paragraph.apply((*it)->paragraph);
    return paragraph;
}

// Takes the names of the whole chain, so a custom style based on "heading 2" is still recognised
// as a heading. Lower case, because the comparisons in endParagraph are written that way.
QStringList Reader::styleNames(const QString& styleId) const
{
    QStringList names;
    for (const Style* style : styleChain(styleId))
        names << style->name.toLower();
    return names;
}

const ListLevel* Reader::listLevel(int numberingId, int level) const
{
    // A level redefined for this numbering id goes before the one from the abstract list.
    if (const auto overrides = m_listOverrides.constFind(numberingId); overrides != m_listOverrides.constEnd()) {
        if (const auto found = overrides->constFind(level); found != overrides->constEnd())
            return &*found;
    }
    const auto abstract = m_listAbstract.constFind(numberingId);
    if (abstract == m_listAbstract.constEnd())
        return nullptr;
    const auto levels = m_abstractLists.constFind(*abstract);
    if (levels == m_abstractLists.constEnd())
        return nullptr;
    const auto found = levels->constFind(level);
    return found == levels->constEnd() ? nullptr : &*found;
}

QString paragraphStyleOf(const ParagraphProperties& paragraph, const QString& fallback)
{
    // The fallback covers a paragraph that names no style. A name that is not in the table is kept
    // and simply finds an empty chain.
    return paragraph.style.value_or(fallback);
}

RunProperties Reader::effectiveRun() const
{
    // Layers from weakest to strongest: document defaults, paragraph style, character style,
    // direct formatting. With a bold paragraph style and a run that says b="0", the text is not
    // bold. The paragraph's properties must have been read by now, since its style is looked up
    // here.
    RunProperties run = m_defaultRun;
    run.apply(styleRun(paragraphStyleOf(m_paragraph, m_defaultParagraphStyle)));
    if (m_run.style)
        run.apply(styleRun(*m_run.style));
    run.apply(m_run);
    return run;
}

std::optional<QString> Reader::currentLink() const
{
    // Later entries overwrite earlier ones, so the innermost link wins, and a link from a
    // begin/end field wins over one from an element. An entry without a link leaves an outer link
    // in force.
    std::optional<QString> link;
    for (const OpenLink& open : m_links) {
        if (open.link)
            link = open.link;
    }
    for (const Field& field : m_fields) {
        if (field.link)
            link = field.link;
    }
    return link;
}

// The target of a HYPERLINK field: its first argument, quoted or not; none for a link into the document.
std::optional<QString> fieldLink(const QString& instruction)
{
    // The unquoted form may not contain a backslash, so in HYPERLINK \l "part" the switch is not
    // mistaken for a target and nothing matches. HYPERLINK "a b" \o "tip" gives "a b".
    static const QRegularExpression pattern(QStringLiteral("^\\s*HYPERLINK\\s+(?:\"([^\"]*)\"|([^\\s\\\\\"]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(instruction);
    if (!match.hasMatch())
        return std::nullopt;
    // A null first capture means the argument was not quoted. An empty target counts as no link.
    const QString target = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
    return target.isEmpty() ? std::nullopt : std::optional<QString>(target);
}

void Reader::startParagraph(int depth)
{
    // The depth lets readBody recognise the paragraph's own end tag; -1 means that none is open.
    // Fields and links are left alone here because they may reach across paragraphs.
    m_paragraphDepth = depth;
    m_paragraph = ParagraphProperties();
    m_pieces.clear();
}

// Line ends written into text (through character references) are spaces to word processors; to the editor's
// text they would be paragraph breaks, as would its own block and frame separators.
QString runText(const QString& text)
{
    QString result;
    // Each character yields one or none, so the result is never longer than the input.
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\r':
        case u'\n':
            result += u' ';
            break;
        case QChar::ParagraphSeparator:
            result += QChar(QChar::LineSeparator);
            break;
        case 0xFDD0:
        case 0xFDD1:
        case QChar::ObjectReplacementCharacter:
            // Dropped, not replaced: in the document these mark frames and embedded objects, and
            // there is nothing of that kind behind them here.
            break;
        default:
            result += c;
        }
    }
    return result;
}

void Reader::addText(const QString& rawText)
{
    if (m_paragraphDepth < 0 || rawText.isEmpty())
        return;
    const QString text = runText(rawText);
    // One field still in its instruction hides the text, at whatever level it stands. The result
    // of a field nested inside another's instruction is therefore not shown either.
    for (const Field& field : m_fields) {
        if (!field.separated)
            return; // field instructions, not shown
    }
    // Resolved for each stretch of text. Hidden text leaves here, before it can count towards the
    // length or start a piece.
    const RunProperties run = effectiveRun();
    if (run.hidden.value_or(false))
        return;
    QTextCharFormat format;
    if (run.bold.value_or(false))
        format.setFontWeight(QFont::Bold);
    if (run.italic.value_or(false))
        format.setFontItalic(true);
    if (run.underline.value_or(false))
        format.setFontUnderline(true);
    if (run.strike.value_or(false))
        format.setFontStrikeOut(true);
    if (run.color && run.color->isValid())
        format.setForeground(*run.color);
    // A highlight paints over shading, as word processors show it.
    if (run.highlight && run.highlight->isValid())
        format.setBackground(*run.highlight);
    else if (run.shading && run.shading->isValid())
        format.setBackground(*run.shading);
    if (const auto link = currentLink()) {
        format.setAnchor(true);
        format.setAnchorHref(*link);
    }
    m_textLength += text.size();
    // Files often split evenly formatted text into many runs. Joining neighbours with equal
    // formats keeps the document to fewer fragments and leaves m_runs as it was.
    if (!m_pieces.empty() && m_pieces.back().format == format) {
        m_pieces.back().text += text;
        return;
    }
    ++m_runs;
    m_pieces.push_back({text, format});
}

Status Reader::checkLimits()
{
    // A total that equals its limit still passes.
    if (m_textLength > DocxReader::maxTextLength || m_runs > DocxReader::maxRuns ||
        m_paragraphs > DocxReader::maxParagraphs)
        return Status::tooLong;
    return Status::ok;
}

Status Reader::endParagraph()
{
    // Marks the paragraph as closed first, then counts it; one beyond the limit is refused before
    // anything is inserted.
    m_paragraphDepth = -1;
    if (++m_paragraphs > DocxReader::maxParagraphs)
        return Status::tooLong;

    const QString styleId = paragraphStyleOf(m_paragraph, m_defaultParagraphStyle);
    const ParagraphProperties fromStyle = styleParagraph(styleId);
    // Built up in order: defaults and style here, the list level further down, the paragraph's own
    // properties last. The list comes later because the numbering id may itself come from the
    // style.
    ParagraphProperties effective = m_defaultParagraph;
    effective.apply(fromStyle);
    // A paragraph's numbering id of 0 is a stated value, so it switches off numbering that its
    // style brings in. The level is held to 0 to 8, which also keeps it usable as an index into
    // the counters: 12 becomes 8.
    const int numberingId = m_paragraph.numberingId.value_or(effective.numberingId.value_or(0));
    const int level = std::clamp(m_paragraph.level.value_or(effective.level.value_or(0)), 0, 8);

    // Headings by outline level or by the names word processors give their heading styles.
    std::optional<QString> block;
    const QStringList names = styleNames(styleId);
    // A stated outline level goes before the style names. A value of 9 gives no heading and, not
    // being negative, also keeps the names from supplying one.
    int outline = m_paragraph.outlineLevel.value_or(effective.outlineLevel.value_or(-1));
    for (const QString& name : names) {
        static const QRegularExpression heading(QRegularExpression::anchoredPattern(QStringLiteral("heading ([1-9])")));
        // Names come nearest style first, and the first match ends the search because outline is
        // no longer negative. "heading 3" gives 2, which becomes h3 below.
        if (const auto match = heading.match(name); match.hasMatch() && outline < 0)
            outline = match.captured(1).toInt() - 1;
    }
    if (outline >= 0 && outline < kMaxHeadingLevel)
        block = QStringLiteral("h%1").arg(outline + 1);
    else if (names.contains(QLatin1String("title")))
        block = QStringLiteral("h1");
    else if (names.contains(QLatin1String("quote")) || names.contains(QLatin1String("intense quote")) ||
             names.contains(QLatin1String("quotations")) || names.contains(QLatin1String("block text")))
        block = QStringLiteral("blockquote");

    // Headings and quotes do not become list items; their numbering is ignored and takes no number
    // from the list's count.
    const ListLevel* list = (numberingId > 0 && !block) ? listLevel(numberingId, level) : nullptr;
    if (list && list->format == QLatin1String("none"))
        list = nullptr;
    // Between style and paragraph: the level's indentation replaces the style's, and what the
    // paragraph states itself replaces both.
    if (list)
        effective.apply(list->paragraph);
    effective.apply(m_paragraph);

    QTextBlockFormat blockFormat;
    // Default values are left unset here and for the margins below, so that a plain paragraph gets
    // a plain block format.
    if (effective.alignment && *effective.alignment != Qt::AlignLeft)
        blockFormat.setAlignment(*effective.alignment);
    // Twips become points: 720 twips are 36 points, and a hanging indent of 360 becomes a text
    // indent of -18.
    const double left = effective.left.value_or(0) / kTwipsPerPoint;
    if (left != 0)
        blockFormat.setLeftMargin(left);
    if (const double first = effective.first.value_or(0) / kTwipsPerPoint; first != 0)
        blockFormat.setTextIndent(first);

    // In whole points, and set for list items alone. It comes from the paragraph's own properties
    // and not the merged ones: 720 twips stated on the item give 36, a negative margin gives 0.
    std::optional<qint64> indent;
    QString marker;
    if (list) {
        const bool numbered = list->format != QLatin1String("bullet");
        // Levels deeper than the model knows share its last one, so level 8 is stored as 6. The
        // counters still use the real level.
        const int depth = std::min(level, kMaxListLevels - 1);
        blockFormat.setProperty(TextConventions::ListLevelsProperty, depth + 1);
        blockFormat.setProperty(TextConventions::ListDecimalProperty, numbered);
        std::vector<int>& counters = m_counters[numberingId];
        // Growing adds zeros for skipped levels; shrinking drops the deeper counts, which makes
        // sublists start afresh. With starts of 1, items at levels 0, 1, 1, 0, 1 are numbered 1,
        // 1, 2, 2, 1.
        counters.resize(std::size_t(level) + 1, 0);
        // Adds the items already seen and then counts this one: with a start of 5, the third item
        // gets 5 + 2 = 7.
        const int number = list->start + counters[std::size_t(level)]++;
        marker = numbered ? QString::number(number) + u'.' : QStringLiteral("•");
        // The list's own indentation belongs to the list; only what the paragraph adds is its indent.
        indent = m_paragraph.itemIndent
                     ? *m_paragraph.itemIndent
                     : static_cast<qint64>(std::max(0.0, m_paragraph.left.value_or(0) / kTwipsPerPoint));
        block = QStringLiteral("li");
    }

    // An empty document already holds one block, so the first paragraph formats that one;
    // inserting another would leave a blank line on top. The count was raised above, so 1 means
    // the first. Later blocks start with an empty character format, so nothing carries over from
    // the previous paragraph.
    if (m_paragraphs == 1)
        m_cursor.setBlockFormat(blockFormat);
    else
        m_cursor.insertBlock(blockFormat, QTextCharFormat());
    // Block kind and indent are stored on the characters, so the marker and each piece have to
    // pass through here.
    const auto withBlock = [&](QTextCharFormat format) {
        if (block)
            format.setProperty(TextConventions::BlockProperty, *block);
        if (indent)
            format.setProperty(TextConventions::IndentProperty, *indent);
        return format;
    };
    // The marker is ordinary text at the start of the block, between two tabs: a third item reads
    // tab, "3.", tab, then its text.
    if (list)
        m_cursor.insertText(u'\t' + marker + u'\t', withBlock(QTextCharFormat()));
    for (const Piece& piece : m_pieces)
        m_cursor.insertText(piece.text, withBlock(piece.format));
    m_pieces.clear();
    m_paragraph = ParagraphProperties();
    return checkLimits();
}

// Walks the body token by token and keeps its own element depth. Paragraphs, runs and links record
// the depth at which they opened, which is how their end tags are recognised, so each start tag
// counted must be matched by an end tag seen here or by a call to consumed.
Status Reader::readBody(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    configure(xml);
    int depth = 0;
    // Looked at once per run of tokens: often enough to end within milliseconds, rarely enough to cost nothing.
    constexpr unsigned kStopRun = 4096;
    unsigned tokens = 0;
    while (!xml.atEnd()) {
        if (++tokens % kStopRun == 0 && m_stop.stop_requested())
            return Status::stopped;
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (refuseDeclaration(xml))
            break;
        if (token == QXmlStreamReader::EndElement) {
            // All comparisons use the depth before it is lowered, because the start tag recorded
            // it after raising it. Links close before the paragraph, whose pieces already carry
            // their targets.
            if (depth == m_runDepth)
                m_runDepth = -1;
            while (!m_links.empty() && m_links.back().depth == depth)
                m_links.pop_back();
            if (depth == m_paragraphDepth) {
                if (const Status status = endParagraph(); status != Status::ok)
                    return status;
            }
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The root has depth 1. The limit also bounds m_links, as each entry there belongs to an
        // open element.
        if (++depth > DocxReader::maxElementDepth)
            return Status::malformed;

        // Elements consumed here leave the reader on their end tag, which the depth count never sees.
        const auto consumed = [&] { --depth; };
        // Other foreign elements are entered, not skipped, so word content inside such a wrapper
        // is still read.
        if (!isWord(xml.namespaceUri())) {
            // Alternative content is drawings and text boxes, which are read past like the drawings themselves.
            if (xml.namespaceUri() == DocxNames::kMarkupCompatibility &&
                xml.name() == QLatin1String("AlternateContent")) {
                xml.skipCurrentElement();
                consumed();
            }
            continue;
        }
        // An element that has no branch below is simply entered. The paragraphs of table cells
        // thus come out as ordinary paragraphs in reading order.
        const QStringView name = xml.name();
        const bool inRun = m_runDepth >= 0;
        if (name == QLatin1String("p")) {
            // Just one paragraph can be open, so one that starts inside another first ends the
            // outer, whose text so far then comes before it.
            if (m_paragraphDepth >= 0) {
                if (const Status status = endParagraph(); status != Status::ok)
                    return status;
            }
            startParagraph(depth);
        } else if (name == QLatin1String("pPr")) {
            // Taken only as a direct child of the open paragraph, so properties deeper inside
            // cannot overwrite its own. The run properties below follow the same rule.
            if (m_paragraphDepth >= 0 && depth == m_paragraphDepth + 1)
                m_paragraph = readParagraphProperties(xml);
            else
                xml.skipCurrentElement();
            consumed();
        } else if (name == QLatin1String("r")) {
            // Properties start empty for each run, so direct formatting does not leak from one run
            // to the next.
            m_runDepth = depth;
            m_run = RunProperties();
        } else if (name == QLatin1String("rPr")) {
            if (inRun && depth == m_runDepth + 1)
                m_run = readRunProperties(xml);
            else
                xml.skipCurrentElement();
            consumed();
        } else if (name == QLatin1String("t")) {
            // Read even outside a run, so that the reader always ends on the end tag that consumed
            // accounts for; the text is then dropped.
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            consumed();
            if (inRun)
                addText(text);
        } else if (name == QLatin1String("instrText")) {
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            consumed();
            // An instruction may be spread over several elements and runs, hence the appending. It
            // belongs to the innermost field, and only before that field's separate mark.
            if (!m_fields.empty() && !m_fields.back().separated)
                m_fields.back().instruction += text;
        } else if (name == QLatin1String("fldChar")) {
            const QString type = wordAttribute(xml, "fldCharType").value_or(QString());
            if (type == QLatin1String("begin")) {
                // Begin marks are siblings in the XML, so the element depth does not bound their
                // nesting and this check has to.
                if (m_fields.size() >= std::size_t(DocxReader::maxElementDepth))
                    return Status::malformed;
                m_fields.emplace_back();
            } else if (type == QLatin1String("separate") && !m_fields.empty()) {
                // The instruction is complete at this point and can be read for a link. A field
                // that ends without a separate mark shows no text at all.
                m_fields.back().separated = true;
                m_fields.back().link = fieldLink(m_fields.back().instruction);
            } else if (type == QLatin1String("end") && !m_fields.empty()) {
                m_fields.pop_back();
            }
            xml.skipCurrentElement();
            consumed();
        } else if (name == QLatin1String("hyperlink")) {
            // Only a relationship to the outside gives a link. The entry is pushed in any case,
            // and the element is not skipped: its runs follow as ordinary tokens until its end tag
            // removes the entry.
            std::optional<QString> link;
            if (const auto id = relationshipAttribute(xml, "id")) {
                const auto found = m_relationships.constFind(*id);
                if (found != m_relationships.constEnd() && found->external)
                    link = found->target;
            }
            m_links.push_back({depth, link});
        } else if (name == QLatin1String("fldSimple")) {
            // Holds the instruction in an attribute and the result as child elements, so it can be
            // treated like a hyperlink element.
            m_links.push_back({depth, fieldLink(wordAttribute(xml, "instr").value_or(QString()))});
        } else if (inRun && (name == QLatin1String("tab") || name == QLatin1String("ptab"))) {
            addText(QStringLiteral("\t"));
            xml.skipCurrentElement();
            consumed();
        } else if (inRun && (name == QLatin1String("br") || name == QLatin1String("cr"))) {
            // A line separator breaks the line within the block; a paragraph separator would start
            // a new one.
            addText(QString(QChar::LineSeparator));
            xml.skipCurrentElement();
            consumed();
        } else if (inRun && name == QLatin1String("noBreakHyphen")) {
            // The file has elements for special hyphens where the document has characters: U+2011
            // does not break, and the soft hyphen U+00AD below shows only at a line break.
            addText(QString(QChar(0x2011)));
            xml.skipCurrentElement();
            consumed();
        } else if (inRun && name == QLatin1String("softHyphen")) {
            addText(QString(QChar(0x00AD)));
            xml.skipCurrentElement();
            consumed();
        } else if (inRun && name == QLatin1String("sym")) {
            // Symbol-font characters live in the private use area and mean nothing without that font.
            bool ok = false;
            const uint code = wordAttribute(xml, "char").value_or(QString()).toUInt(&ok, 16);
            // The ranges leave out control characters, surrogates, the private use area and the
            // two noncharacters at the end. "00B7" is kept and "F0B7" dropped; a missing code
            // fails the conversion and adds nothing.
            if (ok && ((code >= 0x20 && code < 0xD800) || (code >= 0xF900 && code <= 0xFFFD)))
                addText(QString(QChar(char16_t(code))));
            xml.skipCurrentElement();
            consumed();
        } else if (name == QLatin1String("sectPr") || name == QLatin1String("tblPr") ||
                   name == QLatin1String("tblGrid") || name == QLatin1String("trPr") || name == QLatin1String("tcPr") ||
                   name == QLatin1String("tblPrEx") || name == QLatin1String("del") ||
                   name == QLatin1String("moveFrom") || name == QLatin1String("delText") ||
                   name == QLatin1String("drawing") || name == QLatin1String("pict") ||
                   name == QLatin1String("object") || name == QLatin1String("txbxContent") ||
                   name == QLatin1String("sdtPr") || name == QLatin1String("sdtEndPr") ||
                   name == QLatin1String("footnoteReference") || name == QLatin1String("endnoteReference") ||
                   name == QLatin1String("commentReference") || name == QLatin1String("fldData") ||
                   name == QLatin1String("rt") || name == QLatin1String("background")) {
            // Skipped whole, because entering them would bring in text that does not belong to the
            // body, such as deleted or moved-away passages, text boxes and ruby annotations, or
            // properties with no use here.
            xml.skipCurrentElement();
            consumed();
        }
        if (xml.hasError())
            break;
    }
    if (xml.hasError())
        return Status::malformed;
    // The end tags of a complete body close its paragraphs, so one still open counts as damage.
    if (m_paragraphDepth >= 0)
        return Status::malformed;
    return checkLimits();
}

} // namespace

DocxReader::Status DocxReader::read(const QByteArray& docx, QTextDocument& document, std::stop_token stop)
{
    return fillFresh<Status>(document, [&] {
        // A new Reader for each call, so nothing carries over between documents. The stop token is
        // moved into it, which makes this callable good for a single call.
        Reader reader(docx, document, std::move(stop));
        return reader.run();
    });
}

} // namespace lorvane
