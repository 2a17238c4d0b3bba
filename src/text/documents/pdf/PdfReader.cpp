// The PDF reader module, loaded by the program when a PDF is first imported (see PdfReaderModule.h).
#include "text/documents/PdfReaderModule.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>

namespace {

bool pageTexts(const QByteArray& bytes, QStringList* pages, const lorvane::PdfReaderModule::PageSink& more)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QPdfDocument pdf;
    pdf.load(&buffer);
    // A complete in-memory device loads before load() returns, so no event loop runs here to wait for it.
    // A password-protected document does not load, like a damaged one: either way it cannot be read.
    if (pdf.status() != QPdfDocument::Status::Ready || pdf.error() != QPdfDocument::Error::None)
        return false;
    for (int page = 0; page < pdf.pageCount(); ++page) {
        pages->append(pdf.getAllText(page).text());
        if (more && !more(pages->constLast()))
            break;
    }
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const lorvane::PdfReaderModule::Entry* lorvane_pdfreader_entry()
{
    static const lorvane::PdfReaderModule::Entry entry{lorvane::PdfReaderModule::kVersion, &pageTexts};
    return &entry;
}
