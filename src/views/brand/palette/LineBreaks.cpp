#include "views/brand/palette/LineBreaks.h"

#include <QFontMetricsF>

namespace lorvane::LineBreaks {

QString keepLastWordsTogether(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    const qsizetype paragraph = text.lastIndexOf(QLatin1Char('\n'), end - 1) + 1;
    const qsizetype lastSpace = text.lastIndexOf(QLatin1Char(' '), end - 1);
    if (lastSpace <= paragraph)
        return text;
    const qsizetype pairStart = text.lastIndexOf(QLatin1Char(' '), lastSpace - 1);
    // Two words or fewer, or a paragraph that opens with a space: nothing to keep apart from.
    if (pairStart <= paragraph || pairStart == lastSpace - 1)
        return text;
    if (metrics.horizontalAdvance(text.mid(pairStart + 1, end - pairStart - 1)) > width)
        return text;
    QString shown = text;
    shown[lastSpace] = QChar(0x00A0);
    return shown;
}

} // namespace lorvane::LineBreaks
