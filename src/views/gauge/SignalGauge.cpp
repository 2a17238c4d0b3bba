/*
 * Draws the gauge in fixed drawing units and scales the painter to the widget, so the shape
 * constants do not depend on the widget's size. A level change or a show event runs move(), which
 * either starts the sweep or places the needle at once. Each animation value lands in m_angle and
 * requests a repaint, while paintEvent() only reads m_level and m_angle. The accessible name is
 * kept apart from the drawing: describe() rebuilds it from the level at construction, on a level
 * change and on a language change.
 */
#include "views/gauge/SignalGauge.h"

#include "views/Accessibility.h"
#include "views/Motion.h"
#include "views/gauge/SignalSummary.h"

#include "core/Localization.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace lorvane {

namespace {

constexpr QPointF kCentre(108, 104);
constexpr qreal kOuterRadius = 100;
constexpr qreal kInnerRadius = 62;
constexpr qreal kHubDiscRadius = 50;
constexpr qreal kNeedleLength = 84;
constexpr qreal kNeedleHalfBase = 4.5;
constexpr qreal kHubRadius = 10;
constexpr qreal kCentreDotRadius = 3.5;
constexpr qreal kFadedSectorOpacity = 0.45;

// Angles counter-clockwise from the positive x axis, y up, as the ring is laid out; Qt's y points down.
QPointF onRing(qreal radius, qreal degrees)
{
    const qreal radians = qDegreesToRadians(degrees);
    return {kCentre.x() + radius * std::cos(radians), kCentre.y() - radius * std::sin(radians)};
}

// Traces one sector as a closed polygon of short chords. Sectors start 36 degrees apart and span
// 32, which leaves gaps of 4 degrees: sector 0 runs from 178 down to 146 and sector 4 from 34 down
// to 2.
QPainterPath sectorOutline(int index)
{
    const qreal start = 178 - 36 * index;
    const qreal end = start - 32;
    QPainterPath path(onRing(kOuterRadius, start));
    for (int k = 1; k <= 16; ++k)
        path.lineTo(onRing(kOuterRadius, start - 32.0 * k / 16));
    // The inner arc runs back from the end to the start, so the outline does not cross itself.
    for (int k = 0; k <= 16; ++k)
        path.lineTo(onRing(kInnerRadius, end + 32.0 * k / 16));
    path.closeSubpath();
    return path;
}

QPainterPath hubDisc()
{
    QPainterPath path(onRing(kHubDiscRadius, 180));
    // 32 steps of 5.625 degrees cover the half turn from 180 to 0; closing the path adds the flat
    // lower edge.
    for (int i = 1; i <= 32; ++i)
        path.lineTo(onRing(kHubDiscRadius, 180 - 5.625 * i));
    path.closeSubpath();
    return path;
}

// The sweep's timing curve: quick out of the start, long soft landing.
QEasingCurve sweepCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.8), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

SignalGauge::SignalGauge(QWidget* parent) : QWidget(parent), m_sweep(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("signalGauge"));
    Accessibility::mark(this, Accessibility::Kind::image);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_sweep->setDuration(kSweepMs);
    m_sweep->setEasingCurve(sweepCurve());
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
    // setLevel(0) returns early on a new gauge, so the first accessible name has to be set here.
    describe();
}

void SignalGauge::setLevel(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    describe();
    move();
}

void SignalGauge::move()
{
    // A sweep still running would go on overwriting m_angle, and start() does nothing on a running
    // animation, so it is stopped first.
    m_sweep->stop();
    const qreal target = restingAngle(m_level);
    if (Motion::reduced()) {
        m_angle = target;
    } else {
        m_angle = restingAngle(0);
        m_sweep->setStartValue(m_angle);
        m_sweep->setEndValue(target);
        m_sweep->start();
    }
    update();
}

bool SignalGauge::sweeping() const
{
    return m_sweep->state() == QAbstractAnimation::Running;
}

qreal SignalGauge::restingAngle(int level)
{
    // Level 1 belongs to sector 0, whose middle lies at 162 degrees counter-clockwise from the
    // right. That is 72 degrees left of straight up, and (1 - 3) * 36 gives the same -72.
    if (level >= 1 && level <= 5)
        return (level - 3) * 36.0;
    return -90;
}

std::array<QColor, 5> SignalGauge::colors(ColorScheme scheme)
{
    if (scheme == ColorScheme::dark)
        return {Brand::rgb(0.29, 0.6, 0.43), Brand::rgb(0.56, 0.73, 0.45), Brand::rgb(0.85, 0.7, 0.28),
                Brand::rgb(0.85, 0.52, 0.27), Brand::rgb(0.81, 0.35, 0.3)};
    return {Brand::rgb(0.31, 0.6, 0.45), Brand::rgb(0.61, 0.78, 0.5), Brand::rgb(0.91, 0.76, 0.31),
            Brand::rgb(0.9, 0.56, 0.29), Brand::rgb(0.83, 0.34, 0.29)};
}

int SignalGauge::heightForWidth(int width) const
{
    return qRound(width * kUnitHeight / kUnitWidth);
}

QSize SignalGauge::sizeHint() const
{
    return {160, heightForWidth(160)};
}

void SignalGauge::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const bool dark = scheme == ColorScheme::dark;

    // The drawing keeps its proportions and is centred in whatever frame it is given.
    const qreal scale = qMin(width() / kUnitWidth, height() / kUnitHeight);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((width() - kUnitWidth * scale) / 2, (height() - kUnitHeight * scale) / 2);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);

    const auto sectorColours = colors(scheme);
    const qreal sectorOpacity = m_level == -1 ? kFadedSectorOpacity : 1.0;
    for (int i = 0; i < 5; ++i) {
        QColor colour = sectorColours[size_t(i)];
        colour.setAlphaF(float(sectorOpacity));
        painter.fillPath(sectorOutline(i), colour);
    }
    painter.fillPath(hubDisc(), dark ? Brand::rgb(0.15, 0.17, 0.21) : Brand::rgb(0.95, 0.95, 0.96));

    if (m_level == -1)
        return;
    const QColor needle = dark ? Brand::rgb(0.93, 0.95, 0.96) : Brand::rgb(0.11, 0.14, 0.2);
    // With the origin on the hub, the needle is drawn pointing straight up and turned by m_angle;
    // a positive QPainter rotation is clockwise on screen, which matches restingAngle().
    painter.translate(kCentre);
    painter.rotate(m_angle);
    painter.setBrush(needle);
    painter.drawPolygon(
        QPolygonF({QPointF(0, -kNeedleLength), QPointF(kNeedleHalfBase, 0), QPointF(-kNeedleHalfBase, 0)}));
    painter.drawEllipse(QPointF(0, 0), kHubRadius, kHubRadius);
    painter.setBrush(dark ? Brand::rgb(0.09, 0.11, 0.13) : Brand::white());
    painter.drawEllipse(QPointF(0, 0), kCentreDotRadius, kCentreDotRadius);
}

void SignalGauge::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    move();
}

void SignalGauge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        describe();
}

void SignalGauge::describe()
{
    setAccessibleName(lorvane::tr(QStringLiteral("Likely author")) + QStringLiteral(": ") +
                      lorvane::tr(SignalSummary::levelLabel(m_level)));
}

} // namespace lorvane
