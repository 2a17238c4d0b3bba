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
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTimer>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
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

// The recogniser spreads each line's network over OpenMP threads that spin while they wait for each other:
// on a quiet machine that costs more than it saves, and on a busy one it turned a recognition of a second
// into minutes. Each engine runs on one thread instead, and the lines of an image are shared out among
// several engines. With no active parallel levels every parallel region runs on the thread that enters it.
// The setting belongs to the calling thread, so every thread that uses an engine makes it; a recogniser
// built without OpenMP has no such function and needs nothing.
void oneThreadPerEngine()
{
    using SetMaxActiveLevels = void (*)(int);
    static const auto set = reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    thread_local const bool made = [] {
        if (set)
            set(0);
        return true;
    }();
    Q_UNUSED(made);
}

// How many engines read one image at once: a few, since each holds its own copy of the language data.
int engineCount()
{
    static const int count = std::clamp(QThread::idealThreadCount(), 1, 4);
    return count;
}

QByteArray configuredDataPath()
{
    return qgetenv("TESSDATA_PREFIX");
}

// One recogniser loaded from one data folder. Loading the language data costs about as much as reading a
// screenful, so engines stay loaded between recognitions.
class Engine
{
public:
    explicit Engine(const QByteArray& dataPath) : m_dataPath(dataPath), m_api(new tesseract::TessBaseAPI)
    {
        oneThreadPerEngine();
        // The recogniser reports missing language data on its debug output; we report it as an error instead.
        const std::vector<std::string> names{"debug_file"};
        const std::vector<std::string> values{"/dev/null"};
        m_status =
            m_api->Init(nullptr, kRecognizerLanguages, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false);
        std::vector<std::string> available;
        m_api->GetAvailableLanguagesAsVector(&available);
        m_languages = languageTags(available);
        m_mode = m_api->GetPageSegMode();
    }

    const QByteArray& dataPath() const { return m_dataPath; }
    int status() const { return m_status; }
    const QStringList& languages() const { return m_languages; }
    tesseract::TessBaseAPI& api() { return *m_api; }
    // The page layout mode the engine was loaded with, which reading a whole image uses.
    tesseract::PageSegMode pageMode() const { return m_mode; }

    // Nothing of one recognition may shape the next: the same image gives the same text whatever was
    // recognised before, by whichever engine.
    void forget()
    {
        m_api->Clear();
        m_api->SetPageSegMode(m_mode);
        if (m_status == 0)
            m_api->ClearAdaptiveClassifier();
    }

private:
    QByteArray m_dataPath;
    TessApi m_api;
    int m_status = -1;
    QStringList m_languages;
    tesseract::PageSegMode m_mode = tesseract::PSM_SINGLE_BLOCK;
};

// The loaded engines not in use, shared by every thread that recognises. An engine is used by one thread
// at a time and handed back when that thread is done with it; at most `engineCount()` are kept.
class EngineStock
{
public:
    static EngineStock& instance()
    {
        static EngineStock stock;
        return stock;
    }

    // A loaded engine of the configured data, from the stock or newly loaded.
    std::unique_ptr<Engine> take(const QByteArray& dataPath)
    {
        {
            const QMutexLocker lock(&m_mutex);
            // Engines of language data that is no longer the configured one are of no further use.
            std::erase_if(m_free, [&](const auto& engine) { return engine->dataPath() != dataPath; });
            if (!m_free.empty()) {
                std::unique_ptr<Engine> engine = std::move(m_free.back());
                m_free.pop_back();
                return engine;
            }
        }
        return std::make_unique<Engine>(dataPath);
    }

    void give(std::unique_ptr<Engine> engine)
    {
        const QMutexLocker lock(&m_mutex);
        if (int(m_free.size()) < engineCount() && engine->dataPath() == configuredDataPath())
            m_free.push_back(std::move(engine));
    }

    // How many more engines the stock has room for.
    int room()
    {
        const QMutexLocker lock(&m_mutex);
        return engineCount() - int(m_free.size());
    }

    void clear()
    {
        std::vector<std::unique_ptr<Engine>> engines;
        {
            const QMutexLocker lock(&m_mutex);
            engines.swap(m_free);
        }
    }

private:
    QMutex m_mutex;
    std::vector<std::unique_ptr<Engine>> m_free;
};

// An engine taken from the stock for as long as this lives, then cleared and handed back.
class EngineLease
{
public:
    explicit EngineLease(const QByteArray& dataPath) : m_engine(EngineStock::instance().take(dataPath))
    {
        oneThreadPerEngine();
    }
    ~EngineLease()
    {
        m_engine->forget();
        EngineStock::instance().give(std::move(m_engine));
    }
    EngineLease(const EngineLease&) = delete;
    EngineLease& operator=(const EngineLease&) = delete;

    Engine* operator->() { return m_engine.get(); }
    Engine& operator*() { return *m_engine; }

private:
    std::unique_ptr<Engine> m_engine;
};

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
            EngineStock::instance().clear();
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

namespace {

QStringList recognisedLines(tesseract::TessBaseAPI& api)
{
    QStringList lines;
    const std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator());
    if (!line)
        return lines;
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
    return lines;
}

// The text lines the recogniser's layout analysis finds, in reading order.
QList<TextLine> layoutLines(tesseract::TessBaseAPI& api)
{
    QList<TextLine> lines;
    const std::unique_ptr<tesseract::PageIterator> page(api.AnalyseLayout());
    if (!page)
        return lines;
    int block = -1;
    do {
        if (page->IsAtBeginningOf(tesseract::RIL_BLOCK))
            ++block;
        int left = 0, top = 0, right = 0, bottom = 0;
        if (page->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            lines.append(TextLine{QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), block});
    } while (page->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

// One image read in parts by several engines at once. Each engine takes the next part nobody has taken;
// the parts' lines are put together in the parts' order.
class SharedReading
{
public:
    SharedReading(PixPtr pix, int resolution, QList<QRect> parts, QByteArray dataPath)
        : m_pix(std::move(pix)), m_resolution(resolution), m_parts(std::move(parts)), m_dataPath(std::move(dataPath)),
          m_lines(std::size_t(m_parts.size()))
    {}

    const QByteArray& dataPath() const { return m_dataPath; }
    bool partsLeft() const { return m_next.load() < m_parts.size(); }

    // Reads parts with this engine until none is left to take.
    void readParts(Engine& engine)
    {
        tesseract::TessBaseAPI& api = engine.api();
        api.SetImage(m_pix.get());
        api.SetSourceResolution(m_resolution);
        // A part is a column of whole lines, read the way a whole image is.
        api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        for (qsizetype index; (index = m_next.fetch_add(1)) < m_parts.size();) {
            const QRect part = m_parts.at(index);
            api.SetRectangle(part.x(), part.y(), part.width(), part.height());
            const bool read = api.Recognize(nullptr) == 0;
            QStringList lines = read ? recognisedLines(api) : QStringList();
            const QMutexLocker lock(&m_mutex);
            m_lines[std::size_t(index)] = std::move(lines);
            m_failed = m_failed || !read;
            if (++m_done == m_parts.size())
                m_finished.wakeAll();
        }
    }

    // Every part's lines, once the last part taken is read; throws when a part could not be read.
    QStringList lines()
    {
        const QMutexLocker lock(&m_mutex);
        while (m_done < m_parts.size())
            m_finished.wait(&m_mutex);
        if (m_failed)
            throw RecognizerError("Text recognition failed.");
        QStringList all;
        for (const QStringList& lines : m_lines)
            all += lines;
        return all;
    }

private:
    PixPtr m_pix;
    int m_resolution;
    QList<QRect> m_parts;
    QByteArray m_dataPath;
    std::atomic<qsizetype> m_next{0};
    QMutex m_mutex;
    QWaitCondition m_finished;
    std::vector<QStringList> m_lines;
    qsizetype m_done = 0;
    bool m_failed = false;
};

// Another engine joining a reading on a thread of its own. Parts taken by nobody when it starts are read
// by the engines already at work, so a helper that starts late or not at all delays nothing.
void helpRead(const std::shared_ptr<SharedReading>& reading)
{
    recognitionThreads().start([reading] {
        if (!reading->partsLeft())
            return;
        try {
            EngineLease engine(reading->dataPath());
            if (engine->status() == 0)
                reading->readParts(*engine);
        } catch (...) {
            // The engines already at work read what this one would have.
        }
    });
}

} // namespace

OCRResult recognizeImage(const QImage& image, qint64 enlargeBelowPixels)
{
    const QByteArray dataPath = configuredDataPath();
    EngineLease engine(dataPath);
    OCRResult result;
    result.languages = engine->languages();
    if (!result.languages.contains(QLatin1String(kRequiredLanguage)))
        throw OCRError::unsupported();
    if (engine->status() != 0)
        throw RecognizerError("The language data of text recognition could not be loaded.");

    tesseract::TessBaseAPI& api = engine->api();
    const QImage input = prepared(image, enlargeBelowPixels);
    // An enlarged image shows the same text at twice the pixels per inch.
    const int resolution = kScreenResolution * input.width() / image.width();
    PixPtr pix = toPix(input, resolution);
    api.SetImage(pix.get());
    api.SetSourceResolution(resolution);
    const QList<QRect> parts = readingParts(layoutLines(api), input.size(), engineCount());

    QStringList lines;
    if (parts.size() <= 1) {
        if (api.Recognize(nullptr) != 0)
            throw RecognizerError("Text recognition failed.");
        lines = recognisedLines(api);
    } else {
        const auto reading = std::make_shared<SharedReading>(std::move(pix), resolution, parts, dataPath);
        for (qsizetype helper = 1; helper < std::min<qsizetype>(engineCount(), parts.size()); ++helper)
            helpRead(reading);
        reading->readParts(*engine);
        lines = reading->lines();
    }
    result.text = lines.join(QLatin1Char('\n'));
    if (result.text.trimmed().isEmpty())
        throw OCRError::empty();
    result.image = image;
    return result;
}

void loadRecognizer()
{
    const QByteArray dataPath = configuredDataPath();
    for (int engine = EngineStock::instance().room(); engine > 0; --engine)
        recognitionThreads().start([dataPath] {
            try {
                EngineStock::instance().give(std::make_unique<Engine>(dataPath));
            } catch (...) {
                // Loaded when it is needed instead.
            }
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
