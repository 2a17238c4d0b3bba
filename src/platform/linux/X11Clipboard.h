#pragma once

#include "platform/Clipboard.h"

#include <QObject>

#include <memory>

namespace lorvane {

class X11SelectionReader;

/// The desktop's CLIPBOARD selection: written through QClipboard, another owner's content saved through
/// an `X11SelectionReader`. Its change count starts when the object is made and follows every new owner,
/// this process's writes and other applications' alike, and this process's clears. An owner that goes
/// away is not counted: nobody wrote anything.
class X11Clipboard final : public QObject, public Clipboard
{
public:
    /// What `save` keeps at most, over all types: a bigger clipboard would stall the copy keystroke.
    static constexpr qsizetype kMaxSavedBytes = 16 * 1024 * 1024;
    /// How long `save` waits for the owner's next answer before it gives up on it, in milliseconds: a
    /// hung owner holds the shortcut up this long at most. A busy desktop, where people copy large
    /// things too, leaves an owner's process without a core for a second and more now and then; given
    /// up on then, the clipboard would not come back after the copy keystroke.
    static constexpr qint64 kSavePatienceMs = 2500;
    /// How long `save` takes at most, over all types, for an owner that keeps answering, in milliseconds.
    /// A busy machine moves a clipboard of several megabytes in pieces for seconds.
    static constexpr qint64 kSaveCeilingMs = 15000;

    explicit X11Clipboard(QObject* parent = nullptr);
    ~X11Clipboard() override;

    qint64 changeCount() override;
    /// Keeps every type the owner offers except the X meta-targets, in the owner's order and within
    /// `kMaxSavedBytes` over all types (documents first, then images, when the cap or the time runs out).
    SavedClipboard save() override;
    /// Another application's clipboard is read over an X connection of the reading's own, as `save` reads it.
    std::function<SavedClipboard()> saver() override;
    /// X has one item per selection: the types of every entry are written to it, first one winning.
    void restore(const SavedClipboard& saved) override;
    std::optional<QString> plainText() override;
    void write(std::unique_ptr<QMimeData> data) override;
    /// Another application asking for any type of the written data counts as reading it.
    bool writeRead() override;
    /// On X, over a connection of the reading's own, with the patience and ceiling of `save`.
    std::function<SelectionText()> textReader(Selection selection, qsizetype maxBytes,
                                              qint32 ownerProcess = 0) override;

private:
    qint64 m_changes = 0;
    std::shared_ptr<bool> m_writeRead;
    std::unique_ptr<X11SelectionReader> m_reader;
};

} // namespace lorvane
