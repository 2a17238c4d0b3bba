#include "shell/windows/FilePanels.h"

#include "text/documents/DocumentFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace lorvane {

QString DialogFilePanels::documentFilter()
{
    QStringList patterns;
    for (const QString& extension : DocumentFile::extensions())
        patterns << QStringLiteral("*.") + extension;
    return patterns.join(QLatin1Char(' '));
}

QString DialogFilePanels::startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void DialogFilePanels::standAbovePanel(QDialog& dialog, QWidget* from)
{
    QWidget* window = from ? from->window() : nullptr;
    // A dialog is placed over the window it belongs to, and the window manager keeps it with that window.
    // It blocks every window of the program, the panel included: a click on another tool or on History
    // while it is open would change the editor whose document the dialog is about.
    dialog.setParent(window, dialog.windowFlags());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

std::optional<QUrl> DialogFilePanels::openDocument(const QList<QMimeType>&, QWidget* from)
{
    // The import's own list of endings says what `types` says, and says it exactly.
    QFileDialog dialog(nullptr, QString(), startFolder());
    standAbovePanel(dialog, from);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(documentFilter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

std::optional<QUrl> DialogFilePanels::saveDocument(const QMimeType& type, const QString& name, QWidget* from)
{
    QFileDialog dialog(nullptr, QString(), startFolder());
    standAbovePanel(dialog, from);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setMimeTypeFilters({type.name()});
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

QList<QUrl> DialogFilePanels::openSamples(QWidget* from)
{
    QFileDialog dialog(nullptr, QString(), startFolder());
    standAbovePanel(dialog, from);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Plain text under the endings the builder reads; it checks every file again, whatever the dialog let by.
    dialog.setNameFilter(QStringLiteral("*.txt *.md *.markdown"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedUrls();
}

} // namespace lorvane
