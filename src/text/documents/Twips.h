#pragma once

namespace lorvane {

/// Word processors measure lengths on the page in twentieths of a point, in RTF and DOCX alike.
inline constexpr double kTwipsPerPoint = 20.0;

} // namespace lorvane
