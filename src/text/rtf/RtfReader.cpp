/*
 * Turns RTF bytes into the blocks and formatted text of a QTextDocument in one forward pass. A
 * stack of group states holds the formatting in force: braces push and pop it, control words
 * change its top, and the top's destination decides whether text joins the body, fills a side
 * buffer or is dropped. Body text gathers as runs in one pending paragraph, written when the
 * paragraph ends, because the formatting that counts is the one in force there. Plain bytes wait
 * undecoded until a control word, a brace or a new code page, so multi-byte characters decode
 * whole. A status other than ok ends the pass.
 */
#include "text/rtf/RtfReader.h"

#include "text/rtf/RtfListFormats.h"
#include "text/documents/Twips.h"
#include "text/FreshDocument.h"
#include "text/rtf/RtfCodePage.h"
#include "text/TextConventions.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lorvane {

namespace {

// RTF keywords are at most 32 letters; a longer one is malformed and read past as unknown.
constexpr int kMaxKeywordLength = 32;
// Parameters are 16- or 32-bit; more digits would overflow, so they are read past.
constexpr int kMaxParameterDigits = 10;
// Font names, field instructions, list markers and our private keys are short; longer text is cut.
constexpr qsizetype kMaxSideText = 4096;
// Entries of the font, colour, list and list-override tables.
constexpr std::size_t kMaxTableEntries = 4096;
// RTF lists have nine levels.
constexpr int kMaxListLevel = 8;
// \ucN counts fallback bytes; word processors write 0 to 2.
constexpr int kMaxUnicodeSkip = 255;
// 22 inches, the widest page RTF describes; larger indents are clamped.
constexpr int kMaxTwips = 31680;

// Where the text of a group goes. Nested groups inherit it, so a skipped group hides everything
// inside it until its closing brace.
enum class Destination {
    body,
    skip,
    fontTable,
    colorTable,
    fieldInstruction,
    listMarker,
    listTable,
    listOverrideTable,
    numbering,
    blockKey,
    indentKey,
};

// Control words after synonyms are merged, so several spellings can share one value and the parser
// handles them in one place.
enum class Keyword {
    unknown,
    // destinations
    rtf,
    fonttbl,
    colortbl,
    // Shared by the many groups whose whole content is dropped.
    skippedDestination,
    field,
    fldinst,
    fldrslt,
    listtext,
    pntext,
    listtable,
    listoverridetable,
    pn,
    lorvaneblock,
    lorvaneindent,
    // document
    ansi,
    mac,
    pc,
    pca,
    ansicpg,
    deff,
    uc,
    u,
    bin,
    // tables
    f,
    fcharset,
    cpg,
    red,
    green,
    blue,
    list,
    listlevel,
    levelnfc,
    listid,
    listoverride,
    // characters
    plain,
    b,
    i,
    ul,
    ulnone,
    strike,
    v,
    cf,
    // Reached from \cb, \highlight and \chcbpat alike, as all three carry a colour-table index.
    background,
    // special characters
    par,
    line,
    tab,
    emdash,
    endash,
    bullet,
    lquote,
    rquote,
    ldblquote,
    rdblquote,
    emspace,
    enspace,
    qmspace,
    zwj,
    zwnj,
    ltrmark,
    rtlmark,
    cell,
    row,
    // paragraphs
    pard,
    ql,
    qc,
    qr,
    qj,
    li,
    fi,
    ls,
    ilvl,
    pnlvl,
    pnlvlblt,
    pnlvlbody,
    // One value for the decimal, roman and letter styles of old numbering: what matters here is
    // that the item is numbered, not how.
    pnnumbered,
};

// Built once, on the first call. The keys are views of string literals, which live as long as the
// program, so no key can dangle. Lookup is case-sensitive, as RTF control words are.
const std::unordered_map<std::string_view, Keyword>& keywords()
{
    static const std::unordered_map<std::string_view, Keyword> table = [] {
        std::unordered_map<std::string_view, Keyword> map = {
            {"rtf", Keyword::rtf},
            {"fonttbl", Keyword::fonttbl},
            {"colortbl", Keyword::colortbl},
            {"field", Keyword::field},
            {"fldinst", Keyword::fldinst},
            {"fldrslt", Keyword::fldrslt},
            {"listtext", Keyword::listtext},
            {"pntext", Keyword::pntext},
            {"listtable", Keyword::listtable},
            {"listoverridetable", Keyword::listoverridetable},
            {"pn", Keyword::pn},
            {"lorvaneblock", Keyword::lorvaneblock},
            {"lorvaneindent", Keyword::lorvaneindent},
            {"ansi", Keyword::ansi},
            {"mac", Keyword::mac},
            {"pc", Keyword::pc},
            {"pca", Keyword::pca},
            {"ansicpg", Keyword::ansicpg},
            {"deff", Keyword::deff},
            {"uc", Keyword::uc},
            {"u", Keyword::u},
            {"bin", Keyword::bin},
            {"f", Keyword::f},
            {"fcharset", Keyword::fcharset},
            {"cpg", Keyword::cpg},
            {"red", Keyword::red},
            {"green", Keyword::green},
            {"blue", Keyword::blue},
            {"list", Keyword::list},
            {"listlevel", Keyword::listlevel},
            {"levelnfc", Keyword::levelnfc},
            {"levelnfcn", Keyword::levelnfc},
            {"listid", Keyword::listid},
            {"listoverride", Keyword::listoverride},
            {"plain", Keyword::plain},
            {"b", Keyword::b},
            {"i", Keyword::i},
            {"ul", Keyword::ul},
            {"ulnone", Keyword::ulnone},
            {"strike", Keyword::strike},
            {"striked", Keyword::strike},
            {"v", Keyword::v},
            {"cf", Keyword::cf},
            {"cb", Keyword::background},
            {"highlight", Keyword::background},
            {"chcbpat", Keyword::background},
            {"par", Keyword::par},
            {"page", Keyword::par},
            {"sect", Keyword::par},
            {"column", Keyword::par},
            {"line", Keyword::line},
            {"tab", Keyword::tab},
            {"emdash", Keyword::emdash},
            {"endash", Keyword::endash},
            {"bullet", Keyword::bullet},
            {"lquote", Keyword::lquote},
            {"rquote", Keyword::rquote},
            {"ldblquote", Keyword::ldblquote},
            {"rdblquote", Keyword::rdblquote},
            {"emspace", Keyword::emspace},
            {"enspace", Keyword::enspace},
            {"qmspace", Keyword::qmspace},
            {"zwj", Keyword::zwj},
            {"zwnj", Keyword::zwnj},
            {"ltrmark", Keyword::ltrmark},
            {"rtlmark", Keyword::rtlmark},
            {"cell", Keyword::cell},
            {"nestcell", Keyword::cell},
            {"row", Keyword::row},
            {"nestrow", Keyword::row},
            {"pard", Keyword::pard},
            {"ql", Keyword::ql},
            {"qc", Keyword::qc},
            {"qr", Keyword::qr},
            {"qj", Keyword::qj},
            {"qd", Keyword::qj},
            {"li", Keyword::li},
            {"lin", Keyword::li},
            {"fi", Keyword::fi},
            {"ls", Keyword::ls},
            {"ilvl", Keyword::ilvl},
            {"pnlvl", Keyword::pnlvl},
            {"pnlvlblt", Keyword::pnlvlblt},
            {"pnlvlbody", Keyword::pnlvlbody},
            {"pndec", Keyword::pnnumbered},
            {"pnucrm", Keyword::pnnumbered},
            {"pnlcrm", Keyword::pnnumbered},
            {"pnucltr", Keyword::pnnumbered},
            {"pnlcltr", Keyword::pnnumbered},
        };
        // Underline variants all read as underline; the model knows one style.
        for (const char* variant :
             {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd", "ulthdash",
              "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            map.emplace(variant, Keyword::ul);
        // Destinations whose content is not document text, written without the \* marker by old producers.
        for (const char* destination : {"stylesheet", "info",         "pict",     "object",      "header",
                                        "headerl",    "headerr",      "headerf",  "footer",      "footerl",
                                        "footerr",    "footerf",      "footnote", "annotation",  "xe",
                                        "tc",         "txe",          "rxe",      "shp",         "shpinst",
                                        "shppict",    "nonshppict",   "do",       "themedata",   "colorschememapping",
                                        "datastore",  "latentstyles", "xmlnstbl", "revtbl",      "rsidtbl",
                                        "generator",  "filetbl",      "private",  "template",    "pntxta",
                                        "pntxtb",     "comment",      "ftnsep",   "ftnsepc",     "ftncn",
                                        "aftnsep",    "aftnsepc",     "aftncn",   "pgdsctbl",    "userprops",
                                        "docvar",     "bkmkstart",    "bkmkend",  "atnid",       "atnauthor",
                                        "atndate",    "atnref",       "objdata",  "listpicture", "mmathPr",
                                        "leveltext",  "levelnumbers", "listname", "falt",        "panose",
                                        "fontemb",    "fontfile"})
            map.emplace(destination, Keyword::skippedDestination);
        return map;
    }();
    return table;
}

// An empty word, which readControl passes for an overlong keyword, is not in the table and so
// comes out as unknown.
Keyword keywordOf(std::string_view word)
{
    const auto& table = keywords();
    const auto found = table.find(word);
    return found == table.end() ? Keyword::unknown : found->second;
}

// Tells which words may follow \* and still be read. A \* group that starts with another word is
// skipped whole, so a new destination written with \* must be added here as well as to the table.
bool isDestination(Keyword keyword)
{
    switch (keyword) {
    case Keyword::fonttbl:
    case Keyword::colortbl:
    case Keyword::skippedDestination:
    case Keyword::field:
    case Keyword::fldinst:
    case Keyword::fldrslt:
    case Keyword::listtext:
    case Keyword::pntext:
    case Keyword::listtable:
    case Keyword::listoverridetable:
    case Keyword::pn:
    case Keyword::lorvaneblock:
    case Keyword::lorvaneindent:
        return true;
    default:
        return false;
    }
}

// Formatting of a stretch of text. Equality decides whether new text joins the previous run, so a
// member added here splits runs without further work.
struct CharacterState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Text under \v is dropped in bodyText; it does not reach the document as hidden text.
    bool hidden = false;
    int foreground = 0; // colour-table index; 0 is the automatic colour
    int background = 0;
    // Target of the field whose result is being read, empty outside links. It survives \plain.
    QString link;

    bool operator==(const CharacterState& other) const = default;
};

// Paragraph formatting, reset as a whole by \pard. It is read when the paragraph ends, so a word
// in the middle of a paragraph still affects all of it.
struct ParagraphState
{
    int leftIndent = 0; // twips
    int firstIndent = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int listOverride = 0;    // \ls, 0 outside lists
    int listLevel = 0;       // \ilvl
    int numberingLevel = -1; // old-style \pn numbering; -1 outside it
    // Absent when the numbering words did not say which kind it is; the look of the marker text
    // then decides.
    std::optional<bool> numberingNumbered;
    // Key taken from a lorvaneblock group. When it is absent, list items fall back to "li" and
    // other paragraphs carry no block property.
    std::optional<QString> block;
    std::optional<qint64> indent;
};

// Everything a brace saves and restores. A new group starts as a copy of its parent, so changes
// made inside end with the group.
struct GroupState
{
    Destination destination = Destination::body;
    // True in the group whose control word entered the destination, false in groups nested in it,
    // so the work done at the closing brace happens once and not at an inner brace.
    bool opensDestination = false;
    CharacterState characters;
    ParagraphState paragraph;
    // Negative while no font is chosen; codePage() then uses the document's default font.
    int font = -1;
    int unicodeSkip = 1;
};

// Fonts matter here for decoding bytes; names and faces are not kept.
struct Font
{
    std::optional<int> codePage;
};

struct ListDefinition
{
    qint64 id = 0;
    // Number format by level, in the order the \listlevel groups appear, so the index is the \ilvl
    // value.
    std::vector<int> levelFormats;
};

// Links the number a paragraph gives with \ls to the identifier of a list definition.
struct ListOverride
{
    qint64 listId = 0;
    qint64 number = 0;
};

// An open field, kept from its \field word until its group closes, so that the result group can
// find the link the instruction group gave.
struct Field
{
    // Size of the group stack when \field was read. The entry is dropped once the stack is smaller
    // than this.
    std::size_t depth = 0;
    QString link;
};

struct Run
{
    QString text;
    CharacterState characters;
};

struct PendingParagraph
{
    std::vector<Run> runs;
    // Present as soon as a marker group was read, even with empty text, and its presence alone can
    // make the paragraph a list item.
    std::optional<QString> marker;

    bool isEmpty() const { return runs.empty() && !marker; }
};

// Bullets the editor strips as list markers; other bullet glyphs (from symbol fonts) are mapped onto them.
bool isKnownBullet(const QString& marker)
{
    // The size test comes first: it keeps at(0) off an empty string and rejects longer markers.
    static const QString bullets = QStringLiteral("\u2022\u25e6\u25aa\u2023\u2043-");
    return marker.size() == 1 && bullets.contains(marker.at(0));
}

// Maps a marker onto one of the known bullets, so the result satisfies isKnownBullet whatever
// comes in. A lowercase "o" becomes the hollow bullet, and an empty or unrecognised marker the
// round one.
QString normalisedBullet(const QString& marker)
{
    if (isKnownBullet(marker))
        return marker;
    if (marker == QLatin1String("o") || marker == QStringLiteral("\u25cb"))
        return QStringLiteral("\u25e6");
    if (marker == QStringLiteral("\u00a7") || marker == QStringLiteral("\u25a0"))
        return QStringLiteral("\u25aa");
    if (marker == QStringLiteral("\u2013") || marker == QStringLiteral("\u2014"))
        return QStringLiteral("-");
    return QStringLiteral("\u2022");
}

// Used when neither the list table nor the \pn words say what kind of item it is. "12", "3." and
// "iv)" count as numbers; a bare letter does not, so an "o" used as a bullet stays a bullet.
bool looksNumbered(const QString& marker)
{
    static const QRegularExpression numbered(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+[.)]?|[A-Za-z]{1,6}[.)]")));
    return numbered.match(marker).hasMatch();
}

// The target of a HYPERLINK field instruction: its first argument, with "\l" bookmarks as fragments.
QString hyperlinkTarget(const QString& instruction)
{
    // Splits the instruction at spaces, keeping quoted text as one token. HYPERLINK "a.html" \l
    // "top" gives four tokens and the result a.html#top. The flag remembers the quotes, so that a
    // quoted argument starting with a backslash is not taken for an option.
    std::vector<std::pair<QString, bool>> tokens; // text, quoted
    qsizetype at = 0;
    const qsizetype size = instruction.size();
    while (at < size) {
        while (at < size && instruction.at(at).isSpace())
            ++at;
        if (at >= size)
            break;
        QString token;
        if (instruction.at(at) == u'"') {
            ++at;
            while (at < size && instruction.at(at) != u'"') {
                // Inside quotes a backslash makes the next character literal, so an escaped quote
                // does not end the token.
                if (instruction.at(at) == u'\\' && at + 1 < size)
                    ++at;
                token.append(instruction.at(at++));
            }
            // Steps over the closing quote. Without one this lands a position past the end, which
            // the loop conditions tolerate.
            ++at;
            tokens.emplace_back(token, true);
        } else {
            while (at < size && !instruction.at(at).isSpace())
                token.append(instruction.at(at++));
            tokens.emplace_back(token, false);
        }
    }
    // Other field kinds, such as page numbers, give an empty target, which the field result reads
    // as no link.
    if (tokens.empty() || tokens.front().first.compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    QString target;
    QString bookmark;
    for (std::size_t index = 1; index < tokens.size(); ++index) {
        const auto& [text, quoted] = tokens[index];
        if (!quoted && text.startsWith(u'\\')) {
            const QString option = text.mid(1).toLower();
            // These options take an argument. It has to be passed over together with the option,
            // or a screen tip or frame name would be taken for the link target.
            if ((option == QLatin1String("l") || option == QLatin1String("o") || option == QLatin1String("t")) &&
                index + 1 < tokens.size()) {
                if (option == QLatin1String("l"))
                    bookmark = tokens[index + 1].first;
                ++index;
            }
            continue;
        }
        // The first argument that is not an option wins; later ones are ignored.
        if (target.isEmpty())
            target = text;
    }
    // A bookmark without a target gives a link inside the document, such as #top.
    if (!bookmark.isEmpty())
        target += u'#' + bookmark;
    return target;
}

// Keeps characters that are text: the editor reads line feeds and paragraph separators as block breaks,
// and Qt reserves a few code points for its own structure.
QString cleanedText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        const char16_t unit = character.unicode();
        // A surrogate pair is copied as a unit. A half without its partner becomes U+FFFD, so the
        // result is valid UTF-16.
        if (character.isHighSurrogate()) {
            if (index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
                clean.append(character);
                clean.append(text.at(++index));
            } else {
                clean.append(QChar::ReplacementCharacter);
            }
            continue;
        }
        if (character.isLowSurrogate()) {
            clean.append(QChar::ReplacementCharacter);
            continue;
        }
        // The tab stays, since cells and \tab produce it. U+2028 is not listed either: \line emits
        // it as a break inside a paragraph, and dropping it here would join the two lines.
        if ((unit < 0x20 && unit != u'\t') || unit == 0x7f || unit == QChar::ParagraphSeparator || unit == 0xfdd0 ||
            unit == 0xfdd1 || unit == QChar::ObjectReplacementCharacter || unit == 0xfeff || unit == 0xfffe ||
            unit == 0xffff)
            continue;
        clean.append(character);
    }
    return clean;
}

// Reads one input once: the members carry the state of a single pass and are not reset, so each
// read needs a new object.
class Parser
{
public:
    Parser(const QByteArray& rtf, QTextDocument& document, const RtfReader::ParagraphSink* more = nullptr,
           std::stop_token stop = {})
        : m_data(rtf), m_cursor(&document), m_more(more), m_stop(std::move(stop))
    {}

    RtfReader::Status run();

private:
    // Needs a non-empty stack. The reference does not survive openGroup or closeGroup, which may
    // move or remove the element.
    GroupState& top() { return m_stack.back(); }
    bool failed() const { return m_status != RtfReader::Status::ok; }

    void openGroup();
    void closeGroup();
    void readControl();
    void keyword(std::string_view word, bool hasParameter, int parameter);
    void symbol(char character);
    void enterDestination(Destination destination);
    void setLastListId(qint64 id);
    void textByte(char byte);
    void unicodeCharacter(int value);
    void flushBytes();
    void emit(const QString& text);
    void bodyText(const QString& text);
    void endParagraph();
    void endRow();
    void writeParagraph();
    int codePage();
    std::optional<bool> listLevelNumbered(const ParagraphState& paragraph) const;
    QTextCharFormat charFormat(const CharacterState& characters, const std::optional<QString>& block,
                               const std::optional<qint64>& indent) const;
    std::optional<QColor> color(int index) const;
    void appendSide(QString& target, const QString& text);
    bool consumeSkip();

    // Held by reference, so the bytes must outlive the parser.
    const QByteArray& m_data;
    qsizetype m_at = 0;
    QTextCursor m_cursor;
    // May be null or point to an empty function; writeParagraph tests for both before calling it.
    const RtfReader::ParagraphSink* m_more = nullptr;
    std::stop_token m_stop;
    RtfReader::Status m_status = RtfReader::Status::ok;

    std::vector<GroupState> m_stack;
    // Set by \* and used up by the next control word.
    bool m_ignorable = false;
    int m_skip = 0; // fallback units still to skip after \uN
    // Text bytes not yet decoded, all in m_bytesCodePage. They belong to the current top group, so
    // they are flushed before the stack or the formatting changes.
    QByteArray m_bytes;
    int m_bytesCodePage = RtfCodePage::windowsLatin;
    std::optional<char16_t> m_highSurrogate;

    int m_documentCodePage = RtfCodePage::windowsLatin;
    int m_defaultFont = -1;
    std::map<int, Font> m_fonts;
    // The font-table entry that \fcharset and \cpg refer to. It can name a font that was not
    // stored because the table was full, so it is checked before use.
    int m_tableFont = -1;
    std::vector<std::optional<QColor>> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    // Whether a component was named since the last semicolon. An entry without one stands for the
    // automatic colour, which is not the same as black.
    bool m_colorSet = false;
    std::vector<ListDefinition> m_lists;
    // The first list definition of each list identifier, so a list paragraph finds its definition at once
    // however many definitions the table holds. Only the last definition ever changes its identifier.
    std::unordered_map<qint64, std::size_t> m_firstListWithId;
    std::vector<ListOverride> m_overrides;
    // Open fields with the innermost last.
    std::vector<Field> m_fields;

    QString m_fieldInstruction;
    QString m_markerText;
    QString m_keyText;

    PendingParagraph m_paragraph;
    // Last number given at each list depth, for items that come without marker text.
    std::vector<int> m_counters;
    // Characters of body text plus one for each paragraph end, checked against the limit as it
    // grows. List markers are not counted.
    qsizetype m_textLength = 0;
    qsizetype m_runCount = 0;
    qsizetype m_paragraphCount = 0;
};

// Returns notRtf before anything is written. Otherwise it reads until the outermost group closes,
// the bytes run out, a limit is passed or a stop is requested, so on failure the document may
// already hold some paragraphs.
RtfReader::Status Parser::run()
{
    qsizetype start = 0;
    while (start < m_data.size() && (m_data.at(start) == ' ' || m_data.at(start) == '\t' || m_data.at(start) == '\r' ||
                                     m_data.at(start) == '\n'))
        ++start;
    // Input shorter than five bytes fails this test too, as mid() then returns only what is there.
    if (!m_data.mid(start, 5).startsWith(QByteArrayLiteral("{\\rtf")))
        return RtfReader::Status::notRtf;
    // Left on the opening brace, so the loop itself pushes the first group and the stack is filled
    // before other input is handled.
    m_at = start;

    bool finished = false;
    // Looked at once per stretch of bytes: often enough to end within milliseconds, rarely enough to cost nothing.
    constexpr qsizetype kStopStretch = 1 << 16;
    qsizetype nextStopLook = m_at + kStopStretch;
    while (m_at < m_data.size() && !failed() && !finished) {
        if (m_at >= nextStopLook) {
            if (m_stop.stop_requested())
                return RtfReader::Status::stopped;
            // Counted from the current position, so a jump over a long binary block leads to one
            // look and not to several in a row.
            nextStopLook = m_at + kStopStretch;
        }
        const char character = m_data.at(m_at);
        switch (character) {
        case '{':
            ++m_at;
            openGroup();
            break;
        case '}':
            ++m_at;
            closeGroup();
            // The closing brace of the outermost group ends the document; bytes after it are not
            // read.
            finished = m_stack.empty();
            break;
        case '\\':
            readControl();
            break;
        // Line breaks in the file are layout, not text. They neither flush the waiting bytes nor
        // count as fallback units, so a double-byte character split over two lines still decodes.
        case '\r':
        case '\n':
            ++m_at;
            break;
        // Same meaning as \tab. The waiting bytes go out first, or the tab would overtake the text
        // before it.
        case '\t':
            ++m_at;
            if (!consumeSkip()) {
                flushBytes();
                emit(QStringLiteral("\t"));
            }
            break;
        default:
            ++m_at;
            textByte(character);
            break;
        }
    }
    // Returns without closing the groups, because closing the outermost one would still write the
    // pending paragraph.
    if (failed())
        return m_status;
    // A document cut short still gives the text it had: close what is open as word processors do.
    while (!m_stack.empty() && !failed())
        closeGroup();
    // Closing the outermost group may itself have written a paragraph and passed a limit, so the
    // status is read after the loop.
    return m_status;
}

bool Parser::consumeSkip()
{
    if (m_skip <= 0)
        return false;
    --m_skip;
    return true;
}

// The outermost group starts from defaults, the others from a copy of their parent.
void Parser::openGroup()
{
    flushBytes();
    m_skip = 0;
    if (static_cast<int>(m_stack.size()) >= RtfReader::maxGroupDepth) {
        m_status = RtfReader::Status::tooDeep;
        return;
    }
    if (m_stack.empty()) {
        m_stack.emplace_back();
        return;
    }
    // Copied before the push, because the push may move the elements and leave a reference to the
    // old top dangling.
    GroupState state = top();
    state.opensDestination = false;
    m_stack.push_back(std::move(state));
}

// Restores the parent's formatting and, for the group that opened a destination, hands what was
// collected to whoever needs it.
void Parser::closeGroup()
{
    // Has to come before the pop: the waiting bytes belong to the destination and formatting of
    // the closing group.
    flushBytes();
    m_skip = 0;
    m_ignorable = false;
    if (m_stack.empty())
        return;
    // The last paragraph of a document often has no \par; it takes the formatting in force at the end.
    if (m_stack.size() == 1 && !m_paragraph.isEmpty())
        writeParagraph();
    const GroupState closed = std::move(m_stack.back());
    m_stack.pop_back();
    // In {\rtf1{\field{\fldinst ...}{\fldrslt ...}}} the field is stored with depth 2. Closing the
    // instruction leaves two groups and the field stays; closing the field group leaves one and it
    // goes.
    while (!m_fields.empty() && m_fields.back().depth > m_stack.size())
        m_fields.pop_back();
    if (!closed.opensDestination || m_stack.empty())
        return;
    GroupState& parent = top();
    switch (closed.destination) {
    // The link is stored in the field, not in the parent's formatting, so it reaches the result
    // group and no other text. This relies on the instruction coming before the result.
    case Destination::fieldInstruction:
        if (!m_fields.empty())
            m_fields.back().link = hyperlinkTarget(m_fieldInstruction);
        break;
    case Destination::listMarker:
        m_paragraph.marker = cleanedText(m_markerText).trimmed();
        break;
    // The numbering words stand inside the \pn group but describe the paragraph around it, so they
    // would be lost if the state were not passed up. The group began with the parent's state, so
    // nothing set earlier is lost.
    case Destination::numbering:
        parent.paragraph = closed.paragraph;
        break;
    // An empty key leaves the block as it was.
    case Destination::blockKey:
        if (const QString block = cleanedText(m_keyText).trimmed(); !block.isEmpty())
            parent.paragraph.block = block;
        break;
    // Text that is not a whole number leaves the indent as it was.
    case Destination::indentKey: {
        bool ok = false;
        const qint64 indent = m_keyText.trimmed().toLongLong(&ok);
        if (ok)
            parent.paragraph.indent = indent;
        break;
    }
    default:
        break;
    }
}

// Reads letters, an optional signed number and one optional space. \li-360 x gives the word li,
// the parameter -360 and the text x.
void Parser::readControl()
{
    ++m_at; // the backslash
    if (m_at >= m_data.size())
        return;
    const char first = m_data.at(m_at);
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // A control symbol is a single character and takes neither a number nor a delimiting space.
    if (!isLetter(first)) {
        ++m_at;
        symbol(first);
        return;
    }
    const qsizetype wordStart = m_at;
    while (m_at < m_data.size() && isLetter(m_data.at(m_at)))
        ++m_at;
    const qsizetype wordLength = m_at - wordStart;

    bool hasParameter = false;
    qint64 parameter = 0;
    bool negative = false;
    // A minus sign belongs to the word only when a digit follows; otherwise it is text and stays
    // unread here.
    if (m_at + 1 < m_data.size() && m_data.at(m_at) == '-' && isDigit(m_data.at(m_at + 1))) {
        negative = true;
        ++m_at;
    }
    int digits = 0;
    while (m_at < m_data.size() && isDigit(m_data.at(m_at))) {
        // Digits past the tenth are read but not added. Ten digits fit in 64 bits, and the clamp
        // below brings them into int range: 9999999999 becomes 2147483647.
        if (digits < kMaxParameterDigits)
            parameter = parameter * 10 + (m_data.at(m_at) - '0');
        ++digits;
        ++m_at;
        hasParameter = true;
    }
    // One space ends the control word and is part of it; a second space would be text.
    if (m_at < m_data.size() && m_data.at(m_at) == ' ')
        ++m_at;
    if (negative)
        parameter = -parameter;
    parameter = std::clamp<qint64>(parameter, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

    const std::string_view word = wordLength > kMaxKeywordLength
                                      ? std::string_view()
                                      : std::string_view(m_data.constData() + wordStart, std::size_t(wordLength));
    // The position is already past the word and its space, which \bin needs, since it jumps ahead
    // from here.
    keyword(word, hasParameter, static_cast<int>(parameter));
}

void Parser::symbol(char character)
{
    if (character == '\'') {
        const auto hexValue = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        int value = 0;
        int digits = 0;
        // Takes at most two hex digits: \'e9 gives 14 * 16 + 9 = 233. Without a digit nothing is
        // produced and the next character is read as usual.
        while (digits < 2 && m_at < m_data.size() && hexValue(m_data.at(m_at)) >= 0) {
            value = value * 16 + hexValue(m_data.at(m_at));
            ++m_at;
            ++digits;
        }
        m_ignorable = false;
        if (digits > 0)
            textByte(static_cast<char>(value));
        return;
    }
    // An escaped backslash or brace is an ordinary byte of text, so it goes through the code page
    // like the others and keeps its place among them.
    if (character == '\\' || character == '{' || character == '}') {
        m_ignorable = false;
        textByte(character);
        return;
    }
    // Just a mark on the word that follows, so it uses up no fallback unit.
    if (character == '*') {
        m_ignorable = true;
        return;
    }
    m_ignorable = false;
    if (consumeSkip())
        return;
    flushBytes();
    switch (character) {
    case '~':
        emit(QString(QChar::Nbsp));
        break;
    case '_':
        emit(QStringLiteral("\u2011"));
        break;
    // A backslash before a line break means the same as \par. Outside the body it must not end the
    // paragraph being gathered.
    case '\r':
    case '\n':
        if (top().destination == Destination::body)
            endParagraph();
        break;
    default: // optional hyphens, index and formula marks
        break;
    }
}

// Acts on a control word. The order of the tests matters: binary data first, then fallback
// skipping, then skipped groups, then unknown \* groups, and only then the word itself.
void Parser::keyword(std::string_view word, bool hasParameter, int parameter)
{
    // Cleared at once, so \* affects just the word right after it.
    const bool ignorable = std::exchange(m_ignorable, false);
    const Keyword key = keywordOf(word);
    if (key == Keyword::bin) {
        // Binary data is skipped whole, wherever it is; it counts as one fallback unit after \uN.
        consumeSkip();
        flushBytes();
        const qint64 length = std::max(0, parameter);
        // Limited to the bytes that are left, so a wrong length ends the input instead of moving
        // past it. The jump happens even in skipped groups, because binary data may contain braces
        // that would upset the group stack.
        m_at += static_cast<qsizetype>(std::min<qint64>(length, m_data.size() - m_at));
        return;
    }
    if (consumeSkip())
        return;
    flushBytes();
    if (m_stack.empty())
        return;
    GroupState& state = top();
    // Braces are still counted in a skipped group; its words have no effect.
    if (state.destination == Destination::skip)
        return;
    // By the rules of RTF, \* allows a reader to pass over a destination it does not know.
    if (ignorable && !isDestination(key)) {
        enterDestination(Destination::skip);
        return;
    }
    const Destination destination = state.destination;
    // \b and \b1 switch the property on, \b0 switches it off.
    const bool on = !hasParameter || parameter != 0;
    CharacterState& characters = state.characters;
    ParagraphState& paragraph = state.paragraph;
    const bool inBody = destination == Destination::body;

    switch (key) {
    case Keyword::unknown:
    case Keyword::rtf:
        break;
    case Keyword::fonttbl:
        enterDestination(Destination::fontTable);
        break;
    case Keyword::colortbl:
        enterDestination(Destination::colorTable);
        m_colorSet = false;
        m_red = m_green = m_blue = 0;
        break;
    case Keyword::skippedDestination:
        enterDestination(Destination::skip);
        break;
    // Notes the field without changing the destination; the instruction and the result do that in
    // their own groups. The cap matters because \field can repeat inside one group, where no entry
    // is dropped.
    case Keyword::field:
        if (m_fields.size() < kMaxTableEntries)
            m_fields.push_back({m_stack.size(), {}});
        break;
    case Keyword::fldinst:
        enterDestination(Destination::fieldInstruction);
        m_fieldInstruction.clear();
        break;
    case Keyword::fldrslt:
        enterDestination(Destination::body);
        // The link goes into the formatting of the result group and so ends at its closing brace.
        if (!m_fields.empty() && !m_fields.back().link.isEmpty())
            top().characters.link = m_fields.back().link;
        break;
    case Keyword::listtext:
    case Keyword::pntext:
        enterDestination(Destination::listMarker);
        m_markerText.clear();
        break;
    case Keyword::listtable:
        enterDestination(Destination::listTable);
        break;
    case Keyword::listoverridetable:
        enterDestination(Destination::listOverrideTable);
        break;
    case Keyword::pn:
        enterDestination(Destination::numbering);
        break;
    case Keyword::lorvaneblock:
        enterDestination(Destination::blockKey);
        m_keyText.clear();
        break;
    case Keyword::lorvaneindent:
        enterDestination(Destination::indentKey);
        // Both key destinations share this buffer, so it is emptied whenever one of them is
        // entered.
        m_keyText.clear();
        break;
    case Keyword::ansi:
        m_documentCodePage = RtfCodePage::windowsLatin;
        break;
    case Keyword::mac:
        m_documentCodePage = 10000;
        break;
    case Keyword::pc:
        m_documentCodePage = 437;
        break;
    case Keyword::pca:
        m_documentCodePage = 850;
        break;
    // An unknown code page leaves the one already set in force.
    case Keyword::ansicpg:
        if (RtfCodePage::isKnown(parameter))
            m_documentCodePage = parameter;
        break;
    case Keyword::deff:
        m_defaultFont = parameter;
        break;
    case Keyword::uc:
        state.unicodeSkip = std::clamp(parameter, 0, kMaxUnicodeSkip);
        break;
    case Keyword::u:
        unicodeCharacter(parameter);
        m_skip = state.unicodeSkip;
        break;
    // Handled before the switch; listed so that the switch names each value.
    case Keyword::bin:
        break;
    case Keyword::f:
        // Inside the font table \f opens an entry, elsewhere it selects a font. A full table still
        // accepts words about a font it already holds.
        if (destination == Destination::fontTable) {
            if (m_fonts.size() < kMaxTableEntries || m_fonts.count(parameter))
                m_fonts[parameter];
            m_tableFont = parameter;
        } else {
            state.font = parameter;
        }
        break;
    case Keyword::fcharset:
        if (destination == Destination::fontTable && m_fonts.count(m_tableFont)) {
            Font& font = m_fonts[m_tableFont];
            // A code page given earlier by \cpg is more exact than a character set, so it stays.
            if (!font.codePage)
                font.codePage = RtfCodePage::fromCharset(parameter);
        }
        break;
    case Keyword::cpg:
        if (destination == Destination::fontTable && m_fonts.count(m_tableFont) && RtfCodePage::isKnown(parameter))
            m_fonts[m_tableFont].codePage = parameter;
        break;
    case Keyword::red:
    case Keyword::green:
    case Keyword::blue:
        if (destination == Destination::colorTable) {
            const int value = std::clamp(parameter, 0, 255);
            (key == Keyword::red ? m_red : key == Keyword::green ? m_green : m_blue) = value;
            // One component is enough: \red255; alone gives pure red, as the other two start at
            // zero.
            m_colorSet = true;
        }
        break;
    case Keyword::list:
        if (destination == Destination::listTable && m_lists.size() < kMaxTableEntries) {
            m_lists.emplace_back();
            // A new definition has identifier 0 until its \listid is read and is indexed under
            // that for the moment; setLastListId moves it.
            m_firstListWithId.try_emplace(m_lists.back().id, m_lists.size() - 1);
        }
        break;
    case Keyword::listlevel:
        // Up to eight stored levels pass, so the ninth is the last one added. A level starts as 0,
        // decimal, until \levelnfc says otherwise.
        if (destination == Destination::listTable && !m_lists.empty() &&
            m_lists.back().levelFormats.size() <= std::size_t(kMaxListLevel))
            m_lists.back().levelFormats.push_back(0);
        break;
    case Keyword::levelnfc:
        if (destination == Destination::listTable && !m_lists.empty() && !m_lists.back().levelFormats.empty())
            m_lists.back().levelFormats.back() = parameter;
        break;
    // The same word names a list in the list table and refers to one in the override table.
    case Keyword::listid:
        if (destination == Destination::listTable && !m_lists.empty())
            setLastListId(parameter);
        else if (destination == Destination::listOverrideTable && !m_overrides.empty())
            m_overrides.back().listId = parameter;
        break;
    case Keyword::listoverride:
        if (destination == Destination::listOverrideTable && m_overrides.size() < kMaxTableEntries)
            m_overrides.emplace_back();
        break;
    case Keyword::plain: {
        // The link comes from the enclosing field and not from character formatting, so a \plain
        // inside the link text must not end it.
        const QString link = characters.link;
        characters = CharacterState();
        characters.link = link;
        state.font = m_defaultFont;
        break;
    }
    case Keyword::b:
        characters.bold = on;
        break;
    case Keyword::i:
        characters.italic = on;
        break;
    case Keyword::ul:
        characters.underline = on;
        break;
    case Keyword::ulnone:
        characters.underline = false;
        break;
    case Keyword::strike:
        characters.strike = on;
        break;
    case Keyword::v:
        characters.hidden = on;
        break;
    case Keyword::cf:
        characters.foreground = std::max(0, parameter);
        break;
    case Keyword::background:
        characters.background = std::max(0, parameter);
        break;
    // Ignored outside the body, so a \par in a marker or field instruction cannot cut the
    // paragraph being gathered.
    case Keyword::par:
        if (inBody)
            endParagraph();
        break;
    case Keyword::line:
        emit(QString(QChar::LineSeparator));
        break;
    case Keyword::tab:
        emit(QStringLiteral("\t"));
        break;
    case Keyword::emdash:
        emit(QStringLiteral("\u2014"));
        break;
    case Keyword::endash:
        emit(QStringLiteral("\u2013"));
        break;
    case Keyword::bullet:
        emit(QStringLiteral("\u2022"));
        break;
    case Keyword::lquote:
        emit(QStringLiteral("\u2018"));
        break;
    case Keyword::rquote:
        emit(QStringLiteral("\u2019"));
        break;
    case Keyword::ldblquote:
        emit(QStringLiteral("\u201c"));
        break;
    case Keyword::rdblquote:
        emit(QStringLiteral("\u201d"));
        break;
    case Keyword::emspace:
        emit(QStringLiteral("\u2003"));
        break;
    case Keyword::enspace:
        emit(QStringLiteral("\u2002"));
        break;
    case Keyword::qmspace:
        emit(QStringLiteral("\u2005"));
        break;
    case Keyword::zwj:
        emit(QStringLiteral("\u200d"));
        break;
    case Keyword::zwnj:
        emit(QStringLiteral("\u200c"));
        break;
    case Keyword::ltrmark:
        emit(QStringLiteral("\u200e"));
        break;
    case Keyword::rtlmark:
        emit(QStringLiteral("\u200f"));
        break;
    case Keyword::cell:
        // Table cells become tab-separated text and each row a paragraph: the model has no tables.
        emit(QStringLiteral("\t"));
        break;
    case Keyword::row:
        if (inBody)
            endRow();
        break;
    case Keyword::pard:
        // Also forgets the list reference, the old numbering and the block and indent keys, so
        // those take effect only when they come after \pard.
        paragraph = ParagraphState();
        break;
    case Keyword::ql:
        paragraph.alignment = Qt::AlignLeft;
        break;
    case Keyword::qc:
        paragraph.alignment = Qt::AlignHCenter;
        break;
    case Keyword::qr:
        paragraph.alignment = Qt::AlignRight;
        break;
    case Keyword::qj:
        paragraph.alignment = Qt::AlignJustify;
        break;
    case Keyword::li:
        paragraph.leftIndent = std::clamp(parameter, 0, kMaxTwips);
        break;
    // May be negative, which is how a hanging indent is written; the left indent may not.
    case Keyword::fi:
        paragraph.firstIndent = std::clamp(parameter, -kMaxTwips, kMaxTwips);
        break;
    case Keyword::ls:
        if (destination == Destination::listOverrideTable) {
            if (!m_overrides.empty())
                m_overrides.back().number = parameter;
        } else {
            paragraph.listOverride = std::max(0, parameter);
        }
        break;
    case Keyword::ilvl:
        paragraph.listLevel = std::clamp(parameter, 0, kMaxListLevel);
        break;
    case Keyword::pnlvl:
        // \pnlvl counts from one while levels here count from zero: \pnlvl3 gives 2. Both 0 and 1
        // give 0.
        paragraph.numberingLevel = std::clamp(parameter - 1, 0, kMaxListLevel);
        break;
    case Keyword::pnlvlblt:
        // Raises -1 to 0, which marks the paragraph as numbered, and keeps a level that was
        // already set.
        paragraph.numberingLevel = std::max(paragraph.numberingLevel, 0);
        paragraph.numberingNumbered = false;
        break;
    case Keyword::pnlvlbody:
        paragraph.numberingLevel = std::max(paragraph.numberingLevel, 0);
        break;
    case Keyword::pnnumbered:
        paragraph.numberingNumbered = true;
        break;
    }
}

// Renames the last definition and keeps the index right; the table must not be empty. If list 0
// holds identifier 7 and a new list 1 gets 9, the entry 0 to 1 is removed and 9 to 1 added. No
// later definition can hold the old identifier, so no successor has to be found.
void Parser::setLastListId(qint64 id)
{
    const std::size_t last = m_lists.size() - 1;
    ListDefinition& definition = m_lists.back();
    if (definition.id == id)
        return;
    // An earlier definition with the old identifier would be the one indexed; the last is indexed only
    // when it was the first with it.
    if (const auto found = m_firstListWithId.find(definition.id);
        found != m_firstListWithId.end() && found->second == last)
        m_firstListWithId.erase(found);
    definition.id = id;
    // Does nothing when an earlier definition has this identifier, so the first one stays indexed.
    m_firstListWithId.try_emplace(id, last);
}

// Changes the current group instead of opening one, because the control word stands after the
// brace.
void Parser::enterDestination(Destination destination)
{
    GroupState& state = top();
    state.destination = destination;
    state.opensDestination = true;
}

// Takes one byte of text, plain or escaped. The fallback check comes before the destination check
// so that the count also goes down in groups whose text is dropped.
void Parser::textByte(char byte)
{
    m_ignorable = false;
    if (consumeSkip())
        return;
    if (m_stack.empty())
        return;
    switch (top().destination) {
    case Destination::skip:
    case Destination::fontTable:
    case Destination::listTable:
    case Destination::listOverrideTable:
    case Destination::numbering:
        return;
    default:
        break;
    }
    const int page = codePage();
    // One buffer holds bytes of one code page, since it is decoded in a single call.
    if (!m_bytes.isEmpty() && page != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = page;
    m_bytes.append(byte);
}

// The code page of the chosen font, or of the default font when none is chosen, goes before the
// one of the document.
int Parser::codePage()
{
    const int font = top().font >= 0 ? top().font : m_defaultFont;
    const auto found = m_fonts.find(font);
    if (found != m_fonts.end() && found->second.codePage)
        return *found->second.codePage;
    return m_documentCodePage;
}

// Must run before a change of group or formatting and before other text is emitted; otherwise the
// waiting bytes would come out late or with the wrong formatting.
void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString text = RtfCodePage::decode(m_bytes, m_bytesCodePage);
    m_bytes.clear();
    emit(text);
}

// RTF writes the code as a signed 16-bit number, so -3913 stands for 65536 - 3913 = 61623, U+F0B7.
// The mask does this conversion.
void Parser::unicodeCharacter(int value)
{
    const auto unit = static_cast<char16_t>(value & 0xffff);
    if (QChar::isHighSurrogate(unit)) {
        if (m_highSurrogate)
            emit(QString(QChar::ReplacementCharacter));
        m_highSurrogate = unit;
        return;
    }
    emit(QString(QChar(unit)));
}

// Cuts the text so that the buffer stays within kMaxSideText, however long the group is.
void Parser::appendSide(QString& target, const QString& text)
{
    target.append(text.left(std::max<qsizetype>(0, kMaxSideText - target.size())));
}

void Parser::emit(const QString& rawText)
{
    QString text = rawText;
    // Put in front of whatever comes next. If that is not the matching half, cleanedText turns the
    // lone half into U+FFFD.
    if (m_highSurrogate) {
        text.prepend(QChar(*m_highSurrogate));
        m_highSurrogate.reset();
    }
    if (m_stack.empty() || text.isEmpty())
        return;
    switch (top().destination) {
    case Destination::body:
        bodyText(text);
        break;
    // Each semicolon ends an entry, so {\colortbl;\red255;} gives an automatic entry 0 and red as
    // entry 1. This works because keyword() flushes the waiting semicolon before it sets a
    // component.
    case Destination::colorTable:
        for (const QChar character : text) {
            if (character != u';')
                continue;
            if (m_colors.size() < kMaxTableEntries)
                m_colors.push_back(m_colorSet ? std::optional<QColor>(QColor(m_red, m_green, m_blue)) : std::nullopt);
            m_colorSet = false;
            m_red = m_green = m_blue = 0;
        }
        break;
    case Destination::fieldInstruction:
        appendSide(m_fieldInstruction, text);
        break;
    case Destination::listMarker:
        appendSide(m_markerText, text);
        break;
    case Destination::blockKey:
    case Destination::indentKey:
        appendSide(m_keyText, text);
        break;
    default:
        break;
    }
}

void Parser::bodyText(const QString& rawText)
{
    const CharacterState& characters = top().characters;
    if (characters.hidden)
        return;
    const QString text = cleanedText(rawText);
    if (text.isEmpty())
        return;
    // Counted after cleaning and over the whole document, in UTF-16 units.
    m_textLength += text.size();
    if (m_textLength > RtfReader::maxTextLength) {
        m_status = RtfReader::Status::tooLarge;
        return;
    }
    auto& runs = m_paragraph.runs;
    // Text with unchanged formatting extends the last run, which keeps the run count low when a
    // producer splits words over many groups.
    if (!runs.empty() && runs.back().characters == characters) {
        runs.back().text.append(text);
        return;
    }
    if (++m_runCount > RtfReader::maxRuns) {
        m_status = RtfReader::Status::tooLarge;
        return;
    }
    runs.push_back({text, characters});
}

void Parser::endParagraph()
{
    // The paragraph break counts as a character, so empty paragraphs use up the limit too.
    if (++m_textLength > RtfReader::maxTextLength) {
        m_status = RtfReader::Status::tooLarge;
        return;
    }
    writeParagraph();
}

// Each cell ends with a tab, so a row of a and b arrives as a, tab, b, tab. The last tab separates
// nothing and is removed; tabs left by other empty cells stay.
void Parser::endRow()
{
    auto& runs = m_paragraph.runs;
    if (!runs.empty() && runs.back().text.endsWith(u'\t')) {
        runs.back().text.chop(1);
        // An empty run would make the paragraph look filled and reset the list counters in
        // writeParagraph.
        if (runs.back().text.isEmpty())
            runs.pop_back();
    }
    endParagraph();
}

// Follows the \ls number to an override, its list identifier, the definition and the level's
// format. No value means that the level is unknown or shows no marker; true covers decimal, roman,
// letters and every other format except a bullet.
std::optional<bool> Parser::listLevelNumbered(const ParagraphState& paragraph) const
{
    for (const ListOverride& entry : m_overrides) {
        if (entry.number != paragraph.listOverride)
            continue;
        const auto found = m_firstListWithId.find(entry.listId);
        // An override that leads nowhere does not end the search; a later one with the same number
        // may still match.
        if (found == m_firstListWithId.end())
            continue;
        const ListDefinition& definition = m_lists[found->second];
        if (std::size_t(paragraph.listLevel) >= definition.levelFormats.size())
            return std::nullopt;
        const int format = definition.levelFormats[std::size_t(paragraph.listLevel)];
        if (format == RtfListFormats::kNoMarker)
            return std::nullopt;
        return format != RtfListFormats::kBullet;
    }
    return std::nullopt;
}

// No colour for index 0, for an index outside the table and for an automatic entry; the text then
// keeps the document's default.
std::optional<QColor> Parser::color(int index) const
{
    if (index <= 0 || std::size_t(index) >= m_colors.size())
        return std::nullopt;
    return m_colors[std::size_t(index)];
}

// Sets what differs from the default and leaves the rest unset. The block and indent keys go on
// the characters, so each run and the marker of a paragraph carry them.
QTextCharFormat Parser::charFormat(const CharacterState& characters, const std::optional<QString>& block,
                                   const std::optional<qint64>& indent) const
{
    QTextCharFormat format;
    if (characters.bold)
        format.setFontWeight(QFont::Bold);
    if (characters.italic)
        format.setFontItalic(true);
    if (characters.underline)
        format.setFontUnderline(true);
    if (characters.strike)
        format.setFontStrikeOut(true);
    if (const auto foreground = color(characters.foreground))
        format.setForeground(*foreground);
    if (const auto background = color(characters.background))
        format.setBackground(*background);
    if (!characters.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(characters.link);
    }
    if (block)
        format.setProperty(TextConventions::BlockProperty, *block);
    if (indent)
        format.setProperty(TextConventions::IndentProperty, *indent);
    return format;
}

// Writes the pending paragraph with the formatting of the top group, so the stack must not be
// empty: closeGroup calls this before its pop.
void Parser::writeParagraph()
{
    if (m_paragraphCount >= RtfReader::maxParagraphs) {
        m_status = RtfReader::Status::tooLarge;
        return;
    }
    // Leaves an empty paragraph behind for the text that follows.
    PendingParagraph pending = std::exchange(m_paragraph, PendingParagraph());
    if (m_more && *m_more) {
        QString text;
        for (const Run& run : pending.runs)
            text += run.text;
        // Asked before anything of the paragraph is inserted, with its text but without a list
        // marker. A refusal is reported as tooLarge.
        if (!(*m_more)(text)) {
            m_status = RtfReader::Status::tooLarge;
            return;
        }
    }
    const ParagraphState& paragraph = top().paragraph;

    // Word processors write a list item three ways: a list-table reference (\ls, \ilvl), old-style
    // numbering (\pn), or only the marker text for readers that know neither. A list level that shows
    // no marker is an unnumbered paragraph inside a list, so it stays a plain paragraph.
    std::optional<bool> tableNumbered;
    bool inList = false;
    int depth = 0;
    if (paragraph.listOverride > 0) {
        tableNumbered = listLevelNumbered(paragraph);
        // With no usable format in the table, marker text written by the producer is still enough
        // to make it a list item.
        const bool markerless = !tableNumbered && !pending.marker;
        inList = !markerless;
        depth = paragraph.listLevel;
    } else if (paragraph.numberingLevel >= 0) {
        inList = true;
        depth = paragraph.numberingLevel;
    } else if (pending.marker) {
        inList = true;
    }

    QTextBlockFormat blockFormat;
    if (paragraph.alignment != Qt::AlignLeft)
        blockFormat.setAlignment(paragraph.alignment);
    // A twip is a twentieth of a point, so an indent of 720 twips becomes 36 points.
    if (paragraph.leftIndent != 0)
        blockFormat.setLeftMargin(paragraph.leftIndent / kTwipsPerPoint);
    if (paragraph.firstIndent != 0)
        blockFormat.setTextIndent(paragraph.firstIndent / kTwipsPerPoint);

    std::optional<QString> block = paragraph.block;
    QString marker;
    if (inList) {
        const QString written = pending.marker.value_or(QString());
        // The list table is asked first, then the \pn words, and the look of the marker last.
        const bool numbered = tableNumbered.value_or(paragraph.numberingNumbered.value_or(looksNumbered(written)));
        // Drops the counters of deeper levels and keeps the outer ones. Items at depths 0, 1, 1,
        // 0, 1 are numbered 1, 1, 2, 2, 1.
        m_counters.resize(std::size_t(depth) + 1, 0);
        ++m_counters[std::size_t(depth)];
        // The producer's own marker is used when there is one, as it knows start values and letter
        // styles; the counter fills in when it is missing.
        if (numbered)
            marker = written.isEmpty() ? QString::number(m_counters[std::size_t(depth)]) + u'.' : written;
        else
            marker = normalisedBullet(written);
        // Stored counting from one, so the outermost level is 1.
        blockFormat.setProperty(TextConventions::ListLevelsProperty, depth + 1);
        blockFormat.setProperty(TextConventions::ListDecimalProperty, numbered);
        if (!block)
            block = QStringLiteral("li");
    } else if (!pending.runs.empty()) {
        // Text outside a list ends it and numbering starts again. An empty paragraph does not, so
        // a blank line between two items keeps the count going.
        m_counters.clear();
    }

    // A new document already has one block. The first paragraph takes it over; inserting another
    // would leave an empty line at the top.
    if (m_paragraphCount++ == 0)
        m_cursor.setBlockFormat(blockFormat);
    else
        m_cursor.insertBlock(blockFormat, QTextCharFormat());
    if (inList) {
        // The marker is real text between two tabs.
        const QString visibleMarker = QStringLiteral("\t") + marker + QStringLiteral("\t");
        // Default character formatting, so a bold or linked item does not pass its look on to the
        // marker.
        m_cursor.insertText(visibleMarker, charFormat(CharacterState(), block, paragraph.indent));
    }
    for (const Run& run : pending.runs)
        m_cursor.insertText(run.text, charFormat(run.characters, block, paragraph.indent));
}

} // namespace

RtfReader::Status RtfReader::read(const QByteArray& rtf, QTextDocument& document)
{
    // The empty sink fails the test in writeParagraph, so paragraphs are written without asking.
    return read(rtf, document, {});
}

RtfReader::Status RtfReader::read(const QByteArray& rtf, QTextDocument& document, const ParagraphSink& more,
                                  std::stop_token stop)
{
    return fillFresh<Status>(document, [&] {
        // The parser keeps references to the bytes and the sink, which outlive it as parameters of
        // this call. The token is moved out of its parameter, so this callable is good for one
        // run.
        Parser parser(rtf, document, &more, std::move(stop));
        return parser.run();
    });
}

} // namespace lorvane
