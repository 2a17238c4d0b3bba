#pragma once

#include "settings/window/SettingsPage.h"

class QPushButton;

namespace lorvane {

class ActivitySpinner;
class BrandLabel;
class WebRow;

/// The About pane: the product and the version it was built as, the state of the update check with the
/// buttons that check again and install a found release, the service's website and the licence notices
/// installed with the program.
class AboutPane : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 20;

    AboutPane(AppState& state, SettingsModel& model, QWidget* parent = nullptr);

    /// The version line of the running program.
    static QString versionLine();

private:
    void refresh();

    BrandLabel* m_version;
    BrandLabel* m_manual;
    BrandLabel* m_status;
    ActivitySpinner* m_spinner;
    QPushButton* m_install;
    QPushButton* m_check;
};

} // namespace lorvane
