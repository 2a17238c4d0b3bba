/*
 * Draws a ring of fading spokes and advances it with a timer. Each tick moves `m_phase` one spoke
 * on and asks for a repaint, which derives a spoke's opacity from its distance behind the phase.
 * Hiding stops the timer but keeps the phase, so the ring resumes where it stood.
 */
#include "views/progress/ActivitySpinner.h"

#include "views/Accessibility.h"
#include "views/Motion.h"

#include <QPainter>
#include <QTimer>

namespace lorvane {

ActivitySpinner::ActivitySpinner(Tint tint, QWidget* parent)
    : QWidget(parent), m_tint(std::move(tint)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("activitySpinner"));
    // The text beside it says what is going on.
    Accessibility::mark(this, Accessibility::Kind::decoration);
    setFixedSize(kSmallSize, kSmallSize);
    m_timer->setInterval(kStepMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % kSpokes;
        update();
    });
}

bool ActivitySpinner::turning() const
{
    return m_timer->isActive();
}

QSize ActivitySpinner::sizeHint() const
{
    return {kSmallSize, kSmallSize};
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor tint = m_tint(Brand::schemeOf(this));
    // At a side of 16 the pen is 1.76 wide, so a spoke's round cap ends 7.04 + 0.88 = 7.92 from
    // the centre, inside the half side of 8.
    QPen pen(tint, side * 0.11, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the phase is fully opaque; those behind it fade out round the ring.
        const int behind = (m_phase - i + kSpokes) % kSpokes;
        QColor colour = tint;
        // With phase 2, spoke 2 has `behind` 0 and the full tint, spoke 1 has 1 and about 0.89 of
        // it, and spoke 3 has 7 and 0.25.
        colour.setAlphaF(float(tint.alphaF() * (1.0 - 0.75 * behind / (kSpokes - 1))));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / kSpokes);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.44));
        painter.restore();
    }
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The motion setting is read at each showing; when reduced, the ring is still painted, at its
    // last phase.
    if (!Motion::reduced())
        m_timer->start();
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace lorvane
