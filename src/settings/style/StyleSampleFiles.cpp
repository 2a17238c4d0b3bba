#include "settings/style/StyleSampleFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace lorvane::StyleSampleFiles {

bool acceptedName(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("txt") || extension == QLatin1String("md") ||
           extension == QLatin1String("markdown");
}

Reading read(const QString& path)
{
    const QFileInfo info(path);
    if (!acceptedName(path) || !info.isFile() || info.size() > kMaximumBytes)
        return {{}, QString::fromLatin1(kWrongFile)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QString::fromLatin1(kNotUtf8)};
    const QByteArray bytes = file.read(kMaximumBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {{}, QString::fromLatin1(kNotUtf8)};
    if (bytes.size() > kMaximumBytes)
        return {{}, QString::fromLatin1(kWrongFile)};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {{}, QString::fromLatin1(kNotUtf8)};
    return {std::move(text), std::nullopt};
}

} // namespace lorvane::StyleSampleFiles
