#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <functional>

namespace lorvane {

/// A widget that paints itself through a function: the strip's backdrop and border and the card's surface.
class PaintedSurface : public QWidget
{
public:
    PaintedSurface(QWidget* parent, std::function<void(QPainter&, const QWidget&)> paint)
        : QWidget(parent), m_paint(std::move(paint))
    {}

    static QPainterPath rounded(const QRectF& rect, qreal radius)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        return path;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, *this);
    }

private:
    std::function<void(QPainter&, const QWidget&)> m_paint;
};

} // namespace lorvane
