#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

namespace lorvane {

/// The brand mark in the two colourings the windows draw it in, both made at run time from the one artwork
/// ":/BrandMark.png": the light colouring keeps the artwork's neutral parts and turns its blue parts into
/// one brand blue; the dark colouring turns the whole mark white with a light grey-blue accent. The
/// artwork's edges survive through the alpha channel.
namespace AppIcon {

/// The side of the rendered images, in pixels (one pixel per point).
inline constexpr int kSide = 256;
inline constexpr char kResource[] = ":/BrandMark.png";

/// One pixel as stored on the rendering canvas: red, green, blue, alpha, colour premultiplied by alpha.
using Pixel = std::array<std::uint8_t, 4>;

/// The light colouring; made once, on first use. Null when the artwork cannot be found or decoded.
const QImage& image();
/// The dark colouring; made once, on first use. Null when the artwork cannot be found or decoded.
const QImage& darkImage();

/// Loads the artwork at `path` and renders it; null on any failure, which is not reported.
QImage render(const QString& path, bool dark);
/// Draws `source` scaled into the 256 × 256 canvas and recolours every pixel; null for a null source.
QImage render(const QImage& source, bool dark);
/// The recolouring of one canvas pixel.
Pixel recoloured(Pixel pixel, bool dark);

} // namespace AppIcon

} // namespace lorvane
