#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// QJsonDocument reads "3.0" and "3e0" as the integer 3, so a decoded value cannot tell a count written as an
// integer from one written with a fraction. Where a record accepts only the former, its decoder asks the
// reply's text through these functions.
namespace lorvane::JsonNumberForms {

/// The JSON pointers (RFC 6901, "/connections/0/stats/7/ai_signal") of the numbers in `text` written with a
/// fraction or an exponent. Of a key given twice only the last value counts, as when the text is decoded.
/// Throws `JsonDecodingError` when `text` is not one JSON document.
QSet<QString> fractional(const QByteArray& text);

/// `pointer` extended by one object key or array index, escaped as a JSON pointer segment.
QString child(const QString& pointer, const QString& segment);
QString child(const QString& pointer, qsizetype index);

} // namespace lorvane::JsonNumberForms
