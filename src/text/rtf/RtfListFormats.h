#pragma once

// The numbering formats of an RTF list level ("\levelnfc"), as the reader and the writer both use them.
namespace lorvane::RtfListFormats {

/// Arabic numbers: 1, 2, 3.
inline constexpr int kDecimal = 0;
/// A bullet, no number.
inline constexpr int kBullet = 23;
/// No marker at all.
inline constexpr int kNoMarker = 255;

} // namespace lorvane::RtfListFormats
