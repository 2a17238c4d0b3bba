#pragma once

#include <QString>

#include <optional>

namespace lorvane::Unicode {

/// User-perceived characters (extended grapheme clusters): a letter with its combining marks, a flag or
/// an emoji sequence joined with zero-width joiners counts once.
qsizetype characterCount(const QString& text);

/// Equality under canonical equivalence: composed and decomposed forms of one text are equal.
bool canonicallyEqual(const QString& a, const QString& b);
bool canonicallyEqual(const std::optional<QString>& a, const std::optional<QString>& b);

/// True for Unicode white space and line breaks.
bool isWhiteSpaceOrNewline(char32_t scalar);

/// The text without white space and line breaks at either end.
QString trimmed(const QString& text);

} // namespace lorvane::Unicode
