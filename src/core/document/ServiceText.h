#pragma once

#include <QString>

namespace lorvane::ServiceText {

/// The most of a text the service sends that a message shows: a sentence or two, never a page.
inline constexpr qsizetype kLimit = 300;

/// Invisible format characters: direction embeddings, overrides, isolates and marks, which reorder the text
/// around them, and zero-width spaces and joiners of words, which hide where one word ends. The zero-width
/// joiner and non-joiner are not counted among them: scripts and emoji are shaped with them.
bool isHiddenFormat(char32_t character);

/// A text from the service or another program made fit to show: control and hidden format characters dropped
/// (line breaks and tabs become spaces), white space runs joined, and cut after `limit` characters with an
/// ellipsis. Only as much of the text as is kept is read, so a text of megabytes costs no more than a short one.
QString shown(QStringView text, qsizetype limit = kLimit);

} // namespace lorvane::ServiceText
