#pragma once

#include <QList>
#include <QMimeType>
#include <QString>
#include <QUrl>

#include <optional>

class QDialog;
class QWidget;

namespace lorvane {

/// The open and save panels. Behind this interface so that tests answer them without a modal dialog.
class FilePanels
{
public:
    virtual ~FilePanels() = default;
    /// Asks for one document of the given types to import; nothing when the user cancels. The panel belongs
    /// to `from`, the window it was asked for from.
    virtual std::optional<QUrl> openDocument(const QList<QMimeType>& types, QWidget* from) = 0;
    /// Asks where to save a document of `type`, proposing `name`; nothing when the user cancels.
    virtual std::optional<QUrl> saveDocument(const QMimeType& type, const QString& name, QWidget* from) = 0;
    /// Asks for writing samples: several TXT or Markdown files, no folders; in the dialog's order, none when
    /// the user cancels.
    virtual QList<QUrl> openSamples(QWidget* from) = 0;
};

/// The desktop's own file dialogs.
class DialogFilePanels : public FilePanels
{
public:
    std::optional<QUrl> openDocument(const QList<QMimeType>& types, QWidget* from) override;
    std::optional<QUrl> saveDocument(const QMimeType& type, const QString& name, QWidget* from) override;
    QList<QUrl> openSamples(QWidget* from) override;

    /// Makes a dialog belong to the window it was opened from and stand above the always-on-top panel,
    /// which would otherwise cover its name field and buttons.
    static void standAbovePanel(QDialog& dialog, QWidget* from);

    /// The open dialog's one filter: every name ending an import reads, so that all the documents one can
    /// open show at once. A filter per content type showed plain text alone at first, offered endings of
    /// those types that no import reads, and missed endings the type database does not know.
    static QString documentFilter();
    /// Where the dialogs start: the user's documents folder, else the home folder, never the folder the
    /// program happened to be started from.
    static QString startFolder();
};

} // namespace lorvane
