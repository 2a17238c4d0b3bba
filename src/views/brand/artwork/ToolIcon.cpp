/*
 * Strokes a tool's glyph across the widget's whole rect at each paint, from the stored mode and
 * colour. The setters only store a value and schedule a repaint.
 */
#include "views/brand/artwork/ToolIcon.h"

#include "views/brand/artwork/ToolArtwork.h"

#include <QPainter>

namespace lorvane {

ToolIcon::ToolIcon(ToolMode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("toolIcon.") + toRaw(mode));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToolIcon::setMode(ToolMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    setObjectName(QStringLiteral("toolIcon.") + toRaw(mode));
    update();
}

void ToolIcon::setColour(const QColor& colour)
{
    // An invalid colour brings back the palette's window text colour at the next paint.
    m_colour = colour;
    update();
}

void ToolIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText);
    ToolArtwork::stroke(painter, m_mode, QRectF(rect()), colour);
}

} // namespace lorvane
