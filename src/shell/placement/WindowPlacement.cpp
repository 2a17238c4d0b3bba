/*
 * Moves the panel, the editor and the attached windows to the frames PanelPlacement works out, and
 * remembers what the user changes. Each operation reads a fresh Desktop through m_desktop,
 * converts to placement coordinates, computes a frame and applies it with setFrame(). The panel
 * leads: when it is dragged or the screens change, the editor and the presented attached windows
 * are placed again from its new frame. setFrame() also records the geometry and margins it used,
 * by which the event filter tells the user's resizes from its own and placeOnceFramed() notices a
 * late window frame.
 */
#include "shell/placement/WindowPlacement.h"

#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "shell/placement/PanelPlacement.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace lorvane {

namespace {

Q_LOGGING_CATEGORY(lcPlacement, "app.lorvane.desktop.window-presentation")

QMargins marginsOf(const QWidget* window)
{
    // A widget has no window handle until its native window is created; its margins count as zero
    // until then.
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QList<QRectF> visibleFrames(const Desktop& desktop)
{
    QList<QRectF> frames;
    const ScreenSpace space = desktop.space();
    for (const Desktop::Screen& screen : desktop.screens)
        frames.append(space.toPlacement(QRectF(screen.available)));
    return frames;
}

} // namespace

WindowPlacement::WindowPlacement(AppState& state, QObject* parent)
    : QObject(parent), m_state(state), m_desktop(&Desktop::current)
{}

void WindowPlacement::setDesktop(std::function<Desktop()> desktop)
{
    // An empty function brings back the real desktop, so m_desktop can be called without a check.
    m_desktop = desktop ? std::move(desktop) : std::function<Desktop()>(&Desktop::current);
}

std::optional<QSizeF> WindowPlacement::attachedWindowSize(const QWidget* window) const
{
    const auto found = m_attachedSizes.constFind(window);
    if (found == m_attachedSizes.constEnd())
        return std::nullopt;
    return *found;
}

QRectF WindowPlacement::frameOf(const QWidget* window) const
{
    return m_desktop().space().outerFrame(window->geometry(), marginsOf(window));
}

bool WindowPlacement::setFrame(QWidget* window, const QRectF& frame)
{
    const QMargins margins = marginsOf(window);
    const QRect geometry = m_desktop().space().clientGeometry(frame, margins);
    // Recorded before the window is touched, because setGeometry() can deliver the resize event at
    // once and eventFilter() compares it with this entry. It is recorded even when the geometry
    // already matches.
    m_applied.insert(window, geometry);
    m_appliedMargins.insert(window, margins);
    if (geometry == window->geometry())
        return false;
    window->setGeometry(geometry);
    return true;
}

QRectF WindowPlacement::pointerScreenVisible(const Desktop& desktop) const
{
    const ScreenSpace space = desktop.space();
    QList<QRectF> frames;
    for (const Desktop::Screen& screen : desktop.screens)
        frames.append(space.toPlacement(QRectF(screen.geometry)));
    // The pointer is looked up in the whole screens, so that one resting over a dock still finds
    // its screen; the result is that screen's free area. Without screens it is a null rectangle.
    const int index =
        PanelPlacement::screenAtPointer(frames, space.toPlacement(QPointF(desktop.pointer)), desktop.mainScreen);
    if (index < 0)
        return {};
    return space.toPlacement(QRectF(desktop.screens.at(index).available));
}

QRectF WindowPlacement::panelScreenVisible(const Desktop& desktop) const
{
    if (m_panel) {
        // The panel's screen is the one that holds most of it.
        const QRect panel = m_panel->geometry();
        // Areas are compared in 64 bits and start from 0, so a panel that touches no screen leaves
        // the index at -1 and the pointer's screen is used instead. Equal shares keep the earlier
        // screen.
        qint64 best = 0;
        int index = -1;
        for (int i = 0; i < desktop.screens.size(); ++i) {
            const QRect shared = desktop.screens.at(i).geometry.intersected(panel);
            const qint64 area = qint64(shared.width()) * shared.height();
            if (!shared.isEmpty() && area > best) {
                best = area;
                index = i;
            }
        }
        if (index >= 0)
            return desktop.space().toPlacement(QRectF(desktop.screens.at(index).available));
    }
    return pointerScreenVisible(desktop);
}

void WindowPlacement::attach(QWidget* window, AttachedPlacement placement, std::function<bool()> presented)
{
    if (!window)
        return;
    // Attaching a window again replaces its callbacks and reads its stored size anew, without
    // adding a second entry.
    for (auto& attached : m_attached) {
        if (attached.first == window) {
            attached.second = {std::move(placement), std::move(presented)};
            rememberAttachedWindow(window);
            return;
        }
    }
    // The entry has to be in the list first: rememberAttachedWindow() looks it up through
    // attachedOf() and returns early without it.
    m_attached.append({window, Attached{std::move(placement), std::move(presented)}});
    rememberAttachedWindow(window);
}

const WindowPlacement::Attached* WindowPlacement::attachedOf(const QWidget* window) const
{
    // The window test keeps a null argument from matching an entry whose own window pointer is
    // null. The result points into m_attached, so it must not be kept across a change to that
    // list.
    for (const auto& attached : m_attached)
        if (window && attached.first == window)
            return &attached.second;
    return nullptr;
}

void WindowPlacement::placePanel()
{
    if (m_hasPlacedPanel || !m_panel)
        return;
    const Desktop desktop = m_desktop();
    const QRectF visible = pointerScreenVisible(desktop);
    const QPointF anchor =
        PanelPlacement::firstAnchor(visible, Preferences::panelTrailingAnchor(), visibleFrames(desktop));
    // This is the corner asked for, not the one left after frame() and reachable() have moved the
    // panel. If it lies on another screen than the pointer, frame() brings the panel to the
    // pointer's screen.
    m_panelAnchor = anchor;
    setFrame(m_panel, PanelPlacement::reachable(PanelPlacement::frame(anchor, PanelPlacement::panelSize(), visible),
                                                visibleFrames(desktop)));
    // Set last: until then panelDragged() and panelDragEnded() do nothing, so a move reported
    // during the first placement cannot overwrite the remembered corner.
    m_hasPlacedPanel = true;
}

void WindowPlacement::centre(QWidget* window)
{
    const Desktop desktop = m_desktop();
    if (!window || desktop.screens.isEmpty())
        return;
    const Desktop::Screen& main = desktop.screens.at(qBound(0, desktop.mainScreen, int(desktop.screens.size()) - 1));
    const QRectF available = desktop.space().toPlacement(QRectF(main.available));
    QRectF frame = frameOf(window);
    // A window larger than the screen's free area is fitted inside it, 16 points from its edges, where the
    // window manager's frame, unknown before the window is first shown, still finds room; one that cannot
    // shrink is still centred.
    const QSizeF room =
        available.size().shrunkBy(QMarginsF(PanelPlacement::kScreenMargin, PanelPlacement::kScreenMargin,
                                            PanelPlacement::kScreenMargin, PanelPlacement::kScreenMargin));
    // With 1440 by 860 free, a 1500 by 600 window becomes 1408 by 600, while one 1430 wide keeps
    // its size because it still fits.
    if (frame.width() > available.width() || frame.height() > available.height())
        frame.setSize(frame.size().boundedTo(room));
    // Must follow the resize, since setSize() keeps the x and y corner fixed and so shifts the
    // centre.
    frame.moveCenter(available.center());
    setFrame(window, frame);
}

void WindowPlacement::savePanelPosition()
{
    if (!m_panel)
        return;
    const QRectF frame = frameOf(m_panel);
    // The right end of the lower edge, the same corner PanelPlacement::frame() takes as its
    // anchor.
    const QPointF anchor(frame.x() + frame.width(), frame.y());
    m_panelAnchor = anchor;
    Preferences::setPanelTrailingAnchor(anchor);
}

void WindowPlacement::panelDragged()
{
    if (!m_hasPlacedPanel)
        return;
    savePanelPosition();
    positionAttachedWindows();
}

void WindowPlacement::panelDragEnded()
{
    if (!m_hasPlacedPanel || !m_panel)
        return;
    const QRectF frame = frameOf(m_panel);
    // The panel is brought back only here, at the end; during the drag it may hang off a screen.
    // The correction comes before panelDragged(), so that the corrected corner is saved and the
    // other windows line up with it.
    const QRectF kept = PanelPlacement::reachable(frame, visibleFrames(m_desktop()));
    if (kept != frame)
        setFrame(m_panel, kept);
    panelDragged();
}

void WindowPlacement::screenChanged()
{
    if (!m_panel)
        return;
    const Desktop desktop = m_desktop();
    const QRectF visible = panelScreenVisible(desktop);
    // Starts from the remembered corner, not the present frame, and does not save the result. If
    // the free width drops from 1440 to 1280, a corner at 1424 is pushed to 1264, and it returns
    // to 1424 once the width is back.
    const QPointF anchor = m_panelAnchor.value_or(PanelPlacement::defaultAnchor(visible));
    setFrame(m_panel, PanelPlacement::frame(anchor, PanelPlacement::panelSize(), visible));
    positionAttachedWindows();
}

void WindowPlacement::positionEditor()
{
    if (!m_editor || !m_panel)
        return;
    const bool signedIn = m_state.account().has_value();
    const QRectF visible = panelScreenVisible(m_desktop());
    setFrame(m_editor, PanelPlacement::editorFrame(frameOf(m_panel), PanelPlacement::editorSize(signedIn), visible));
    m_editorAccountAvailable = signedIn;
}

void WindowPlacement::positionAttachedWindows()
{
    positionEditor();
    // A window without a `presented` callback counts as not presented and is skipped. The editor
    // has no such test and is placed whenever it and the panel exist.
    for (const auto& attached : m_attached)
        if (attached.first && attached.second.presented && attached.second.presented())
            positionAttachedWindow(attached.first);
}

void WindowPlacement::positionAttachedWindow(QWidget* window)
{
    const Attached* attached = attachedOf(window);
    if (!m_panel || !attached)
        return;
    const QRectF visible = panelScreenVisible(m_desktop());
    const QRectF panel = frameOf(m_panel);
    // The remembered size is used before the present one, so a window cut down for lack of room
    // grows back when there is more.
    const QSizeF size = attachedWindowSize(window).value_or(frameOf(window).size());
    const qreal minimumWidth = attached->placement.minimumWidth;
    const PanelPlacement::AttachedFrame placed = PanelPlacement::attachedFrame(panel, size, visible, minimumWidth);
    const QMargins margins = marginsOf(window);
    // Set before the frame, because Qt will not make a widget smaller than its minimum and an
    // older, larger one would block the shrink. The minimum is for the outer frame, so the margins
    // come off: 780 with 4 on each side leaves 772.
    window->setMinimumSize(QSize(qRound(placed.minimumSize.width()) - margins.left() - margins.right(),
                                 qRound(placed.minimumSize.height()) - margins.top() - margins.bottom())
                               .expandedTo(QSize(1, 1)));
    setFrame(window, placed.frame);
    // Read back from the window, so the log tells the size and place it really took.
    const auto standing = PanelPlacement::standing(frameOf(window), panel, visible);
    qCInfo(lcPlacement, "%s positioned: above=%d, below=%d, withinScreen=%d", qUtf8Printable(window->objectName()),
           int(standing.above), int(standing.below), int(standing.withinScreen));
}

void WindowPlacement::rememberAttachedWindow(QWidget* window)
{
    const Attached* attached = attachedOf(window);
    if (!attached)
        return;
    const auto stored = attached->placement.storedSize ? attached->placement.storedSize() : std::nullopt;
    const QSizeF minimum(attached->placement.minimumWidth, PanelPlacement::kAttachedMinimumHeight);
    m_attachedSizes.insert(window, PanelPlacement::rememberedSize(stored, minimum, frameOf(window).size()));
    // A timer in m_resizeSettling marks a window as already hooked up. Attaching it again
    // therefore adds no second timer, event filter or connection.
    if (!m_resizeSettling.contains(window)) {
        auto* settling = new QTimer(this);
        settling->setSingleShot(true);
        settling->setInterval(kResizeSettleMs);
        QPointer<QWidget> guarded(window);
        connect(settling, &QTimer::timeout, this, [this, guarded] {
            if (guarded)
                windowDidEndLiveResize(guarded);
        });
        m_resizeSettling.insert(window, settling);
        window->installEventFilter(this);
        // By the time destroyed() is emitted the widget part is gone, so the captured pointer
        // serves only as a key. The entries must go, or a later window at the same address would
        // inherit the old size and be taken for one already hooked up.
        connect(window, &QObject::destroyed, this, [this, window] {
            m_attached.removeIf([window](const auto& attached) { return attached.first == window || !attached.first; });
            delete m_resizeSettling.take(window);
            m_attachedSizes.remove(window);
            m_applied.remove(window);
            m_appliedMargins.remove(window);
        });
    }
}

void WindowPlacement::windowDidEndLiveResize(QWidget* window)
{
    const Attached* attached = attachedOf(window);
    if (!attached)
        return;
    const QSizeF size = frameOf(window).size();
    // Stored before the window is placed again, because positionAttachedWindow() takes its size
    // from here and would otherwise undo the user's resize. The size is kept as the user left it,
    // even where the placement then has to cut it.
    m_attachedSizes.insert(window, size);
    if (attached->placement.storeSize)
        attached->placement.storeSize(size);
    positionAttachedWindow(window);
}

bool WindowPlacement::followingResize(const QWidget* window) const
{
    // True from the first step of a user's resize until kResizeSettleMs pass without another; an
    // unknown window has no timer and gives false.
    const QTimer* settling = m_resizeSettling.value(window);
    return settling && settling->isActive();
}

void WindowPlacement::placeOnceFramed(QPointer<QWidget> window, int checksLeft)
{
    // A window is first placed before the window manager has framed it, as if it had no title bar: the bar
    // then stood above the frame worked out, under the panel or off the top of the screen. Once the frame is
    // known, the window is placed again with it.
    if (!window || !window->isVisible())
        return;
    const Attached* attached = attachedOf(window);
    if (!attached || !attached->presented || !attached->presented())
        return;
    // Differing margins mean the frame has arrived since the last placement; placing the window
    // again records the new ones and ends the checks.
    if (m_appliedMargins.contains(window) && m_appliedMargins.value(window) != marginsOf(window)) {
        positionAttachedWindow(window);
        return;
    }
    // With 3 checks left the margins are looked at four times in all, now and after each of three
    // waits. Hiding or destroying the window ends the chain at the next look.
    if (checksLeft > 0)
        QTimer::singleShot(kFramingCheckMs, this, [this, window, checksLeft] { placeOnceFramed(window, checksLeft - 1); });
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // The cast holds because rememberAttachedWindow() installs this filter on widgets only.
    if (event->type() == QEvent::Show)
        placeOnceFramed(static_cast<QWidget*>(watched), kFramingChecks);
    if (event->type() == QEvent::Resize) {
        auto* window = static_cast<QWidget*>(watched);
        QTimer* settling = m_resizeSettling.value(window);
        // Resizes of a hidden window are not the user's and must not replace the remembered size.
        if (settling && window->isVisible()) {
            // A resize to the size given here is ours, however late the window system reports it. Every
            // further step of the user's resize restarts the wait, so only its end is taken.
            if (m_applied.value(window).size() != window->size())
                settling->start();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lorvane
