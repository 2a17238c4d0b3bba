#pragma once

// Pictures of text as screens show it, with the text they show: interface-sized type (11 to 16 pixels) at
// scale 1 and 2, light and dark, as labels, paragraphs and numbered lists, in English and Ukrainian. (Bullet
// glyphs are left out: the recogniser has no bullet and reads one as "e", "*" or "«" at any size.) Used to measure
// how well text recognition reads small screen text.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace lorvane::test {

struct ScreenSample
{
    QString name;
    QImage image;
    QString text; // the lines joined by "\n"
};

inline QStringList screenSampleLines(const QString& kind, bool ukrainian)
{
    if (kind == QLatin1String("label"))
        return {ukrainian ? QStringLiteral("Зберегти зміни") : QStringLiteral("Save changes")};
    if (kind == QLatin1String("list"))
        return ukrainian ? QStringList{QStringLiteral("1. Відкрити файл"), QStringLiteral("2. Надіслати звіт команді"),
                                       QStringLiteral("3. Налаштування")}
                         : QStringList{QStringLiteral("1. Open a file"),
                                       QStringLiteral("2. Send the report to the team"), QStringLiteral("3. Settings")};
    return ukrainian ? QStringList{QStringLiteral("Звіт за квартал надійде в понеділок."),
                                   QStringLiteral("Прочитайте підсумок перед зустріччю і"),
                                   QStringLiteral("надішліть запитання до середи.")}
                     : QStringList{QStringLiteral("The quarterly report arrives on Monday."),
                                   QStringLiteral("Please read the summary before the"),
                                   QStringLiteral("meeting and send your questions.")};
}

// One picture: the lines in a sans-serif interface face at `pixelSize` logical pixels, drawn at `scale`
// device pixels per logical pixel, with the margins and colours of a window.
inline QImage screenSampleImage(const QStringList& lines, int pixelSize, int scale, bool dark)
{
    QFont font(QStringLiteral("Inter"));
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int margin = 12;
    const int lineHeight = metrics.height() + 4;
    const QSize logical(width + 2 * margin, int(lines.size()) * lineHeight + 2 * margin);
    QImage image(logical * scale, QImage::Format_RGB32);
    image.fill(dark ? QColor(0x2b, 0x2b, 0x2e) : QColor(0xf6, 0xf6, 0xf6));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(dark ? QColor(0xe4, 0xe4, 0xe6) : QColor(0x22, 0x22, 0x24));
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + int(i) * lineHeight + metrics.ascent(), lines.at(i));
    painter.end();
    return image;
}

// Every kind in both languages, both schemes and both scales; the sizes cycle through 11 to 16 pixels.
inline std::vector<ScreenSample> screenSamples()
{
    std::vector<ScreenSample> samples;
    int size = 11;
    for (const char* kind : {"label", "paragraph", "list"}) {
        for (bool ukrainian : {false, true}) {
            for (bool dark : {false, true}) {
                for (int scale : {1, 2}) {
                    const QStringList lines = screenSampleLines(QLatin1String(kind), ukrainian);
                    samples.push_back(
                        {QStringLiteral("%1 %2 %3 %4px x%5")
                             .arg(QLatin1String(kind), ukrainian ? QStringLiteral("uk") : QStringLiteral("en"),
                                  dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(size)
                             .arg(scale),
                         screenSampleImage(lines, size, scale, dark), lines.join(QLatin1Char('\n'))});
                    size = size == 16 ? 11 : size + 1;
                }
            }
        }
    }
    return samples;
}

// Edit distance of two texts in characters, after folding runs of white space to one space.
inline qsizetype characterErrors(const QString& recognised, const QString& truth)
{
    const QString a = recognised.simplified();
    const QString b = truth.simplified();
    std::vector<qsizetype> previous(std::size_t(b.size()) + 1);
    std::vector<qsizetype> current(previous.size());
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[std::size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype substitution = previous[std::size_t(j - 1)] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            current[std::size_t(j)] =
                std::min({previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[std::size_t(b.size())];
}

} // namespace lorvane::test
