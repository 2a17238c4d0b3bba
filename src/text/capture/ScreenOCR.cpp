#include "text/capture/ScreenOCR.h"

#include "text/capture/CaptureRegionSelection.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTimer>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace lorvane::ScreenOCR {

namespace {

// The recogniser's names of the recognition languages, in the same order.
constexpr const char* kRecognizerLanguages = "eng+ukr";

// Screen text comes at about 96 pixels per inch. Told nothing, the recogniser assumes 70 and warns; the true
// figure keeps its estimates of text size right.
constexpr int kScreenResolution = 96;

struct TessApiDeleter
{
    void operator()(tesseract::TessBaseAPI* api) const
    {
        api->End();
        delete api;
    }
};
using TessApi = std::unique_ptr<tesseract::TessBaseAPI, TessApiDeleter>;

struct PixDeleter
{
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// Text the recogniser allocates with new[].
using TessText = std::unique_ptr<char[]>;

// Transparent parts of imported images count as white paper, not as the black of their colour values.
QImage onWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    return paper;
}

PixPtr toPix(const QImage& image, int resolution)
{
    const QImage rgb = onWhite(image);
    PixPtr pix(pixCreate(rgb.width(), rgb.height(), 32));
    if (!pix)
        throw RecognizerError("The image could not be prepared for text recognition.");
    l_uint32* data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        l_uint32* target = data + qsizetype(y) * wordsPerLine;
        // Leptonica keeps red, green, blue and alpha from the most significant byte down.
        for (int x = 0; x < rgb.width(); ++x)
            target[x] = (l_uint32(source[x]) << 8) | 0xffu;
    }
    pixSetResolution(pix.get(), resolution, resolution);
    return pix;
}

QStringList languageTags(const std::vector<std::string>& names)
{
    QStringList tags;
    for (const std::string& name : names) {
        const std::optional<QString> tag = languageTag(QString::fromStdString(name));
        if (tag && !tags.contains(*tag))
            tags.append(*tag);
    }
    return tags;
}

// The recogniser spreads its network over OpenMP threads that spin while they wait for each other. On a
// busy machine that turned a recognition of a second into minutes. With dynamic thread counts the runtime
// takes only the processors the load leaves free. The setting belongs to the calling thread; a recogniser
// built without OpenMP has no such function and needs nothing.
void shareProcessorsFairly()
{
    using SetDynamic = void (*)(int);
    if (const auto setDynamic = reinterpret_cast<SetDynamic>(dlsym(RTLD_DEFAULT, "omp_set_dynamic")))
        setDynamic(1);
}

// Loading the language data costs about as much as recognising a screenful, so a recogniser stays loaded
// between recognitions: one per thread that recognises, which for `recognize` is one thread of its own,
// never the GUI thread. It is loaded again only when the language data it came from is no longer the
// configured one.
class Engine
{
public:
    // This thread's engine loaded from `dataPath` (the recogniser's data folder setting, empty for its
    // built-in one).
    static Engine& loaded(const QByteArray& dataPath)
    {
        thread_local std::unique_ptr<Engine> engine;
        if (!engine || engine->m_dataPath != dataPath)
            engine.reset(new Engine(dataPath));
        return *engine;
    }

    int status() const { return m_status; }
    const QStringList& languages() const { return m_languages; }
    tesseract::TessBaseAPI& api() { return *m_api; }

    // Nothing of one recognition may shape the next: the same image gives the same text whatever was
    // recognised before. The adaptive classifier learns from every page until it is cleared.
    void forget()
    {
        m_api->Clear();
        if (m_status == 0)
            m_api->ClearAdaptiveClassifier();
    }

private:
    explicit Engine(const QByteArray& dataPath) : m_dataPath(dataPath), m_api(new tesseract::TessBaseAPI)
    {
        shareProcessorsFairly();
        // The recogniser reports missing language data on its debug output; we report it as an error instead.
        const std::vector<std::string> names{"debug_file"};
        const std::vector<std::string> values{"/dev/null"};
        m_status =
            m_api->Init(nullptr, kRecognizerLanguages, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false);
        std::vector<std::string> available;
        m_api->GetAvailableLanguagesAsVector(&available);
        m_languages = languageTags(available);
    }

    QByteArray m_dataPath;
    TessApi m_api;
    int m_status = -1;
    QStringList m_languages;
};

// The one thread `recognize` runs the recogniser on. It stays until the program ends, and with it the
// engine; at the end it finishes its image and unloads the engine on its own thread.
QThreadPool& engineThread()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

QByteArray configuredDataPath()
{
    return qgetenv("TESSDATA_PREFIX");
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

OCRResult recognizeImage(const QImage& image, qint64 enlargeBelowPixels)
{
    Engine& engine = Engine::loaded(configuredDataPath());
    OCRResult result;
    result.languages = engine.languages();
    if (!result.languages.contains(QLatin1String(kRequiredLanguage)))
        throw OCRError::unsupported();
    if (engine.status() != 0)
        throw RecognizerError("The language data of text recognition could not be loaded.");

    tesseract::TessBaseAPI& api = engine.api();
    struct Forget
    {
        Engine& engine;
        ~Forget() { engine.forget(); }
    } forget{engine};
    const QImage input = prepared(image, enlargeBelowPixels);
    // An enlarged image shows the same text at twice the pixels per inch.
    const int resolution = kScreenResolution * input.width() / image.width();
    const PixPtr pix = toPix(input, resolution);
    api.SetImage(pix.get());
    api.SetSourceResolution(resolution);
    if (api.Recognize(nullptr) != 0)
        throw RecognizerError("Text recognition failed.");

    QStringList lines;
    const std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator());
    if (line) {
        do {
            if (line->Empty(tesseract::RIL_TEXTLINE))
                continue;
            const TessText text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text)
                continue;
            QString content = QString::fromUtf8(text.get());
            // The recogniser ends every line with a line feed; the lines keep everything else.
            while (content.endsWith(QLatin1Char('\n')))
                content.chop(1);
            lines.append(content);
        } while (line->Next(tesseract::RIL_TEXTLINE));
    }
    result.text = lines.join(QLatin1Char('\n'));
    if (result.text.trimmed().isEmpty())
        throw OCRError::empty();
    result.image = image;
    return result;
}

void loadRecognizer()
{
    QThreadPool& thread = engineThread();
    thread.start([] { Engine::loaded(configuredDataPath()); });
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
    QFuture<Recognition> running = QtConcurrent::run(&engineThread(), std::move(work));
    const Recognition recognition = co_await running;
    if (recognition.error)
        std::rethrow_exception(recognition.error);
    co_return OCRResult{image, recognition.text, recognition.languages};
}

} // namespace lorvane::ScreenOCR
