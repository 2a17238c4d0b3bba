#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

// Windows and legacy code pages as RTF names them (\ansicpgN, \cpgN, \fcharsetN). The three Windows code
// pages our users meet most are tables of our own so they decode the same everywhere; the rest go through
// the platform's converters when it has them.
namespace lorvane::RtfCodePage {

/// The code page RTF means by `\ansicpg`-less documents and by unknown code pages.
constexpr int windowsLatin = 1252;

/// The code page of an RTF font character set (`\fcharsetN`); absent for the ANSI, default and symbol
/// sets, which follow the document's own code page.
std::optional<int> fromCharset(int charset);

/// True when bytes of this code page can be decoded here.
bool isKnown(int codePage);

/// True when every character of the code page is one byte, so bytes can be decoded one at a time.
bool isSingleByte(int codePage);

/// Decodes bytes of the code page; an unknown code page decodes as Windows Latin. Undefined bytes become
/// U+FFFD.
QString decode(const QByteArray& bytes, int codePage);

/// The Windows Latin byte of a character, when that code page has one (used as the fallback after \uN).
std::optional<char> encodeWindowsLatin(QChar character);

} // namespace lorvane::RtfCodePage
