/*
 * Counts, compares and trims text by Unicode rules instead of raw code units.
 */
#include "core/document/Unicode.h"

#include <QTextBoundaryFinder>

namespace lorvane::Unicode {

qsizetype characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at position 0, so each step ends one cluster: "e" with U+0301 takes a
    // single step before -1.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    // Identical strings return here and spare both normalizations.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

bool canonicallyEqual(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || canonicallyEqual(*a, *b);
}

bool isWhiteSpaceOrNewline(char32_t scalar)
{
    return QChar::isSpace(scalar) || scalar == 0x2028 || scalar == 0x2029;
}

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Looking at single UTF-16 units is enough, because no Unicode white space lies outside the
    // Basic Multilingual Plane.
    while (begin < end && isWhiteSpaceOrNewline(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhiteSpaceOrNewline(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace lorvane::Unicode
