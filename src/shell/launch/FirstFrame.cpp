/*
 * Runs a callback after a widget's first paint: an event filter and a timeout both lead to one
 * function, which a flag limits to a single run.
 */
#include "shell/launch/FirstFrame.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace lorvane {

namespace {

class FirstFrame : public QObject
{
public:
    static constexpr int kFirstFrameLatestMs = 1000;

    FirstFrame(QWidget* widget, QObject* owner, std::function<void()> then)
        : QObject(owner), m_widget(widget), m_then(std::move(then))
    {
        if (widget)
            widget->installEventFilter(this);
        // Without a widget the wait is 0 ms, yet the callback still comes from the event loop, not
        // from inside the constructor.
        QTimer::singleShot(widget ? kFirstFrameLatestMs : 0, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the event before the widget paints, hence the deferral.
        if (watched == m_widget && event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

private:
    void fire()
    {
        // Several paints may queue calls before the first runs.
        if (m_fired)
            return;
        m_fired = true;
        if (m_widget)
            m_widget->removeEventFilter(this);
        deleteLater();
        m_then();
    }

    QPointer<QWidget> m_widget;
    std::function<void()> m_then;
    bool m_fired = false;
};

} // namespace

void afterFirstFrame(QWidget* widget, QObject* owner, std::function<void()> then)
{
    new FirstFrame(widget, owner, std::move(then));
}

} // namespace lorvane
