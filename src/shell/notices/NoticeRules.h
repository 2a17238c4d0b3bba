#pragma once

#include "core/jobs/ToolMode.h"
#include "views/brand/menus/PopupPlacement.h"

#include <QRectF>

#include <optional>

namespace lorvane {

/// Where and whether the job notices show. Frames are outer frames in screen coordinates (y downwards).
namespace NoticeRules {

/// The space kept between a notice and the edge of the screen's free area.
inline constexpr qreal kScreenMargin = 8;
/// The notice card's corner radius.
inline constexpr qreal kCornerRadius = 12;
/// The gap between the tray icon and the tip of the popover's arrow.
inline constexpr qreal kTrayGap = 1;

/// What a job's end shows.
enum class Finished {
    /// The stop confirmation is open and answers for itself.
    nothing,
    /// The popover from the tray item: the panel is hidden.
    popover,
    /// The tip over the finished tool's button.
    tip,
    /// The editor shows the result: any notice goes.
    close,
};

struct FinishedSituation
{
    bool confirmingStop = false;
    bool hiddenToTray = false;
    bool panelVisible = false;
    bool editorFrontmost = false;
    /// The editor's tool is the finished job's.
    bool sameTool = false;
};

Finished finished(const FinishedSituation& situation);

struct RunningSituation
{
    bool pending = false;
    bool editorFrontmost = false;
    bool panelVisible = false;
    /// An attached window (settings, history) is on screen.
    bool attachedWindowVisible = false;
    bool confirmingStop = false;
};

/// Whether the running job's tip shows: a job runs, and nothing else shows it or stands in its way.
bool runningTipDue(const RunningSituation& situation);

/// The tip centred over the tool's button of `toolbar` (the toolbar strip's frame on screen, at whatever width
/// it has), standing on the toolbar's top edge, or hanging under its bottom edge when there is no room above;
/// kept inside `visible` sideways.
QRectF tipFrame(const QRectF& toolbar, ToolMode mode, const QSizeF& size, const QRectF& visible);

/// Where the popover from the tray item stands, and where its arrow points.
struct Popover
{
    /// The window's frame, its arrow included.
    QRectF frame;
    /// The side of the icon the popover stands on, which puts its arrow on the side facing the icon; none
    /// without an icon to point at.
    std::optional<PopupPlacement::Edge> edge;
    /// Where the arrow's tip lies along that side, from the window's left.
    qreal arrowAt = 0;

    bool operator==(const Popover&) const = default;
};

/// The popover of a card of `size` under the tray icon, or above it when the icon sits in the lower half of
/// the screen (a panel at the bottom), its arrow pointing at the icon's middle; without the icon's frame (no
/// tray host, or one that tells nothing), in the top-right corner of `visible`, without an arrow. Always
/// inside `visible`.
Popover popover(const std::optional<QRectF>& trayIcon, const QSizeF& size, const QRectF& screen, const QRectF& visible);

/// The gap between a notice and the stop confirmation opened from it.
inline constexpr qreal kConfirmationGap = 8;

/// Where the stop confirmation of `size` (its window frame included) stands when it was asked for from the
/// notice at `notice`: centred over the notice with a small gap, or under it when there is no room above;
/// always inside `visible`.
QRectF confirmationFrame(const QRectF& notice, const QSizeF& size, const QRectF& visible);

} // namespace NoticeRules

} // namespace lorvane
