#include "text/html/HtmlSanitizer.h"

#include "core/document/Unicode.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <map>
#include <optional>

namespace lorvane {

namespace {

// Reading HTML must never reach out for anything. The sanitiser leaves no tag it does not know, but should
// one ever slip through, every resource request is still answered with nothing. The document's own
// provider answers first, so no application-wide provider is consulted either.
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

// The text with every unpaired surrogate replaced by U+FFFD. The regular expressions refuse to look at
// malformed UTF-16 at all, so a single stray surrogate would otherwise let the whole HTML through unsanitised.
QString wellFormed(const QString& text)
{
    // Nearly every text has no surrogate at all, which a plain pass over its code units, a block at a time,
    // finds quickly.
    const auto* const units = reinterpret_cast<const char16_t*>(text.constData());
    constexpr qsizetype kBlock = 64;
    bool surrogates = false;
    for (qsizetype start = 0; start < text.size() && !surrogates; start += kBlock) {
        const qsizetype end = std::min(text.size(), start + kBlock);
        for (qsizetype index = start; index < end; ++index)
            surrogates |= (units[index] & 0xF800) == 0xD800;
    }
    if (!surrogates)
        return text;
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

// The elements that (?is)<(script|style|iframe|object|svg|math)[^>]*>.*?</\1\s*> matches, left to right,
// in one pass, each from its opening "<" to the end of its closing tag. The pattern itself scans the rest of
// the text again for every opening tag that is never closed, so a megabyte of them would stall the paste
// for minutes. An opening tag's ">" is the first one after its name; once the closing tag of a name is
// missing after one point, it is missing after every later one. The text must be well-formed UTF-16: it is
// not checked again on every match.
class ScriptElements
{
public:
    struct Element
    {
        qsizetype start;
        qsizetype end;
    };

    /// With `whole` false, `html` is only the beginning of a page: an element whose end it does not hold is
    /// taken to go on to its end, the last one given.
    explicit ScriptElements(const QString& html, bool whole = true) : m_html(html), m_whole(whole) {}

    /// The next element that starts before `before`, or nothing when there is none; a later call goes on
    /// from there, or from the end of the element returned.
    std::optional<Element> next(qsizetype before)
    {
        constexpr auto checked = QRegularExpression::DontCheckSubjectStringMatchOption;
        constexpr auto options =
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
        static const QRegularExpression opening(QStringLiteral("<(script|style|iframe|object|svg|math)"), options);
        Q_ASSERT(opening.isValid());
        while (!m_done) {
            const qsizetype at = m_html.indexOf(QLatin1Char('<'), m_from);
            if (at < 0) {
                m_done = true;
                break;
            }
            if (at >= before)
                break;
            m_from = at + 1;
            const auto name = opening.match(m_html, at, QRegularExpression::NormalMatch,
                                            QRegularExpression::AnchorAtOffsetMatchOption | checked);
            if (!name.hasMatch())
                continue;
            if (m_tagEnd < name.capturedEnd())
                m_tagEnd = m_html.indexOf(QLatin1Char('>'), name.capturedEnd());
            if (m_tagEnd < 0) {
                m_done = true;
                if (!m_whole)
                    return Element{at, m_html.size()};
                break;
            }
            const QString spelling = name.captured(1);
            const QString folded = spelling.toCaseFolded();
            if (m_unclosed.contains(folded))
                continue;
            // The closing tag matches the opening name's own spelling without regard to case, as the back
            // reference does.
            auto closing = m_closings.find(spelling);
            if (closing == m_closings.end()) {
                const QString pattern =
                    QStringLiteral("</") + QRegularExpression::escape(spelling) + QStringLiteral("\\s*>");
                closing = m_closings.emplace(spelling, QRegularExpression(pattern, options)).first;
            }
            const auto close = closing->second.match(m_html, m_tagEnd + 1, QRegularExpression::NormalMatch, checked);
            if (!close.hasMatch()) {
                if (!m_whole) {
                    m_done = true;
                    return Element{at, m_html.size()};
                }
                m_unclosed.insert(folded);
                continue;
            }
            m_from = close.capturedEnd();
            return Element{at, m_from};
        }
        return std::nullopt;
    }

private:
    const QString& m_html;
    bool m_whole;
    qsizetype m_from = 0;
    qsizetype m_tagEnd = -1;
    bool m_done = false;
    std::map<QString, QRegularExpression> m_closings;
    QSet<QString> m_unclosed;
};

// The text without its script elements. Once `stop` is requested, what is returned is of no use.
QString withoutScriptElements(const QString& html, const std::stop_token& stop)
{
    constexpr qsizetype kPiece = 65'536;
    ScriptElements elements(html);
    QString result;
    qsizetype copied = 0;
    // The elements are looked for a piece at a time, so that a stop is seen between pieces.
    for (qsizetype reach = std::min(html.size(), kPiece); !stop.stop_requested();) {
        if (const auto element = elements.next(reach)) {
            result += QStringView(html).mid(copied, element->start - copied);
            copied = element->end;
            continue;
        }
        if (reach == html.size())
            break;
        reach = std::min(html.size(), reach + kPiece);
    }
    result += QStringView(html).mid(copied);
    return result;
}

// The text without what (?s)<!--.*?--> matches, left to right. The pattern would go through the rest of the
// text again from every "<!--" when no "-->" follows it, and cannot be stopped; once no "-->" follows one
// opening, none follows any later one either. Once `stop` is requested, what is returned is of no use.
QString withoutComments(const QString& text, const std::stop_token& stop)
{
    const QLatin1String opening("<!--");
    const QLatin1String closing("-->");
    QString result;
    qsizetype copied = 0;
    qsizetype comments = 0;
    for (;;) {
        if (++comments % 1024 == 0 && stop.stop_requested())
            break;
        const qsizetype start = text.indexOf(opening, copied);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(closing, start + opening.size());
        if (end < 0)
            break;
        if (copied == 0 && result.isEmpty())
            result.reserve(text.size());
        result += QStringView(text).sliced(copied, start - copied);
        copied = end + closing.size();
    }
    if (copied == 0)
        return text;
    result += QStringView(text).sliced(copied);
    return result;
}

// Text between tags, with every "<" written as a character reference. Only a "<" that no ">" follows
// is left there by the tag pattern; copied through as it is, the wrapper's closing tags would complete it
// into a live tag ("x<img src=..." becomes an image that loads a file).
QString asText(QStringView text)
{
    QString result = text.toString();
    result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return result;
}

// Counts, in the text left once the script elements are gone, characters that surely show once the rest of
// the sanitising has dropped comments and tags and the document has read what is left. Only printable
// ASCII counts: two of them never share a user-perceived character, whatever marks or joiners come between,
// so the count never exceeds the document's characters. Left out are white space (joined and trimmed), "<"
// and ">", digits and the punctuation of list numbers (a list item's leading number is dropped with its
// tabs), and the characters after each "&" up to its ";" (nine at most), which the reader may take with it
// as a character reference. Nothing that may be inside a comment or a tag counts: a comment that is never
// closed, or a "<" that no ">" follows, leaves the rest uncounted.
class ShownCharacters
{
public:
    qint64 count() const { return m_count; }

    /// Reads the next piece of the text; stops once the count is past `enough`.
    void read(QStringView piece, qint64 enough)
    {
        for (const QChar character : piece) {
            if (m_count > enough)
                return;
            take(character.unicode());
        }
    }

private:
    static constexpr int kEntityReach = 9;

    static bool counts(char16_t c)
    {
        if (c <= u' ' || c >= 0x7F)
            return false;
        if (c >= u'0' && c <= u'9')
            return false;
        switch (c) {
        case u'<':
        case u'>':
        case u'&':
        case u'.':
        case u')':
        case u'-':
            return false;
        default:
            return true;
        }
    }

    void take(char16_t c)
    {
        // Comments go before tags, wherever they start, a tag's inside included.
        if (m_inComment) {
            if (c == u'>' && m_dashes >= 2)
                m_inComment = false;
            m_dashes = c == u'-' ? m_dashes + 1 : 0;
            return;
        }
        if (c == u'<') {
            m_opening = 1;
            m_beforeOpening = m_inTag;
        } else if ((m_opening == 1 && c == u'!') || ((m_opening == 2 || m_opening == 3) && c == u'-')) {
            ++m_opening;
        } else {
            m_opening = 0;
        }
        if (m_opening == 4) {
            m_opening = 0;
            m_inComment = true;
            m_dashes = 0;
            m_inTag = m_beforeOpening;
            return;
        }
        if (m_inTag) {
            m_inTag = c != u'>';
            return;
        }
        if (c == u'<') {
            m_inTag = true;
            return;
        }
        if (c == u'&') {
            m_entityLeft = kEntityReach;
            return;
        }
        if (m_entityLeft > 0) {
            // A reference ends with its ";": what follows is read as text whether or not it was one.
            m_entityLeft = c == u';' ? 0 : m_entityLeft - 1;
            return;
        }
        if (counts(c))
            ++m_count;
    }

    qint64 m_count = 0;
    bool m_inTag = false;
    bool m_inComment = false;
    // How much of "<!--" the text ends with, and whether a tag was open before its "<".
    int m_opening = 0;
    bool m_beforeOpening = false;
    int m_dashes = 0;
    int m_entityLeft = 0;
};

} // namespace

qint64 HtmlSanitizer::shownCharactersAtLeast(const QString& html, qint64 enough, bool whole,
                                             const std::stop_token& stop)
{
    // The text is looked at a piece at a time, so that a page far over `enough` is done with after its first
    // pieces; the script elements are found as far as each piece reaches.
    constexpr qsizetype kPiece = 65'536;
    const QString text = wellFormed(html);
    ScriptElements elements(text, whole);
    ShownCharacters shown;
    qsizetype from = 0;
    while (from < text.size() && shown.count() <= enough && !stop.stop_requested()) {
        const qsizetype reach = std::min(text.size(), from + kPiece);
        if (const auto element = elements.next(reach)) {
            shown.read(QStringView(text).sliced(from, element->start - from), enough);
            from = element->end;
        } else {
            shown.read(QStringView(text).sliced(from, reach - from), enough);
            from = reach;
        }
    }
    return shown.count();
}

bool HtmlSanitizer::isKeptScheme(const QString& scheme)
{
    return scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto");
}

QByteArray HtmlSanitizer::sanitize(const QString& html)
{
    return *sanitize(html, -1, {});
}

std::optional<QByteArray> HtmlSanitizer::sanitize(const QString& html, qsizetype maxTags, const std::stop_token& stop)
{
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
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
    Q_ASSERT(tag.isValid() && name.isValid() && styleAttribute.isValid() && href.isValid() && styleValue.isValid());

    QString text = withoutScriptElements(wellFormed(html), stop);
    text = withoutComments(text, stop);
    if (stop.stop_requested())
        return std::nullopt;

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

    // Tables are not kept, but their cells must not run together: a row becomes a paragraph, its cells
    // are set apart by tabs, and a cell's own paragraphs by spaces.
    static const QSet<QString> blockTags = {QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("ul"),
                                            QStringLiteral("ol"), QStringLiteral("li"),  QStringLiteral("h1"),
                                            QStringLiteral("h2"), QStringLiteral("h3"),  QStringLiteral("h4"),
                                            QStringLiteral("h5"), QStringLiteral("h6"),  QStringLiteral("blockquote")};
    bool inCell = false;
    int cellsInRow = 0;

    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    qsizetype keptTags = 0;
    qsizetype tagsSeen = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        // Looked at once per run of tags: often enough to end within milliseconds, rarely enough to cost nothing.
        if (++tagsSeen % 1024 == 0 && stop.stop_requested())
            return std::nullopt;
        if (maxTags >= 0 && keptTags > maxTags)
            return std::nullopt;
        const auto match = it.next();
        result += asText(QStringView(text).mid(copied, match.capturedStart() - copied));
        copied = match.capturedEnd();
        const QString tagText = match.captured();
        const auto nameMatch = name.match(tagText);
        const QString tagName = (nameMatch.hasMatch() ? nameMatch.captured(1) : tagText).toLower();
        const bool closing = tagText.startsWith(QLatin1String("</"));
        if (tagName == QLatin1String("tr")) {
            ++keptTags;
            result += closing ? QLatin1String("</p>") : QLatin1String("<p>");
            inCell = false;
            cellsInRow = 0;
            continue;
        }
        if (tagName == QLatin1String("td") || tagName == QLatin1String("th")) {
            if (!closing && cellsInRow++ > 0) {
                // The reader keeps a tab only inside an element of its own.
                keptTags += 2;
                result += QLatin1String("&#9;");
            }
            inCell = !closing;
            continue;
        }
        if (inCell && (blockTags.contains(tagName) || tagName == QLatin1String("br"))) {
            if (closing || tagName == QLatin1String("br"))
                result += QLatin1Char(' ');
            continue;
        }
        if (!tags.contains(tagName))
            continue;
        ++keptTags;
        if (closing) {
            result += QLatin1String("</") + tagName + QLatin1Char('>');
            continue;
        }
        result += QLatin1Char('<') + tagName + styleOf(tagText);
        if (tagName == QLatin1String("a"))
            result += linkOf(tagText);
        result += QLatin1Char('>');
    }
    if (maxTags >= 0 && keptTags > maxTags)
        return std::nullopt;
    result += asText(QStringView(text).mid(copied));

    return (QStringLiteral("<html><meta charset=\"utf-8\"><body>") + result + QStringLiteral("</body></html>"))
        .toUtf8();
}

namespace {

// Points per unit of the lengths office programs write for margins. One point is one pixel of ours.
qreal pointsPer(QStringView unit)
{
    if (unit == u"in")
        return 72;
    if (unit == u"cm")
        return 72 / 2.54;
    if (unit == u"mm")
        return 72 / 25.4;
    if (unit == u"pc")
        return 12;
    return 1; // pt
}

// Qt's HTML reader knows neither the strike element nor margins in physical units, both of which office
// programs write; sanitised markup says the same in the forms it knows. Only tags are touched: the
// sanitiser rebuilt every one of them, so their attributes have a fixed shape.
QString qtReadableHTML(const QString& sanitized)
{
    static const QRegularExpression strike(QStringLiteral("<(/?)strike(?=[ >])"));
    static const QRegularExpression styledTag(QStringLiteral("<[a-z0-9]+ style=\"([^\"]*)\""));
    static const QRegularExpression margin(
        QStringLiteral("(^|;)margin-left:(-?[0-9]*\\.?[0-9]+)(pt|in|cm|mm|pc)(?=;|$)"));
    QString html = sanitized;
    html.replace(strike, QStringLiteral("<\\1s"));
    // Qt's reader turns a tab into a space like any white space, unless told to keep it: table cells would
    // run together again.
    html.replace(QLatin1String("&#9;"), QLatin1String("<span style=\"white-space:pre\">&#9;</span>"));
    QString result;
    result.reserve(html.size());
    qsizetype copied = 0;
    for (auto it = styledTag.globalMatch(html); it.hasNext();) {
        const auto tag = it.next();
        QString style = tag.captured(1);
        const auto length = margin.match(style);
        if (!length.hasMatch())
            continue;
        const qreal points = length.captured(2).toDouble() * pointsPer(length.capturedView(3));
        style.replace(length.capturedStart(), length.capturedLength(),
                      length.captured(1) + QStringLiteral("margin-left:") + QString::number(points, 'f', 2) +
                          QStringLiteral("px"));
        result += QStringView(html).mid(copied, tag.capturedStart(1) - copied);
        result += style;
        copied = tag.capturedEnd(1);
    }
    result += QStringView(html).mid(copied);
    return result;
}

} // namespace

std::unique_ptr<QTextDocument> HtmlSanitizer::read(const QByteArray& sanitized)
{
    auto text = std::make_unique<ResourceFreeDocument>();
    text->setUndoRedoEnabled(false);
    text->setHtml(qtReadableHTML(QString::fromUtf8(sanitized)));
    const QString objectCharacter(QChar::ObjectReplacementCharacter);
    for (QTextCursor found = text->find(objectCharacter); !found.isNull(); found = text->find(objectCharacter, found))
        found.removeSelectedText();
    return text;
}
} // namespace lorvane
