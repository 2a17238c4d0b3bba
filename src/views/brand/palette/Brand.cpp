/*
 * Supplies the base colours and fonts and decides which scheme a widget draws in. The scheme comes
 * from two places: one application-wide value, and a dynamic property that pinScheme() sets on
 * single widgets. schemeOf() looks the answer up on each call, so nothing has to be copied to
 * children when a pin changes.
 */
#include "views/brand/palette/Brand.h"

#include "text/Typeface.h"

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
    // Deep enough to read as text on the light surfaces and light enough on the dark ones (4.5:1 on either);
    // the brighter signal red of other desktops reached only 3.3:1 on the light window.
    return pick(scheme, rgb(0.8, 0.16, 0.13), rgb(1.0, 0.45, 0.42));
}

QColor pick(ColorScheme scheme, const QColor& light, const QColor& dark)
{
    return scheme == ColorScheme::dark ? dark : light;
}

QFont font(qreal pixelSize, QFont::Weight weight)
{
    return Typeface::font(pixelSize, weight);
}

ColorScheme applicationScheme()
{
    return g_applicationScheme;
}

// Only stores the value; widgets already on screen are not repainted from here.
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
    // Setting an invalid QVariant removes a dynamic property, so schemeOf() passes over this
    // widget again.
    widget->setProperty(kSchemeProperty, QVariant());
    widget->update();
}

ColorScheme schemeOf(const QWidget* widget)
{
    // The walk goes on through the parent of a top-level window, so a popup takes the pin of the
    // widget it belongs to. The nearest pin wins: a widget pinned light inside a dark one draws
    // light.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant pinned = w->property(kSchemeProperty);
        if (pinned.isValid())
            return pinned.toString() == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
    }
    return g_applicationScheme;
}

} // namespace lorvane::Brand
