#pragma once

#include <QString>

#include <optional>

namespace lorvane {

/// The builder's rules for a writing sample taken from a file: a TXT or Markdown file of at most 200,000
/// bytes of UTF-8 text.
namespace StyleSampleFiles {

inline constexpr qint64 kMaximumBytes = 200'000;

/// The message for a file of another kind, too large, or whose size cannot be read.
inline constexpr char kWrongFile[] = "Choose TXT or Markdown files up to 200 KB each.";
/// The message for a file that cannot be read or is not UTF-8.
inline constexpr char kNotUtf8[] = "Save the file as UTF-8 text and try again.";

/// Whether the name ends in .txt, .md or .markdown, in any case.
bool acceptedName(const QString& path);

/// The outcome of reading one file: its text, or the English message that refuses it.
struct Reading
{
    QString text;
    std::optional<QString> refusal;
};

/// Reads the file at `path` whole. The name is checked first; the file is then opened without waiting and what
/// was opened is checked: only a regular file (a link to one included) of an accepted size is read, at most to
/// the limit. A folder, a device, a pipe or a file of the kernel's has no size to accept, and reading a pipe
/// would never end. A file that grew past the limit since its size was read is refused too.
Reading read(const QString& path);

} // namespace StyleSampleFiles

} // namespace lorvane
