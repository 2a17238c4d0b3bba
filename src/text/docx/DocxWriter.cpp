/*
 * Turns a QTextDocument into the bytes of a zip package, built wholly in memory. A Writer first
 * fixes the font family and the list layout, then generates the body, which records link addresses
 * on the way, and only then the parts that refer to those links. Each part is its own XML byte
 * array; libzip packs them into a memory source, which is finally read back as the result. Whether
 * there are lists decides together on the numbering part, its content type and its relationship.
 * Failures reported by libzip leave as DocxWriter::Error.
 */
#include "text/docx/DocxWriter.h"

#include "text/docx/DocxPackage.h"
#include "text/documents/Twips.h"
#include "text/ListParagraphs.h"
#include "text/TextConventions.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamWriter>

#include <zip.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace lorvane {

namespace {

// Readers compare these namespace names as plain strings, so a changed character makes the
// elements unknown to them.
const QString kWord = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kRelationships = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kPackageRelationships = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kContentTypes = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
// Ends in a slash because the kind of relationship, such as "styles" or "hyperlink", is appended
// to it.
const QString kRelationshipType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

constexpr int kListLevels = ListParagraphs::kLevels;
// The editor indents each list level by 24 points; the list definitions say the same to word processors.
constexpr int kListIndentTwips = 480;
// The print styling sets body text at 12 points; only other sizes are written on the runs.
constexpr int kBodyHalfPoints = 24;
// A4 in twips, with the PDF export's 64-point margins.
constexpr int kPageWidth = 11906;
constexpr int kPageHeight = 16838;
// 64 points at 20 twips each.
constexpr int kMargin = 1280;
constexpr int kHeadingLevels = 6;
// Heading sizes of the print styling, in half points: 22 … 12 editor points at 12/15.
constexpr std::array<int, kHeadingLevels> kHeadingHalfPoints{35, 32, 29, 26, 22, 19};

int twips(qreal points)
{
    // Rounding to the nearest twip lets paragraph() compare indents for equality: 24 points become
    // exactly 480, and -24 points -480.
    return static_cast<int>(std::lround(points * kTwipsPerPoint));
}

QString hexDigits(const QColor& color)
{
    // The name has the form "#ff8000"; cutting the hash and raising the case gives "FF8000". Any
    // transparency is lost.
    return color.toRgb().name(QColor::HexRgb).mid(1).toUpper();
}

QString fontFamily(const QTextDocument& document)
{
    // Only the first family is used, since a font attribute in the styles part names a single
    // font.
    const QStringList families = document.defaultFont().families();
    QString family = families.isEmpty() ? document.defaultFont().family() : families.first();
    return family.isEmpty() ? QStringLiteral("Helvetica Neue") : family;
}

// Characters XML 1.0 can carry; word processors refuse a part with any other.
bool isXmlCharacter(char32_t c)
{
    // The gap from D800 to DFFF holds the surrogates, so the test needs whole code points rather
    // than UTF-16 units.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

double pointSize(const QTextCharFormat& format)
{
    // A point size wins over a pixel size; zero or negative values count as unset.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    // The editor sizes fonts in pixels, one pixel to the point.
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        return format.intProperty(QTextFormat::FontPixelSize);
    // 12 points, which runProperties() turns back into 24 half points and therefore leaves
    // unwritten.
    return kBodyHalfPoints / 2.0;
}

// Holds a reference to the document, which must outlive the Writer and stay unchanged during
// run(), because list entries are matched to blocks by their position.
class Writer
{
public:
    explicit Writer(const QTextDocument& document) : m_document(document) {}

    QByteArray run();

private:
    void collectLists();
    QByteArray contentTypes() const;
    QByteArray packageRelationships() const;
    QByteArray documentRelationships() const;
    QByteArray styles() const;
    QByteArray numbering() const;
    QByteArray body();
    void paragraph(QXmlStreamWriter& xml, const QTextBlock& block, const std::optional<ListParagraphs::Item>& list);
    void runProperties(QXmlStreamWriter& xml, const QTextCharFormat& format) const;
    void text(QXmlStreamWriter& xml, const QString& text) const;
    QString linkRelationship(const QString& href);

    const QTextDocument& m_document;
    QString m_family;
    // One entry for each block in document order, empty for a block outside any list; body()
    // indexes it without a check.
    std::vector<std::optional<ListParagraphs::Item>> m_blockLists;
    // For each list, whether a level is numbered; a level without a value is written as a bullet.
    std::vector<ListParagraphs::Definition> m_lists;
    // Parallel to m_lists: the same index gives the start numbers of that list's levels.
    std::vector<std::array<int, kListLevels>> m_listStarts;
    std::vector<QString> m_links; // relationship rId(3 + index)
};

void startPart(QXmlStreamWriter& xml)
{
    // Keeps the writer from putting line breaks and indentation between elements.
    xml.setAutoFormatting(false);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
}

// Needs collectLists() to have run, since an entry for the numbering part may appear only if run()
// also adds that part.
QByteArray Writer::contentTypes() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startPart(xml);
    // Declared before the root is started, so it lands on the root and the elements need no
    // prefix.
    xml.writeDefaultNamespace(kContentTypes);
    xml.writeStartElement(kContentTypes, QStringLiteral("Types"));
    const auto byExtension = [&](const char* extension, const char* type) {
        xml.writeEmptyElement(kContentTypes, QStringLiteral("Default"));
        xml.writeAttribute(QStringLiteral("Extension"), QLatin1String(extension));
        xml.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
    };
    // An override beats the extension default, which would make these parts plain XML. Part names
    // begin with a slash here, unlike the entry names in the archive.
    const auto byPart = [&](const char* part, const char* type) {
        xml.writeEmptyElement(kContentTypes, QStringLiteral("Override"));
        xml.writeAttribute(QStringLiteral("PartName"), QLatin1String(part));
        xml.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
    };
    byExtension("rels", "application/vnd.openxmlformats-package.relationships+xml");
    byExtension("xml", "application/xml");
    byPart("/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    byPart("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    if (!m_lists.empty())
        byPart("/word/numbering.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml");
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray Writer::packageRelationships() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startPart(xml);
    xml.writeDefaultNamespace(kPackageRelationships);
    xml.writeStartElement(kPackageRelationships, QStringLiteral("Relationships"));
    xml.writeEmptyElement(kPackageRelationships, QStringLiteral("Relationship"));
    xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId1"));
    xml.writeAttribute(QStringLiteral("Type"), kRelationshipType + QStringLiteral("officeDocument"));
    // Relative to the package root; from here a reader finds the main document.
    xml.writeAttribute(QStringLiteral("Target"), QStringLiteral("word/document.xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Must run after body(), which fills m_links. Called earlier, it would leave the hyperlink ids in
// the document without targets.
QByteArray Writer::documentRelationships() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startPart(xml);
    xml.writeDefaultNamespace(kPackageRelationships);
    xml.writeStartElement(kPackageRelationships, QStringLiteral("Relationships"));
    // An external target is an address to follow; without that mode a reader would look for a part
    // of that name inside the package.
    const auto relationship = [&](const QString& id, const QString& type, const QString& target, bool external) {
        xml.writeEmptyElement(kPackageRelationships, QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), id);
        xml.writeAttribute(QStringLiteral("Type"), kRelationshipType + type);
        xml.writeAttribute(QStringLiteral("Target"), target);
        if (external)
            xml.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
    };
    // Targets are relative to the folder of the main document, so they carry no "word/".
    relationship(QStringLiteral("rId1"), QStringLiteral("styles"), QStringLiteral("styles.xml"), false);
    // rId2 stays unused in a document without lists, so links start at rId3 in either case.
    if (!m_lists.empty())
        relationship(QStringLiteral("rId2"), QStringLiteral("numbering"), QStringLiteral("numbering.xml"), false);
    for (std::size_t index = 0; index < m_links.size(); ++index)
        relationship(QStringLiteral("rId%1").arg(index + 3), QStringLiteral("hyperlink"), m_links[index], true);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void wordValue(QXmlStreamWriter& xml, const char* element, const QString& value)
{
    // The attribute attaches to the element just written, so nothing may come between these two
    // calls.
    xml.writeEmptyElement(kWord, QLatin1String(element));
    xml.writeAttribute(kWord, QStringLiteral("val"), value);
}

// The defaults written first hold the font and body size for the whole document, which is why runs
// name no font and give a size only where it differs.
QByteArray Writer::styles() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startPart(xml);
    xml.writeNamespace(kWord, QStringLiteral("w"));
    xml.writeStartElement(kWord, QStringLiteral("styles"));

    xml.writeStartElement(kWord, QStringLiteral("docDefaults"));
    xml.writeStartElement(kWord, QStringLiteral("rPrDefault"));
    xml.writeStartElement(kWord, QStringLiteral("rPr"));
    xml.writeEmptyElement(kWord, QStringLiteral("rFonts"));
    // One slot per group of scripts; a slot left out would let the word processor choose another
    // font for those characters.
    for (const char* script : {"ascii", "hAnsi", "eastAsia", "cs"})
        xml.writeAttribute(kWord, QLatin1String(script), m_family);
    // Sizes are in half points; the second value applies to complex scripts such as Arabic.
    wordValue(xml, "sz", QString::number(kBodyHalfPoints));
    wordValue(xml, "szCs", QString::number(kBodyHalfPoints));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(kWord, QStringLiteral("pPrDefault"));
    xml.writeStartElement(kWord, QStringLiteral("pPr"));
    xml.writeEmptyElement(kWord, QStringLiteral("spacing"));
    xml.writeAttribute(kWord, QStringLiteral("after"), QStringLiteral("0"));
    // With the rule "auto" the value counts 240ths of a line, so 276 is 1.15 lines.
    xml.writeAttribute(kWord, QStringLiteral("line"), QStringLiteral("276"));
    xml.writeAttribute(kWord, QStringLiteral("lineRule"), QStringLiteral("auto"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();

    // Leaves the style element open so that the caller can add properties; each call needs a
    // matching writeEndElement().
    const auto style = [&](const QString& id, const QString& name, bool isDefault) {
        xml.writeStartElement(kWord, QStringLiteral("style"));
        xml.writeAttribute(kWord, QStringLiteral("type"), QStringLiteral("paragraph"));
        if (isDefault)
            xml.writeAttribute(kWord, QStringLiteral("default"), QStringLiteral("1"));
        xml.writeAttribute(kWord, QStringLiteral("styleId"), id);
        wordValue(xml, "name", name);
        // Normal cannot be based on itself. For the others, "next" makes a paragraph typed after a
        // heading or quote an ordinary one.
        if (!isDefault) {
            wordValue(xml, "basedOn", QStringLiteral("Normal"));
            wordValue(xml, "next", QStringLiteral("Normal"));
        }
        xml.writeEmptyElement(kWord, QStringLiteral("qFormat"));
    };
    style(QStringLiteral("Normal"), QStringLiteral("Normal"), true);
    xml.writeEndElement();
    for (int level = 1; level <= kHeadingLevels; ++level) {
        // paragraph() refers to the id, "Heading1"; the lower-case name "heading 1" is how word
        // processors recognise their built-in style.
        style(QStringLiteral("Heading%1").arg(level), QStringLiteral("heading %1").arg(level), false);
        xml.writeStartElement(kWord, QStringLiteral("pPr"));
        xml.writeEmptyElement(kWord, QStringLiteral("keepNext"));
        // Outline levels count from zero, so Heading1 gets 0.
        wordValue(xml, "outlineLvl", QString::number(level - 1));
        xml.writeEndElement();
        xml.writeStartElement(kWord, QStringLiteral("rPr"));
        xml.writeEmptyElement(kWord, QStringLiteral("b"));
        wordValue(xml, "sz", QString::number(kHeadingHalfPoints[std::size_t(level - 1)]));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // Carries no formatting of its own: it marks the paragraph as a quote, while indents and
    // emphasis are written on the paragraph and its runs.
    style(QStringLiteral("Quote"), QStringLiteral("Quote"), false);
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Describes each list twice: an abstract definition with the levels, and a numbered instance that
// paragraphs refer to. The schema wants all definitions before the first instance, hence two
// loops.
QByteArray Writer::numbering() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startPart(xml);
    xml.writeNamespace(kWord, QStringLiteral("w"));
    xml.writeStartElement(kWord, QStringLiteral("numbering"));
    for (std::size_t list = 0; list < m_lists.size(); ++list) {
        xml.writeStartElement(kWord, QStringLiteral("abstractNum"));
        xml.writeAttribute(kWord, QStringLiteral("abstractNumId"), QString::number(list));
        wordValue(xml, "multiLevelType", QStringLiteral("multilevel"));
        for (int level = 0; level < kListLevels; ++level) {
            const bool numbered = m_lists[list][std::size_t(level)].value_or(false);
            xml.writeStartElement(kWord, QStringLiteral("lvl"));
            xml.writeAttribute(kWord, QStringLiteral("ilvl"), QString::number(level));
            wordValue(xml, "start", QString::number(m_listStarts[list][std::size_t(level)]));
            wordValue(xml, "numFmt", numbered ? QStringLiteral("decimal") : QStringLiteral("bullet"));
            // Only the "%1" inside "%%1." is replaced, so level 0 yields "%1." and level 2 yields
            // "%3.", the placeholder for that level's own counter.
            wordValue(xml, "lvlText", numbered ? QStringLiteral("%%1.").arg(level + 1) : QStringLiteral("•"));
            wordValue(xml, "lvlJc", QStringLiteral("left"));
            xml.writeStartElement(kWord, QStringLiteral("pPr"));
            xml.writeEmptyElement(kWord, QStringLiteral("ind"));
            // At level 1 the text starts at 960 twips and the marker hangs back to 480.
            xml.writeAttribute(kWord, QStringLiteral("left"), QString::number(kListIndentTwips * (level + 1)));
            xml.writeAttribute(kWord, QStringLiteral("hanging"), QString::number(kListIndentTwips));
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    for (std::size_t list = 0; list < m_lists.size(); ++list) {
        xml.writeStartElement(kWord, QStringLiteral("num"));
        // Instances count from 1, because numId 0 means "no list" in WordprocessingML.
        xml.writeAttribute(kWord, QStringLiteral("numId"), QString::number(list + 1));
        wordValue(xml, "abstractNumId", QString::number(list));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void Writer::collectLists()
{
    // All three members come from one layout, so their list indexes agree. They must be set before
    // any part is generated.
    ListParagraphs::Layout lists = ListParagraphs::layout(m_document);
    m_blockLists = std::move(lists.blocks);
    m_lists = std::move(lists.lists);
    m_listStarts = std::move(lists.starts);
}

QString Writer::linkRelationship(const QString& href)
{
    // Links to the same address share one relationship.
    for (std::size_t index = 0; index < m_links.size(); ++index) {
        if (m_links[index] == href)
            return QStringLiteral("rId%1").arg(index + 3);
    }
    m_links.push_back(href);
    // The size already includes the new entry: the first link gives 1 + 2 = rId3, the same as
    // index 0 + 3 above.
    return QStringLiteral("rId%1").arg(m_links.size() + 2);
}

// The order of the children is fixed by the schema: b, i, strike, color, sz, szCs, u, shd. A new
// property must go in at its place in that sequence.
void Writer::runProperties(QXmlStreamWriter& xml, const QTextCharFormat& format) const
{
    xml.writeStartElement(kWord, QStringLiteral("rPr"));
    // Weights below Bold, such as DemiBold, come out as regular; heavier ones become plain bold.
    if (format.fontWeight() >= QFont::Bold)
        xml.writeEmptyElement(kWord, QStringLiteral("b"));
    if (format.fontItalic())
        xml.writeEmptyElement(kWord, QStringLiteral("i"));
    if (format.fontStrikeOut())
        xml.writeEmptyElement(kWord, QStringLiteral("strike"));
    // Without a colour of its own the run inherits one. A NoBrush still reports a colour, so it
    // has to be ruled out separately.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        wordValue(xml, "color", hexDigits(format.foreground().color()));
    // 13.5 points give 27. A tiny size can round to 0, which is not written.
    const int halfPoints = static_cast<int>(std::lround(pointSize(format) * 2));
    if (halfPoints != kBodyHalfPoints && halfPoints > 0) {
        wordValue(xml, "sz", QString::number(halfPoints));
        wordValue(xml, "szCs", QString::number(halfPoints));
    }
    if (format.fontUnderline())
        wordValue(xml, "u", QStringLiteral("single"));
    // Shading takes any RGB fill, whereas a highlight allows only a fixed set of named colours.
    // The "clear" pattern shows the fill alone.
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        xml.writeEmptyElement(kWord, QStringLiteral("shd"));
        xml.writeAttribute(kWord, QStringLiteral("val"), QStringLiteral("clear"));
        xml.writeAttribute(kWord, QStringLiteral("color"), QStringLiteral("auto"));
        xml.writeAttribute(kWord, QStringLiteral("fill"), hexDigits(format.background().color()));
    }
    xml.writeEndElement();
}

// Splits the text at characters that have elements of their own: "a", tab, "b" becomes a text
// element, a tab element and another text element.
void Writer::text(QXmlStreamWriter& xml, const QString& text) const
{
    QString pending;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        xml.writeStartElement(kWord, QStringLiteral("t"));
        // Without this attribute, spaces at the start or end of the piece could be dropped,
        // joining words across runs.
        xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        xml.writeCharacters(pending);
        xml.writeEndElement();
        pending.clear();
    };
    const auto element = [&](const char* name) {
        // The text gathered so far must be written first, or the element would land in front of
        // it.
        flush();
        xml.writeEmptyElement(kWord, QLatin1String(name));
    };
    // Surrogate pairs become single code points here; taken unit by unit, both halves would fail
    // isXmlCharacter() and an emoji would vanish.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'\t':
            element("tab");
            continue;
        case U'\n':
        case U'\r':
        case 0x2028:
        case 0x2029:
            element("br");
            continue;
        case 0x2011:
            element("noBreakHyphen");
            continue;
        case 0x00AD:
            element("softHyphen");
            continue;
        default:
            break;
        }
        // The object replacement character stands for an embedded object such as a picture, which
        // is not written.
        if (c == QChar::ObjectReplacementCharacter || !isXmlCharacter(c))
            continue;
        pending += QString::fromUcs4(&c, 1);
    }
    // Text after the last special character is still pending.
    flush();
}

// The properties come first, in schema order (pStyle, numPr, ind, jc), followed by the runs. For a
// list item the marker is left out of the text, as the numbering definition produces it.
void Writer::paragraph(QXmlStreamWriter& xml, const QTextBlock& block, const std::optional<ListParagraphs::Item>& list)
{
    const QTextBlockFormat format = block.blockFormat();
    xml.writeStartElement(kWord, QStringLiteral("p"));
    xml.writeStartElement(kWord, QStringLiteral("pPr"));
    // A heading level from 1 to 6 takes precedence over a quote level, since a paragraph has one
    // style.
    const int heading = format.headingLevel();
    if (heading >= 1 && heading <= kHeadingLevels)
        wordValue(xml, "pStyle", QStringLiteral("Heading%1").arg(heading));
    else if (format.intProperty(QTextFormat::BlockQuoteLevel) > 0)
        wordValue(xml, "pStyle", QStringLiteral("Quote"));
    if (list) {
        xml.writeStartElement(kWord, QStringLiteral("numPr"));
        wordValue(xml, "ilvl", QString::number(list->depth));
        wordValue(xml, "numId", QString::number(list->list + 1));
        xml.writeEndElement();
    }
    // At depth 1, a margin of 48 points and a text indent of -24 give 960 and -480, exactly the
    // level's own indentation.
    const int left = twips(format.leftMargin());
    const int first = twips(format.textIndent());
    // A list item at its level's own indentation leaves the indent to the list definition.
    const bool listIndent = list && left == kListIndentTwips * (list->depth + 1) && first == -kListIndentTwips;
    // An item's own indent that its level's indentation hides (depth 1 and 36 points look like depth 1 alone)
    // is written apart, so that it comes back when the file is read again.
    const qint64 itemIndent = list ? format.property(TextConventions::ListIndentProperty).toLongLong() : 0;
    // The property is in points. At depth 1 with an item indent of 36 and a left margin of 48, the
    // margin shows only the level, so the 36 is hidden; an item indent of 60 with a margin of 60
    // is visible and needs no extra attribute.
    const bool hiddenIndent = itemIndent > 0 && (listIndent || twips(qreal(itemIndent)) != left);
    // Zero indents are the default for ordinary paragraphs, but a list item must state them, or
    // the level's indentation would apply.
    if ((!listIndent && (left != 0 || first != 0 || list)) || hiddenIndent) {
        xml.writeEmptyElement(kWord, QStringLiteral("ind"));
        xml.writeAttribute(kWord, QStringLiteral("left"), QString::number(left));
        // Both attributes hold positive distances, so the sign selects the attribute: -480 becomes
        // a hanging indent of 480.
        if (first < 0)
            xml.writeAttribute(kWord, QStringLiteral("hanging"), QString::number(-first));
        else
            xml.writeAttribute(kWord, QStringLiteral("firstLine"), QString::number(first));
        if (hiddenIndent)
            xml.writeAttribute(DocxNames::kLorvane, QStringLiteral("indent"), QString::number(itemIndent));
    }
    // The mask removes the vertical flags. Left alignment is the default and writes nothing.
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        wordValue(xml, "jc", QStringLiteral("center"));
    else if (alignment & Qt::AlignJustify)
        wordValue(xml, "jc", QStringLiteral("both"));
    else if (alignment & Qt::AlignRight)
        wordValue(xml, "jc", QStringLiteral("right"));
    xml.writeEndElement();

    const qsizetype marker = list ? ListParagraphs::markerLength(block.text()) : 0;
    QString openLink;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Fragment positions count from the start of the document, the marker length from the
        // start of the block.
        const qsizetype start = fragment.position() - block.position();
        QString fragmentText = fragment.text();
        if (start + fragmentText.size() <= marker)
            continue;
        // The marker may end inside a fragment: with a marker of 3 characters, "1. ab" starting at
        // 0 is cut to "ab".
        if (start < marker)
            fragmentText = fragmentText.mid(marker - start);
        const QTextCharFormat chars = fragment.charFormat();
        const QString link = chars.isAnchor() ? chars.anchorHref() : QString();
        // Neighbouring fragments with the same address stay in one hyperlink element, so a bold
        // word within a link does not split it. A different address closes the open element before
        // the next one starts.
        if (link != openLink) {
            if (!openLink.isEmpty())
                xml.writeEndElement();
            if (!link.isEmpty()) {
                xml.writeStartElement(kWord, QStringLiteral("hyperlink"));
                xml.writeAttribute(kRelationships, QStringLiteral("id"), linkRelationship(link));
            }
            openLink = link;
        }
        xml.writeStartElement(kWord, QStringLiteral("r"));
        runProperties(xml, chars);
        text(xml, fragmentText);
        xml.writeEndElement();
    }
    // A link that reaches the end of the paragraph is still open here.
    if (!openLink.isEmpty())
        xml.writeEndElement();
    xml.writeEndElement();
}

// Needs the lists from collectLists(), and fills m_links through paragraph() as it goes.
QByteArray Writer::body()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startPart(xml);
    // Prefixes declared before the first element land on the root and hold for the whole part.
    xml.writeNamespace(kWord, QStringLiteral("w"));
    xml.writeNamespace(kRelationships, QStringLiteral("r"));
    xml.writeNamespace(DocxNames::kMarkupCompatibility, QStringLiteral("mc"));
    xml.writeNamespace(DocxNames::kLorvane, QStringLiteral("lv"));
    xml.writeStartElement(kWord, QStringLiteral("document"));
    // Tells word processors that do not know the "lv" namespace to skip its attributes. The value
    // is the prefix, so it must match the declaration above.
    xml.writeAttribute(DocxNames::kMarkupCompatibility, QStringLiteral("Ignorable"), QStringLiteral("lv"));
    xml.writeStartElement(kWord, QStringLiteral("body"));
    std::size_t index = 0;
    // The index advances with the block, keeping each paragraph paired with its own list entry.
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next(), ++index)
        paragraph(xml, block, m_blockLists[index]);
    // The section properties have to be the last child of the body; they set the page size and
    // margins.
    xml.writeStartElement(kWord, QStringLiteral("sectPr"));
    xml.writeEmptyElement(kWord, QStringLiteral("pgSz"));
    xml.writeAttribute(kWord, QStringLiteral("w"), QString::number(kPageWidth));
    xml.writeAttribute(kWord, QStringLiteral("h"), QString::number(kPageHeight));
    xml.writeEmptyElement(kWord, QStringLiteral("pgMar"));
    for (const char* side : {"top", "right", "bottom", "left"})
        xml.writeAttribute(kWord, QLatin1String(side), QString::number(kMargin));
    // The schema requires these three attributes even when they are zero.
    for (const char* side : {"header", "footer", "gutter"})
        xml.writeAttribute(kWord, QLatin1String(side), QStringLiteral("0"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

struct SourceFree
{
    // Gives up one reference; libzip destroys the source when the last one is gone.
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

[[noreturn]] void fail(zip_error_t* error)
{
    // The string belongs to the error object, so it is copied before that is released.
    const std::string message = zip_error_strerror(error);
    zip_error_fini(error);
    throw DocxWriter::Error(message);
}

QByteArray Writer::run()
{
    // styles() reads the family, so it is set before any part is generated.
    m_family = fontFamily(m_document);
    collectLists();
    // The body first: it names the hyperlink relationships.
    const std::vector<std::pair<const char*, QByteArray>> parts = [&] {
        const QByteArray document = body();
        std::vector<std::pair<const char*, QByteArray>> all{
            {"[Content_Types].xml", contentTypes()}, {"_rels/.rels", packageRelationships()},
            {"word/document.xml", document},         {"word/_rels/document.xml.rels", documentRelationships()},
            {"word/styles.xml", styles()},
        };
        // The same condition as in contentTypes() and documentRelationships(); the three must
        // change together.
        if (!m_lists.empty())
            all.emplace_back("word/numbering.xml", numbering());
        return all;
    }();

    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer that grows as the archive is written.
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        fail(&error);
    // On success the archive takes over the reference held so far; on failure it stays with the
    // unique_ptr, which frees it.
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive)
        fail(&error);
    // The archive releases its source on close; the buffer must outlive it to be read back.
    zip_source_keep(buffer.get());
    for (const auto& [name, data] : parts) {
        // The final 0 leaves the data with the caller, and libzip reads it only at zip_close(), so
        // the byte arrays in `parts` must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        // Once added, the source belongs to the archive; after a failed add it is still ours to
        // free.
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            // The codes are copied out first, because the archive's own error goes away with
            // zip_discard().
            zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)),
                          zip_error_code_system(zip_get_error(archive)));
            zip_discard(archive);
            fail(&error);
        }
    }
    // The entries are compressed and written here, so most failures can first show up at this
    // point. A failed close leaves the archive open, hence the discard.
    if (zip_close(archive) < 0) {
        zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)),
                      zip_error_code_system(zip_get_error(archive)));
        zip_discard(archive);
        fail(&error);
    }

    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size may be used only if its valid bit is set. Opening comes last, so a failed check
    // leaves nothing to close.
    if (zip_source_stat(buffer.get(), &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(buffer.get()) < 0)
        throw DocxWriter::Error(zip_error_strerror(zip_source_error(buffer.get())));
    QByteArray result(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer.get(), result.data(), stat.size);
    zip_source_close(buffer.get());
    // The array was allocated without being filled, so a short read must not be returned.
    if (read < 0 || zip_uint64_t(read) != stat.size)
        throw DocxWriter::Error(zip_error_strerror(zip_source_error(buffer.get())));
    zip_error_fini(&error);
    return result;
}

} // namespace

QByteArray DocxWriter::write(const QTextDocument& document)
{
    // A fresh Writer for each call, so no links or lists carry over from one document to the next.
    return Writer(document).run();
}

} // namespace lorvane
