// Recognising a one-megapixel screen capture: 1250 × 800 pixels of paragraphs in English and Ukrainian at
// screen sizes, encoded as PNG the way a capture is. Reports the median and slowest time of `recognize`,
// from the PNG bytes to the text, over several runs. Target: median under 1.5 s.
#include "text/capture/ScreenOCR.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFont>
#include <QImageWriter>
#include <QPainter>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

using namespace lorvane;

namespace {

QByteArray capture()
{
    QImage image(1250, 800, QImage::Format_ARGB32);
    image.fill(QColor(250, 250, 248));
    QPainter painter(&image);
    painter.setPen(QColor(30, 30, 30));
    const QStringList paragraphs{
        QStringLiteral("The quarterly report arrives on Monday. Please read the summary before the meeting "),
        QStringLiteral("and send your questions to the whole team by Wednesday afternoon at the latest. "),
        QStringLiteral("Звіт за квартал надійде в понеділок. Прочитайте підсумок перед зустріччю "),
        QStringLiteral("і надішліть свої запитання всій команді не пізніше середи. "),
    };
    int y = 30;
    int line = 0;
    for (int size : {15, 17, 20}) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(size);
        painter.setFont(font);
        for (int i = 0; i < 8 && y < 780; ++i, ++line) {
            painter.drawText(30, y, paragraphs.at(line % paragraphs.size()));
            y += size * 3 / 2 + 4;
        }
        y += 20;
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

QCoro::Task<QString> recognised(QByteArray data)
{
    try {
        QCoro::Task<OCRResult> running = ScreenOCR::recognize(std::move(data));
        const OCRResult result = co_await running;
        co_return result.text;
    } catch (const std::exception& error) {
        co_return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const QByteArray data = capture();
    constexpr int kRuns = 9;
    std::vector<double> times;
    QString text;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        text = QCoro::waitFor(recognised(data));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    for (double time : times)
        std::printf("%.0f ", time);
    std::printf("ms\n");
    std::sort(times.begin(), times.end());
    std::printf("recognised %lld lines, %lld characters\n", qlonglong(text.count(QLatin1Char('\n')) + 1),
                qlonglong(text.size()));
    std::printf("recognize, 1250 x 800 px: median %.0f ms, slowest %.0f ms over %d runs (target: median < 1500 ms)\n",
                times[times.size() / 2], times.back(), kRuns);
    return times[times.size() / 2] < 1500 ? 0 : 1;
}
