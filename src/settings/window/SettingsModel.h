#pragma once

#include "settings/style/StyleDraft.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace lorvane {

class LaunchAtLogin;

/// The values the panes of the settings window share and that live as long as the window, not a pane:
/// the launch-at-login switch, the clear-data alert, the update popover, the two permission readings and what the
/// user gathered in the style builder. The three system readings are taken when the model is made and again each
/// time the application becomes active, so a permission or login item changed in the system's settings shows as
/// soon as the user comes back.
class SettingsModel : public QObject
{
    Q_OBJECT

public:
    /// Where the system readings come from; empty functions and a missing object read the desktop's own.
    struct Readings
    {
        std::function<bool()> screenPermission;
        std::function<bool()> selectionPermission;
        std::shared_ptr<LaunchAtLogin> launchAtLogin;
        /// The open dialog of the style builder, belonging to the window of `from`: the chosen files in the
        /// dialog's order, none when the user cancels. The shell hands in its own dialogs; without one the
        /// builder's upload area offers nothing.
        std::function<QList<QUrl>(QWidget* from)> chooseSamples;
    };

    explicit SettingsModel(Readings readings = {}, QObject* parent = nullptr);
    ~SettingsModel() override;

    /// The launch-at-login switch: whether the system reported the registration enabled, unless the
    /// user changed the switch since.
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool on);
    /// Whether the clear-data alert is shown.
    bool confirmClear() const { return m_confirmClear; }
    void setConfirmClear(bool shown);
    /// Whether the update card's popover is shown.
    bool updatePresented() const { return m_updatePresented; }
    void setUpdatePresented(bool presented);
    bool screenPermission() const { return m_screenPermission; }
    bool selectionPermission() const { return m_selectionPermission; }

    /// The login item the switch controls.
    LaunchAtLogin& loginItem() const { return *m_readings.launchAtLogin; }
    /// Whether the system reports the application registered to start at login now.
    bool loginItemEnabled() const;

    /// The style builder's samples, paste text, language and consent.
    StyleDraft& styleDraft() { return m_styleDraft; }
    /// Asks the user for writing samples; none when no dialog was handed in or the user cancelled.
    QList<QUrl> chooseSamples(QWidget* from) const;

    /// Reads the two permissions and the login item again, in that order. Registers nothing.
    void refresh();

Q_SIGNALS:
    void launchAtLoginChanged();
    void confirmClearChanged();
    void updatePresentedChanged();
    void screenPermissionChanged();
    void selectionPermissionChanged();

private:
    Readings m_readings;
    bool m_launchAtLogin = false;
    bool m_confirmClear = false;
    bool m_updatePresented = false;
    bool m_screenPermission = false;
    bool m_selectionPermission = false;
    StyleDraft m_styleDraft;
};

} // namespace lorvane
