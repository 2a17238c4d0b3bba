// Recognising a one-megapixel screen capture: 1250 × 800 pixels of paragraphs in English and Ukrainian at
// screen sizes, encoded as PNG the way a capture is. Reports the median and slowest time of `recognize`,
// from the PNG bytes to the text, over several runs, beside the recogniser's own command reading the same
// file with the same languages in the same run, and how much of the painted text was misread. Targets:
// median under 1.5 s, and at most 0.7 times the command's median.
//
// Like is compared with like: the command runs both on one thread and on its own threads (four), and for
// each the processor time (all threads) is reported beside the wall time, ours too. The command loads its
// language data on every run, which is what a person running it pays; ours is loaded once, as the program
// loads it while the user picks a region, and reads with up to four engines at once.
#include "text/capture/ScreenOCR.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QElapsedTimer>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

using namespace lorvane;

namespace {

// The text painted into the capture, a line each.
QStringList paintedLines;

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
            paintedLines.append(paragraphs.at(line % paragraphs.size()).trimmed());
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

// Processor time, user and system, in milliseconds: of this process (all its threads) or of its children
// that have been waited for.
double processorMilliseconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Timing
{
    double wall = -1;
    double processor = -1;
};

// The recogniser's command reading the file: what a user without the program would run. On one thread
// (OMP_THREAD_LIMIT=1), its fastest setting on a busy machine, or on up to four OpenMP threads.
Timing commandTiming(const QString& file, bool oneThread)
{
    QElapsedTimer timer;
    timer.start();
    const double before = processorMilliseconds(RUSAGE_CHILDREN);
    QProcess command;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Four threads, as many as our engines at most; waiting passively, since spinning threads stall for
    // minutes on a busy machine.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), oneThread ? QStringLiteral("1") : QStringLiteral("4"));
    environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("PASSIVE"));
    command.setProcessEnvironment(environment);
    command.start(QStringLiteral("tesseract"),
                  {file, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng+ukr"),
                   QStringLiteral("--oem"), QStringLiteral("1"), QStringLiteral("--dpi"), QStringLiteral("96")});
    if (!command.waitForFinished(120'000) || command.exitCode() != 0) {
        command.kill();
        command.waitForFinished();
        return {};
    }
    return {double(timer.nsecsElapsed()) / 1e6, processorMilliseconds(RUSAGE_CHILDREN) - before};
}

// Characters to insert, delete or replace to turn one text into the other.
qsizetype editDistance(const QString& from, const QString& to)
{
    std::vector<qsizetype> row(std::size_t(to.size()) + 1);
    for (qsizetype j = 0; j <= to.size(); ++j)
        row[std::size_t(j)] = j;
    for (qsizetype i = 1; i <= from.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= to.size(); ++j) {
            const qsizetype above = row[std::size_t(j)];
            row[std::size_t(j)] =
                std::min({above + 1, row[std::size_t(j - 1)] + 1, diagonal + (from.at(i - 1) == to.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[std::size_t(to.size())];
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const QByteArray data = capture();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("capture.png"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            return 2;
    }
    // A ready recogniser is the point: the program loads it while the user picks a region.
    ScreenOCR::loadRecognizer();

    constexpr int kRuns = 9;
    std::vector<double> times;
    std::vector<double> processor;
    std::vector<double> commandTimes;
    std::vector<double> commandProcessor;
    std::vector<double> threadedTimes;
    std::vector<double> threadedProcessor;
    QString text;
    // Alternating keeps other load on the machine from favouring any of them.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double before = processorMilliseconds(RUSAGE_SELF);
        text = QCoro::waitFor(recognised(data));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        processor.push_back(processorMilliseconds(RUSAGE_SELF) - before);
        const Timing one = commandTiming(file, true);
        commandTimes.push_back(one.wall);
        commandProcessor.push_back(one.processor);
        const Timing threaded = commandTiming(file, false);
        threadedTimes.push_back(threaded.wall);
        threadedProcessor.push_back(threaded.processor);
    }
    for (double time : times)
        std::printf("%.0f ", time);
    std::printf("ms\n");
    for (double time : commandTimes)
        std::printf("%.0f ", time);
    std::printf("ms (command, one thread)\n");
    const QString expected = paintedLines.join(QLatin1Char('\n'));
    std::printf("recognised %lld lines, %lld characters; %lld characters differ from the painted text (%.2f%%)\n",
                qlonglong(text.count(QLatin1Char('\n')) + 1), qlonglong(text.size()),
                qlonglong(editDistance(text, expected)),
                100.0 * double(editDistance(text, expected)) / double(expected.size()));
    const double ours = median(times);
    const double oursProcessor = median(processor);
    const double command = median(commandTimes);
    const double ratio = command > 0 ? ours / command : 0;
    std::printf("recognize, 1250 x 800 px: median %.0f ms, slowest %.0f ms over %d runs, processor %.0f ms "
                "(target: median < 1500 ms)\n",
                ours, *std::max_element(times.begin(), times.end()), kRuns, oursProcessor);
    std::printf("tesseract command on one thread, same file: median %.0f ms, processor %.0f ms; ratio %.2f wall "
                "(target: <= 0.70), %.2f processor\n",
                command, median(commandProcessor), ratio, oursProcessor / median(commandProcessor));
    std::printf("tesseract command on four threads, same file: median %.0f ms, processor %.0f ms; ratio %.2f "
                "wall, %.2f processor\n",
                median(threadedTimes), median(threadedProcessor), ours / median(threadedTimes),
                oursProcessor / median(threadedProcessor));
    return ours < 1500 && command > 0 && ratio <= 0.7 ? 0 : 1;
}
