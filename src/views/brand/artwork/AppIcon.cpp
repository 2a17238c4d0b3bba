#include "views/brand/artwork/AppIcon.h"

#include <QColorSpace>
#include <QImageReader>
#include <QPainter>

namespace lorvane::AppIcon {

namespace {

constexpr Pixel kLightAccent = {53, 71, 205, 0};
constexpr Pixel kDarkAccent = {184, 189, 199, 0};
constexpr Pixel kDarkBody = {255, 255, 255, 0};

/// Takes a colour at the pixel's own alpha, premultiplied and rounded to nearest.
Pixel take(const Pixel& colour, std::uint8_t alpha)
{
    const auto premultiplied = [alpha](std::uint8_t component) {
        return static_cast<std::uint8_t>((component * alpha + 127) / 255);
    };
    return {premultiplied(colour[0]), premultiplied(colour[1]), premultiplied(colour[2]), alpha};
}

} // namespace

Pixel recoloured(Pixel pixel, bool dark)
{
    const int green = pixel[1];
    const int blue = pixel[2];
    const int alpha = pixel[3];
    if (alpha == 0)
        return pixel;
    // Blue above 40 % once un-premultiplied, and clearly above green: the artwork's accent.
    const bool accent = blue * 255 > alpha * 102 && blue > 1.8 * green;
    if (accent)
        return take(dark ? kDarkAccent : kLightAccent, pixel[3]);
    return dark ? take(kDarkBody, pixel[3]) : pixel;
}

QImage render(const QImage& source, bool dark)
{
    if (source.isNull())
        return {};
    // Red, green, blue, alpha in memory order, premultiplied: the canvas the pixel rule is stated for.
    QImage canvas(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        return {};
    if (source.size() == canvas.size()) {
        // The shipped artwork is already the canvas's size: a plain conversion, far cheaper on first use
        // than the painter's smooth scaling, which the settings window's first opening waited for.
        canvas = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        if (canvas.isNull())
            return {};
    } else {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QRectF(0, 0, kSide, kSide), source);
    }
    for (int y = 0; y < kSide; ++y) {
        auto* row = canvas.scanLine(y);
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* bytes = row + x * 4;
            const Pixel pixel = recoloured({bytes[0], bytes[1], bytes[2], bytes[3]}, dark);
            std::copy(pixel.begin(), pixel.end(), bytes);
        }
    }
    canvas.setColorSpace(QColorSpace::SRgb);
    return canvas;
}

QImage render(const QString& path, bool dark)
{
    // Read as the PNG it is by Qt's own decoder: a reader left to find the format itself loads every image
    // plug-in of the system, and the libraries they bring, to ask each whether it knows the file.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage source = reader.read();
    return render(source, dark);
}

const QImage& image()
{
    static const QImage light = render(QString::fromLatin1(kResource), false);
    return light;
}

const QImage& darkImage()
{
    static const QImage dark = render(QString::fromLatin1(kResource), true);
    return dark;
}

} // namespace lorvane::AppIcon
