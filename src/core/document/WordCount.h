#pragma once

#include <QString>

namespace lorvane {

/// The three ways a text's words are counted: each tool measures its input its own way, and writing
/// samples have theirs.
namespace WordCount {

/// Words as the Ravizezu measures them: letters with their combining marks, joined into one word by an
/// apostrophe (straight, typographic or modifier letter) or a hyphen that a letter follows.
qint64 ravizezu(const QString& text);

/// Words as the Zezurezez measures them: maximal stretches of characters that are not white space.
qint64 zezurezez(const QString& text);

/// Words of a writing sample: runs of letters and digits, joined the same way as the Ravizezu's.
qint64 style(const QString& text);

} // namespace WordCount

/// The Zezurezez's limits on the words of its input.
namespace ZezurezezLimits {

constexpr qint64 minimum = 50;

/// 2000 for English and for automatic detection ("en", "auto", compared exactly), 1000 for any other text.
qint64 maximum(const QString& language);

/// Whether a text of `words` words may be rewritten in `language`.
bool accepts(qint64 words, const QString& language);

} // namespace ZezurezezLimits

} // namespace lorvane
