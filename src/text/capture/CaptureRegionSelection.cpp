/*
 * Puts a dimming overlay on each screen, lets the user drag out a rectangle and returns it with
 * the screen's number and pixel ratio, or nothing on cancel. `select` opens the panels and waits
 * on a future; mouse and key handlers in the view feed `track` and then `complete`, which calls
 * the completion `select` installed. All completions share one `Pick`, so the first to report ends
 * the pick for every screen. Completions must be cleared before panels are hidden or closed,
 * because both events cancel through the same path.
 */
#include "text/capture/CaptureRegionSelection.h"

#include "core/Localization.h"
#include "platform/Appearance.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFuture>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QScreen>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace lorvane {

namespace {

const QString kPanelTitle = QStringLiteral("Select an area");
const QString kHint = QStringLiteral("Drag to select text. Press Escape to cancel.");

constexpr qreal kDimAlpha = 0.22;
constexpr qreal kSelectionLineWidth = 1.5;
constexpr qreal kHintFontSize = 14;
constexpr qreal kPillPadding = 18;
constexpr qreal kPillTop = 36;
constexpr qreal kPillHeight = 40;
constexpr qreal kPillTextTop = 11;
constexpr qreal kPillRadius = 10;
constexpr qreal kPillAlpha = 0.72;

QFont hintFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(int(kHintFontSize));
    font.setWeight(QFont::Medium);
    return font;
}

// FNV-1a: a fixed function, so a number means the same screen for as long as its name does.
quint32 fnv1a(const QByteArray& bytes)
{
    quint32 hash = 2166136261u;
    for (const char byte : bytes) {
        // The cast matters for non-ASCII names: where `char` is signed, a byte above 0x7F would be
        // sign-extended and flip the upper 24 bits as well.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

// One borderless, always-on-top window per screen holding the overlay view. The window manager is bypassed
// so the overlay covers docks and full-screen windows alike, and stays where it is put.
class CaptureRegionSelection::SelectionPanel : public QWidget
{
public:
    SelectionPanel(QScreen* screen, const QPixmap& background, bool translucent)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
          m_view(new CaptureRegionSelection(this))
    {
        setWindowTitle(lorvane::tr(kPanelTitle));
        // The finishing step deletes the panels itself after closing them, so closing must not do
        // it too.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Closing an overlay must not end the program when no other window is open.
        setAttribute(Qt::WA_QuitOnClose, false);
        // Only the overlay under the pointer takes the keyboard, and only when the pick asks it to.
        setAttribute(Qt::WA_ShowWithoutActivating);
        if (translucent) {
            setAttribute(Qt::WA_TranslucentBackground);
            setAutoFillBackground(false);
        }
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_view->setBackground(background);
        m_view->setAccessibleName(lorvane::tr(kHint));
        setScreen(screen);
        setGeometry(screen->geometry());
    }

    CaptureRegionSelection* view() const { return m_view; }

protected:
    // A window closed or hidden from outside (the window manager, another desktop) ends the pick: the
    // caller must never wait for an overlay that is gone. When the pick itself closes the panels, their
    // completions are already cleared and nothing happens here.
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        m_view->cancelOperation();
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        m_view->cancelOperation();
    }

private:
    CaptureRegionSelection* m_view;
};

CaptureRegionSelection::CaptureRegionSelection(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

void CaptureRegionSelection::setBackground(const QPixmap& background)
{
    m_background = background;
    update();
}

void CaptureRegionSelection::cancelOperation()
{
    complete(std::nullopt);
}

// Does nothing without a completion, which is how a finished pick ignores late events. The
// completion stays installed here; clearing it is left to the finishing step.
void CaptureRegionSelection::complete(std::optional<QRectF> rect)
{
    if (!m_completion)
        return;
    // A copy, because the completion may clear the view's own while it runs.
    const Completion completion = m_completion;
    completion(rect);
}

// Needs `m_start` to be set; callers check. The corners are sorted, so dragging up and left works:
// from (200, 150) to (120, 90) gives a rectangle at (120, 90) sized 80 by 60. It is then clipped
// to the view, since a drag can run past the screen's edge.
void CaptureRegionSelection::track(const QPointF& point)
{
    const QPointF origin = *m_start;
    const QRectF spanned(std::min(origin.x(), point.x()), std::min(origin.y(), point.y()),
                         std::abs(point.x() - origin.x()), std::abs(point.y() - origin.y()));
    m_selection = spanned.intersected(QRectF(rect()));
    update();
}

void CaptureRegionSelection::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_start = event->position();
    m_selection = QRectF();
    update();
}

void CaptureRegionSelection::mouseMoveEvent(QMouseEvent* event)
{
    // Without a press in this view there is no origin to measure from.
    if (!m_start || !(event->buttons() & Qt::LeftButton))
        return;
    track(event->position());
}

void CaptureRegionSelection::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release point counts as the last drag position, even if no move event arrived there.
    if (m_start)
        track(event->position());
    // A click or tiny drag completes nothing: the overlay stays open and the user can drag again.
    if (m_selection.width() >= kMinimumSide && m_selection.height() >= kMinimumSide)
        complete(m_selection);
}

void CaptureRegionSelection::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        complete(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CaptureRegionSelection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (!m_background.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(rect(), m_background);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (window()->testAttribute(Qt::WA_TranslucentBackground)) {
        // Source mode writes the transparent pixels as they are; blending them over the old
        // content would change nothing. The mode is set back afterwards because the dimming has to
        // blend.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Under the odd-even rule the selection, lying inside the bounds, is enclosed twice and so
    // stays undimmed.
    QPainterPath dimmed;
    dimmed.setFillRule(Qt::OddEvenFill);
    dimmed.addRect(bounds);
    if (!m_selection.isEmpty())
        dimmed.addRect(m_selection);
    painter.fillPath(dimmed, QColor::fromRgbF(0, 0, 0, kDimAlpha));

    if (!m_selection.isEmpty()) {
        painter.setPen(QPen(Qt::white, kSelectionLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_selection);
    }

    const QString hint = lorvane::tr(kHint);
    const QFont font = hintFont();
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(hint);
    // Centres the text and then widens by the padding on both sides: with bounds 1920 wide and
    // text 300 wide, the pill starts at 810 − 18 = 792 and is 336 wide, centred on 960.
    const QRectF pill((bounds.width() - textWidth) * 0.5 - kPillPadding, kPillTop, textWidth + 2 * kPillPadding,
                      kPillHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, kPillAlpha));
    painter.drawRoundedRect(pill, kPillRadius, kPillRadius);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(pill.left() + kPillPadding, pill.top() + kPillTextTop, textWidth + 1, pill.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, hint);
}

// Size in device pixels for a logical rectangle, shrunk to fit the area and side limits with its
// proportions kept up to rounding. Scales below 1 count as 1. For an area four times `kMaxPixels`,
// `byArea` is 0.5 and halves both sides, unless the side limit asks for less. Rounding down keeps
// within the limits, and neither side drops below 1.
QSize CaptureRegionSelection::pixelSize(const QRectF& rect, double scale)
{
    const double s = scale >= 1 ? scale : 1;
    const double w = std::max(rect.width() * s, 1.0);
    const double h = std::max(rect.height() * s, 1.0);
    const double byArea = std::sqrt(kMaxPixels / (w * h));
    const double bySide = kMaxSide / std::max(w, h);
    const double factor = std::min({1.0, byArea, bySide});
    return QSize(std::max(int(std::floor(w * factor)), 1), std::max(int(std::floor(h * factor)), 1));
}

// Derived from the name, so screens with equal names share a number. A nameless screen uses its
// place in the current list, and its number can change when that list does.
quint32 CaptureRegionSelection::displayNumber(const QScreen* screen)
{
    QString name = screen->name();
    if (name.isEmpty())
        name = QStringLiteral("screen-%1").arg(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen)));
    return fnv1a(name.toUtf8());
}

// Hashes the current screens again on each call; the first match wins, and null means no connected
// screen has the number.
QScreen* CaptureRegionSelection::screenWithNumber(quint32 displayID)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto found = std::find_if(screens.begin(), screens.end(),
                                    [&](QScreen* screen) { return displayNumber(screen) == displayID; });
    return found == screens.end() ? nullptr : *found;
}

namespace {

// What every screen's finishing step shares: the panels and whether the pick has finished.
struct Pick
{
    // Guarded pointers, because a panel may be destroyed before the pick finishes.
    std::vector<QPointer<QWidget>> panels;
    bool finished = false;
    QPromise<std::optional<CapturedRegion>> result;
};

} // namespace

QCoro::Task<std::optional<CapturedRegion>> CaptureRegionSelection::select()
{
    auto pick = std::make_shared<Pick>();
    pick->result.start();
    QFuture<std::optional<CapturedRegion>> finished = pick->result.future();

    // `pick` may refer into the very completion being cleared below; the copy held by `complete`
    // keeps it alive until this returns.
    auto finish = [](const std::shared_ptr<Pick>& pick, QPointer<QScreen> screen, quint32 displayID,
                     std::optional<QRectF> rect) {
        if (pick->finished)
            return;
        // Set before any panel is touched, so a nested call returns at once and the promise is
        // fulfilled only once.
        pick->finished = true;
        for (const QPointer<QWidget>& panel : pick->panels) {
            if (!panel)
                continue;
            if (auto* selectionPanel = dynamic_cast<SelectionPanel*>(panel.data()))
                selectionPanel->view()->setCompletion({});
            panel->hide();
            panel->close();
            // Later, because the finishing step may run inside one of these panels' own event handlers.
            panel->deleteLater();
        }
        pick->panels.clear();
        // Stays empty on cancel, and also when the screen was removed during the pick.
        std::optional<CapturedRegion> region;
        if (rect && screen)
            region = CapturedRegion{*rect, displayID, screen->devicePixelRatio()};
        pick->result.addResult(region);
        pick->result.finish();
    };

    // Every screenshot is taken before the first overlay opens, so none shows another overlay.
    const bool translucent = !Platform::object(&Platform::appearance)->reduceTransparency();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // One entry per screen in the same order, null when translucent, so the index below fits both
    // lists.
    std::vector<QPixmap> backgrounds;
    for (QScreen* screen : screens)
        backgrounds.push_back(translucent ? QPixmap() : screen->grabWindow(0));

    const QPoint pointer = QCursor::pos();
    // Stays null if no screen contains the pointer; then no overlay is given the keyboard.
    SelectionPanel* keyPanel = nullptr;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        QScreen* screen = screens.at(i);
        const quint32 displayID = displayNumber(screen);
        auto* panel = new SelectionPanel(screen, backgrounds.at(size_t(i)), translucent);
        pick->panels.emplace_back(panel);
        // Installed before the panel is shown, so a hide or close from then on already ends the
        // pick. The number is taken now because the screen may be gone later.
        panel->view()->setCompletion([pick, finish, screen = QPointer<QScreen>(screen), displayID](
                                         std::optional<QRectF> rect) { finish(pick, screen, displayID, rect); });
        panel->show();
        panel->raise();
        if (screen->geometry().contains(pointer))
            keyPanel = panel;
    }
    // Activated once every overlay is up, so a platform that activates what it shows cannot leave the
    // keyboard with the last one.
    if (keyPanel) {
        keyPanel->activateWindow();
        keyPanel->view()->setFocus(Qt::ActiveWindowFocusReason);
    }
    // With no screens there is no overlay to report, and the wait below would never end.
    if (pick->panels.empty())
        finish(pick, nullptr, 0, std::nullopt);

    co_return co_await finished;
}

} // namespace lorvane

#include "moc_CaptureRegionSelection.cpp"
