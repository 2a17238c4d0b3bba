#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lorvane::ClipboardTypes {

/// Whether a clipboard target names data worth keeping. The X meta-targets (TARGETS, MULTIPLE,
/// TIMESTAMP) describe the selection rather than hold it, and DELETE, INSERT_SELECTION, INSERT_PROPERTY
/// and SAVE_TARGETS are requests: converting them asks the owner to change something.
bool isData(const QString& target);

/// Whether a target is one of X's own plain-text encodings (UTF8_STRING, STRING, TEXT, COMPOUND_TEXT).
/// The snapshot keeps them by none of these names: the best of the owner's text becomes UTF-8 "text/plain",
/// from which the clipboard offers every X encoding again when restored. Text types named as MIME types
/// ("text/plain;charset=utf-8") are kept as they are, like any other type.
bool isXTextEncoding(const QString& target);

/// The indexes of `types` in the order a snapshot fetches them: every type that holds data, documents
/// first, then one image (PNG when offered, which loses nothing), then the other forms of that image, so
/// that a slow or large image conversion never costs the text when time or the size cap runs out.
std::vector<qsizetype> fetchOrder(const QStringList& types);

} // namespace lorvane::ClipboardTypes
