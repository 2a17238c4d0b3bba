#include "text/Typeface.h"

#include <QFontDatabase>

namespace lorvane::Typeface {

const QStringList& families()
{
    static const QStringList found = [] {
        QStringList names;
        if (QFontDatabase::hasFamily(QStringLiteral("Inter")))
            names << QStringLiteral("Inter");
        names << QStringLiteral("sans-serif");
        return names;
    }();
    return found;
}

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont face;
    face.setFamilies(families());
    face.setStyleHint(QFont::SansSerif);
    // Qt's pixel sizes are whole numbers; the designs' half points round to the nearer one.
    face.setPixelSize(qMax(1, qRound(pixelSize)));
    face.setWeight(weight);
    return face;
}

QTextBlockFormat paragraphFormat()
{
    QTextBlockFormat format;
    format.setLineHeight(kLineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

} // namespace lorvane::Typeface
