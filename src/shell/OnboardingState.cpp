/*
 * Tracks whether screen capture and selection access are allowed and whether a window manager
 * runs, and tells from the first two whether setup is still needed. Three functions supply the
 * answers; `probe` calls them, stores the results and signals what changed. The constructor,
 * `finish` and both settings requests probe, while `needsSetup` reads the stored values as they
 * are.
 */
#include "shell/OnboardingState.h"

#include "core/Preferences.h"
#include "platform/Permissions.h"
#include "platform/Platform.h"

#include <memory>

namespace lorvane {

OnboardingState::OnboardingState(Probe screenAccess, Probe selectionAccess, Probe windowManager, QObject* parent)
    : QObject(parent), m_screenAccess(std::move(screenAccess)), m_selectionAccess(std::move(selectionAccess)),
      m_windowManager(std::move(windowManager))
{
    // With both access probes given and no third one, the window manager counts as running, so the
    // block below is skipped and the platform is not consulted.
    if (!m_windowManager && m_screenAccess && m_selectionAccess)
        m_windowManager = [] { return true; };
    if (!m_screenAccess || !m_selectionAccess || !m_windowManager) {
        // Held for the state's life: a platform installed later does not change where its answers come from.
        const std::shared_ptr<Permissions> permissions = Platform::object(&Platform::permissions);
        if (!m_screenAccess)
            m_screenAccess = [permissions] { return permissions->screenCaptureAllowed(); };
        if (!m_selectionAccess)
            m_selectionAccess = [permissions] { return permissions->selectionAccessAllowed(); };
        if (!m_windowManager)
            m_windowManager = [permissions] { return permissions->windowManagerRunning(); };
    }
    probe();
}

bool OnboardingState::needsSetup() const
{
    // Completion alone does not settle it: a permission withdrawn later makes setup needed again.
    return !Preferences::permissionsOnboardingCompleted() || !m_screenAllowed || !m_selectionAllowed;
}

void OnboardingState::probe()
{
    // All three probes run before the first signal, so a slot cannot influence the answers of this
    // round.
    const bool screen = m_screenAccess();
    const bool selection = m_selectionAccess();
    const bool windowManager = m_windowManager();
    if (screen != m_screenAllowed) {
        m_screenAllowed = screen;
        Q_EMIT screenAllowedChanged();
    }
    if (selection != m_selectionAllowed) {
        m_selectionAllowed = selection;
        Q_EMIT selectionAllowedChanged();
    }
    if (windowManager != m_windowManagerRunning) {
        m_windowManagerRunning = windowManager;
        Q_EMIT windowManagerRunningChanged();
    }
}

bool OnboardingState::finish()
{
    probe();
    // The completed mark is stored only with both permissions present; the window manager does not
    // hold it back.
    if (!m_screenAllowed || !m_selectionAllowed)
        return false;
    Preferences::setPermissionsOnboardingCompleted(true);
    return true;
}

void OnboardingState::openScreenSettings()
{
    probe();
    if (!m_screenHelpAsked) {
        m_screenHelpAsked = true;
        Q_EMIT helpChanged();
    }
}

void OnboardingState::openAccessibilitySettings()
{
    probe();
    if (!m_selectionHelpAsked) {
        m_selectionHelpAsked = true;
        Q_EMIT helpChanged();
    }
}

} // namespace lorvane
