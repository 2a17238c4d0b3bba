// Where the panel sits: its first frame, the corner it remembers and the windows attached to it.
#include "shell/AppDelegate.h"

#include "shell/FloatingPanel.h"
#include "shell/PanelPlacement.h"

#include "core/Preferences.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace lorvane {

namespace {

qreal mainScreenHeight()
{
    const QScreen* main = QGuiApplication::primaryScreen();
    return main ? main->geometry().y() + main->geometry().height() : 0;
}

/// A screen's visible area in the placement's coordinates.
QRectF visibleFrame(const QScreen* screen)
{
    return PanelPlacement::fromScreen(QRectF(screen->availableGeometry()), mainScreenHeight());
}

QScreen* screenAtPointer()
{
    const QPoint pointer = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(pointer))
            return screen;
    if (QScreen* main = QGuiApplication::primaryScreen())
        return main;
    return QGuiApplication::screens().value(0);
}

} // namespace

void AppDelegate::placePanelFirstTime()
{
    QScreen* screen = screenAtPointer();
    if (!m_panel || !screen)
        return;
    const QRectF visible = visibleFrame(screen);
    QPointF anchor(visible.right() - PanelPlacement::kScreenMargin, visible.top() + PanelPlacement::kScreenMargin);
    if (const std::optional<QPointF> remembered = Preferences::panelTrailingAnchor()) {
        for (const QScreen* any : QGuiApplication::screens()) {
            const QRectF area = visibleFrame(any);
            // Inclusive of the trailing and top edges, as a point on a frame's edge counts as inside it.
            if (remembered->x() >= area.left() && remembered->x() <= area.right() && remembered->y() >= area.top() &&
                remembered->y() <= area.bottom()) {
                anchor = *remembered;
                break;
            }
        }
    }
    m_panelAnchor = anchor;
    const QRectF frame = PanelPlacement::frame(anchor, {FloatingPanel::kWidth, FloatingPanel::kHeight}, visible);
    m_panel->setFrame(PanelPlacement::toScreen(frame, mainScreenHeight()));
    m_hasPlacedPanel = true;
}

void AppDelegate::savePanelPosition()
{
    if (!m_panel)
        return;
    // From the panel's whole-pixel frame, so that the next launch lands on the same pixels.
    const QRectF frame = PanelPlacement::fromScreen(QRectF(m_panel->frame()), mainScreenHeight());
    m_panelAnchor = QPointF(frame.right(), frame.top());
    Preferences::setPanelTrailingAnchor(*m_panelAnchor);
}

void AppDelegate::positionAttachedWindows()
{
    // The editor, settings and history windows are placed against the panel once they exist.
}

void AppDelegate::screenChanged()
{
    if (!m_panel)
        return;
    const QScreen* screen = m_panel->screen() ? m_panel->screen() : screenAtPointer();
    if (!screen)
        return;
    const QRectF visible = visibleFrame(screen);
    const QPointF anchor = m_panelAnchor.value_or(
        QPointF(visible.right() - PanelPlacement::kScreenMargin, visible.top() + PanelPlacement::kScreenMargin));
    const QRectF frame = PanelPlacement::frame(anchor, {FloatingPanel::kWidth, FloatingPanel::kHeight}, visible);
    m_panel->setFrame(PanelPlacement::toScreen(frame, mainScreenHeight()));
    positionAttachedWindows();
}

} // namespace lorvane
