#pragma once

#include "settings/window/SettingsPage.h"

namespace lorvane {

class NativeMailSettings;

/// The Mail pane of an administrator: a note on how mail is checked over the connections themselves
/// (`NativeMailSettings`), which start afresh on every visit.
class MailPane : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 22;

    MailPane(AppState& state, SettingsModel& model, QWidget* parent = nullptr);

    NativeMailSettings* settings() const { return m_settings; }

private:
    NativeMailSettings* m_settings;
};

} // namespace lorvane
