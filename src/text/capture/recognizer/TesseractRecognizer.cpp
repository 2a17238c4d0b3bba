// The recogniser module: tesseract engines, loaded by the program on first use (see RecognizerModule.h).
#include "text/capture/RecognizerModule.h"
#include "text/capture/ScreenOCR.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <QPainter>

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

// How many engines are kept loaded and read one image at once; the program says, as it owns the threads.
std::atomic<int> engines{1};

int engineCount()
{
    return engines.load();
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

// The program's recognition threads, which the helping engines run on.
std::atomic<QThreadPool*> threads{nullptr};

QThreadPool& recognitionThreads()
{
    return *threads.load();
}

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

// Reads the whole image with one engine on the calling thread and helpers on the recognition threads.
OCRResult readImage(const QImage& image, qint64 enlargeBelowPixels)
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

RecognizerModule::Reading read(const QImage& image, qint64 enlargeBelowPixels, QThreadPool* pool, int count)
{
    threads = pool;
    engines = count;
    RecognizerModule::Reading reading;
    try {
        const OCRResult result = readImage(image, enlargeBelowPixels);
        reading.text = result.text;
        reading.languages = result.languages;
    } catch (const OCRError& error) {
        reading.failure = error.kind() == OCRError::Kind::unsupported ? RecognizerModule::Reading::Failure::unsupported
                                                                      : RecognizerModule::Reading::Failure::empty;
    } catch (const std::exception& error) {
        reading.failure = RecognizerModule::Reading::Failure::recognizer;
        reading.message = error.what();
    } catch (...) {
        reading.failure = RecognizerModule::Reading::Failure::recognizer;
        reading.message = "Text recognition failed.";
    }
    return reading;
}

void load(QThreadPool* pool, int count)
{
    threads = pool;
    engines = count;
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

void unload()
{
    EngineStock::instance().clear();
}

} // namespace

} // namespace lorvane::ScreenOCR

extern "C" __attribute__((visibility("default"))) const lorvane::RecognizerModule::Entry* lorvane_recognizer_entry()
{
    static const lorvane::RecognizerModule::Entry entry{lorvane::RecognizerModule::kVersion, &lorvane::ScreenOCR::read,
                                                        &lorvane::ScreenOCR::load, &lorvane::ScreenOCR::unload};
    return &entry;
}
