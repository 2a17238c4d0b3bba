/*
 * Opens a zip archive held in memory, checks its entry names, and unpacks single entries under
 * size limits. open() must succeed before part() is called, since part() reads from the archive
 * that open() stored. A running total of unpacked bytes is shared by successive part() calls, so
 * reading an entry twice counts it twice. partName() needs no archive: it turns a path into the
 * form that part() looks up.
 */
#include "text/docx/DocxPackage.h"

#include <QStringList>

#include <zip.h>

namespace lorvane {

namespace {

struct ZipFileClose
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A name as the archive stores it escapes when it is absolute or climbs out through "..", wherever it ends.
bool escapes(const QString& entryName)
{
    // Backslashes count as separators, so "..\x" is caught like "../x". Only a whole ".." segment
    // matches: "a..b" passes.
    QString unified = entryName;
    unified.replace(u'\\', u'/');
    if (unified.startsWith(u'/') || (unified.size() >= 2 && unified.at(1) == u':'))
        return true;
    return unified.split(u'/').contains(QLatin1String(".."));
}

} // namespace

void DocxPackage::ZipClose::operator()(zip* archive) const
{
    // Discarding frees the archive without writing anything back.
    zip_discard(archive);
}

DocxPackage::DocxPackage() = default;
DocxPackage::~DocxPackage() = default;

// Resolves segments on a stack: "/word/../media/a.png" pushes "word", pops it, and gives
// "media/a.png". A ".." with nothing left to pop gives none, and an empty path gives an empty
// name.
std::optional<QString> DocxPackage::partName(const QString& path)
{
    QString unified = path;
    unified.replace(u'\\', u'/');
    if (unified.startsWith(u'/'))
        unified.remove(0, 1);
    if (unified.size() >= 2 && unified.at(1) == u':')
        return std::nullopt;
    QStringList kept;
    for (const QString& segment : unified.split(u'/')) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (kept.isEmpty())
                return std::nullopt;
            kept.removeLast();
            continue;
        }
        kept << segment;
    }
    return kept.join(u'/');
}

DocxPackage::Status DocxPackage::open(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer owned by the caller: libzip reads from it in place, without a copy.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return Status::notDocx;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!archive) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it.
        zip_source_free(source);
        return Status::notDocx;
    }
    m_archive.reset(archive);
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    if (entries < 0 || entries > DocxReader::maxEntries)
        return Status::malformed;
    for (zip_int64_t index = 0; index < entries; ++index) {
        const char* name = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!name || escapes(QString::fromUtf8(name)))
            return Status::malformed;
    }
    return Status::ok;
}

// A missing entry comes back with status ok and found false, so callers must check both.
DocxPackage::Part DocxPackage::part(const QString& name)
{
    Part result;
    const zip_int64_t index = zip_name_locate(m_archive.get(), name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return result;
    result.found = true;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) != 0) {
        result.status = Status::malformed;
        return result;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        result.status = Status::malformed;
        return result;
    }
    // Refuses an honestly declared oversize before any unpacking.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(DocxReader::maxPartBytes)) {
        result.status = Status::tooLarge;
        return result;
    }
    std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
    if (!file) {
        result.status = Status::malformed;
        return result;
    }
    // The declared size is the archive's claim; what counts is what actually unpacks.
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0) {
            result.status = Status::malformed;
            return result;
        }
        if (read == 0)
            break;
        // Counted before the check, so a chunk that crosses either limit is never appended.
        m_total += read;
        if (result.data.size() + read > DocxReader::maxPartBytes || m_total > DocxReader::maxTotalBytes) {
            result.status = Status::tooLarge;
            result.data.clear();
            return result;
        }
        result.data.append(buffer, qsizetype(read));
    }
    return result;
}

} // namespace lorvane
