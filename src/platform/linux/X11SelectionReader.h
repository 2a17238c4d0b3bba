#pragma once

#include "platform/Clipboard.h"

#include <chrono>
#include <memory>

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

private:
    class Connection;
    struct Deadlines;
    explicit X11SelectionReader(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> m_connection;
};

} // namespace lorvane
