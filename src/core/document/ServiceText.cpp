/*
 * Makes foreign text fit to show in one pass over its UTF-16 units: surrogate pairs are decoded,
 * unwanted characters dropped, white space folded, and the loop stops at the limit.
 */
#include "core/document/ServiceText.h"

#include <QChar>

namespace lorvane::ServiceText {

bool isHiddenFormat(char32_t character)
{
    if (character == 0x200C || character == 0x200D)
        return false;
    return QChar::category(character) == QChar::Other_Format;
}

QString shown(QStringView text, qsizetype limit)
{
    QString kept;
    bool cut = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        if (QChar::isHighSurrogate(character) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        // Hidden format characters, and halves of characters that lost their other half.
        if (isHiddenFormat(character) || QChar::category(character) == QChar::Other_Surrogate)
            continue;
        const bool space = QChar::isSpace(character) || QChar::category(character) == QChar::Other_Control;
        if (space) {
            // Nothing is added at the start or after another space, so " a \n\tb" becomes "a b".
            if (!kept.isEmpty() && !kept.endsWith(QLatin1Char(' ')))
                kept += QLatin1Char(' ');
            continue;
        }
        const qsizetype size = QChar::requiresSurrogates(character) ? 2 : 1;
        // The limit counts UTF-16 units and a pair is never split: with 299 of 300 units kept, a
        // two-unit emoji no longer fits and ends the text.
        if (kept.size() + size > limit) {
            cut = true;
            break;
        }
        if (size == 2) {
            kept += QChar(QChar::highSurrogate(character));
            kept += QChar(QChar::lowSurrogate(character));
        } else {
            kept += QChar(char16_t(character));
        }
    }
    // A space is added without a check of the limit, so it may stand one unit past it; trimming
    // removes it before the ellipsis is added.
    kept = kept.trimmed();
    if (cut)
        kept += QChar(0x2026);
    return kept;
}

} // namespace lorvane::ServiceText
