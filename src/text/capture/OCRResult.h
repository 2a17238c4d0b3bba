#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace lorvane {

/// The text recognised in an image.
struct OCRResult
{
    /// The decoded image at its pixel size.
    QImage image;
    /// The recognised lines joined by "\n", not trimmed.
    QString text;
    /// The languages the recogniser has data for, as language tags such as "uk-UA".
    QStringList languages;
};

} // namespace lorvane
