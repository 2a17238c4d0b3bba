#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace lorvane {

/// The appearance a view draws in. Everything that is not dark counts as light.
enum class ColorScheme {
    light,
    dark,
};

/// The brand palette: the two named colours, and the helpers every branded view picks its colours and
/// fonts with. Colours are given as sRGB components from 0 to 1, as the designs state them.
namespace Brand {

/// The accent of the toolbar chrome; the same in both schemes.
QColor cobalt();
/// Marks an available update; the same in both schemes.
QColor notice();

/// An sRGB colour from components in 0…1.
QColor rgb(double red, double green, double blue, double opacity = 1.0);
/// The grey whose three components are `level`.
QColor grey(double level, double opacity = 1.0);
/// White or black at an opacity.
QColor white(double opacity = 1.0);
QColor black(double opacity = 1.0);
/// The red of error messages, by scheme.
QColor red(ColorScheme scheme);
/// `light` or `dark`, by scheme.
QColor pick(ColorScheme scheme, const QColor& light, const QColor& dark);

/// The face the windows are drawn in (Inter where installed, else the desktop's sans-serif), at a size
/// in pixels, so one design point is one logical pixel whatever the screen's DPI setting.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);

/// The scheme of the application's windows; the shell keeps it in step with the desktop and the "theme"
/// preference.
ColorScheme applicationScheme();
void setApplicationScheme(ColorScheme scheme);

/// Pins a window (and everything inside it) to one scheme, as the task popover and the gallery do.
void pinScheme(QWidget* widget, ColorScheme scheme);
/// Lets a widget follow its parents' or the application's scheme again.
void unpinScheme(QWidget* widget);
/// The scheme a widget draws in: the nearest pinned scheme among it and its parents, else the application's.
ColorScheme schemeOf(const QWidget* widget);

} // namespace Brand

} // namespace lorvane
