#pragma once

#include <QByteArray>
#include <QImage>

namespace lorvane {

/// A captured screen region, shown for review before recognition.
struct CapturedImage
{
    /// The region at its captured pixel size.
    QImage image;
    /// The same image encoded as PNG: what is later passed to `ScreenOCR::recognize`.
    QByteArray data;
};

} // namespace lorvane
