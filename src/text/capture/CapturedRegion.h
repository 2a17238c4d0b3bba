#pragma once

#include <QRectF>
#include <QtGlobal>

namespace lorvane {

/// A rectangle the user picked on one screen.
struct CapturedRegion
{
    /// The picked rectangle in logical pixels, relative to its screen's top-left corner, y growing downwards;
    /// always inside the screen.
    QRectF rect;
    /// The number of the screen it lies on (`CaptureRegionSelection::displayNumber`).
    quint32 displayID = 0;
    /// The screen's device pixel ratio when the pick finished.
    double scale = 1;

    bool operator==(const CapturedRegion&) const = default;
};

} // namespace lorvane
