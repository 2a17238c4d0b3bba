#pragma once

#include <QByteArray>

#include <stdexcept>

class QTextDocument;

namespace lorvane {

/// Writes editor text (see TextConventions.h) as an Office Open XML word-processing document that word
/// processors open with the same text, paragraphs, alignment, indents, emphasis, colours, backgrounds and
/// links. Paragraphs with a heading level or a block-quote level get the word processors' heading and quote
/// styles; list paragraphs become real numbered or bulleted lists, so their visible marker text is left to
/// the word processor to draw. Pages are A4 with 64-point margins, like the PDF export.
class DocxWriter
{
public:
    /// The archive could not be assembled (the zip library's own message).
    class Error : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    /// The whole document as a DOCX package; throws `Error` when the archive cannot be built.
    static QByteArray write(const QTextDocument& document);
};

} // namespace lorvane
