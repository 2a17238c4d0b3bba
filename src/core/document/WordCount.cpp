#include "core/document/WordCount.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace lorvane {

namespace {

qint64 countMatches(const QRegularExpression& pattern, const QString& text)
{
    // A broken pattern would silently count nothing and let every text through; stop instead.
    if (!pattern.isValid())
        qFatal("WordCount: invalid pattern: %s", qPrintable(pattern.errorString()));
    qint64 count = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        matches.next();
        ++count;
    }
    return count;
}

// The joiners are the real characters U+2019 (right single quotation mark) and U+02BC (modifier letter
// apostrophe): an escaped form inside a character class is easy to get subtly wrong.
const QRegularExpression& ravizezuPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\p{L}[\\p{L}\\p{M}]*(?:['’ʼ-]\\p{L}[\\p{L}\\p{M}]*)*"));
    return pattern;
}

const QRegularExpression& stylePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[\\p{L}\\p{N}]+(?:['’ʼ-][\\p{L}\\p{N}]+)*"));
    return pattern;
}

bool startsWithWhiteSpace(QStringView cluster)
{
    // QChar::isSpace of a scalar is exactly the Unicode White_Space property.
    const char32_t first = cluster.toUcs4().value(0);
    return QChar::isSpace(first);
}

} // namespace

namespace WordCount {

qint64 ravizezu(const QString& text)
{
    return countMatches(ravizezuPattern(), text);
}

qint64 style(const QString& text)
{
    return countMatches(stylePattern(), text);
}

qint64 zezurezez(const QString& text)
{
    // Characters, not code points: a combining mark on a space belongs to that space, so it must not start
    // a word of its own.
    qint64 words = 0;
    bool inWord = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = text.size();
        const bool white = startsWithWhiteSpace(QStringView(text).mid(start, end - start));
        if (!white && !inWord)
            ++words;
        inWord = !white;
        start = end;
    }
    return words;
}

} // namespace WordCount

namespace ZezurezezLimits {

qint64 maximum(const QString& language)
{
    if (language == QLatin1String("en") || language == QLatin1String("auto"))
        return 2000;
    return 1000;
}

bool accepts(qint64 words, const QString& language)
{
    return words >= minimum && words <= maximum(language);
}

} // namespace ZezurezezLimits

} // namespace lorvane
