#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lorvane::ClipboardTypes {

/// Whether a clipboard target names data worth keeping. The X meta-targets (TARGETS, MULTIPLE,
/// TIMESTAMP) describe the selection rather than hold it, and DELETE, INSERT_SELECTION, INSERT_PROPERTY
/// and SAVE_TARGETS are requests: converting them asks the owner to change something.
bool isData(const QString& target);

/// Whether a target is one of the plain-text encodings X owners offer; the snapshot keeps one of them,
/// as UTF-8 "text/plain", and the clipboard offers every encoding again from it when restored.
bool isPlainText(const QString& target);

/// The indexes of `types` in the order a snapshot fetches them: every type that holds data, documents
/// first, then one image (PNG when offered, which loses nothing), then the other forms of that image, so
/// that a slow or large image conversion never costs the text when time or the size cap runs out.
std::vector<qsizetype> fetchOrder(const QStringList& types);

} // namespace lorvane::ClipboardTypes
