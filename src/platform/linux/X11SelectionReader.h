#pragma once

#include "platform/Clipboard.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>

namespace lorvane {

/// Reads the CLIPBOARD selection that another X client owns, over an X connection of its own: every wait
/// for the owner ends at a deadline, and no conversion bigger than the byte cap is transferred. Qt's own
/// clipboard waits seconds for each answer of a hung owner and reads any size, on the GUI thread.
class X11SelectionReader
{
public:
    /// None when no X display can be opened.
    static std::unique_ptr<X11SelectionReader> open();
    ~X11SelectionReader();

    /// The clipboard as one item holding every type the owner offers (plain text once, as UTF-8
    /// "text/plain"; no meta-targets) in the owner's order, within `maxBytes` over all types; no items when
    /// nobody owns the clipboard. Reading stops when the owner leaves an answer (a piece of a transfer
    /// included) longer than `patience`, or at `ceiling` over all; what was read by then is kept.
    SavedClipboard read(qsizetype maxBytes, std::chrono::milliseconds patience, std::chrono::milliseconds ceiling);

    /// Plain text as one conversion of a selection gave it.
    struct Text
    {
        /// UTF-8; absent when nobody (or nobody of the process asked for) holds the selection, it offers
        /// no text, or the owner gave up or stayed silent.
        std::optional<QByteArray> utf8;
        /// The owner offered more than the byte cap; nothing of it was transferred.
        bool tooLarge = false;
    };
    /// The plain text of the selection named `selection` ("CLIPBOARD", "PRIMARY"), within `maxBytes`, with
    /// the waits of `read`. With a non-zero `ownerProcess`, only a selection that a window of that process
    /// holds is read.
    Text readText(const char* selection, qsizetype maxBytes, std::chrono::milliseconds patience,
                  std::chrono::milliseconds ceiling, qint32 ownerProcess = 0);

private:
    class Connection;
    struct Deadlines;
    struct Requestor;
    explicit X11SelectionReader(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> m_connection;
};

} // namespace lorvane
