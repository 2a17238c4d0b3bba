// DOCX files come from anywhere the user picks them: any archive, and any XML inside a well-formed archive,
// must read without a crash, a hang or unbounded memory, and whatever reads must survive our own writer and
// reader again with the same text. Input that is not a zip archive is fuzzed as the main document part of an
// otherwise valid package, so mutations reach the XML reader rather than dying at the archive's checksums.
#include "text/docx/DocxReader.h"
#include "text/docx/DocxWriter.h"
#include "text/RichBridge.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

QByteArray package(const QByteArray& document)
{
    static const QByteArray relationships =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    static const QByteArray documentRelationships =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "hyperlink\" Target=\"https://example.com/\" TargetMode=\"External\"/></Relationships>";
    const std::vector<std::pair<const char*, const QByteArray*>> parts{
        {"_rels/.rels", &relationships},
        {"word/_rels/document.xml.rels", &documentRelationships},
        {"word/document.xml", &document},
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_source_keep(buffer);
    for (const auto& [name, data] : parts)
        zip_file_add(archive, name, zip_source_buffer(archive, data->constData(), zip_uint64_t(data->size()), 0), 0);
    zip_close(archive);
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    zip_source_open(buffer);
    QByteArray result(qsizetype(stat.size), Qt::Uninitialized);
    zip_source_read(buffer, result.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_docx";
    static char* argv[] = {name, nullptr};
    static const auto application = std::make_unique<QGuiApplication>(argc, argv);

    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray docx = input.startsWith("PK") ? input : package(input);
    QTextDocument document;
    if (lorvane::DocxReader::read(docx, document) != lorvane::DocxReader::Status::ok)
        return 0;
    const QString text = lorvane::RichBridge::document(document).text();
    QTextDocument again;
    if (lorvane::DocxReader::read(lorvane::DocxWriter::write(document), again) != lorvane::DocxReader::Status::ok)
        std::abort();
    if (lorvane::RichBridge::document(again).text() != text)
        std::abort();
    return 0;
}
