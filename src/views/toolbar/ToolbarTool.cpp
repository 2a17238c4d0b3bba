/*
 * Draws and runs a toolbar button that is laid out in canvas units and scaled to pixels by
 * separate factors across and down. Painting, title fitting and hit testing start from
 * designSize(), which turns the widget's pixel size back into canvas units. The spinner is a timer
 * that advances a phase and asks for a repaint, and painting reads that phase. Changes of the
 * processing flag and of visibility both go through updateSpinner(), which decides whether the
 * timer runs.
 */
#include "views/toolbar/ToolbarTool.h"

#include "core/Localization.h"
#include "views/Accessibility.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/artwork/ToolArtwork.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace lorvane {

namespace {

// A large spinner, as wide as a 32-unit control, scaled by 1.4 about its centre.
constexpr qreal kSpinnerDiameter = 32 * 1.4;
constexpr int kSpinnerTicks = 12;
// Twelve steps of 80 ms make a full turn in 960 ms.
constexpr int kSpinnerStepMs = 80;

QColor withOpacity(QColor colour, qreal opacity)
{
    // Multiplying keeps any translucency the colour already has, so dimming for the disabled state
    // adds to it.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace

ToolbarTool::ToolbarTool(const QString& symbol, const std::optional<QString>& title, const QString& help,
                         std::optional<ToolMode> tool, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_title(title), m_help(help), m_tool(tool)
{
    setObjectName(tool ? QStringLiteral("tool.") + toRaw(*tool) : symbol);
    // By Tab only: a click on the floating panel must leave the keyboard with the application the user types in.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::follow(this);
    // Checked keeps the tool's selection; assistive technology hears it as selected, not ticked.
    setCheckable(true);
    Accessibility::mark(this, Accessibility::Kind::selectable);
    setAttribute(Qt::WA_Hover);
    m_spinner = new QTimer(this);
    m_spinner->setInterval(kSpinnerStepMs);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerPhase = (m_spinnerPhase + 1) % kSpinnerTicks;
        update();
    });
    retranslate();
}

void ToolbarTool::setSelected(bool selected)
{
    // setChecked() ignores an unchanged value and repaints by itself, so this needs no guard of
    // its own.
    setChecked(selected);
}

void ToolbarTool::setProcessing(bool processing)
{
    // Starting a running QTimer restarts its interval, so without this check repeated calls less
    // than 80 ms apart would keep the spinner from ever advancing.
    if (processing == m_processing)
        return;
    m_processing = processing;
    updateSpinner();
    update();
}

void ToolbarTool::setCanvasScale(qreal horizontal, qreal vertical)
{
    if (horizontal == m_scaleX && vertical == m_scaleY)
        return;
    m_scaleX = horizontal;
    m_scaleY = vertical;
    // Both size hints are multiplied by the scale, so a surrounding layout has to ask for them
    // again.
    updateGeometry();
    update();
}

QSizeF ToolbarTool::iconFrame() const
{
    return m_title ? QSizeF(40, 36) : QSizeF(44, 40);
}

qreal ToolbarTool::contentPadding() const
{
    return m_title ? kTitlePadding : 0;
}

QSize ToolbarTool::sizeHint() const
{
    qreal width = iconFrame().width() + 2 * contentPadding();
    if (m_title)
        width +=
            kSpacing + QFontMetricsF(Brand::font(kTitleSize, QFont::DemiBold)).horizontalAdvance(lorvane::tr(*m_title));
    // Rounding up keeps the content from losing a fraction of a pixel: an untitled icon 44 wide at
    // 0.45 needs 19.8, so 20 with no padding.
    return {int(std::ceil(width * m_scaleX)), int(std::ceil(kHeight * m_scaleY))};
}

QSize ToolbarTool::minimumSizeHint() const
{
    // Only the icon claims width here, because the title can shrink and be cut short.
    return {int(std::ceil(iconFrame().width() * m_scaleX)), int(std::ceil(kHeight * m_scaleY))};
}

QSizeF ToolbarTool::designSize() const
{
    // The negated comparisons also catch NaN. The default QSizeF counts as empty, which makes
    // painting stop and hit testing fail instead of dividing by zero.
    if (!(m_scaleX > 0) || !(m_scaleY > 0))
        return {};
    return {width() / m_scaleX, height() / m_scaleY};
}

ToolbarTool::TitleFit ToolbarTool::titleFit() const
{
    if (!m_title)
        return {};
    // The title shrinks to 0.7 of its size before it is cut short, so long translations still fit.
    const qreal room = std::max<qreal>(0, designSize().width() - 2 * contentPadding() - iconFrame().width() - kSpacing);
    TitleFit fit{lorvane::tr(*m_title), kTitleSize, 0};
    QFont font = Brand::font(kTitleSize, QFont::DemiBold);
    fit.width = QFontMetricsF(font).horizontalAdvance(fit.text);
    if (fit.width > room) {
        // A title 200 wide with room for 150 scales by 0.75; with room for 100 it stops at 0.7 and
        // is elided below.
        const qreal shrink = std::max(kTitleMinimumScale, room / fit.width);
        fit.size = std::max(1, int(std::floor(kTitleSize * shrink)));
        font.setPixelSize(int(fit.size));
        // Measured again at the whole-pixel size, since text width does not shrink exactly in step
        // with the font.
        const QFontMetricsF metrics(font);
        fit.width = metrics.horizontalAdvance(fit.text);
        if (fit.width > room) {
            fit.text = metrics.elidedText(fit.text, Qt::ElideRight, room);
            // The paint code centres icon and title by this width, so it has to describe the
            // shortened text.
            fit.width = metrics.horizontalAdvance(fit.text);
        }
    }
    return fit;
}

void ToolbarTool::paintEvent(QPaintEvent*)
{
    const QSizeF size = designSize();
    if (size.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Everything up to resetTransform() is drawn in canvas units; unequal scales squash text and
    // corners alike.
    painter.scale(m_scaleX, m_scaleY);

    const bool enabled = isEnabled();
    const bool isSelected = selected();
    const QRectF shape(QPointF(0, 0), size);
    QColor background = Qt::transparent;
    if (isSelected)
        background = withOpacity(Brand::cobalt(), 0.10);
    else if (m_hovered && enabled)
        background = Brand::black(0.04);
    if (background.alpha() > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(shape, kCornerRadius, kCornerRadius);
        painter.fillPath(rounded, background);
    }

    const qreal opacity = enabled ? 1.0 : kDisabledOpacity;
    const QColor iconColour = withOpacity(isSelected ? Brand::cobalt() : Brand::grey(0.45), opacity);
    const QColor titleColour = withOpacity(isSelected ? Brand::cobalt() : Brand::grey(0.30), opacity);

    const QSizeF icon = iconFrame();
    const qreal available = size.width() - 2 * contentPadding();
    const TitleFit title = titleFit();
    QFont font = Brand::font(kTitleSize, QFont::DemiBold);
    // Uses the size titleFit() measured with; the lower bound of 1 is there because Qt rejects a
    // pixel size of zero or less.
    font.setPixelSize(std::max(1, int(title.size)));
    const qreal titleWidth = title.width;
    const qreal stackWidth = icon.width() + (m_title ? kSpacing + titleWidth : 0);
    // Icon and title are centred as one group: an untitled button 68 units wide puts its 44-unit
    // icon at 12.
    const qreal left = contentPadding() + (available - stackWidth) / 2;
    const QRectF iconRect(left, (size.height() - icon.height()) / 2, icon.width(), icon.height());

    if (m_processing)
        paintSpinner(painter, iconRect);
    else if (m_tool)
        ToolArtwork::stroke(painter, *m_tool, iconRect, iconColour);
    else
        Symbols::draw(painter, m_symbol, iconRect, iconColour);

    if (m_title) {
        painter.setFont(font);
        painter.setPen(titleColour);
        // The spare unit of width leaves room for rounding, so the last letter is not clipped.
        const QRectF textRect(iconRect.right() + kSpacing, 0, titleWidth + 1, size.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title.text);
    }

    // The focus ring is drawn in widget pixels, so the canvas scale is dropped first and the
    // corner radius is scaled by hand.
    painter.resetTransform();
    FocusRing::paintIfShown(painter, this, kCornerRadius * std::min(m_scaleX, m_scaleY));
}

void ToolbarTool::paintSpinner(QPainter& painter, const QRectF& frame) const
{
    // Twelve spokes, each fainter than the one ahead of it; the brightest one turns with the phase.
    const QPointF centre = frame.center();
    const qreal outer = kSpinnerDiameter / 2;
    const qreal inner = outer * 0.5;
    const qreal thickness = outer * 0.17;
    const qreal opacity = isEnabled() ? 1.0 : kDisabledOpacity;
    painter.save();
    painter.translate(centre);
    for (int i = 0; i < kSpinnerTicks; ++i) {
        // Adding the tick count keeps the remainder from going negative. At phase 0, spoke 0 has
        // age 0 and full strength, spoke 11 has age 1, and spoke 1 has age 11 and 0.25.
        const int age = (m_spinnerPhase - i + kSpinnerTicks) % kSpinnerTicks;
        const qreal alpha = 1.0 - 0.75 * age / (kSpinnerTicks - 1);
        QPen pen(withOpacity(Brand::cobalt(), alpha * opacity), thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Spoke 0 points straight up; as y grows downwards, higher indices run clockwise, and so
        // does the bright spoke.
        const qreal angle = 2 * M_PI * i / kSpinnerTicks - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The round cap adds half the thickness, so stopping short by that much ends the spoke on
        // the outer radius.
        painter.drawLine(direction * inner, direction * (outer - thickness / 2));
    }
    painter.restore();
}

void ToolbarTool::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    Q_EMIT hoverEntered();
    QAbstractButton::enterEvent(event);
}

void ToolbarTool::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolbarTool::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The title is translated whenever it is measured, so a new language changes the size
        // hint.
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void ToolbarTool::keyPressEvent(QKeyEvent* event)
{
    // Enter runs the focused tool as Space does, as desktop toolbars do.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        // The keypad modifier is let through because the numeric keypad's Enter carries it; Enter
        // with Ctrl, Shift or Alt goes to the base class.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ToolbarTool::showEvent(QShowEvent* event)
{
    // Qt has already marked the widget visible here, so a spinner requested while it was hidden
    // starts now.
    updateSpinner();
    QAbstractButton::showEvent(event);
}

void ToolbarTool::hideEvent(QHideEvent* event)
{
    updateSpinner();
    QAbstractButton::hideEvent(event);
}

bool ToolbarTool::hitButton(const QPoint& position) const
{
    const QSizeF size = designSize();
    if (size.isEmpty())
        return false;
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), size), kCornerRadius, kCornerRadius);
    // Testing in canvas units matches the painted shape, so a press in a cut-off corner misses the
    // button.
    return rounded.contains(QPointF(position.x() / m_scaleX, position.y() / m_scaleY));
}

void ToolbarTool::retranslate()
{
    const QString help = lorvane::tr(m_help);
    setToolTip(help);
    setAccessibleName(help);
}

void ToolbarTool::updateSpinner()
{
    // The spinner only turns while someone can see it.
    if (m_processing && isVisible())
        m_spinner->start();
    else
        m_spinner->stop();
}

} // namespace lorvane
