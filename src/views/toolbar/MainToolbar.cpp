#include "views/toolbar/MainToolbar.h"

#include "core/Localization.h"
#include "session/state/AppState.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/artwork/Symbols.h"
#include "views/toolbar/PanelDragArea.h"
#include "views/toolbar/ToolbarRules.h"
#include "views/toolbar/ToolbarTool.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include <cmath>

namespace lorvane {

namespace {

constexpr auto kHideSymbol = "xmark.circle.fill";
/// The Hide symbol is drawn at a 38-unit font size; the symbol's disc fills about that much.
constexpr qreal kToolbarHideSymbolSize = 38;
constexpr auto kHideHelp = "Hide Lorvane";
constexpr auto kUpdateHelp = "Update available";

/// Scales canvas units to the pixels of a child whose rectangle was rounded to whole pixels.
QPointF scaleOf(const QWidget* widget, const QSizeF& designSize)
{
    return {widget->width() / designSize.width(), widget->height() / designSize.height()};
}

/// The Hide button: the symbol in the toolbar's ink, centred in a frame whose whole rectangle takes clicks.
class HideButton : public QAbstractButton
{
public:
    explicit HideButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QString::fromLatin1(kHideSymbol));
        // As the toolbar's tools: by Tab and the arrow keys only, never by a click.
        setFocusPolicy(Qt::TabFocus);
        FocusRing::follow(this);
        retranslate();
    }

    void retranslate()
    {
        setToolTip(lorvane::tr(QString::fromLatin1(kHideHelp)));
        setAccessibleName(toolTip());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QSizeF design = ToolbarMetrics::controlRect(ToolbarCell::hide).size();
        const QPointF scale = scaleOf(this, design);
        QPainter painter(this);
        painter.scale(scale.x(), scale.y());
        const QRectF box(
            QPointF((design.width() - kToolbarHideSymbolSize) / 2, (design.height() - kToolbarHideSymbolSize) / 2),
            QSizeF(kToolbarHideSymbolSize, kToolbarHideSymbolSize));
        Symbols::draw(painter, QString::fromLatin1(kHideSymbol), box, ToolbarMetrics::ink());
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paintIfShown(painter, this, ToolbarTool::kCornerRadius * std::min(scale.x(), scale.y()));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & ~Qt::KeypadModifier)) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QAbstractButton::changeEvent(event);
    }
};

/// The update badge over the Settings button: a notice-coloured disc with a faint inner border. It takes no
/// clicks; assistive technology reads it as "Update available".
class UpdateBadge : public QWidget
{
public:
    explicit UpdateBadge(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("updateBadge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        retranslate();
    }

    void retranslate() { setAccessibleName(lorvane::tr(QString::fromLatin1(kUpdateHelp))); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QSizeF design = ToolbarMetrics::updateBadgeRect().size();
        const QPointF scale = scaleOf(this, design);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale.x(), scale.y());
        const QRectF disc(QPointF(0, 0), design);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::notice());
        painter.drawEllipse(disc);
        painter.setPen(QPen(Brand::black(0.18), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }
};

} // namespace

MainToolbar::MainToolbar(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("mainToolbar"));
    setFocusPolicy(Qt::NoFocus);

    // The drag areas come first, so that the controls laid over them receive the clicks.
    addDragArea(ToolbarCell::hide);
    addDragArea(ToolbarCell::leadingSeparator);
    addDragArea(ToolbarCell::trailingSeparator);

    auto* hide = new HideButton(this);
    m_hide = hide;
    connect(hide, &QAbstractButton::clicked, this, [this] {
        if (m_state.hidePanel)
            m_state.hidePanel();
    });

    m_ravizezu = addTool({}, QStringLiteral("AI Ravizezu"), QStringLiteral("AI Ravizezu"), ToolMode::ravizezu);
    m_zezurezez = addTool({}, QStringLiteral("Zezurezez"), QStringLiteral("Zezurezez"), ToolMode::zezurezez);
    for (ToolbarTool* tool : {m_ravizezu, m_zezurezez}) {
        const ToolMode mode = *tool->tool();
        connect(tool, &QAbstractButton::clicked, this, [this, mode] {
            if (m_state.toolClick)
                m_state.toolClick(mode);
        });
        connect(tool, &ToolbarTool::hoverEntered, this, [this, mode] {
            if (ToolbarRules::showsTaskTip(ToolbarRules::Inputs::of(m_state), mode) && m_state.showTaskTip)
                m_state.showTaskTip();
        });
    }

    m_capture = addTool(QStringLiteral("viewfinder.rectangular"), std::nullopt, QStringLiteral("Capture an area"),
                        std::nullopt);
    connect(m_capture, &QAbstractButton::clicked, this, &MainToolbar::capture);

    m_history =
        addTool(QStringLiteral("clock.arrow.circlepath"), std::nullopt, QStringLiteral("History"), std::nullopt);
    connect(m_history, &QAbstractButton::clicked, this, [this] {
        if (m_state.historyClick)
            m_state.historyClick();
    });

    // The word on the button has its own catalogue entry: where "Settings" is a long word (German, Ukrainian),
    // the button carries a short form that stays readable at the toolbar's size, and its tip and accessible name
    // keep the full word of the window title and the tray menu.
    m_settings = addTool(QStringLiteral("gearshape"), QStringLiteral("Settings#toolbar"), QStringLiteral("Settings"),
                         std::nullopt);
    const auto openSettings = [this] {
        if (m_state.settingsClick)
            m_state.settingsClick();
    };
    connect(m_settings, &QAbstractButton::clicked, this, openSettings);
    m_settingsShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    m_settingsShortcut->setContext(Qt::WindowShortcut);
    connect(m_settingsShortcut, &QShortcut::activated, this, openSettings);

    m_badge = new UpdateBadge(this);

    follow(this, [this] { refresh(); })
        .on(&m_state, &AppState::modeChanged, &AppState::expandedChanged, &AppState::pendingChanged,
            &AppState::busyChanged, &AppState::accountChanged, &AppState::capturingChanged,
            &AppState::historyPresentedChanged, &AppState::settingsPresentedChanged, &AppState::updateChanged);
    resize(sizeHint());
    layoutCells();
}

QSize MainToolbar::sizeForWidth(int width)
{
    return {width, int(std::ceil(ToolbarMetrics::kCanvasHeight * ToolbarMetrics::kVerticalScale - 1e-9))};
}

QSize MainToolbar::sizeHint() const
{
    return sizeForWidth(qRound(ToolbarMetrics::kPanelToolbarWidth));
}

QSize MainToolbar::minimumSizeHint() const
{
    return sizeForWidth(0);
}

QWidget* MainToolbar::control(ToolbarCell cell) const
{
    switch (cell) {
    case ToolbarCell::hide:
        return m_hide;
    case ToolbarCell::ravizezu:
        return m_ravizezu;
    case ToolbarCell::zezurezez:
        return m_zezurezez;
    case ToolbarCell::capture:
        return m_capture;
    case ToolbarCell::history:
        return m_history;
    case ToolbarCell::settings:
        return m_settings;
    case ToolbarCell::leadingSeparator:
    case ToolbarCell::trailingSeparator:
        break;
    }
    return nullptr;
}

void MainToolbar::refresh()
{
    const ToolbarRules::Inputs in = ToolbarRules::Inputs::of(m_state);
    const auto apply = [](ToolbarTool* tool, const ToolbarRules::ButtonState& state) {
        tool->setEnabled(state.enabled);
        tool->setSelected(state.selected);
        tool->setProcessing(state.processing);
    };
    apply(m_ravizezu, ToolbarRules::toolButton(in, ToolMode::ravizezu));
    apply(m_zezurezez, ToolbarRules::toolButton(in, ToolMode::zezurezez));
    apply(m_capture, ToolbarRules::capture(in));
    apply(m_history, ToolbarRules::history(in));
    apply(m_settings, ToolbarRules::settings(in));
    m_badge->setVisible(in.updateAvailable);
}

ToolbarTool* MainToolbar::addTool(const QString& symbol, const std::optional<QString>& title, const QString& help,
                                  std::optional<ToolMode> tool)
{
    auto* button = new ToolbarTool(symbol, title, help, tool, this);
    return button;
}

PanelDragArea* MainToolbar::addDragArea(ToolbarCell cell)
{
    auto* area = new PanelDragArea(this);
    m_dragAreas.emplace_back(cell, area);
    connect(area, &PanelDragArea::dragFinished, this, &MainToolbar::dragFinished);
    return area;
}

void MainToolbar::layoutCells()
{
    const qreal toolbarWidth = width();
    const auto place = [toolbarWidth](QWidget* widget, const QRectF& canvasRect) {
        widget->setGeometry(ToolbarMetrics::toToolbar(canvasRect, toolbarWidth).toRect());
    };
    for (const auto& [cell, area] : m_dragAreas)
        place(area, ToolbarMetrics::cellRect(cell));
    place(m_hide, ToolbarMetrics::controlRect(ToolbarCell::hide));
    for (ToolbarCell cell : {ToolbarCell::ravizezu, ToolbarCell::zezurezez, ToolbarCell::capture, ToolbarCell::history,
                             ToolbarCell::settings}) {
        auto* tool = static_cast<ToolbarTool*>(control(cell));
        const QRectF design = ToolbarMetrics::controlRect(cell);
        place(tool, design);
        // The button draws in canvas units; its scale follows its rounded pixel rectangle exactly.
        const QPointF scale = scaleOf(tool, design.size());
        tool->setCanvasScale(scale.x(), scale.y());
    }
    place(m_badge, ToolbarMetrics::updateBadgeRect());
    m_badge->raise();
}

void MainToolbar::paintEvent(QPaintEvent*)
{
    if (width() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(ToolbarMetrics::canvasTransform(width()));
    for (ToolbarCell cell : {ToolbarCell::leadingSeparator, ToolbarCell::trailingSeparator})
        painter.fillRect(ToolbarMetrics::separatorLine(cell), Brand::black(0.11));
}

void MainToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCells();
}

void MainToolbar::mousePressEvent(QMouseEvent* event)
{
    // The background belongs to the hosting window, which decides whether the press moves it.
    event->ignore();
}

void MainToolbar::capture()
{
    // The capture runs on; the click returns at once. The task ends by itself and reports its own failures.
    QCoro::Task<void> running = m_state.capture();
    Q_UNUSED(running);
}

} // namespace lorvane
