#include "views/ShapeMask.h"

#include <QBitmap>
#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace lorvane::ShapeMask {

namespace {

/// Cuts the children of one widget to its rounded shape.
class ChildClip : public QObject
{
public:
    ChildClip(QWidget* parent, qreal radius, QList<const QWidget*> except)
        : QObject(parent), m_parent(parent), m_radius(radius), m_except(std::move(except))
    {
        parent->installEventFilter(this);
        for (QObject* child : parent->children())
            watch(child);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == m_parent)
                watch(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::Resize:
            if (watched == m_parent)
                apply();
            else
                cut(qobject_cast<QWidget*>(watched));
            break;
        case QEvent::Move:
        case QEvent::Show:
            if (watched != m_parent)
                cut(qobject_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QObject* child)
    {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || m_except.contains(widget))
            return;
        widget->installEventFilter(this);
        cut(widget);
    }

    void apply()
    {
        // A pixel inside the drawn edge: the parent's own smoothed fill and the border it draws there form the
        // edge, and no child's square pixels reach out into it.
        const QRectF inside = QRectF(m_parent->rect()).adjusted(1, 1, -1, -1);
        m_shape = region(rounded(inside, std::max<qreal>(m_radius - 1, 0)), m_parent->size());
        for (QObject* child : m_parent->children())
            if (auto* widget = qobject_cast<QWidget*>(child);
                widget && !widget->isWindow() && !m_except.contains(widget))
                cut(widget);
    }

    void cut(QWidget* child)
    {
        if (!child || child->parentWidget() != m_parent || child->size().isEmpty())
            return;
        const QRegion inside = m_shape.translated(-child->pos()).intersected(child->rect());
        // A child wholly inside the shape needs no mask; one wholly outside keeps an empty corner of it, as an
        // empty mask would show the whole child.
        if (inside == QRegion(child->rect()))
            child->clearMask();
        else if (!inside.isEmpty())
            child->setMask(inside);
    }

    QWidget* m_parent;
    qreal m_radius;
    QList<const QWidget*> m_except;
    QRegion m_shape;
};

} // namespace

QRegion region(const QPainterPath& shape, const QSize& size)
{
    if (size.isEmpty())
        return {};
    // Filled without smoothing, a path covers exactly the pixels whose centres lie inside it.
    QImage cover(size, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    {
        QPainter painter(&cover);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(shape, Qt::black);
    }
    return QRegion(QBitmap::fromImage(cover.createAlphaMask()));
}

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void clipChildren(QWidget* parent, qreal radius, QList<const QWidget*> except)
{
    new ChildClip(parent, radius, std::move(except));
}

} // namespace lorvane::ShapeMask
