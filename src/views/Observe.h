#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace lorvane {

/// Calls `slot` now and again each time `signal` of `source` fires, for as long as `context` lives. Views
/// observe the state's published values this way, so a view built after a value changed still shows it.
template <typename Source, typename Signal, typename Slot>
QMetaObject::Connection observe(Source* source, Signal signal, QObject* context, Slot slot)
{
    auto connection = QObject::connect(source, signal, context, slot);
    slot();
    return connection;
}

/// Gathers the calls of one turn of the event loop into one: a single change of the state can emit
/// several change signals, and a view should lay itself out once for all of them.
class Coalescer : public QObject
{
public:
    Coalescer(QObject* parent, std::function<void()> work) : QObject(parent), m_work(std::move(work)) {}

    /// Runs the work once, at the next turn of the event loop, however often it is asked for before then.
    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            m_work();
        });
    }

private:
    std::function<void()> m_work;
    bool m_pending = false;
};

} // namespace lorvane
