#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace lorvane {

/// Where the toolbar panel and the windows attached to it go. Every rectangle here is an outer frame in
/// placement coordinates: points, origin at the bottom-left of the main screen, y growing upwards, so a
/// rectangle's `y()` is its lower edge and `y() + height()` its upper edge. `ScreenSpace` converts to the
/// screen's own coordinates; nothing else does.
namespace PanelPlacement {

inline constexpr qreal kPanelWidth = 418.2;
inline constexpr qreal kPanelHeight = 67.2;
/// How far the panel and the attached windows keep from the edges of the visible frame.
inline constexpr qreal kScreenMargin = 16;
/// The transparent margin around the toolbar inside the panel.
inline constexpr qreal kToolbarMargin = 12;
/// The gap between the visible toolbar and an attached window.
inline constexpr qreal kGap = 8;
inline constexpr qreal kEditorWidth = 680;
inline constexpr qreal kEditorHeightSignedIn = 620;
inline constexpr qreal kEditorHeightSignedOut = 370;
inline constexpr qreal kSettingsMinimumWidth = 780;
inline constexpr qreal kHistoryMinimumWidth = 800;
inline constexpr qreal kAttachedMinimumHeight = 320;

inline QSizeF panelSize()
{
    return {kPanelWidth, kPanelHeight};
}

/// The editor is shorter while signed out: it then holds only the sign-in view.
QSizeF editorSize(bool signedIn);

/// The panel's frame for its trailing-bottom corner `anchor`: the frame keeps that corner unless the
/// visible frame `visible` would cut it, in which case it is pushed 16 points inside; a visible frame too
/// small for the panel shrinks it.
QRectF frame(QPointF anchor, QSizeF size, QRectF visible);

/// The panel frame `panel` moved as little as possible so that its whole toolbar (the frame without its
/// transparent margin: the drag zone and every tool) lies on one screen's visible frame, the one it shares
/// most of its area with, else the nearest. A toolbar larger than that frame keeps its leading and upper
/// edges on it. Unchanged when the toolbar is on a screen already, or without screens.
QRectF reachable(QRectF panel, const QList<QRectF>& visibleFrames);

/// The editor's frame beside the panel frame `toolbar`: above it, or below when there is more room there,
/// right edges aligned, inside the visible frame. The editor keeps its own 12-point transparent margin, so
/// its frame reaches 12 points into the gap on each side.
QRectF editorFrame(QRectF toolbar, QSizeF size, QRectF visible);

/// A settings or history window's frame and minimum size.
struct AttachedFrame
{
    QRectF frame;
    QSizeF minimumSize;
};

/// A settings or history window beside the panel frame `panel`: placed as the editor is, with its right
/// edge on the visible toolbar's right edge; `minimumWidth` is the window's own minimum.
AttachedFrame attachedFrame(QRectF panel, QSizeF size, QRectF visible, qreal minimumWidth);

/// How an attached window stands to the panel, as the placement log reports it.
struct AttachedStanding
{
    bool above = false;
    bool below = false;
    bool withinScreen = false;
};
AttachedStanding standing(QRectF window, QRectF panel, QRectF visible);

/// The panel's corner where nothing is remembered: 16 points inside the visible frame's bottom-right corner.
QPointF defaultAnchor(QRectF visible);

/// The anchor of the panel's first placement: the remembered corner when it lies inside the visible frame
/// of any screen (`visibleFrames`), else the default corner of `pointerVisible`, the visible frame of the
/// screen under the pointer.
QPointF firstAnchor(QRectF pointerVisible, std::optional<QPointF> remembered, const QList<QRectF>& visibleFrames);

/// The index of the screen under the pointer among `frames` (in the platform's order): the first whose
/// frame contains it, else `mainScreen`, else the first; -1 only without screens.
int screenAtPointer(const QList<QRectF>& frames, QPointF pointer, int mainScreen);

/// A remembered window size: the stored size raised to the window's minimum, or `current` when nothing
/// usable is stored.
QSizeF rememberedSize(std::optional<QSizeF> stored, QSizeF minimum, QSizeF current);

/// Whether `point` lies in `rect`, lower and left edges included, upper and right edges not.
bool containsPoint(QRectF rect, QPointF point);

} // namespace PanelPlacement

} // namespace lorvane
