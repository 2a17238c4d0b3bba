/*
 * Turns bound signals into single refreshes: each signal that counts ends in request(), which
 * queues one zero-delay timer, and m_pending swallows further requests until that timer fires.
 */
#include "views/ViewBinding.h"

#include "core/Notifier.h"

#include <QTimer>

namespace lorvane {

ViewBinding::ViewBinding(QObject* view, std::function<void()> refresh) : QObject(view), m_refresh(std::move(refresh)) {}

ViewBinding& ViewBinding::onPreferences(std::initializer_list<const char*> keys)
{
    if (!m_followsPreferences)
        connect(&Notifier::instance(), &Notifier::preferenceChanged, this, [this](const QString& key) {
            if (m_preferences.contains(key))
                request();
        });
    m_followsPreferences = true;
    for (const char* key : keys)
        m_preferences << QLatin1String(key);
    return *this;
}

void ViewBinding::request()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh runs, so a request made from inside the refresh queues
        // another turn instead of being dropped.
        m_pending = false;
        m_refresh();
    });
}

ViewBinding& follow(QObject* view, std::function<void()> refresh)
{
    auto* binding = new ViewBinding(view, std::move(refresh));
    binding->m_refresh();
    return *binding;
}

} // namespace lorvane
