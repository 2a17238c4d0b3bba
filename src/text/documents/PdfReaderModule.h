#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

// The PDF reader is a module of its own that the program loads when a PDF is first imported: the PDF library
// and the image codec it brings cost every launch almost half a megabyte of memory and their start-up work,
// and most sessions never import a PDF. The module's one entry point hands back this table of functions.
namespace lorvane::PdfReaderModule {

/// The module's file, relative to the folder of the program, the tests and the benchmarks, installed or not.
inline constexpr char kRelativePath[] = "../lib/lorvane/modules/liblorvane_pdfreader.so";
/// The name of the entry point, a function taking nothing and returning `const Entry*`.
inline constexpr char kEntryPoint[] = "lorvane_pdfreader_entry";
/// Changes whenever `Entry` changes, so a stale module is refused rather than called.
inline constexpr int kVersion = 2;

/// Told each page's text as it is read; false stops the reading there.
using PageSink = std::function<bool(const QString& text)>;

struct Entry
{
    int version;
    /// Puts the text of each page of the PDF in `bytes` into `pages`, blank pages included, until `more`
    /// answers false for a page, which is the last one read; false when the document cannot be read
    /// (damaged, or locked with a password).
    bool (*pageTexts)(const QByteArray& bytes, QStringList* pages, const PageSink& more);
};

} // namespace lorvane::PdfReaderModule
