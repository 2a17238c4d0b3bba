// The rules of recognition that need no recogniser: compiled into the program and into the recogniser
// module alike.
#include "text/capture/ScreenOCR.h"

#include <QLocale>

#include <algorithm>

namespace lorvane::ScreenOCR {

QImage prepared(const QImage& image, qint64 enlargeBelowPixels)
{
    if (qint64(image.width()) * image.height() > enlargeBelowPixels)
        return image;
    const QImage enlarged = image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return enlarged.isNull() ? image : enlarged;
}

std::optional<QString> languageTag(const QString& recognizerLanguage)
{
    // Names are ISO 639-2 codes, some with a script or variant after an underscore ("chi_sim").
    const QString code = recognizerLanguage.section(QLatin1Char('_'), 0, 0);
    const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::ISO639Part2);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return std::nullopt;
    return QLocale(language).name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QList<QRect> readingParts(const QList<TextLine>& lines, QSize imageSize, int engines)
{
    QList<QRect> parts;
    if (lines.isEmpty())
        return parts;
    // Two parts an engine even out lines of different lengths. A part has at least six lines: with fewer the
    // recogniser sees too little of the text to tell the script of a short word ("і" or "i") as it does
    // on the whole image, and small images are read quickly enough by one engine.
    const qsizetype perPart = std::max<qsizetype>(6, (lines.size() + 2 * engines - 1) / (2 * std::max(engines, 1)));
    const QRect image(QPoint(0, 0), imageSize);
    for (qsizetype first = 0; first < lines.size();) {
        qsizetype end = first + 1;
        while (end < lines.size() && end - first < perPart && lines.at(end).block == lines.at(first).block)
            ++end;
        QRect part;
        for (qsizetype i = first; i < end; ++i)
            part |= lines.at(i).box;
        // Some paper around the text, as the whole image has, but never reaching into the lines before
        // and after: half the gap at most.
        const int margin = std::max(2, lines.at(first).box.height() / 4);
        int above = margin;
        if (first > 0 && lines.at(first - 1).block == lines.at(first).block)
            above = std::clamp((part.top() - lines.at(first - 1).box.bottom() - 1) / 2, 0, margin);
        int below = margin;
        if (end < lines.size() && lines.at(end).block == lines.at(end - 1).block)
            below = std::clamp((lines.at(end).box.top() - part.bottom() - 1) / 2, 0, margin);
        part = part.adjusted(-margin, -above, margin, below) & image;
        if (!part.isEmpty())
            parts.append(part);
        first = end;
    }
    return parts;
}

} // namespace lorvane::ScreenOCR
