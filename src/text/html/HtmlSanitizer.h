#pragma once

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>
#include <stop_token>

namespace lorvane {

/// The one way untrusted HTML (pastes, drops, imported files) enters an editor text: cut down to a short
/// list of tags and styles, then read without ever loading a resource.
class HtmlSanitizer
{
public:
    /// Untrusted HTML cut down to the whitelisted tags and styles, wrapped and encoded as UTF-8.
    static QByteArray sanitize(const QString& html);

    /// As above, for a page that may be built to exhaust the reader: nothing once more than `maxTags` tags would
    /// be kept, or once `stop` is requested (the sanitising then ends within a few milliseconds).
    static std::optional<QByteArray> sanitize(const QString& html, qsizetype maxTags, const std::stop_token& stop);

    /// Reads sanitised HTML into a new document: no resource (image, style sheet, file, URL) is ever loaded
    /// and no object replacement character is kept.
    static std::unique_ptr<QTextDocument> read(const QByteArray& sanitized);

    /// A lower bound of the characters (as the document counts them) of the text `read` gives for this HTML
    /// once sanitised, found without sanitising it; once past `enough` the rest is not looked at. `html` may be
    /// only the beginning of a page (`whole` false): what the rest of it could still hide is not counted.
    /// Once `stop` is requested the count ends where it is.
    static qint64 shownCharactersAtLeast(const QString& html, qint64 enough, bool whole = true,
                                         const std::stop_token& stop = {});

    /// Whether links with this scheme (lowercase) are kept: http, https and mailto.
    static bool isKeptScheme(const QString& scheme);
};

} // namespace lorvane
