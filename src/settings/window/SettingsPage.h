#pragma once

#include "core/SettingsPane.h"

#include <QWidget>

#include <stop_token>

namespace lorvane {

class AppState;
class SettingsModel;

/// One pane of the settings window: its title comes from the pane, its widget is the page itself, built
/// from the state, the preferences and the window's shared values each time the user visits the pane, and
/// destroyed when the user leaves it. So each visit shows the values as they are then, and a page keeps
/// nothing of its own between visits. Each control is bound to its preference (`PreferenceBinding`).
///
/// A page that waits for a reply (a service call, a file) must not touch anything once the user has left
/// it: it checks `visit()` after every wait, and a reply that arrives after the page went changes nothing.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    SettingsPage(SettingsPane pane, AppState& state, SettingsModel& model, QWidget* parent = nullptr);
    ~SettingsPage() override;

    SettingsPane pane() const { return m_pane; }
    /// The English keys of the pane's title and the line under it.
    QString titleKey() const;
    QString subtitleKey() const;

    /// Stops as the page goes.
    std::stop_token visit() const { return m_visit.get_token(); }

protected:
    AppState& state() const { return m_state; }
    SettingsModel& model() const { return m_model; }

private:
    SettingsPane m_pane;
    AppState& m_state;
    SettingsModel& m_model;
    std::stop_source m_visit;
};

/// The page of each pane.
namespace SettingsPages {

/// A new page for the pane; null for a pane that has no content (its column stays empty).
SettingsPage* make(SettingsPane pane, AppState& state, SettingsModel& model);

} // namespace SettingsPages

} // namespace lorvane
