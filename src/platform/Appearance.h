#pragma once

#include <QObject>
#include <QString>

namespace lorvane {

/// How windows should look on this desktop: the colour scheme and the accessibility wishes about motion and
/// transparency. Windows read it when they paint and redraw on `changed`.
class Appearance : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether windows draw in the dark scheme.
    virtual bool dark() const = 0;
    /// Whether animations are left out: the desktop asks for that, or "disableAnimations" is on.
    virtual bool reduceMotion() const = 0;
    /// Whether translucent surfaces are drawn opaque: nothing would show beneath them.
    virtual bool reduceTransparency() const = 0;

    /// The scheme the "theme" preference asks for: "system" follows the desktop (`desktopDark`), "dark" is
    /// dark, and any other text is light.
    static bool darkFor(const QString& theme, bool desktopDark);

Q_SIGNALS:
    /// Any of the three answers may have changed.
    void changed();
};

} // namespace lorvane
