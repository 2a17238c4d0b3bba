#pragma once

#include <QTextCursor>
#include <QTextDocument>

namespace lorvane {

/// Empties `document` and fills it through `fill` as one edit, without undo history; `fill` returns a status
/// whose `Status::ok` means success. A document that could not be read is left empty.
template <typename Status, typename Fill> Status fillFresh(QTextDocument& document, Fill fill)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    Status status = Status::ok;
    {
        QTextCursor editBlock(&document);
        editBlock.beginEditBlock();
        status = fill();
        editBlock.endEditBlock();
    }
    if (status != Status::ok)
        document.clear();
    document.setUndoRedoEnabled(undo);
    return status;
}

} // namespace lorvane
