#pragma once

#include "text/capture/CapturedImage.h"
#include "text/capture/CapturedRegion.h"
#include "text/capture/OCRError.h"
#include "text/capture/OCRResult.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

// Taking text from the screen: pick a region, capture it as an image, and recognise the text in that image
// or in an imported PNG or JPEG file, locally, in English and Ukrainian. Called on the GUI thread.
namespace lorvane::ScreenOCR {

/// The pause between the pick and the capture, so nothing of the overlays is left on the screen.
inline constexpr std::chrono::milliseconds kCapturePause{160};
/// The largest image data `recognize` accepts; exactly this size is accepted.
inline constexpr qsizetype kMaxImageBytes = 10'485'760;
/// The sides and the area of an image `recognize` accepts.
inline constexpr int kMaxImageSide = 12'000;
inline constexpr qint64 kMaxImagePixels = 12'000'000;
/// The recognition languages, in order, and the one the recogniser must support.
inline constexpr const char* kRecognitionLanguages[] = {"en-US", "uk-UA"};
inline constexpr char kRequiredLanguage[] = "uk-UA";

/// A failure of the recogniser itself, such as language data that cannot be loaded.
class RecognizerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Checks that the screen can be read, lets the user pick a region, and captures it. Nothing when the user
/// cancelled the pick. Throws `OCRError`: `permission` when the screen cannot be read (no overlay is shown
/// then), `capture` when the region's screen is gone or the grab fails, `image` when the capture cannot be
/// fitted or encoded.
QCoro::Task<std::optional<CapturedImage>> capture();

/// Recognises the text in PNG or JPEG data. The checks and the decoding run here; the recognition runs on a
/// worker thread. Throws `OCRError::image` for data over 10 MiB, of another format, without a readable size,
/// with a side outside 1 to 12,000 pixels or over 12,000,000 pixels, or that cannot be decoded;
/// `OCRError::unsupported` when the recogniser has no Ukrainian, whatever the image holds;
/// `OCRError::empty` when the text is only whitespace; `RecognizerError` when the recogniser fails.
QCoro::Task<OCRResult> recognize(QByteArray data);

// The steps of the two operations, for their callers and tests.

/// True when the screen can be read. X11 asks for no permission, so this is a probe: grabbing one pixel.
bool screenCaptureAllowed();

/// Replaces the probe `screenCaptureAllowed` runs; an empty function restores grabbing. For tests.
void setScreenCaptureProbe(std::function<bool()> probe);

/// Captures a picked region of its screen at `CaptureRegionSelection::pixelSize`. Throws like `capture`.
CapturedImage captureRegion(const CapturedRegion& region);

/// The image unchanged when it is no wider and no taller than the target, else scaled to exactly the target
/// size with smooth interpolation. Throws `OCRError::image` when no scaled image can be made.
QImage fitted(const QImage& image, QSize target);

/// The decoded image of data that pass `recognize`'s checks; throws `OCRError::image` otherwise.
QImage decodedImage(const QByteArray& data);

/// Images of at most this many pixels are enlarged before recognition: the recogniser misreads small
/// screen text (11 to 16 pixels at scale 1) that it reads without fault at twice the size. Enlarging costs
/// up to twice the time, so larger images are read as they are: enlarged, an image of this size still takes
/// about 60% of the time of a one-megapixel capture read as it is (bench/bench_ocrscale measures both).
inline constexpr qint64 kEnlargeBelowPixels = 300'000;

/// The image the recogniser reads: twice the size, smoothly scaled, for images of at most
/// `enlargeBelowPixels` pixels; larger ones unchanged, so large captures keep their speed.
QImage prepared(const QImage& image, qint64 enlargeBelowPixels = kEnlargeBelowPixels);

/// The language tag ("uk-UA") of one of the recogniser's language names ("ukr"); nothing for a name that
/// stands for no language, such as its orientation data.
std::optional<QString> languageTag(const QString& recognizerLanguage);

/// A line of text the recogniser's layout analysis found: its box in the image and the number of the block
/// of text it belongs to.
struct TextLine
{
    QRect box;
    int block = 0;
};

/// The parts of an image that several engines read at once: runs of consecutive lines of one block, about
/// two for each engine but at least six lines each (a shorter block is one part), each the lines' box with
/// a margin of a quarter of a line that reaches at most half way to the neighbouring lines of its block,
/// within the image. Nothing for no lines.
QList<QRect> readingParts(const QList<TextLine>& lines, QSize imageSize, int engines);

/// The text recognised in a decoded image, with the language list. Returns when it is read: the calling
/// thread reads with one engine, and engines on threads of their own read other parts of the image at the
/// same time. Throws like `recognize`.
OCRResult recognizeImage(const QImage& image, qint64 enlargeBelowPixels = kEnlargeBelowPixels);

/// Loads the engines `recognize` uses on threads of their own, so that the first recognition does not wait
/// for their language data. Returns at once.
void loadRecognizer();

} // namespace lorvane::ScreenOCR
