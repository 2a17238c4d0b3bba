/*
 * Turns a text document into RTF bytes in two passes over its blocks. The first pass gathers the
 * colours and list definitions, because RTF wants its tables ahead of the text that refers to them
 * by number. The header is then written from what was gathered, and the second pass appends one
 * paragraph per block, looking colours and lists up in those tables. All output goes to one
 * growing buffer, so the order of the calls is the order of the file. Text from the document
 * passes through a single escaping function, which keeps the bytes plain ASCII.
 */
#include "text/rtf/RtfWriter.h"

#include "text/rtf/RtfListFormats.h"
#include "text/documents/Twips.h"
#include "text/ListParagraphs.h"
#include "text/rtf/RtfCodePage.h"
#include "text/TextConventions.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace lorvane {

namespace {

constexpr int kListLevels = ListParagraphs::kLevels;
// The editor indents each list level by 24 points; the list definitions say the same to word processors.
constexpr int kListIndentTwips = 480;
// Used when neither the text nor the document names a size.
constexpr double kFallbackFontSize = 12.0;

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// Rounds to the nearest whole twip, so 24 points become 480. Callers leave out a control whose
// result is 0, which also drops margins too small to round to one twip.
int twips(qreal points)
{
    return static_cast<int>(std::lround(points * kTwipsPerPoint));
}

// Text as RTF: ASCII as it is, everything else as \uN with a Windows Latin fallback for old readers.
QByteArray escaped(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        switch (unit) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'{':
            out += "\\{";
            continue;
        case u'}':
            out += "\\}";
            continue;
        case u'\t':
            // The trailing space ends the control word and is swallowed by the reader. Without it,
            // letters that follow would become part of the word.
            out += "\\tab ";
            continue;
        case QChar::LineSeparator:
        case u'\n':
            out += "\\line ";
            continue;
        case QChar::Nbsp:
            out += "\\~";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        default:
            break;
        }
        // Drops what has no place inside a paragraph's text: the remaining control characters,
        // paragraph separators and the placeholder for embedded objects. Tab and line feed were
        // handled above and never get here.
        if (unit < 0x20 || unit == 0x7f || unit == QChar::ParagraphSeparator || unit == 0xfdd0 || unit == 0xfdd1 ||
            unit == QChar::ObjectReplacementCharacter)
            continue;
        if (unit < 0x80) {
            out += static_cast<char>(unit);
            continue;
        }
        out += "\\u" + number(static_cast<int16_t>(unit));
        if (const auto fallback = RtfCodePage::encodeWindowsLatin(character))
            out += "\\'" + QByteArray::number(static_cast<unsigned char>(*fallback), 16).rightJustified(2, '0');
        else
            out += '?';
    }
    return out;
}

// Holds the state of one export. It keeps only a reference to the document, which must outlive it,
// and run() appends to the buffer without clearing it, so each instance is good for one run.
class Writer
{
public:
    explicit Writer(const QTextDocument& document) : m_document(document) {}

    QByteArray run();

private:
    void collect();
    void header();
    void paragraph(const QTextBlock& block, const std::optional<ListParagraphs::Item>& list, bool last);
    QByteArray characterControls(const QTextCharFormat& format) const;
    int colorIndex(const QBrush& brush) const;
    double fontSize(const QTextCharFormat& format) const;

    const QTextDocument& m_document;
    QByteArray m_out;
    // Maps a colour without its alpha to its place in the colour table, counted from 1; 0 means no
    // entry.
    QHash<QRgb, int> m_colors;
    // The same colours in the order they were found, which is the order the header writes them and
    // so what gives the numbers their meaning.
    std::vector<QRgb> m_colorOrder;
    std::vector<std::optional<ListParagraphs::Item>> m_lists; // per block
    std::vector<ListParagraphs::Definition> m_runs;
    // First number of each level, under the same list index as the definitions.
    std::vector<std::array<int, kListLevels>> m_runStarts;
    double m_defaultSize = kFallbackFontSize;
};

QByteArray Writer::run()
{
    const QFont font = m_document.defaultFont();
    // A Qt font has either a point size or a pixel size, and the other one reads as -1; hence both
    // tests before the fallback stays in force.
    if (font.pointSizeF() > 0)
        m_defaultSize = font.pointSizeF();
    else if (font.pixelSize() > 0)
        m_defaultSize = font.pixelSize();
    collect();
    header();
    // The index moves in step with the blocks, since the list layout has one entry per block in
    // document order.
    std::size_t index = 0;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next(), ++index)
        paragraph(block, m_lists[index], !block.next().isValid());
    m_out += "}\n";
    return m_out;
}

void Writer::collect()
{
    const auto addColor = [this](const QBrush& brush) {
        if (brush.style() == Qt::NoBrush)
            return;
        // Alpha is masked off, so colours that differ only in transparency share an entry. The
        // lookup in colorIndex() must use the same mask or it would find nothing.
        const QRgb rgb = brush.color().toRgb().rgb() & 0xffffff;
        if (!m_colors.contains(rgb)) {
            m_colorOrder.push_back(rgb);
            // Taken after the push, so the first colour gets 1.
            m_colors.insert(rgb, static_cast<int>(m_colorOrder.size()));
        }
    };
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                addColor(format.foreground());
            if (format.hasProperty(QTextFormat::BackgroundBrush))
                addColor(format.background());
        }
    }
    ListParagraphs::Layout lists = ListParagraphs::layout(m_document);
    m_lists = std::move(lists.blocks);
    m_runs = std::move(lists.lists);
    m_runStarts = std::move(lists.starts);
}

void Writer::header()
{
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    QString family = m_document.defaultFont().family();
    // A semicolon ends an entry in the font table, so one inside the family name would cut it
    // short.
    family.remove(u';');
    if (family.isEmpty())
        family = QStringLiteral("Helvetica");
    m_out += "{\\fonttbl{\\f0\\fnil\\fcharset0 " + escaped(family) + ";}}\n";
    // The semicolon right after \colortbl is the empty entry 0, the reader's default colour. The
    // gathered colours therefore start at 1.
    m_out += "{\\colortbl;";
    for (const QRgb rgb : m_colorOrder)
        m_out += "\\red" + number(qRed(rgb)) + "\\green" + number(qGreen(rgb)) + "\\blue" + number(qBlue(rgb)) + ';';
    m_out += "}\n";
    if (m_runs.empty())
        return;
    m_out += "{\\*\\listtable\n";
    for (std::size_t run = 0; run < m_runs.size(); ++run) {
        m_out += "{\\list\\listtemplateid" + number(qint64(run) + 1);
        for (int level = 0; level < kListLevels; ++level) {
            // A level the list never defined is described as a bullet level, as every level needs
            // an entry.
            const bool numbered = m_runs[run][std::size_t(level)].value_or(false);
            const int format = numbered ? RtfListFormats::kDecimal : RtfListFormats::kBullet;
            m_out += "\n{\\listlevel\\levelnfc" + number(format) + "\\levelnfcn" + number(format) +
                     "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + number(m_runStarts[run][std::size_t(level)]);
            // The level text is a length byte, then the characters: 2 for the placeholder byte,
            // which holds the level's index, and the full stop. \levelnumbers says the placeholder
            // is at position 1. The hand-written 0 before the index makes two hex digits only for
            // levels 0 to 9.
            if (numbered)
                m_out += "{\\leveltext\\'02\\'0" + number(level) + ".;}{\\levelnumbers\\'01;}";
            else
                m_out += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
            // The negative first-line indent hangs the marker to the left of the text: at level 1
            // the text starts at 960 twips and the marker at 480.
            const int indent = kListIndentTwips * (level + 1);
            m_out += "\\fi-" + number(kListIndentTwips) + "\\li" + number(indent) + "\\lin" + number(indent) + '}';
        }
        m_out += "\\listid" + number(qint64(run) + 1) + "}\n";
    }
    m_out += "}\n{\\*\\listoverridetable";
    // Paragraphs refer to overrides, not to lists, so each list gets one plain override with the
    // same number, counted from 1.
    for (std::size_t run = 0; run < m_runs.size(); ++run)
        m_out += "{\\listoverride\\listid" + number(qint64(run) + 1) + "\\listoverridecount0\\ls" +
                 number(qint64(run) + 1) + '}';
    m_out += "}\n";
}

int Writer::colorIndex(const QBrush& brush) const
{
    if (brush.style() == Qt::NoBrush)
        return 0;
    return m_colors.value(brush.color().toRgb().rgb() & 0xffffff, 0);
}

double Writer::fontSize(const QTextCharFormat& format) const
{
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    // The editor sizes fonts in pixels, one pixel to the point.
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        return format.intProperty(QTextFormat::FontPixelSize);
    return m_defaultSize;
}

QByteArray Writer::characterControls(const QTextCharFormat& format) const
{
    // \fs counts half points: 12 gives \fs24 and 10.5 gives \fs21. Only switches that are on get
    // written, which works because each caller opens a new group after \plain.
    QByteArray controls = "\\f0\\fs" + number(std::lround(fontSize(format) * 2));
    if (format.fontWeight() >= QFont::Bold)
        controls += "\\b";
    if (format.fontItalic())
        controls += "\\i";
    if (format.fontUnderline())
        controls += "\\ul";
    if (format.fontStrikeOut())
        controls += "\\strike";
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        if (const int index = colorIndex(format.foreground()))
            controls += "\\cf" + number(index);
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush)) {
        // \cb for readers that take the plain background, \chcbpat for those that only know shading.
        if (const int index = colorIndex(format.background()))
            controls += "\\cb" + number(index) + "\\chcbpat" + number(index);
    }
    return controls;
}

void Writer::paragraph(const QTextBlock& block, const std::optional<ListParagraphs::Item>& list, bool last)
{
    const QTextBlockFormat format = block.blockFormat();
    // Resets paragraph and character formatting, which would otherwise carry over from the
    // paragraph before. Left alignment and zero indents can then go unwritten.
    m_out += "\\pard\\plain";
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        m_out += "\\qc";
    else if (alignment & Qt::AlignJustify)
        m_out += "\\qj";
    else if (alignment & Qt::AlignRight)
        m_out += "\\qr";
    if (const int left = twips(format.leftMargin()))
        m_out += "\\li" + number(left) + "\\lin" + number(left);
    if (const int first = twips(format.textIndent()))
        m_out += "\\fi" + number(first);
    if (list)
        m_out += "\\ls" + number(list->list + 1) + "\\ilvl" + number(list->depth);
    m_out += '\n';

    const QString text = block.text();
    // Asked only for list paragraphs, so ordinary text that happens to begin like a marker is kept
    // whole.
    const qsizetype marker = list ? ListParagraphs::markerLength(text) : 0;

    QTextCharFormat first;
    struct Piece
    {
        QString text;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QTextFragment part = fragment.fragment();
        const qsizetype start = part.position() - block.position();
        QString partText = part.text();
        // Taken before the marker is cut away, because the marker may fill the first fragment and
        // its format also carries the block properties used below.
        if (pieces.empty() && start == 0)
            first = part.charFormat();
        if (start + partText.size() <= marker)
            continue;
        // A fragment that straddles the end of the marker keeps only its tail: with a marker of 3,
        // "1.\tMilk" leaves "Milk".
        if (start < marker)
            partText = partText.mid(marker - start);
        pieces.push_back({partText, part.charFormat()});
    }

    // The block type and indent are read from the first character's format, so an empty paragraph
    // has none to write. \* lets readers that do not know these groups skip them.
    if (!text.isEmpty()) {
        if (first.hasProperty(TextConventions::BlockProperty))
            m_out += "{\\*\\" + QByteArray(TextConventions::BlockKeyName).toLower() + ' ' +
                     escaped(first.stringProperty(TextConventions::BlockProperty)) + '}';
        if (first.hasProperty(TextConventions::IndentProperty))
            m_out += "{\\*\\" + QByteArray(TextConventions::IndentKeyName).toLower() + ' ' +
                     number(first.property(TextConventions::IndentProperty).toLongLong()) + '}';
    }
    // The visible marker for readers without list support; those that build markers from the list
    // table ignore the group. As it was cut from the pieces, it does not show twice.
    if (marker > 0)
        m_out += "{\\listtext\\pard\\plain" + characterControls(first) + ' ' + escaped(text.left(marker)) + '}';

    QString openLink;
    for (const Piece& piece : pieces) {
        const QString link = piece.format.isAnchor() ? piece.format.anchorHref() : QString();
        // Neighbouring pieces with the same target share one field, so a link that is partly bold
        // stays one link.
        if (link != openLink) {
            if (!openLink.isEmpty())
                m_out += "}}}";
            if (!link.isEmpty()) {
                // Field arguments escape backslashes and cannot hold quotation marks.
                QString argument = link;
                // Backslashes are doubled here for the field and again by escaped() for RTF, so
                // one in the link ends up as four.
                argument.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("%22"));
                m_out += "{\\field{\\*\\fldinst{HYPERLINK \"" + escaped(argument) + "\"}}{\\fldrslt{";
            }
            openLink = link;
        }
        // The space ends the last control word; without it, text starting with a digit would run
        // into the number, as "12" after \fs24.
        m_out += '{' + characterControls(piece.format) + ' ' + escaped(piece.text) + '}';
    }
    if (!openLink.isEmpty())
        m_out += "}}}";
    // Every paragraph ends with \par except the last, so readers add no empty paragraph at the end; a last
    // paragraph that is empty has nothing else to show it exists.
    const bool only = block.position() == 0;
    // Of the paragraphs "a" and "", both get \par; a lone empty paragraph gets none, nor does a
    // last one with text.
    m_out += last && !(text.isEmpty() && !only) ? "\n" : "\\par\n";
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument& document)
{
    return Writer(document).run();
}

} // namespace lorvane
