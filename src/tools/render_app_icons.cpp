// Renders the application icon for the desktop's icon theme at build time: the brand artwork in its light
// colouring, the same image the windows draw, at every size the hicolor theme lists for applications.
// Made from the one artwork rather than kept as files of their own, so the icons never drift from the mark.
//
// Usage: lorvane_render_icons ARTWORK OUTPUT_FOLDER
// Writes OUTPUT_FOLDER/<size>x<size>/apps/app.lorvane.desktop.png; exits non-zero on any failure.
#include "views/brand/artwork/AppIcon.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <array>
#include <cstdio>

using namespace lorvane;

namespace {

/// The sizes desktop menus, task bars and launchers ask the theme for.
constexpr std::array kSizes{16, 22, 24, 32, 48, 64, 128, 256};
constexpr char kIconName[] = "app.lorvane.desktop";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: lorvane_render_icons ARTWORK OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QString artwork = QString::fromLocal8Bit(argv[1]);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    QImageReader reader(artwork);
    const QImage icon = AppIcon::render(reader.read(), false);
    if (icon.isNull()) {
        std::fprintf(stderr, "lorvane_render_icons: cannot render %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    for (const int size : kSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file =
            output.filePath(folder + QLatin1Char('/') + QLatin1String(kIconName) + QStringLiteral(".png"));
        // Qt's smooth scaling averages every source pixel when it shrinks, so the small sizes keep the
        // mark's thin strokes instead of dropping them.
        const QImage scaled =
            size == icon.width() ? icon : icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!output.mkpath(folder) || !scaled.save(file, "PNG")) {
            std::fprintf(stderr, "lorvane_render_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
