#pragma once

class QWidget;

namespace lorvane {

/// The light, bordered look of the settings' text fields and editors: dark text on white in a rounded
/// frame, the same in the light and the dark scheme. The caller gives the field its size.
namespace LightTextField {

inline constexpr int kPadding = 7;
inline constexpr int kRadius = 8;
inline constexpr double kTextGrey = 0.1;
inline constexpr double kBorderOpacity = 0.12;

/// Gives a line edit, or a plain or rich text editor, the look, from now on.
void apply(QWidget* field);

} // namespace LightTextField

} // namespace lorvane
