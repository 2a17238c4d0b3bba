#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;

namespace lorvane {

/// A copy of the clipboard taken to put it back later: one entry per item, in order, each a list of (type,
/// data) pairs in the item's type order. An item that gave no data for any type is an empty entry.
using SavedClipboard = std::vector<std::vector<std::pair<QString, QByteArray>>>;

/// The general clipboard as other applications share it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    /// A number that changes whenever anyone, this process included, writes or clears the clipboard.
    virtual qint64 changeCount() = 0;
    /// The clipboard's items as they are now.
    virtual SavedClipboard save() = 0;
    /// Clears the clipboard and, when `saved` has entries, writes them back as its items.
    virtual void restore(const SavedClipboard& saved) = 0;
    /// The clipboard's plain text; absent when it holds none.
    virtual std::optional<QString> plainText() = 0;
    /// Replaces the clipboard's content with this data.
    virtual void write(std::unique_ptr<QMimeData> data) = 0;
    /// Whether anyone has read the data of the last `write` yet; true where that cannot be told.
    virtual bool writeRead() { return true; }
};

} // namespace lorvane
