/*
 * Keeps the settings window's shared values and announces a value only when it differs from the
 * one held. The constructor fills in the sources the caller left out and takes the first readings
 * without a signal; `refresh` later compares new readings with those. Values are stored before
 * their signal goes out, so a slot that reads the model back sees the new one.
 */
#include "settings/window/SettingsModel.h"

#include "platform/LaunchAtLogin.h"
#include "platform/Permissions.h"
#include "platform/Platform.h"

#include <QGuiApplication>

namespace lorvane {

SettingsModel::SettingsModel(Readings readings, QObject* parent) : QObject(parent), m_readings(std::move(readings))
{
    // The platform is asked for its permissions object only if a reading is missing. The lambdas
    // share ownership of it, which keeps it alive as long as they are.
    if (!m_readings.screenPermission || !m_readings.selectionPermission) {
        // Each reading asks the desktop afresh: it may have changed its mind since the last one.
        const std::shared_ptr<Permissions> permissions = Platform::object(&Platform::permissions);
        if (!m_readings.screenPermission)
            m_readings.screenPermission = [permissions] { return permissions->screenCaptureAllowed(); };
        if (!m_readings.selectionPermission)
            m_readings.selectionPermission = [permissions] { return permissions->selectionAccessAllowed(); };
    }
    // Has to precede the first `loginItemEnabled()`, which dereferences this pointer.
    if (!m_readings.launchAtLogin)
        m_readings.launchAtLogin = Platform::object(&Platform::launchAtLogin);
    m_screenPermission = m_readings.screenPermission();
    m_selectionPermission = m_readings.selectionPermission();
    m_launchAtLogin = loginItemEnabled();
    // Without a GUI application object there is nothing to listen to, and the readings change only
    // when `refresh` is called directly.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
    }
}

SettingsModel::~SettingsModel() = default;

void SettingsModel::setLaunchAtLogin(bool on)
{
    if (m_launchAtLogin == on)
        return;
    m_launchAtLogin = on;
    Q_EMIT launchAtLoginChanged();
}

void SettingsModel::setConfirmClear(bool shown)
{
    if (m_confirmClear == shown)
        return;
    m_confirmClear = shown;
    Q_EMIT confirmClearChanged();
}

void SettingsModel::setUpdatePresented(bool presented)
{
    if (m_updatePresented == presented)
        return;
    m_updatePresented = presented;
    Q_EMIT updatePresentedChanged();
}

bool SettingsModel::loginItemEnabled() const
{
    // Any status other than `enabled` shows as off.
    return m_readings.launchAtLogin->status() == LaunchAtLogin::Status::enabled;
}

QList<QUrl> SettingsModel::chooseSamples(QWidget* from) const
{
    return m_readings.chooseSamples ? m_readings.chooseSamples(from) : QList<QUrl>();
}

void SettingsModel::refresh()
{
    // The screen signal goes out before the selection permission is read, so its slots still see
    // the earlier selection value.
    const bool screen = m_readings.screenPermission();
    if (screen != m_screenPermission) {
        m_screenPermission = screen;
        Q_EMIT screenPermissionChanged();
    }
    const bool selection = m_readings.selectionPermission();
    if (selection != m_selectionPermission) {
        m_selectionPermission = selection;
        Q_EMIT selectionPermissionChanged();
    }
    // Overrides what the user set: with the switch on and the system not reporting `enabled`, the
    // value falls back to false and the change is announced.
    setLaunchAtLogin(loginItemEnabled());
}

} // namespace lorvane
