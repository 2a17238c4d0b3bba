/*
 * Converts between Qt text documents and the document model, in both directions. Reading first
 * captures each Qt block as plain values, then splits its text into paragraphs and builds a model
 * block from each. Writing goes through `Writer`, which appends blocks in order and carries the
 * list counters and the first-block flag from one call to the next; `finish` comes after the last
 * block. Custom format properties record the block type, indent and list level, so that reading
 * written text does not have to infer them from margins and fonts.
 */
#include "text/RichBridge.h"

#include "core/document/Unicode.h"
#include "text/ListParagraphs.h"
#include "text/TextConventions.h"
#include "text/Typeface.h"
#include "text/html/HtmlSanitizer.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

namespace lorvane::RichBridge {

namespace {

// An item's marker line starts at depth times this step and its text one step further in: at depth
// 2 the first line starts at 48 and the text at 72.
constexpr qint64 kListIndentStep = 24;
// The space between a list marker and its item's text.
constexpr qint64 kMarkerGap = 6;
// Levels count from 1 and depths from 0, so the deepest depth read into the model is 5.
constexpr qint64 kMaxListLevels = 6;
constexpr qint64 kMaxIndent = 240;
// Deeper levels than the model allows only reach us from unvalidated documents (drafts, history, the
// workspace). They keep their own numbering and indentation, bounded so the arithmetic stays small.
constexpr qint64 kMaxRenderedDepth = 100;
constexpr qint64 kMaxHeadingLevel = 6;

bool isNewline(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Qt holds an image or other inline object as a placeholder character in the text; `blockOf` uses
// this test to keep that character out of the runs.
bool isObject(const QTextCharFormat& format)
{
    return format.isImageFormat() || format.objectType() != QTextFormat::NoObject;
}

// Scheme as written before the first ":", only when the whole text parses as a URL with a scheme.
std::optional<QString> writtenScheme(const QString& link)
{
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    // QUrl gives the scheme in lower case, so it is cut from the link itself to keep the spelling,
    // as in "HTTPS".
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    return link.left(colon);
}

// An explicit underline style outranks the older font flag, so a style of "none" wins even where
// the flag is set. The result is true or unset, not false, which keeps it comparable in
// `sameAttributes`.
std::optional<bool> underlineOf(const QTextCharFormat& format)
{
    const bool underlined = format.hasProperty(QTextFormat::TextUnderlineStyle)
                                ? format.intProperty(QTextFormat::TextUnderlineStyle) != 0
                                : format.boolProperty(QTextFormat::FontUnderline);
    return underlined ? std::optional<bool>(true) : std::nullopt;
}

// Only a solid brush has a single colour to keep; gradients, textures and empty brushes count as
// no colour.
std::optional<QString> brushColor(const QTextCharFormat& format, int property)
{
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    if (brush.style() != Qt::SolidPattern)
        return std::nullopt;
    return hex(brush.color());
}

// The comparison is between optionals, so unset and false differ. `runOf` sets a flag to true or
// leaves it unset, so runs built there compare as expected.
bool sameAttributes(const RichRun& a, const RichRun& b)
{
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strike == b.strike &&
           a.color == b.color && a.highlight == b.highlight && a.link == b.link;
}

RichRun runOf(const QString& text, const QTextCharFormat& format)
{
    RichRun run(text);
    // The threshold lies above the DemiBold of `headingFont`, so heading text does not read back
    // as bold unless a run was made bold itself.
    if (format.fontWeight() >= QFont::Bold)
        run.bold = true;
    if (format.fontItalic())
        run.italic = true;
    run.underline = underlineOf(format);
    if (format.fontStrikeOut())
        run.strike = true;
    // A run without its own foreground shows the editor's text colour; only an explicit one is kept.
    run.color = brushColor(format, QTextFormat::ForegroundBrush);
    run.highlight = brushColor(format, QTextFormat::BackgroundBrush);
    if (format.isAnchor()) {
        const QString href = format.anchorHref();
        const auto scheme = writtenScheme(href);
        if (scheme && HtmlSanitizer::isKeptScheme(*scheme))
            run.link = href;
    }
    return run;
}

// Only a value stored as an integer counts. QVariant would also convert strings and fractions, and
// a missing property would become 0, which could not be told from a stored 0.
std::optional<qint64> integerProperty(const QTextFormat& format, int property)
{
    const QVariant value = format.property(property);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // A value beyond the signed range is capped, as a plain cast would make it negative.
        return static_cast<qint64>(std::min<qulonglong>(value.toULongLong(), std::numeric_limits<qint64>::max()));
    default:
        return std::nullopt;
    }
}

// An indent of 0 and no indent are the same to the model: `Writer` stores 0 for a block without
// one, and it reads back as unset.
std::optional<qint64> indentFrom(qint64 value)
{
    if (value < 1)
        return std::nullopt;
    return std::min(value, kMaxIndent);
}

qint64 truncatedIndent(qreal value)
{
    if (!std::isfinite(value))
        return 0;
    // The bounds come before the cast because converting a floating-point value outside the
    // integer's range is undefined. The fraction is cut off, so 23.9 gives 23.
    return static_cast<qint64>(std::clamp<qreal>(value, -1e9, 1e9));
}

struct ListShape
{
    // Zero means the block is no list item.
    qint64 levels = 0;
    bool decimal = false;
};

ListShape listShapeOf(const QTextBlock& block, const QTextBlockFormat& format)
{
    // The editor's own items carry this property and are ordinary paragraphs to Qt, so it is asked
    // before any real list.
    if (const auto levels = integerProperty(format, TextConventions::ListLevelsProperty); levels && *levels > 0)
        return {*levels, format.boolProperty(TextConventions::ListDecimalProperty)};
    // A real text list only arrives from outside (pasted or imported HTML): Qt draws its marker itself.
    if (const QTextList* list = block.textList()) {
        const QTextListFormat listFormat = list->format();
        // A list format with an indent of 0 still counts as one level, or its items would be taken
        // for ordinary paragraphs. Only the decimal style counts as numbered.
        return {std::max(1, listFormat.indent()), listFormat.style() == QTextListFormat::ListDecimal};
    }
    return {};
}

// Adds up what Qt shifts the text by: with a left margin of 10, a block indent of 1, a list indent
// of 1 and a width of 40, the result is 90. `blockOf` uses it only where the text has no indent
// property of its own.
qreal headIndentOf(const QTextBlock& block, const QTextBlockFormat& format)
{
    const qreal indentWidth = block.document() ? block.document()->indentWidth() : 40;
    qreal head = format.leftMargin() + format.indent() * indentWidth;
    if (const QTextList* list = block.textList())
        head += list->format().indent() * indentWidth;
    return head;
}

// Left alignment is the default and stays unset. The mask removes the vertical flags that may
// share the value.
std::optional<QString> alignmentOf(Qt::Alignment alignment)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (horizontal & Qt::AlignJustify)
        return QStringLiteral("justify");
    if (horizontal & Qt::AlignRight)
        return QStringLiteral("right");
    return std::nullopt;
}

using CapturedBlock = TextCapture::Block;
using CapturedFragment = TextCapture::Fragment;

// A Qt block's text and formatted stretches, read once: a block may hold many paragraphs (next-line
// characters end them too), and reading the block again for each would take quadratic time.
CapturedBlock captureBlock(const QTextBlock& block)
{
    CapturedBlock captured;
    captured.text = block.text();
    // A block's fragments follow each other without gaps, so their offsets are summed rather than asked for:
    // each position lookup walks the document's tree.
    qsizetype start = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const qsizetype end = start + fragment.length();
        // Start and end are offsets into the block's text, with the end excluded; `fragmentFrom`
        // and `blockOf` rely on the fragments being in ascending order.
        captured.fragments.push_back({start, end, fragment.charFormat()});
        start = end;
    }
    const QTextBlockFormat format = block.blockFormat();
    const ListShape list = listShapeOf(block, format);
    captured.listLevels = list.levels;
    captured.decimalList = list.decimal;
    captured.headIndent = headIndentOf(block, format);
    captured.alignment = format.alignment();
    return captured;
}

/// The first fragment that ends after `position`.
std::vector<CapturedFragment>::const_iterator fragmentFrom(const CapturedBlock& content, qsizetype position)
{
    // With fragments 0 to 4 and 4 to 9, position 4 finds the second one, since an end is not part
    // of its fragment. Position 9 finds none.
    return std::upper_bound(content.fragments.begin(), content.fragments.end(), position,
                            [](qsizetype at, const CapturedFragment& fragment) { return at < fragment.end; });
}

// Builds one model block from the characters `from` up to but not including `to`. List shape and
// alignment belong to the whole Qt block, while type and indent come from the character format at
// the paragraph's start.
RichBlock blockOf(const CapturedBlock& content, qsizetype from, qsizetype to)
{
    const QString& text = content.text;
    RichBlock result;
    result.runs.clear();

    QTextCharFormat first;
    if (const auto found = fragmentFrom(content, from); found != content.fragments.end() && found->start <= from)
        first = found->format;

    const QVariant type = first.property(TextConventions::BlockProperty);
    // Text from elsewhere has no type property and becomes an ordinary paragraph.
    result.type = type.typeId() == QMetaType::QString ? type.toString() : QStringLiteral("p");

    if (content.listLevels > 0) {
        result.type = QStringLiteral("li");
        result.list = content.decimalList ? QStringLiteral("ol") : QStringLiteral("ul");
        result.depth = std::min(content.listLevels - 1, kMaxListLevels - 1);
        // The match runs on a view of this paragraph alone, so the pattern's start anchor also
        // works for a later paragraph in the same block. Moving `from` past the marker keeps it
        // out of the runs; the writer generates it anew.
        const auto marker = ListParagraphs::markerPattern().match(QStringView(text).mid(from, to - from));
        if (marker.hasMatch())
            from += marker.capturedLength();
    }

    // The stored indent must win over the margin, because an item's margin includes its list
    // depth. A top-level item without an indent has a margin of 24 but a stored 0, and reading the
    // margin would give it an indent it never had.
    if (const auto indent = integerProperty(first, TextConventions::IndentProperty))
        result.indent = indentFrom(*indent);
    else
        result.indent = indentFrom(truncatedIndent(content.headIndent));
    result.align = alignmentOf(content.alignment);

    for (auto fragment = fragmentFrom(content, from); fragment != content.fragments.end() && fragment->start < to;
         ++fragment) {
        const QTextCharFormat& format = fragment->format;
        if (isObject(format))
            continue;
        const qsizetype sliceStart = std::max(fragment->start, from);
        const qsizetype sliceEnd = std::min(fragment->end, to);
        if (sliceStart >= sliceEnd)
            continue;
        RichRun run = runOf(text.mid(sliceStart, sliceEnd - sliceStart), format);
        // Qt also splits fragments where formats differ in ways the model does not keep, such as
        // the font family; those pieces become one run again.
        if (!result.runs.empty() && sameAttributes(result.runs.back(), run))
            result.runs.back().text += run.text;
        else
            result.runs.push_back(std::move(run));
    }
    // An item with only a marker, or a paragraph with only an image, still gets one empty run, so
    // a block built here has at least one.
    if (result.runs.empty())
        result.runs.emplace_back(QString());
    return result;
}

/// Calls `paragraph` with the start and end of each paragraph of a block's text: a Qt block is one paragraph,
/// except that a next-line character inside it also ends one. Trailing line breaks are left out, and so are
/// paragraphs with nothing else.
template <typename Paragraph> void forEachParagraph(const QString& text, Paragraph paragraph)
{
    // For "a", a next-line character and "b", the first round finds an end of 2, trims it to 1 and
    // reports 0 to 1; the second reports 2 to 3. Each round moves `start` past the character
    // found, so the loop ends.
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QChar(0x0085), start);
        end = end < 0 ? text.size() : end + 1;
        qsizetype cut = end;
        while (cut > start && isNewline(text.at(cut - 1)))
            --cut;
        if (cut > start)
            paragraph(start, cut);
        if (end >= text.size())
            break;
        start = end;
    }
}

// Reads the number after the first letter: "h3" gives 3, "h9" is held to 6, and a missing,
// malformed or overflowing number gives 2. The pattern refuses the surrounding spaces that
// `toLongLong` would accept.
qint64 headingLevel(const QString& type)
{
    static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    const QString rest = type.mid(1);
    bool ok = false;
    const qint64 level = integer.match(rest).hasMatch() ? rest.toLongLong(&ok) : 0;
    return std::clamp<qint64>(ok ? level : 2, 0, kMaxHeadingLevel);
}

std::optional<Qt::Alignment> alignmentFor(const std::optional<QString>& align)
{
    if (align == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    if (align == QLatin1String("justify"))
        return Qt::AlignJustify;
    return std::nullopt;
}

bool isShownLink(const QString& link)
{
    const auto scheme = writtenScheme(link);
    return scheme && HtmlSanitizer::isKeptScheme(scheme->toLower());
}

} // namespace

const QFont& baseFont()
{
    static const QFont font = Typeface::font(15);
    return font;
}

QFont headingFont(const QString& type)
{
    // Level 1 gives 24 - 2 = 22 and level 6 gives 12; a level held to 0 gives 24.
    return Typeface::font(qreal(24 - 2 * headingLevel(type)), QFont::DemiBold);
}

QString blockText(const QTextBlock& block)
{
    return blockText(captureBlock(block));
}

// Built from the same runs as the model's blocks, so list markers and inline objects are left out
// here as well.
QString blockText(const TextCapture::Block& content)
{
    QStringList pieces;
    // The same paragraphs `document` makes of the block.
    forEachParagraph(content.text, [&](qsizetype start, qsizetype end) {
        QString piece;
        for (const RichRun& run : blockOf(content, start, end).runs)
            piece += run.text;
        pieces << piece;
    });
    return pieces.join(QStringLiteral("\n\n"));
}

TextCapture capture(const QTextDocument& text)
{
    TextCapture captured;
    // An empty text gives a capture without blocks, which `document` turns into the model of an
    // empty string.
    if (text.isEmpty())
        return captured;
    captured.blocks.reserve(size_t(text.blockCount()));
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        captured.blocks.push_back(std::make_shared<const CapturedBlock>(captureBlock(block)));
    return captured;
}

TextCapture::Block capture(const QTextBlock& block)
{
    return captureBlock(block);
}

RichDocument document(const TextCapture& text)
{
    std::vector<RichBlock> blocks;
    // Qt blocks that are empty or hold only line breaks add nothing. This is how the empty
    // paragraph that `Writer` puts between two blocks disappears again on reading.
    for (const auto& block : text.blocks)
        forEachParagraph(block->text,
                         [&](qsizetype start, qsizetype end) { blocks.push_back(blockOf(*block, start, end)); });
    if (!blocks.empty())
        return RichDocument(std::move(blocks));
    // Nothing but line breaks, or nothing at all: the text as it stands.
    QStringList plain;
    for (const auto& block : text.blocks)
        plain << block->text;
    return RichDocument::fromText(plain.join(QLatin1Char('\n')));
}

RichDocument document(const QTextDocument& text)
{
    return document(capture(text));
}

// Writing starts at the end of the document, and the first block written reformats the paragraph
// found there.
Writer::Writer(QTextDocument* text) : m_cursor(text)
{
    m_cursor.movePosition(QTextCursor::End);
    m_separatorFormat.setFont(baseFont(), QTextCharFormat::FontPropertiesAll);
}

void Writer::write(const std::vector<RichBlock>& blocks, size_t from, size_t to)
{
    // One edit: Qt otherwise redoes its bookkeeping of the whole block after every run inserted into it.
    m_cursor.beginEditBlock();
    // `to` is excluded and may lie past the end of the list. The counters outlive the call, so a
    // text written in consecutive stretches keeps its numbering across them.
    for (size_t index = from; index < to && index < blocks.size(); ++index)
        write(blocks[index]);
    m_cursor.endEditBlock();
}

void Writer::write(const RichBlock& block)
{
    QTextCursor& cursor = m_cursor;
    const bool isItem = block.type == QLatin1String("li");
    const qint64 indent = std::clamp<qint64>(block.indent.value_or(0), 0, kMaxIndent);
    qint64 headIndent = indent;
    qint64 firstLineIndent = indent;

    QTextBlockFormat paragraph = Typeface::paragraphFormat();
    if (const auto alignment = alignmentFor(block.align))
        paragraph.setAlignment(*alignment);

    const QFont font = block.type.startsWith(QLatin1Char('h')) ? headingFont(block.type) : baseFont();
    QTextCharFormat textFormat;
    // All font properties are set explicitly, so the text does not depend on the document's
    // default font.
    textFormat.setFont(font, QTextCharFormat::FontPropertiesAll);
    // Type and indent are attached to the characters, which is where `blockOf` looks for them.
    textFormat.setProperty(TextConventions::BlockProperty, block.type);
    textFormat.setProperty(TextConventions::IndentProperty, indent);

    QString marker;
    if (!isItem) {
        // Any block that is no item ends the list, so the next item starts at 1 again.
        m_counters.clear();
    } else {
        const qint64 depth = std::clamp<qint64>(block.depth.value_or(0), 0, kMaxRenderedDepth);
        const bool decimal = block.list == QLatin1String("ol");
        // Counting and indentation use the full depth, but the stored level is capped: an item at
        // depth 8 starts its first line at 192, yet is stored as level 6 and reads back at depth
        // 5.
        const qint64 level = std::min(depth, kMaxListLevels - 1);
        paragraph.setProperty(TextConventions::ListLevelsProperty, static_cast<int>(level + 1));
        paragraph.setProperty(TextConventions::ListDecimalProperty, decimal);
        // An item drops the counters of all deeper levels, so numbered items at depths 0, 1, 1, 0,
        // 1 show 1, 1, 2, 2, 1. Bullets count as well: a numbered item after two bullets at its
        // depth shows 3. `ListParagraphs::markerChanges` counts the same way, and the two must
        // agree.
        m_counters.erase(m_counters.upper_bound(depth), m_counters.end());
        const qint64 number = ++m_counters[depth];
        marker = decimal ? QString::number(number) + QLatin1Char('.') : QStringLiteral("•");
        headIndent = std::max(indent, (depth + 1) * kListIndentStep);
        firstLineIndent = depth * kListIndentStep;
        // The marker ends just before the item's text, which starts at the head indent: the tab stops
        // say so, or Qt's default stops every 80 pixels would push both far in.
        // Qt measures them from where the first line starts.
        const qreal textStart = qreal(headIndent - firstLineIndent);
        // At depth 1 without an indent the text starts at 48 and the first line at 24, so the
        // stops lie at 18 and 24: the marker ends at 18 and the text begins 6 further on.
        paragraph.setTabPositions({QTextOption::Tab(textStart - qreal(kMarkerGap), QTextOption::RightTab),
                                   QTextOption::Tab(textStart, QTextOption::LeftTab)});
    }
    paragraph.setLeftMargin(static_cast<qreal>(headIndent));
    // Negative for an item, which lets the marker hang to the left of its text; 0 for other
    // blocks, where both indents are equal.
    paragraph.setTextIndent(static_cast<qreal>(firstLineIndent - headIndent));

    if (m_firstBlock) {
        // The document already has one paragraph, so the first block takes that over; inserting
        // one would leave an empty line at the top.
        cursor.setBlockFormat(paragraph);
        cursor.setBlockCharFormat(m_separatorFormat);
    } else {
        // The paragraph between two blocks gets a bare format without list properties, so it does
        // not count as an item.
        cursor.insertBlock(QTextBlockFormat(), m_separatorFormat);
        cursor.insertBlock(paragraph, m_separatorFormat);
    }
    m_firstBlock = false;

    if (isItem) {
        QTextCharFormat markerFormat = textFormat;
        markerFormat.setProperty(TextConventions::BlockProperty, QStringLiteral("li"));
        // The marker is real text in the document. Its form of tab, marker, tab must keep matching
        // `ListParagraphs::markerPattern`, or reading would take it for part of the item's words.
        cursor.insertText(QLatin1Char('\t') + marker + QLatin1Char('\t'), markerFormat);
    }
    for (const RichRun& run : block.runs) {
        QTextCharFormat format = textFormat;
        // Unset and false are treated alike here: neither takes away the weight a heading's font
        // brings.
        if (run.bold == true)
            format.setFontWeight(QFont::Bold);
        if (run.italic == true)
            format.setFontItalic(true);
        if (run.underline == true)
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        if (run.strike == true)
            format.setFontStrikeOut(true);
        if (run.color)
            format.setForeground(color(*run.color));
        if (run.highlight)
            format.setBackground(color(*run.highlight));
        // A link whose scheme is not kept loses its target, but its text is still written.
        if (run.link && isShownLink(*run.link)) {
            format.setAnchor(true);
            format.setAnchorHref(*run.link);
        }
        cursor.insertText(run.text, format);
    }
}

void Writer::finish()
{
    if (!m_firstBlock)
        return;
    // An empty text is where typing starts: it gets the spacing and face of the paragraphs it would
    // have held, or typed lines stood closer together than the same text restored later.
    m_cursor.setBlockFormat(Typeface::paragraphFormat());
    m_cursor.setBlockCharFormat(m_separatorFormat);
}

std::unique_ptr<QTextDocument> attributed(const RichDocument& document)
{
    auto result = std::make_unique<QTextDocument>();
    // Undo is off while the text is filled in, so the user cannot undo back to an empty document;
    // clearing the modified flag makes the result count as unchanged.
    result->setUndoRedoEnabled(false);
    result->setDefaultFont(baseFont());
    Writer writer(result.get());
    writer.write(document.blocks, 0, document.blocks.size());
    writer.finish();
    result->setUndoRedoEnabled(true);
    result->setModified(false);
    return result;
}

// Gives "#rrggbb" in lower case. Transparency is dropped, and colours in other models, such as
// HSV, are converted to RGB first.
std::optional<QString> hex(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    const QRgba64 wide = rgb.rgba64();
    // Integer arithmetic on the 16-bit components: c / 65535 · 255, truncated, without rounding noise.
    const auto component = [](quint16 value) { return static_cast<int>(quint32(value) * 255u / 65535u); };
    return QStringLiteral("#%1%2%3")
        .arg(component(wide.red()), 2, 16, QLatin1Char('0'))
        .arg(component(wide.green()), 2, 16, QLatin1Char('0'))
        .arg(component(wide.blue()), 2, 16, QLatin1Char('0'));
}

QColor color(const QString& hexString)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9a-fA-F]+")));
    // The first character is skipped whatever it is, and the last 24 bits of the number count:
    // "#ff8000" gives 255, 128, 0. Text that is no hexadecimal number, or one too large for 64
    // bits, gives black.
    const QString rest = hexString.mid(1);
    qint64 value = 0;
    if (digits.match(rest).hasMatch()) {
        bool ok = false;
        value = rest.toLongLong(&ok, 16);
        if (!ok)
            value = 0;
    }
    return QColor(static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
                  static_cast<int>(value & 0xff));
}

} // namespace lorvane::RichBridge
