#include "text/RichBridge.h"

#include "text/rtf/RtfReader.h"
#include "text/rtf/RtfWriter.h"

#include "core/Unicode.h"
#include "text/TextConventions.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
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

constexpr qreal kLineSpacing = 4;
constexpr qint64 kListIndentStep = 24;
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
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    return link.left(colon);
}

bool isKeptScheme(const QString& scheme)
{
    return scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto");
}

std::optional<bool> underlineOf(const QTextCharFormat& format)
{
    const bool underlined = format.hasProperty(QTextFormat::TextUnderlineStyle)
                                ? format.intProperty(QTextFormat::TextUnderlineStyle) != 0
                                : format.boolProperty(QTextFormat::FontUnderline);
    return underlined ? std::optional<bool>(true) : std::nullopt;
}

std::optional<QString> brushColor(const QTextCharFormat& format, int property)
{
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    if (brush.style() != Qt::SolidPattern)
        return std::nullopt;
    return hex(brush.color());
}

bool sameAttributes(const RichRun& a, const RichRun& b)
{
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strike == b.strike &&
           a.color == b.color && a.highlight == b.highlight && a.link == b.link;
}

RichRun runOf(const QString& text, const QTextCharFormat& format)
{
    RichRun run(text);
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
        if (scheme && isKeptScheme(*scheme))
            run.link = href;
    }
    return run;
}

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
        return static_cast<qint64>(std::min<qulonglong>(value.toULongLong(), std::numeric_limits<qint64>::max()));
    default:
        return std::nullopt;
    }
}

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
    return static_cast<qint64>(std::clamp<qreal>(value, -1e9, 1e9));
}

const QRegularExpression& markerPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\t(?:[0-9]+[.)]?|[•◦▪‣⁃-])\\t"));
    Q_ASSERT(pattern.isValid());
    return pattern;
}

struct ListShape
{
    qint64 levels = 0;
    bool decimal = false;
};

ListShape listShapeOf(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (const auto levels = integerProperty(format, TextConventions::ListLevelsProperty); levels && *levels > 0)
        return {*levels, format.boolProperty(TextConventions::ListDecimalProperty)};
    // A real text list only arrives from outside (pasted or imported HTML): Qt draws its marker itself.
    if (const QTextList* list = block.textList()) {
        const QTextListFormat listFormat = list->format();
        return {std::max(1, listFormat.indent()), listFormat.style() == QTextListFormat::ListDecimal};
    }
    return {};
}

qreal headIndentOf(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    const qreal indentWidth = block.document() ? block.document()->indentWidth() : 40;
    qreal head = format.leftMargin() + format.indent() * indentWidth;
    if (const QTextList* list = block.textList())
        head += list->format().indent() * indentWidth;
    return head;
}

std::optional<QString> alignmentOf(const QTextBlockFormat& format)
{
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (horizontal & Qt::AlignJustify)
        return QStringLiteral("justify");
    if (horizontal & Qt::AlignRight)
        return QStringLiteral("right");
    return std::nullopt;
}

// A Qt block's text and formatted stretches, read once: a block may hold many paragraphs (next-line
// characters end them too), and reading the block again for each would take quadratic time.
struct BlockContent
{
    struct Fragment
    {
        qsizetype start;
        qsizetype end;
        QTextCharFormat format;
    };
    QString text;
    std::vector<Fragment> fragments;

    explicit BlockContent(const QTextBlock& block) : text(block.text())
    {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const qsizetype start = fragment.position() - block.position();
            fragments.push_back({start, start + fragment.length(), fragment.charFormat()});
        }
    }

    /// The first fragment that ends after `position`.
    std::vector<Fragment>::const_iterator from(qsizetype position) const
    {
        return std::upper_bound(fragments.begin(), fragments.end(), position,
                                [](qsizetype at, const Fragment& fragment) { return at < fragment.end; });
    }
};

RichBlock blockOf(const QTextBlock& block, const BlockContent& content, qsizetype from, qsizetype to)
{
    const QString& text = content.text;
    RichBlock result;
    result.runs.clear();

    QTextCharFormat first;
    if (const auto found = content.from(from); found != content.fragments.end() && found->start <= from)
        first = found->format;

    const QVariant type = first.property(TextConventions::BlockProperty);
    result.type = type.typeId() == QMetaType::QString ? type.toString() : QStringLiteral("p");

    const ListShape list = listShapeOf(block);
    if (list.levels > 0) {
        result.type = QStringLiteral("li");
        result.list = list.decimal ? QStringLiteral("ol") : QStringLiteral("ul");
        result.depth = std::min(list.levels - 1, kMaxListLevels - 1);
        const auto marker = markerPattern().match(QStringView(text).mid(from, to - from));
        if (marker.hasMatch())
            from += marker.capturedLength();
    }

    if (const auto indent = integerProperty(first, TextConventions::IndentProperty))
        result.indent = indentFrom(*indent);
    else
        result.indent = indentFrom(truncatedIndent(headIndentOf(block)));
    result.align = alignmentOf(block.blockFormat());

    for (auto fragment = content.from(from); fragment != content.fragments.end() && fragment->start < to; ++fragment) {
        const QTextCharFormat& format = fragment->format;
        if (isObject(format))
            continue;
        const qsizetype sliceStart = std::max(fragment->start, from);
        const qsizetype sliceEnd = std::min(fragment->end, to);
        if (sliceStart >= sliceEnd)
            continue;
        RichRun run = runOf(text.mid(sliceStart, sliceEnd - sliceStart), format);
        if (!result.runs.empty() && sameAttributes(result.runs.back(), run))
            result.runs.back().text += run.text;
        else
            result.runs.push_back(std::move(run));
    }
    if (result.runs.empty())
        result.runs.emplace_back(QString());
    return result;
}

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
    return scheme && isKeptScheme(scheme->toLower());
}

RtfCodec& rtfCodec()
{
    static RtfCodec codec = ourRtfCodec();
    return codec;
}

// Reading HTML must never reach out for anything: a sanitised text can still end in an unmatched "<"
// that the wrapper turns into a real tag, so every resource request is answered with nothing.
// The document's own provider answers first, so no application-wide provider is consulted either.
class ResourceFreeDocument : public QTextDocument
{
public:
    ResourceFreeDocument()
    {
        setResourceProvider([](const QUrl&) { return QVariant(); });
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

std::unique_ptr<QTextDocument> normalised(const QTextDocument& text)
{
    return attributed(document(text));
}

// The text with every unpaired surrogate replaced by U+FFFD. The regular expressions refuse to look at
// malformed UTF-16 at all, so a single stray surrogate would otherwise let the whole HTML through unsanitised.
QString wellFormed(const QString& text)
{
    QString result = text;
    for (qsizetype index = 0; index < result.size(); ++index) {
        const QChar character = result.at(index);
        if (character.isHighSurrogate() && index + 1 < result.size() && result.at(index + 1).isLowSurrogate())
            ++index;
        else if (character.isSurrogate())
            result[index] = QChar::ReplacementCharacter;
    }
    return result;
}

// Removes what (?is)<(script|style|iframe|object|svg|math)[^>]*>.*?</\1\s*> matches, left to right, in one
// pass. The pattern itself scans the rest of the text again for every opening tag that is never closed, so
// a megabyte of them would stall the paste for minutes. An opening tag's ">" is the first one after its
// name; once the closing tag of a name is missing after one point, it is missing after every later one.
// The text must be well-formed UTF-16: it is not checked again on every match.
QString withoutScriptElements(const QString& html)
{
    constexpr auto checked = QRegularExpression::DontCheckSubjectStringMatchOption;
    constexpr auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression opening(QStringLiteral("<(script|style|iframe|object|svg|math)"), options);
    Q_ASSERT(opening.isValid());
    // The closing tag matches the opening name's own spelling without regard to case, as the back reference does.
    std::map<QString, QRegularExpression> closings;
    QSet<QString> unclosed;

    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    qsizetype tagEnd = -1;
    for (qsizetype at = html.indexOf(QLatin1Char('<'), from); at >= 0; at = html.indexOf(QLatin1Char('<'), from)) {
        from = at + 1;
        const auto name = opening.match(html, at, QRegularExpression::NormalMatch,
                                        QRegularExpression::AnchorAtOffsetMatchOption | checked);
        if (!name.hasMatch())
            continue;
        if (tagEnd < name.capturedEnd())
            tagEnd = html.indexOf(QLatin1Char('>'), name.capturedEnd());
        if (tagEnd < 0)
            break;
        const QString spelling = name.captured(1);
        const QString folded = spelling.toCaseFolded();
        if (unclosed.contains(folded))
            continue;
        auto closing = closings.find(spelling);
        if (closing == closings.end()) {
            const QString pattern =
                QStringLiteral("</") + QRegularExpression::escape(spelling) + QStringLiteral("\\s*>");
            closing = closings.emplace(spelling, QRegularExpression(pattern, options)).first;
        }
        const auto close = closing->second.match(html, tagEnd + 1, QRegularExpression::NormalMatch, checked);
        if (!close.hasMatch()) {
            unclosed.insert(folded);
            continue;
        }
        result += QStringView(html).mid(copied, at - copied);
        copied = from = close.capturedEnd();
    }
    result += QStringView(html).mid(copied);
    return result;
}

} // namespace

const QFont& baseFont()
{
    static const QFont font = [] {
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPixelSize(15);
        return system;
    }();
    return font;
}

QFont headingFont(const QString& type)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(static_cast<int>(24 - 2 * headingLevel(type)));
    font.setWeight(QFont::DemiBold);
    return font;
}

RichDocument document(const QTextDocument& text)
{
    if (text.isEmpty())
        return RichDocument::fromText(QString());

    std::vector<RichBlock> blocks;
    QString plain;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const BlockContent content(block);
        const QString& blockText = content.text;
        if (block != text.begin())
            plain += QLatin1Char('\n');
        plain += blockText;
        // A Qt block is one paragraph, except that a next-line character inside it also ends one.
        qsizetype start = 0;
        while (start <= blockText.size()) {
            qsizetype end = blockText.indexOf(QChar(0x0085), start);
            end = end < 0 ? blockText.size() : end + 1;
            qsizetype cut = end;
            while (cut > start && isNewline(blockText.at(cut - 1)))
                --cut;
            if (cut > start)
                blocks.push_back(blockOf(block, content, start, cut));
            if (end >= blockText.size())
                break;
            start = end;
        }
    }
    if (blocks.empty())
        return RichDocument::fromText(plain);
    return RichDocument(std::move(blocks));
}

std::unique_ptr<QTextDocument> attributed(const RichDocument& document)
{
    auto result = std::make_unique<QTextDocument>();
    result->setUndoRedoEnabled(false);
    result->setDefaultFont(baseFont());
    QTextCursor cursor(result.get());
    // One edit: Qt otherwise redoes its bookkeeping of the whole block after every run inserted into it.
    cursor.beginEditBlock();

    QTextCharFormat separatorFormat;
    separatorFormat.setFont(baseFont(), QTextCharFormat::FontPropertiesAll);

    std::map<qint64, qint64> counters;
    bool firstBlock = true;
    for (const RichBlock& block : document.blocks) {
        const bool isItem = block.type == QLatin1String("li");
        const qint64 indent = std::clamp<qint64>(block.indent.value_or(0), 0, kMaxIndent);
        qint64 headIndent = indent;
        qint64 firstLineIndent = indent;

        QTextBlockFormat paragraph;
        paragraph.setLineHeight(kLineSpacing, QTextBlockFormat::LineDistanceHeight);
        if (const auto alignment = alignmentFor(block.align))
            paragraph.setAlignment(*alignment);

        const QFont font = block.type.startsWith(QLatin1Char('h')) ? headingFont(block.type) : baseFont();
        QTextCharFormat textFormat;
        textFormat.setFont(font, QTextCharFormat::FontPropertiesAll);
        textFormat.setProperty(TextConventions::BlockProperty, block.type);
        textFormat.setProperty(TextConventions::IndentProperty, indent);

        QString marker;
        if (!isItem) {
            counters.clear();
        } else {
            const qint64 depth = std::clamp<qint64>(block.depth.value_or(0), 0, kMaxRenderedDepth);
            const bool decimal = block.list == QLatin1String("ol");
            paragraph.setProperty(TextConventions::ListLevelsProperty,
                                  static_cast<int>(std::min(depth, kMaxListLevels - 1) + 1));
            paragraph.setProperty(TextConventions::ListDecimalProperty, decimal);
            counters.erase(counters.upper_bound(depth), counters.end());
            const qint64 number = ++counters[depth];
            marker = decimal ? QString::number(number) + QLatin1Char('.') : QStringLiteral("•");
            headIndent = std::max(indent, (depth + 1) * kListIndentStep);
            firstLineIndent = depth * kListIndentStep;
        }
        paragraph.setLeftMargin(static_cast<qreal>(headIndent));
        paragraph.setTextIndent(static_cast<qreal>(firstLineIndent - headIndent));

        if (firstBlock) {
            cursor.setBlockFormat(paragraph);
            cursor.setBlockCharFormat(separatorFormat);
        } else {
            cursor.insertBlock(QTextBlockFormat(), separatorFormat);
            cursor.insertBlock(paragraph, separatorFormat);
        }
        firstBlock = false;

        if (isItem) {
            QTextCharFormat markerFormat = textFormat;
            markerFormat.setProperty(TextConventions::BlockProperty, QStringLiteral("li"));
            cursor.insertText(QLatin1Char('\t') + marker + QLatin1Char('\t'), markerFormat);
        }
        for (const RichRun& run : block.runs) {
            QTextCharFormat format = textFormat;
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
            if (run.link && isShownLink(*run.link)) {
                format.setAnchor(true);
                format.setAnchorHref(*run.link);
            }
            cursor.insertText(run.text, format);
        }
    }
    cursor.endEditBlock();
    result->setUndoRedoEnabled(true);
    result->setModified(false);
    return result;
}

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

QByteArray sanitizedHTML(const QString& html)
{
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression comment(QStringLiteral("(?s)<!--.*?-->"), unicode);
    static const QRegularExpression tag(QStringLiteral("(?is)<[^>]*>"), unicode);
    // "." stops at every line terminator (CR, vertical tab, form feed, next line, line and paragraph separator
    // as well as LF), so a tag whose name is followed by any of them is dropped whole.
    static const QRegularExpression name(
        QStringLiteral("(*ANY)") + QRegularExpression::anchoredPattern(QStringLiteral("</?\\s*([A-Za-z0-9]+).*")),
        unicode);
    static const QRegularExpression styleAttribute(QStringLiteral("(?is)style\\s*=\\s*[\"']([^\"']*)[\"']"), unicode);
    static const QRegularExpression href(QStringLiteral("(?is)href\\s*=\\s*[\"']([^\"'<>]+)[\"']"), unicode);
    static const QRegularExpression styleValue(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9#(),.% -]{1,50}")), unicode);
    static const QSet<QString> tags = {
        QStringLiteral("p"),          QStringLiteral("div"),    QStringLiteral("span"),   QStringLiteral("br"),
        QStringLiteral("b"),          QStringLiteral("strong"), QStringLiteral("i"),      QStringLiteral("em"),
        QStringLiteral("u"),          QStringLiteral("s"),      QStringLiteral("strike"), QStringLiteral("ul"),
        QStringLiteral("ol"),         QStringLiteral("li"),     QStringLiteral("h1"),     QStringLiteral("h2"),
        QStringLiteral("h3"),         QStringLiteral("h4"),     QStringLiteral("h5"),     QStringLiteral("h6"),
        QStringLiteral("blockquote"), QStringLiteral("a")};
    static const QSet<QString> properties = {QStringLiteral("font-weight"),      QStringLiteral("font-style"),
                                             QStringLiteral("text-decoration"),  QStringLiteral("color"),
                                             QStringLiteral("background-color"), QStringLiteral("text-align"),
                                             QStringLiteral("margin-left")};
    Q_ASSERT(comment.isValid() && tag.isValid() && name.isValid() && styleAttribute.isValid() && href.isValid() &&
             styleValue.isValid());

    QString text = withoutScriptElements(wellFormed(html));
    text.remove(comment);

    const auto styleOf = [&](const QString& tagText) -> QString {
        const auto match = styleAttribute.match(tagText);
        if (!match.hasMatch())
            return {};
        QStringList kept;
        for (const QString& piece : match.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Split once at the first ":" after any leading ones, dropping empty sides.
            QStringList sides;
            qsizetype at = 0;
            while (at < piece.size() && piece.at(at) == QLatin1Char(':'))
                ++at;
            const qsizetype colon = piece.indexOf(QLatin1Char(':'), at);
            if (colon < 0) {
                sides << piece.mid(at);
            } else {
                sides << piece.mid(at, colon - at);
                if (colon + 1 < piece.size())
                    sides << piece.mid(colon + 1);
            }
            sides.removeAll(QString());
            if (sides.size() != 2)
                continue;
            const QString property = Unicode::trimmed(sides.at(0)).toLower();
            const QString value = Unicode::trimmed(sides.at(1)).toLower();
            if (!properties.contains(property) || !styleValue.match(value).hasMatch() ||
                value.contains(QLatin1String("url")) || value.contains(QLatin1String("expression")))
                continue;
            kept << property + QLatin1Char(':') + value;
        }
        return QStringLiteral(" style=\"") + kept.join(QLatin1Char(';')) + QLatin1Char('"');
    };
    const auto linkOf = [&](const QString& tagText) -> QString {
        const auto match = href.match(tagText);
        if (!match.hasMatch())
            return {};
        const QString value = match.captured(1);
        const QUrl url(value, QUrl::TolerantMode);
        if (!url.isValid() || url.scheme().isEmpty() || !isKeptScheme(url.scheme().toLower()))
            return {};
        return QStringLiteral(" href=\"") + value + QLatin1Char('"');
    };

    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
        const QString tagText = match.captured();
        const auto nameMatch = name.match(tagText);
        const QString tagName = (nameMatch.hasMatch() ? nameMatch.captured(1) : tagText).toLower();
        if (!tags.contains(tagName))
            continue;
        if (tagText.startsWith(QLatin1String("</"))) {
            result += QLatin1String("</") + tagName + QLatin1Char('>');
            continue;
        }
        result += QLatin1Char('<') + tagName + styleOf(tagText);
        if (tagName == QLatin1String("a"))
            result += linkOf(tagText);
        result += QLatin1Char('>');
    }
    result += QStringView(text).mid(copied);

    return (QStringLiteral("<html><meta charset=\"utf-8\"><body>") + result + QStringLiteral("</body></html>"))
        .toUtf8();
}

std::unique_ptr<QTextDocument> readSanitizedHTML(const QByteArray& sanitized)
{
    auto text = std::make_unique<ResourceFreeDocument>();
    text->setUndoRedoEnabled(false);
    text->setHtml(QString::fromUtf8(sanitized));
    const QString objectCharacter(QChar::ObjectReplacementCharacter);
    for (QTextCursor found = text->find(objectCharacter); !found.isNull(); found = text->find(objectCharacter, found))
        found.removeSelectedText();
    return text;
}

RtfCodec ourRtfCodec()
{
    return {
        [](const QByteArray& rtf) -> std::unique_ptr<QTextDocument> {
            auto text = std::make_unique<QTextDocument>();
            if (RtfReader::read(rtf, *text) != RtfReader::Status::ok)
                return nullptr;
            return text;
        },
        [](const QTextDocument& text) -> std::optional<QByteArray> { return RtfWriter::write(text); },
    };
}

void installRtfCodec(RtfCodec codec)
{
    rtfCodec() = std::move(codec);
}

std::unique_ptr<QTextDocument> read(const QMimeData* data)
{
    if (!data)
        return nullptr;
    const RtfCodec& codec = rtfCodec();
    if (codec.read && data->hasFormat(QLatin1String(kRtfMimeType))) {
        const QByteArray rtf = data->data(QLatin1String(kRtfMimeType));
        if (rtf.size() <= kMaxRtfBytes) {
            if (const auto text = codec.read(rtf))
                return normalised(*text);
        }
    }
    if (data->hasHtml()) {
        const QString html = data->html();
        // UTF-8 never takes fewer bytes than UTF-16 code units, so a long string is refused unencoded.
        if (html.size() <= kMaxHtmlBytes && html.toUtf8().size() <= kMaxHtmlBytes)
            return normalised(*readSanitizedHTML(sanitizedHTML(html)));
    }
    if (data->hasText())
        return attributed(RichDocument::fromText(data->text()));
    return nullptr;
}

std::unique_ptr<QTextDocument> paste()
{
    return read(QGuiApplication::clipboard()->mimeData());
}

std::unique_ptr<QMimeData> mimeData(const RichDocument& document)
{
    const auto text = attributed(document);
    auto data = std::make_unique<QMimeData>();
    data->setText(document.text());
    if (const RtfCodec& codec = rtfCodec(); codec.write) {
        if (const auto rtf = codec.write(*text))
            data->setData(QLatin1String(kRtfMimeType), *rtf);
    }
    data->setHtml(text->toHtml());
    return data;
}

void copy(const RichDocument& document)
{
    QGuiApplication::clipboard()->setMimeData(mimeData(document).release());
}

} // namespace lorvane::RichBridge
