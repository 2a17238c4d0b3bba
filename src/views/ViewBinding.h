#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace lorvane {

/// Keeps a view in step with the values it shows: the state's published values and the preferences. The
/// view's refresh runs once when the binding is made, so a view built after a value changed still shows it,
/// and then once per turn of the event loop in which any of the bound signals fired: one change of the state
/// can emit several change signals, and the view lays itself out once for all of them, after the change is
/// complete. The binding is a child of the view and ends with it.
class ViewBinding : public QObject
{
public:
    /// Refreshes after any of `signals` of `source`; a signal's arguments are not used.
    template <typename Source, typename... Signals> ViewBinding& on(Source* source, Signals... signals)
    {
        (QObject::connect(source, signals, this, &ViewBinding::request), ...);
        return *this;
    }

    /// Refreshes after one of the preferences named by `keys` (`Preferences`' key constants) is written.
    ViewBinding& onPreferences(std::initializer_list<const char*> keys);

    /// Asks for a refresh at the next turn of the event loop, however often it is asked for before then.
    void request();

private:
    friend ViewBinding& follow(QObject* view, std::function<void()> refresh);
    ViewBinding(QObject* view, std::function<void()> refresh);

    std::function<void()> m_refresh;
    QStringList m_preferences;
    bool m_followsPreferences = false;
    bool m_pending = false;
};

/// Binds `refresh` to `view` and runs it once now; name the signals it follows on the binding returned:
///
///     follow(this, [this] { refresh(); }).on(&m_state, &AppState::modeChanged, &AppState::busyChanged);
ViewBinding& follow(QObject* view, std::function<void()> refresh);

} // namespace lorvane
