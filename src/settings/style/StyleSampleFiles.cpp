/*
 * Turns a path into either a sample's text or an English refusal, never both. The extension, the
 * size-limited read and the UTF-8 decoding are checked in that order, and the first failure ends
 * the work.
 */
#include "settings/style/StyleSampleFiles.h"

#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace lorvane::StyleSampleFiles {

bool acceptedName(const QString& path)
{
    // Only the part after the last dot counts: "Notes.MD" passes and "notes.txt.pdf" does not.
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("txt") || extension == QLatin1String("md") ||
           extension == QLatin1String("markdown");
}

Reading read(const QString& path)
{
    if (!acceptedName(path))
        return {{}, QString::fromLatin1(kWrongFile)};
    RegularFile::Contents contents = RegularFile::read(path, kMaximumBytes);
    switch (contents.outcome) {
    case RegularFile::Outcome::read:
        break;
    case RegularFile::Outcome::missing:
    case RegularFile::Outcome::notRegular:
    case RegularFile::Outcome::tooLarge:
        return {{}, QString::fromLatin1(kWrongFile)};
    case RegularFile::Outcome::failed:
        return {{}, QString::fromLatin1(kNotUtf8)};
    }
    const QByteArray& bytes = contents.bytes;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The decoder converts when its result becomes a QString, so errors are known only now.
    if (decoder.hasError())
        return {{}, QString::fromLatin1(kNotUtf8)};
    return {std::move(text), std::nullopt};
}

} // namespace lorvane::StyleSampleFiles
