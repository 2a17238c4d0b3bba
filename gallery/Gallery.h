#pragma once

#include "views/brand/palette/Brand.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace lorvane {
class APIClient;
class LaunchAtLogin;
struct Account;
} // namespace lorvane

namespace lorvane::gallery {

/// A service client that never reaches a service: the gallery's states are set up by hand.
APIClient& client();
/// A login item that is not registered and cannot be: the settings states never touch the desktop's autostart.
std::shared_ptr<LaunchAtLogin> noLoginItem();

/// The account the signed-in states show.
Account account();

/// What a state is rendered in: the scheme and the interface language, both already applied to the
/// application when the state's factory runs.
struct Context
{
    ColorScheme scheme;
    QString language;
};

/// Builds the widget of one state. The gallery owns and deletes it. A widget that the factory did not
/// resize is rendered at its size hint.
using Factory = std::function<QWidget*(const Context&)>;

/// Registers a state under a name such as "brand/button-primary-pressed"; the name becomes the file name.
int add(const QString& name, Factory factory);

/// Says that a state could not be brought to what its name says (a picture of something else would mislead);
/// the gallery still renders it, and ends with a failure.
void misses(const QString& state, const QString& what);

} // namespace lorvane::gallery

#define LORVANE_GALLERY_CONCAT_(a, b) a##b
#define LORVANE_GALLERY_CONCAT(a, b) LORVANE_GALLERY_CONCAT_(a, b)
/// Registers a gallery state from a file of gallery states: LORVANE_GALLERY_STATE("area/state", factory).
#define LORVANE_GALLERY_STATE(name, ...)                                                                               \
    static const int LORVANE_GALLERY_CONCAT(galleryState_, __COUNTER__) = ::lorvane::gallery::add(name, __VA_ARGS__)

class QPixmap;

namespace lorvane::gallery {

/// A pop-up window as the screen shows it: drawn on a clear picture and cut by its mask, so the corners a mask
/// cuts away show what lies beneath, as they do without a compositor.
QPixmap shaped(QWidget* window);

} // namespace lorvane::gallery
