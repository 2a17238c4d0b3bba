// RTF arrives from the pasteboard and from files the user opens: any bytes must read without a crash, a
// hang or unbounded memory, and whatever reads must survive our own writer and reader again.
#include "text/rtf/RtfReader.h"
#include "text/rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static const auto application = std::make_unique<QGuiApplication>(argc, argv);

    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    if (lorvane::RtfReader::read(input, document) != lorvane::RtfReader::Status::ok)
        return 0;
    const QString text = document.toPlainText();
    QTextDocument again;
    if (lorvane::RtfReader::read(lorvane::RtfWriter::write(document), again) != lorvane::RtfReader::Status::ok)
        std::abort();
    if (again.toPlainText() != text)
        std::abort();
    return 0;
}
