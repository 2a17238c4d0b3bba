#include "shell/windows/FloatingPanel.h"

#include "views/Accessibility.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace lorvane {

namespace {

/// How often in a row the panel puts itself back before it accepts where the window manager keeps it.
constexpr int kMaxCorrections = 4;
/// How long the window manager has to activate the panel after a request from the keyboard.
constexpr int kKeyboardGrantMs = 5000;

QRect rounded(const QRectF& frame)
{
    // Each of position and size is rounded on its own, so the trailing edge saved from the frame gives the
    // same position back at the next launch.
    return QRect(int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
                 int(std::lround(frame.height())));
}

} // namespace

FloatingPanel::FloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("floatingPanel"));
    setWindowTitle(QStringLiteral("Lorvane"));
    setAccessibleName(QStringLiteral("Lorvane"));
    Accessibility::mark(this, Accessibility::Kind::window);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Qt shows help texts only in the active window, and the panel never becomes active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    m_frame = rounded(QRectF(0, 0, kWidth, kHeight));
    resize(m_frame.size());
    // Mouse events are looked at on the window itself, before any widget of the hosted view sees them.
    winId();
    windowHandle()->installEventFilter(this);
    // A window manager that refuses the request leaves the panel as it was: clicks must not activate it later.
    m_keyboardGrant.setSingleShot(true);
    m_keyboardGrant.setInterval(kKeyboardGrantMs);
    connect(&m_keyboardGrant, &QTimer::timeout, this, [this] {
        if (m_keyboard && !isActiveWindow())
            releaseKeyboard();
    });
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::setContentView(QWidget* view)
{
    if (m_content == view)
        return;
    if (m_content)
        m_content->deleteLater();
    m_content = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void FloatingPanel::setFrame(const QRectF& frame)
{
    m_frame = rounded(frame);
    m_corrections = 0;
    setGeometry(m_frame);
}

QPointF FloatingPanel::canvasPoint(const QPointF& windowPoint, const QSizeF& panelSize)
{
    const qreal shownWidth = std::min(panelSize.width() - 2 * kMargin, kCanvasWidth * kCanvasScale);
    const qreal fromBottom = panelSize.height() - windowPoint.y();
    const qreal x = (windowPoint.x() - (panelSize.width() - kMargin - shownWidth)) * kCanvasWidth / shownWidth;
    const qreal y = (fromBottom - kMargin) * kCanvasHeight / (kCanvasHeight * kCanvasScale);
    return {x, y};
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return handleMouse(event);
        case QEvent::Move:
        case QEvent::Resize:
            scheduleFrameCheck();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool FloatingPanel::handleMouse(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool leftDown = (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
                          mouse->button() == Qt::LeftButton;
    if (m_dragAnchor && event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        const QPointF moved = mouse->globalPosition() - m_dragAnchor->pointer;
        const QPoint origin = m_dragAnchor->origin + QPoint(int(std::lround(moved.x())), int(std::lround(moved.y())));
        setFrame(QRectF(QPointF(origin), QSizeF(m_frame.size())));
        if (dragMoved)
            dragMoved();
        return true;
    }
    if (m_dragAnchor && event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        m_dragAnchor.reset();
        if (didFinishDrag)
            didFinishDrag();
        return true;
    }
    if (!leftDown)
        return false;

    const QPointF canvas = canvasPoint(mouse->position(), QSizeF(size()));
    const bool dragPoint = dragZone && dragZone(canvas.x(), canvas.y());
    if ((canvas.x() >= kLeadingZone || dragPoint) && willInteract)
        willInteract();
    if (!dragPoint)
        return false;
    m_dragAnchor = DragAnchor{mouse->globalPosition(), m_frame.topLeft()};
    return true;
}

void FloatingPanel::takeKeyboard()
{
    if (!isVisible())
        return;
    m_keyboard = true;
    acceptFocus(true);
    raise();
    if (isActiveWindow())
        focusFirstControl();
    else
        activateWindow();
    m_keyboardGrant.start();
}

void FloatingPanel::focusFirstControl()
{
    if (focusWidget())
        return;
    QWidget* first = nextInFocusChain();
    while (first && first != this &&
           !((first->focusPolicy() & Qt::TabFocus) && first->isVisibleTo(this) && first->isEnabled()))
        first = first->nextInFocusChain();
    // Focus given as Tab gives it, so the control shows its focus ring.
    if (first && first != this)
        first->setFocus(Qt::TabFocusReason);
}

void FloatingPanel::acceptFocus(bool accept)
{
    // The window system learns it from the window's hints; Qt also refuses to activate a window flagged as
    // not accepting the focus, so the widget's flags, its attribute and the window's flags change together.
    const Qt::WindowFlags flags = accept ? windowFlags() & ~Qt::WindowDoesNotAcceptFocus
                                         : windowFlags() | Qt::WindowDoesNotAcceptFocus;
    overrideWindowFlags(flags);
    setAttribute(Qt::WA_X11DoNotAcceptFocus, !accept);
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

void FloatingPanel::releaseKeyboard()
{
    if (!m_keyboard)
        return;
    m_keyboard = false;
    m_keyboardGrant.stop();
    acceptFocus(false);
    // The next request starts again at the first control.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void FloatingPanel::changeEvent(QEvent* event)
{
    // Activated on request, the first control takes the focus before Qt picks one without a focus ring;
    // once another window has the focus, clicks leave it where it is again.
    if (event->type() == QEvent::ActivationChange && m_keyboard) {
        if (isActiveWindow()) {
            focusFirstControl();
        } else if (m_keyboardGrant.isActive() && !QGuiApplication::focusWindow()) {
            // Qt counts the panel active as soon as it asks the window manager for the focus, and takes that back
            // when no focus arrived within a tenth of a second of a window of ours losing it (the closing tray
            // menu). A busy window manager answers later: giving up the keyboard now would tell it the panel
            // takes no focus, and the keys typed next would go nowhere. Until the grant time is over, only
            // another window of the program taking the focus ends the panel's turn.
        } else {
            // Closing a menu can take the focus away for a moment and hand it straight back: only a loss that
            // lasts past the events already queued ends the panel's turn.
            QTimer::singleShot(0, this, [this] {
                if (m_keyboard && !isActiveWindow())
                    releaseKeyboard();
            });
        }
    }
    QWidget::changeEvent(event);
}

void FloatingPanel::hideEvent(QHideEvent* event)
{
    releaseKeyboard();
    QWidget::hideEvent(event);
}

void FloatingPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape has nothing to close here; it must not reach a parent or the hosted view's shortcuts either.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
    followGeometry(event);
}

void FloatingPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    followGeometry(event);
}

void FloatingPanel::followGeometry(const QEvent* event)
{
    // A geometry set in this process (placement, a drag area moving the window) becomes the frame to keep;
    // one the window system reports is checked against it.
    if (!event->spontaneous()) {
        m_frame = geometry();
        m_corrections = 0;
    }
    scheduleFrameCheck();
}

void FloatingPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_corrections = 0;
    scheduleFrameCheck();
}

void FloatingPanel::scheduleFrameCheck()
{
    if (m_frameCheckScheduled)
        return;
    m_frameCheckScheduled = true;
    QTimer::singleShot(0, this, &FloatingPanel::checkFrame);
}

void FloatingPanel::checkFrame()
{
    m_frameCheckScheduled = false;
    // Both the widget's and the window's idea count: the window's is what maps points to the screen.
    QWindow* window = windowHandle();
    const bool inPlace = geometry() == m_frame && (!window || window->geometry() == m_frame);
    if (!isVisible() || inPlace) {
        m_corrections = 0;
        return;
    }
    if (++m_corrections > kMaxCorrections) {
        // The window manager insists (a screen edge, a rule of its own): keep where it put the panel.
        m_frame = geometry();
        m_corrections = 0;
        return;
    }
    // The widget may already hold the frame while its window was told (0, 0): a widget geometry that does
    // not change sends nothing to the server, so the window is placed directly.
    setGeometry(m_frame);
    if (window && window->geometry() != m_frame)
        window->setGeometry(m_frame);
}

} // namespace lorvane
