/*
 * Runs the modal file dialogs for import and export and turns the user's answer into one URL or
 * nothing. Both dialogs begin in the folder `startFolder` picks, and the open dialog lists the
 * names that `documentFilter` builds from the import's extensions. Nothing is kept between calls.
 */
#include "shell/FilePanels.h"

#include "text/documents/DocumentFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace lorvane {

QString DialogFilePanels::documentFilter()
{
    // Extensions such as `txt` and `pdf` would give `*.txt *.pdf`: patterns joined by spaces make
    // one filter, not several.
    QStringList patterns;
    for (const QString& extension : DocumentFile::extensions())
        patterns << QStringLiteral("*.") + extension;
    return patterns.join(QLatin1Char(' '));
}

QString DialogFilePanels::startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder is tested on disk as well, because a location can have a path while no such
    // folder exists.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

std::optional<QUrl> DialogFilePanels::openDocument(const QList<QMimeType>&)
{
    // The import's own list of endings says what `types` says, and says it exactly.
    QFileDialog dialog(nullptr, QString(), startFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(documentFilter());
    // `constFirst` needs a non-empty list, so an accepted dialog without a selection counts as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

std::optional<QUrl> DialogFilePanels::saveDocument(const QMimeType& type, const QString& name)
{
    QFileDialog dialog(nullptr, QString(), startFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setMimeTypeFilters({type.name()});
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

} // namespace lorvane
