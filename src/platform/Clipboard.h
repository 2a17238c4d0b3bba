#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;

namespace lorvane {

/// A copy of the clipboard taken to put it back later: one entry per item, in order, each a list of (type,
/// data) pairs in the item's type order. An item that gave no data for any type is an empty entry.
using SavedClipboard = std::vector<std::vector<std::pair<QString, QByteArray>>>;

/// The selections text can be read from: the clipboard, and on X11 the primary selection, which holds
/// whatever text was selected last (a terminal's selection lives only there).
enum class Selection { clipboard, primary };

/// Plain text as a bounded reading of a selection found it.
struct SelectionText
{
    /// Absent when the selection holds no text (or none of the process asked for), or its owner did not
    /// answer in time.
    std::optional<QString> text;
    /// The owner offered more text than the reading takes; none of it was read.
    bool tooLarge = false;
};

/// The general clipboard as other applications share it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    /// A number that changes whenever anyone, this process included, writes or clears the clipboard.
    virtual qint64 changeCount() = 0;
    /// The clipboard's items as they are now.
    virtual SavedClipboard save() = 0;
    /// A taking of `save`'s copy, with its bounds, that can run away from the GUI thread: it is called once, on
    /// any thread, and neither touches this object nor blocks the GUI thread's work. Where the clipboard cannot
    /// be read from another thread, the copy is taken now and handed over.
    virtual std::function<SavedClipboard()> saver()
    {
        return [now = save()] { return now; };
    }
    /// Clears the clipboard and, when `saved` has entries, writes them back as its items.
    virtual void restore(const SavedClipboard& saved) = 0;
    /// The clipboard's plain text; absent when it holds none.
    virtual std::optional<QString> plainText() = 0;
    /// Replaces the clipboard's content with this data.
    virtual void write(std::unique_ptr<QMimeData> data) = 0;
    /// Whether anyone has read the data of the last `write` yet; true where that cannot be told.
    virtual bool writeRead() { return true; }
    /// A reading of the selection's plain text within `maxBytes` (UTF-8), bounded in time like `save`. It
    /// is called once, on any thread, and neither touches this object nor blocks the GUI thread's work.
    /// With a non-zero `ownerProcess`, only a selection that a window of that process holds is read. Where
    /// the selection cannot be read from another thread, the text is taken now and handed over.
    virtual std::function<SelectionText()> textReader(Selection selection, qsizetype maxBytes, qint32 ownerProcess = 0)
    {
        Q_UNUSED(ownerProcess);
        SelectionText now;
        if (selection == Selection::clipboard) {
            now.text = plainText();
            if (now.text && now.text->toUtf8().size() > maxBytes) {
                now.text.reset();
                now.tooLarge = true;
            }
        }
        return [now] { return now; };
    }
};

} // namespace lorvane
