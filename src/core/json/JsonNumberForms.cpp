#include "core/json/JsonNumberForms.h"

#include "core/json/Json.h"

#include <QHash>

#include <utility>
#include <vector>

namespace lorvane::JsonNumberForms {

namespace {

/// Deeper documents are refused, as QJsonDocument refuses them, before the recursion could exhaust the stack.
constexpr int kMaximumDepth = 1024;

class Scanner
{
public:
    explicit Scanner(const QByteArray& text) : m_text(text) {}

    QSet<QString> run()
    {
        // The document parser passes over a byte order mark, and so does this scan.
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
        skipSpace();
        value(QString(), 0);
        skipSpace();
        if (m_at != m_text.size())
            fail("text after the document");
        return survivors();
    }

private:
    /// Indexes [begin, end) into `m_found`.
    struct Range
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    [[noreturn]] void fail(const char* problem) const
    {
        throw JsonDecodingError(
            QStringLiteral("malformed JSON at offset %1: %2").arg(m_at).arg(QLatin1String(problem)));
    }

    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text.at(m_at); }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    void expect(char wanted)
    {
        if (peek() != wanted)
            fail("unexpected character");
        ++m_at;
    }

    void literal(const char* word)
    {
        for (const char* c = word; *c; ++c)
            expect(*c);
    }

    void value(const QString& pointer, int depth)
    {
        if (depth > kMaximumDepth)
            fail("nested too deeply");
        switch (peek()) {
        case '{':
            object(pointer, depth);
            return;
        case '[':
            array(pointer, depth);
            return;
        case '"':
            string();
            return;
        case 't':
            literal("true");
            return;
        case 'f':
            literal("false");
            return;
        case 'n':
            literal("null");
            return;
        default:
            number(pointer);
        }
    }

    void object(const QString& pointer, int depth)
    {
        expect('{');
        skipSpace();
        if (peek() == '}') {
            ++m_at;
            return;
        }
        // The members of this object whose values held fractional numbers, with where those were found.
        QHash<QString, Range> holding;
        while (true) {
            skipSpace();
            const QString member = child(pointer, string());
            skipSpace();
            expect(':');
            skipSpace();
            const qsizetype first = qsizetype(m_found.size());
            value(member, depth + 1);
            const Range found{first, qsizetype(m_found.size())};
            // A later value of the same key replaces the earlier one, and with it what was found there. Only the
            // earlier value's own range is dropped, so a reply that repeats keys costs no more than one that
            // does not.
            if (const auto earlier = holding.constFind(member); earlier != holding.cend()) {
                m_dropped.push_back(*earlier);
                holding.erase(earlier);
            }
            if (found.end > found.begin)
                holding.insert(member, found);
            skipSpace();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            expect('}');
            return;
        }
    }

    void array(const QString& pointer, int depth)
    {
        expect('[');
        skipSpace();
        if (peek() == ']') {
            ++m_at;
            return;
        }
        for (qsizetype index = 0;; ++index) {
            skipSpace();
            value(child(pointer, index), depth + 1);
            skipSpace();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            expect(']');
            return;
        }
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /// Reads a string and returns its text; keys must come out as the decoded document spells them.
    QString string()
    {
        expect('"');
        QString text;
        qsizetype runStart = m_at;
        const auto flush = [&] { text += QString::fromUtf8(m_text.constData() + runStart, m_at - runStart); };
        while (true) {
            if (atEnd())
                fail("unterminated string");
            const char c = peek();
            if (c == '"') {
                flush();
                ++m_at;
                return text;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in a string");
            if (c != '\\') {
                ++m_at;
                continue;
            }
            flush();
            ++m_at;
            const char escape = peek();
            ++m_at;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                text += QLatin1Char(escape);
                break;
            case 'b':
                text += QLatin1Char('\b');
                break;
            case 'f':
                text += QLatin1Char('\f');
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'u': {
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(peek());
                    if (digit < 0)
                        fail("bad unicode escape");
                    unit = static_cast<char16_t>(unit * 16 + digit);
                    ++m_at;
                }
                text += QChar(unit);
                break;
            }
            default:
                fail("bad escape");
            }
            runStart = m_at;
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void number(const QString& pointer)
    {
        if (peek() == '-')
            ++m_at;
        if (peek() == '0') {
            ++m_at;
        } else if (isDigit(peek())) {
            while (isDigit(peek()))
                ++m_at;
        } else {
            fail("unexpected character");
        }
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++m_at;
            if (!isDigit(peek()))
                fail("digit expected after the decimal point");
            while (isDigit(peek()))
                ++m_at;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++m_at;
            if (peek() == '+' || peek() == '-')
                ++m_at;
            if (!isDigit(peek()))
                fail("digit expected in the exponent");
            while (isDigit(peek()))
                ++m_at;
        }
        if (!integral)
            m_found.push_back(pointer);
    }

    /// What was found, less the ranges that later values of the same keys replaced: one pass over both.
    QSet<QString> survivors()
    {
        std::vector<int> openings(m_found.size() + 1, 0);
        for (const Range& range : m_dropped) {
            ++openings[size_t(range.begin)];
            --openings[size_t(range.end)];
        }
        QSet<QString> kept;
        kept.reserve(qsizetype(m_found.size()));
        int dropping = 0;
        for (size_t i = 0; i < m_found.size(); ++i) {
            dropping += openings[i];
            if (dropping == 0)
                kept.insert(std::move(m_found[i]));
        }
        return kept;
    }

    const QByteArray& m_text;
    qsizetype m_at = 0;
    /// The pointers of fractional numbers in the order they were read. Members of one object are read one
    /// after the other, so what was found within one member's value is one range of this list.
    std::vector<QString> m_found;
    std::vector<Range> m_dropped;
};

} // namespace

QSet<QString> fractional(const QByteArray& text)
{
    return Scanner(text).run();
}

QString child(const QString& pointer, const QString& segment)
{
    QString escaped = segment;
    escaped.replace(QLatin1Char('~'), QLatin1String("~0")).replace(QLatin1Char('/'), QLatin1String("~1"));
    return pointer + QLatin1Char('/') + escaped;
}

QString child(const QString& pointer, qsizetype index)
{
    return pointer + QLatin1Char('/') + QString::number(index);
}

} // namespace lorvane::JsonNumberForms
