/*
 * Compares selections in two ways: matching ignores how white space is laid out, while equality
 * keeps it and also compares process and application name.
 */
#include "text/selection/SelectionSource.h"

#include "core/document/Unicode.h"

#include <QStringList>

namespace lorvane {

namespace {

QString collapsed(const QString& text)
{
    QStringList words;
    QString word;
    for (const char32_t scalar : text.toUcs4()) {
        if (Unicode::isWhiteSpaceOrNewline(scalar)) {
            // A run of white space ends a word only once: " a \n b" becomes "a b".
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(QString::fromUcs4(&scalar, 1));
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words.join(QLatin1Char(' '));
}

} // namespace

bool SelectionSource::matches(const QString& other) const
{
    // Without this, an empty text would match a blank selection, since both collapse to nothing.
    if (text.isEmpty())
        return false;
    return Unicode::canonicallyEqual(collapsed(text), collapsed(other));
}

bool SelectionSource::operator==(const SelectionSource& other) const
{
    return processIdentifier == other.processIdentifier &&
           Unicode::canonicallyEqual(applicationName, other.applicationName) &&
           Unicode::canonicallyEqual(text, other.text);
}

} // namespace lorvane
