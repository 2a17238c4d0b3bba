// Where enlarging an image before recognition pays. Part one: the character error rate and time on small
// screen pictures (interface-sized text, scale 1 and 2, light and dark, English and Ukrainian), read as they
// are and enlarged twice. Part two: the time of both on paragraph captures from 0.1 to 1 megapixel, so the
// size below which images are enlarged (`ScreenOCR::kEnlargeBelowPixels`) keeps large captures fast.
#include "text/capture/ScreenOCR.h"

#include "../tests/support/ScreenSamples.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

using namespace lorvane;

namespace {

struct Reading
{
    QString text;
    double milliseconds = 0;
};

Reading read(const QImage& image, qint64 enlargeBelowPixels)
{
    QElapsedTimer timer;
    timer.start();
    Reading reading;
    try {
        reading.text = ScreenOCR::recognizeImage(image, enlargeBelowPixels).text;
    } catch (const std::exception&) {
    }
    reading.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    return reading;
}

// Paragraph lines at 13 pixels until the picture holds `pixels` pixels at a ratio of 3:2.
QImage capture(qint64 pixels)
{
    const int width = int(std::sqrt(double(pixels) * 1.5));
    const int height = int(pixels / width);
    QStringList lines;
    const QStringList english = test::screenSampleLines(QStringLiteral("paragraph"), false);
    const QStringList ukrainian = test::screenSampleLines(QStringLiteral("paragraph"), true);
    for (int i = 0; i * 21 < height - 40; ++i)
        lines << (i % 2 ? ukrainian : english).join(QLatin1Char(' ')).left(width / 7);
    QImage image = test::screenSampleImage(lines, 13, 1, false);
    return image.copy(0, 0, width, height);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    constexpr qint64 kNever = -1;
    constexpr qint64 kAlways = std::numeric_limits<qint64>::max();
    read(test::screenSampleImage({QStringLiteral("Load")}, 14, 1, false), kNever); // loads the recogniser

    qsizetype characters = 0;
    qsizetype errorsAsIs = 0;
    qsizetype errorsEnlarged = 0;
    double timeAsIs = 0;
    double timeEnlarged = 0;
    std::printf("%-32s %9s %6s %6s %7s %7s\n", "sample", "pixels", "cer", "cer 2x", "ms", "ms 2x");
    for (const test::ScreenSample& sample : test::screenSamples()) {
        const Reading asIs = read(sample.image, kNever);
        const Reading enlarged = read(sample.image, kAlways);
        const qsizetype length = sample.text.simplified().size();
        const qsizetype a = test::characterErrors(asIs.text, sample.text);
        const qsizetype b = test::characterErrors(enlarged.text, sample.text);
        characters += length;
        errorsAsIs += a;
        errorsEnlarged += b;
        timeAsIs += asIs.milliseconds;
        timeEnlarged += enlarged.milliseconds;
        std::printf("%-32s %9lld %5.1f%% %5.1f%% %7.0f %7.0f\n", qPrintable(sample.name),
                    qlonglong(sample.image.width()) * sample.image.height(), 100.0 * double(a) / double(length),
                    100.0 * double(b) / double(length), asIs.milliseconds, enlarged.milliseconds);
    }
    std::printf("all samples: cer %.2f%% as is, %.2f%% enlarged; %.0f ms as is, %.0f ms enlarged\n",
                100.0 * double(errorsAsIs) / double(characters), 100.0 * double(errorsEnlarged) / double(characters),
                timeAsIs, timeEnlarged);

    std::printf("\n%-10s %8s %8s %6s\n", "pixels", "ms", "ms 2x", "ratio");
    for (qint64 pixels : {100'000, 200'000, 300'000, 400'000, 600'000, 1'000'000}) {
        const QImage image = capture(pixels);
        const Reading asIs = read(image, kNever);
        const Reading enlarged = read(image, kAlways);
        std::printf("%-10lld %8.0f %8.0f %6.2f\n", qlonglong(pixels), asIs.milliseconds, enlarged.milliseconds,
                    enlarged.milliseconds / asIs.milliseconds);
    }
    return 0;
}
