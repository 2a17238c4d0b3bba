#include "platform/linux/DesktopAppearance.h"

#include "core/Notifier.h"
#include "core/Preferences.h"
#include "platform/linux/X11Compositing.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <gio/gio.h>

namespace lorvane {

namespace {

// The palette the application started with is the desktop's; windows paint from the brand palette and never
// replace the application's own, so this keeps following the desktop's theme.
bool paletteIsDark()
{
    if (!qGuiApp)
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

std::optional<bool> gnomeReducesMotion()
{
    // Looked up first: GSettings stops the program when asked for a schema that is not installed.
    static constexpr char kSchema[] = "org.gnome.desktop.interface";
    static constexpr char kKey[] = "enable-animations";
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    // One settings object for the life of the program: making one loads the desktop's settings backend, and
    // the object reads the current value at every call all the same.
    static GSettings* const settings = [source]() -> GSettings* {
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
        if (!schema)
            return nullptr;
        const bool known = g_settings_schema_has_key(schema, kKey);
        g_settings_schema_unref(schema);
        return known ? g_settings_new(kSchema) : nullptr;
    }();
    if (!settings)
        return std::nullopt;
    return !g_settings_get_boolean(settings, kKey);
}

} // namespace

DesktopAppearance::DesktopAppearance(Probes probes, QObject* parent) : Appearance(parent), m_probes(std::move(probes))
{
    if (!m_probes.desktopDark)
        m_probes.desktopDark = paletteIsDark;
    if (!m_probes.desktopReduceMotion)
        m_probes.desktopReduceMotion = gnomeReducesMotion;
    if (!m_probes.compositing)
        m_probes.compositing = X11::compositingActive;
    connect(&Notifier::instance(), &Notifier::preferenceChanged, this, [this](const QString& key) {
        if (key == QLatin1String(Preferences::kTheme) || key == QLatin1String(Preferences::kDisableAnimations))
            Q_EMIT changed();
    });
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
}

bool DesktopAppearance::dark() const
{
    return darkFor(Preferences::theme(), m_probes.desktopDark());
}

bool DesktopAppearance::reduceMotion() const
{
    return Preferences::disableAnimations() || m_probes.desktopReduceMotion().value_or(false);
}

bool DesktopAppearance::reduceTransparency() const
{
    return !m_probes.compositing();
}

bool DesktopAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    return Appearance::eventFilter(watched, event);
}

} // namespace lorvane
