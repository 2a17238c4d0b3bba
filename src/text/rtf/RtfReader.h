#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <stop_token>

class QTextDocument;

namespace lorvane {

/// Reads RTF into editor text (see TextConventions.h): paragraphs with their alignment and indents,
/// character emphasis, colours and links, list paragraphs with their visible marker text and list
/// properties, and the block type and indent our own RTF carries. Formatting the document model cannot
/// keep (fonts, sizes, tables, pictures) is read past. Untrusted input is safe: the parser keeps its
/// own group stack instead of recursing, and the limits below bound memory and output.
class RtfReader
{
public:
    enum class Status {
        ok,
        /// The bytes do not begin with an RTF group.
        notRtf,
        /// Groups nest deeper than `maxGroupDepth`.
        tooDeep,
        /// The text would exceed `maxTextLength` characters, `maxRuns` formatted runs or `maxParagraphs`
        /// paragraphs.
        tooLarge,
        /// The reading was stopped from outside before it ended.
        stopped,
    };

    /// Far beyond what word processors write (a few dozen levels) and small enough for the state stack.
    static constexpr int maxGroupDepth = 512;
    /// Characters of text, paragraph breaks included. A document may hold 24,000 characters; this leaves
    /// room to tell the user a file is too long rather than cutting it silently.
    static constexpr qsizetype maxTextLength = 2'000'000;
    /// Stretches of text with one formatting each; each becomes a text fragment of the document.
    static constexpr qsizetype maxRuns = 200'000;
    /// Paragraphs, empty ones included; each costs the document far more than a character.
    static constexpr qsizetype maxParagraphs = 100'000;

    /// Replaces the content of `document` with the RTF's text. Anything other than `Status::ok` leaves the
    /// document empty, so a failed read never yields part of a text. A missing final brace is accepted, as
    /// word processors do; whatever follows the closing brace of the document is ignored.
    static Status read(const QByteArray& rtf, QTextDocument& document);

    /// Told the text of each paragraph as it is read; false stops the reading there, with `tooLarge`.
    using ParagraphSink = std::function<bool(const QString& text)>;
    /// As above, telling `more` each paragraph's text, so that a caller with a smaller limit can stop early;
    /// once `stop` is requested the reading ends within a few milliseconds, with `stopped`.
    static Status read(const QByteArray& rtf, QTextDocument& document, const ParagraphSink& more,
                       std::stop_token stop = {});
};

} // namespace lorvane
