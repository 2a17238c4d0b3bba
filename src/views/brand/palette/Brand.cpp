#include "views/brand/palette/Brand.h"

#include <QFontDatabase>
#include <QWidget>

namespace lorvane::Brand {

namespace {

constexpr const char* kSchemeProperty = "lorvaneScheme";

ColorScheme g_applicationScheme = ColorScheme::light;

} // namespace

QColor rgb(double red, double green, double blue, double opacity)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

QColor grey(double level, double opacity)
{
    return rgb(level, level, level, opacity);
}

QColor white(double opacity)
{
    return grey(1.0, opacity);
}

QColor black(double opacity)
{
    return grey(0.0, opacity);
}

QColor cobalt()
{
    static const QColor colour = rgb(0.208, 0.278, 0.804);
    return colour;
}

QColor notice()
{
    static const QColor colour = rgb(0.98, 0.75, 0.1);
    return colour;
}

QColor red(ColorScheme scheme)
{
    return pick(scheme, rgb(1.0, 0.231, 0.188), rgb(1.0, 0.271, 0.227));
}

QColor pick(ColorScheme scheme, const QColor& light, const QColor& dark)
{
    return scheme == ColorScheme::dark ? dark : light;
}

QFont font(qreal pixelSize, QFont::Weight weight)
{
    static const QStringList families = [] {
        QStringList found;
        if (QFontDatabase::hasFamily(QStringLiteral("Inter")))
            found << QStringLiteral("Inter");
        found << QStringLiteral("sans-serif");
        return found;
    }();
    QFont face;
    face.setFamilies(families);
    face.setStyleHint(QFont::SansSerif);
    // Qt's pixel sizes are whole numbers; the designs' half points round to the nearer one.
    face.setPixelSize(qMax(1, qRound(pixelSize)));
    face.setWeight(weight);
    return face;
}

ColorScheme applicationScheme()
{
    return g_applicationScheme;
}

void setApplicationScheme(ColorScheme scheme)
{
    g_applicationScheme = scheme;
}

void pinScheme(QWidget* widget, ColorScheme scheme)
{
    widget->setProperty(kSchemeProperty,
                        scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    widget->update();
}

void unpinScheme(QWidget* widget)
{
    widget->setProperty(kSchemeProperty, QVariant());
    widget->update();
}

ColorScheme schemeOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant pinned = w->property(kSchemeProperty);
        if (pinned.isValid())
            return pinned.toString() == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
    }
    return g_applicationScheme;
}

} // namespace lorvane::Brand
