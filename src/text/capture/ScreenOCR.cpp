#include "text/capture/ScreenOCR.h"

#include "text/capture/CaptureRegionSelection.h"
#include "text/capture/RecognizerModule.h"
#include "platform/LoadableModule.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace lorvane::ScreenOCR {

namespace {

// How many engines read one image at once: a few, since each holds its own copy of the language data.
int engineCount()
{
    static const int count = std::clamp(QThread::idealThreadCount(), 1, 4);
    return count;
}

std::atomic<const RecognizerModule::Entry*> loadedEntry{nullptr};

// The recogniser module once loaded, else null; never loads it.
const RecognizerModule::Entry* loadedModule()
{
    return loadedEntry.load();
}

// Loads the recogniser module on first use, on whichever thread asks first; null when it is missing or of
// another version. The module stays loaded for the life of the process.
const RecognizerModule::Entry* recognizerModule()
{
    static const RecognizerModule::Entry* const entry = [] {
        const auto* found = LoadableModule::besideProgram<RecognizerModule::Entry>(
            RecognizerModule::kRelativePath, RecognizerModule::kEntryPoint, RecognizerModule::kVersion);
        loadedEntry = found;
        return found;
    }();
    return entry;
}

// The threads recognition runs on, never the GUI thread. They and the stock of engines go when the
// application does: running recognitions finish first, then every engine is unloaded.
QThreadPool& recognitionThreads()
{
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(engineCount());
        qAddPostRoutine([] {
            delete pool;
            pool = nullptr;
            if (const RecognizerModule::Entry* module = loadedModule())
                module->unload();
        });
        return threads;
    }();
    if (!pool) {
        // Only after the application has gone; nothing is kept then.
        static QThreadPool late;
        return late;
    }
    return *pool;
}

// Used on the GUI thread only.
std::function<bool()>& screenCaptureProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// What the worker hands back: the result, or the error it threw, rethrown on the caller's thread.
struct Recognition
{
    QString text;
    QStringList languages;
    std::exception_ptr error;
};

} // namespace

bool screenCaptureAllowed()
{
    if (screenCaptureProbe())
        return screenCaptureProbe()();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && !screen->grabWindow(0, 0, 0, 1, 1).isNull();
}

void setScreenCaptureProbe(std::function<bool()> probe)
{
    screenCaptureProbe() = std::move(probe);
}

QImage fitted(const QImage& image, QSize target)
{
    if (image.width() <= target.width() && image.height() <= target.height())
        return image;
    QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull() || scaled.size() != target)
        throw OCRError::image();
    return scaled;
}

CapturedImage captureRegion(const CapturedRegion& region)
{
    QScreen* screen = CaptureRegionSelection::screenWithNumber(region.displayID);
    if (!screen)
        throw OCRError::capture();
    const QSize target = CaptureRegionSelection::pixelSize(region.rect, region.scale);
    const QRect area = region.rect.toAlignedRect() & QRect(QPoint(0, 0), screen->geometry().size());
    if (area.isEmpty())
        throw OCRError::capture();
    const QPixmap grabbed = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (grabbed.isNull())
        throw OCRError::capture();

    QImage image = fitted(grabbed.toImage(), target);
    // Shown for review at its pixel size, whatever the ratio of the screen it came from.
    image.setDevicePixelRatio(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw OCRError::image();
    return CapturedImage{image, png};
}

QCoro::Task<std::optional<CapturedImage>> capture()
{
    if (!screenCaptureAllowed())
        throw OCRError::permission();
    // The recogniser loads while the user picks the region.
    loadRecognizer();
    QCoro::Task<std::optional<CapturedRegion>> picking = CaptureRegionSelection::select();
    const std::optional<CapturedRegion> region = co_await picking;
    if (!region)
        co_return std::nullopt;
    // The overlays are closed, but without a compositor the windows beneath repaint only after the server
    // has unmapped the overlays and their owners have handled the exposures: flush, let ours repaint, then
    // give everyone the pause.
    QGuiApplication::sync();
    QCoro::Task<> repaints = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await repaints;
    QCoro::Task<> pause = QCoro::sleepFor(kCapturePause);
    co_await pause;
    QGuiApplication::sync();
    co_return captureRegion(*region);
}

QImage decodedImage(const QByteArray& data)
{
    if (data.size() > kMaxImageBytes)
        throw OCRError::image();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "jpg")
        throw OCRError::image();
    // The size comes from the header, so an oversized image is refused before anything is decoded.
    const QSize size = reader.size();
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
        qint64(size.width()) * size.height() > kMaxImagePixels)
        throw OCRError::image();
    QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        throw OCRError::image();
    return image;
}

OCRResult recognizeImage(const QImage& image, qint64 enlargeBelowPixels)
{
    const RecognizerModule::Entry* module = recognizerModule();
    if (!module)
        throw RecognizerError("Text recognition is not installed.");
    RecognizerModule::Reading reading = module->read(image, enlargeBelowPixels, &recognitionThreads(), engineCount());
    switch (reading.failure) {
    case RecognizerModule::Reading::Failure::unsupported:
        throw OCRError::unsupported();
    case RecognizerModule::Reading::Failure::empty:
        throw OCRError::empty();
    case RecognizerModule::Reading::Failure::recognizer:
        throw RecognizerError(reading.message);
    case RecognizerModule::Reading::Failure::none:
        break;
    }
    return OCRResult{image, std::move(reading.text), std::move(reading.languages)};
}

void loadRecognizer()
{
    // The module itself loads on a recognition thread too: the user is picking a region meanwhile.
    recognitionThreads().start([] {
        if (const RecognizerModule::Entry* module = recognizerModule())
            module->load(&recognitionThreads(), engineCount());
    });
}

QCoro::Task<OCRResult> recognize(QByteArray data)
{
    const QImage image = decodedImage(data);
    data.clear();
    // The worker gets the image and hands back only the text and the languages. Futures and tasks are
    // awaited from named variables: g++ 12 may destroy a temporary in a co_await expression twice.
    auto work = [image] {
        Recognition outcome;
        try {
            const OCRResult result = recognizeImage(image);
            outcome.text = result.text;
            outcome.languages = result.languages;
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    };
    QFuture<Recognition> running = QtConcurrent::run(&recognitionThreads(), std::move(work));
    const Recognition recognition = co_await running;
    if (recognition.error)
        std::rethrow_exception(recognition.error);
    co_return OCRResult{image, recognition.text, recognition.languages};
}

} // namespace lorvane::ScreenOCR
