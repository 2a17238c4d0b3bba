#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <string>

class QThreadPool;

// The recogniser is a module of its own that the program loads on first use: the recognition library
// brings some thirty further libraries with it (image formats, a network stack, TLS), several megabytes
// of memory and their start-up work, which a program that may never recognise a text should not pay for at
// launch. The module's one entry point hands back this table of functions.
namespace lorvane::RecognizerModule {

/// The module's file, relative to the folder of the program, the tests and the benchmarks, installed or not.
inline constexpr char kRelativePath[] = "../lib/lorvane/modules/liblorvane_recognizer.so";
/// The name of the entry point, a function taking nothing and returning `const Entry*`.
inline constexpr char kEntryPoint[] = "lorvane_recognizer_entry";
/// Changes whenever `Entry` or `Reading` changes, so a stale module is refused rather than called.
inline constexpr int kVersion = 1;

/// The outcome of one reading. Errors cross the module's border as values; the program throws them.
struct Reading
{
    enum class Failure { none, unsupported, empty, recognizer };
    Failure failure = Failure::none;
    QString text;
    QStringList languages;
    /// The recogniser's failure, in English.
    std::string message;
};

struct Entry
{
    int version;
    /// Reads the text of `image` on the calling thread, with up to `engines` engines on `threads` helping.
    Reading (*read)(const QImage& image, qint64 enlargeBelowPixels, QThreadPool* threads, int engines);
    /// Loads engines on `threads` until `engines` are ready; returns at once.
    void (*load)(QThreadPool* threads, int engines);
    /// Unloads every engine not in use.
    void (*unload)();
};

} // namespace lorvane::RecognizerModule
