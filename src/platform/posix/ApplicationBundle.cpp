#include "platform/ApplicationBundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace lorvane::ApplicationBundle {

namespace {

// The build of this program, raised with every published release. Linux binaries carry no information
// dictionary, so it is part of the program itself.
constexpr char kBuild[] = "1";

struct Installed
{
    QString folder;
    QString program;
};

// The executable's own path moves with its folder when an update swaps the bundle, so both are taken once.
const Installed& installed()
{
    static const Installed value = [] {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        return Installed{program.absolutePath(), program.fileName()};
    }();
    return value;
}

} // namespace

QString path()
{
    return installed().folder;
}

QString buildText()
{
    return QString::fromLatin1(kBuild);
}

QStringList launchCommand(const QString& bundle)
{
    return {bundle + QLatin1Char('/') + installed().program};
}

bool packaged()
{
    // The package's file list names every file it installed, the program among them.
    QFile list(QStringLiteral("/var/lib/dpkg/info/lorvane.list"));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath().toUtf8();
    while (!list.atEnd()) {
        if (list.readLine().trimmed() == program)
            return true;
    }
    return false;
}

} // namespace lorvane::ApplicationBundle
