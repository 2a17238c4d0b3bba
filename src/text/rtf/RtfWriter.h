#pragma once

#include <QByteArray>

class QTextDocument;

namespace lorvane {

/// Writes editor text (see TextConventions.h) as RTF that word processors open with the same text,
/// paragraphs, alignment, indents, emphasis, colours, links and visible list markers. List paragraphs
/// become real lists whose marker text is also written for readers that draw no markers of their own.
/// The block type and indent of each paragraph travel in ignorable destinations, so `RtfReader`
/// recovers them and other readers skip them.
class RtfWriter
{
public:
    /// The whole document as RTF (7-bit ASCII bytes).
    static QByteArray write(const QTextDocument& document);
};

} // namespace lorvane
