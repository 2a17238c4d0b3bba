#pragma once

#include <QList>
#include <QMimeType>
#include <QString>
#include <QUrl>

#include <optional>

namespace lorvane {

/// The open and save panels. Behind this interface so that tests answer them without a modal dialog.
class FilePanels
{
public:
    virtual ~FilePanels() = default;
    /// Asks for one document of the given types to import; nothing when the user cancels.
    virtual std::optional<QUrl> openDocument(const QList<QMimeType>& types) = 0;
    /// Asks where to save a document of `type`, proposing `name`; nothing when the user cancels.
    virtual std::optional<QUrl> saveDocument(const QMimeType& type, const QString& name) = 0;
};

/// The desktop's own file dialogs.
class DialogFilePanels : public FilePanels
{
public:
    std::optional<QUrl> openDocument(const QList<QMimeType>& types) override;
    std::optional<QUrl> saveDocument(const QMimeType& type, const QString& name) override;

    /// The open dialog's one filter: every name ending an import reads, so that all the documents one can
    /// open show at once. A filter per content type showed plain text alone at first, offered endings of
    /// those types that no import reads, and missed endings the type database does not know.
    static QString documentFilter();
    /// Where the dialogs start: the user's documents folder, else the home folder, never the folder the
    /// program happened to be started from.
    static QString startFolder();
};

} // namespace lorvane
