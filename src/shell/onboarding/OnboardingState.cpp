/*
 * Keeps the latest answers of three probes (screen, selected text, window manager) and signals
 * when one changes. Both constructors end in start(), which fills in the missing probes from the
 * platform and probes once; after that probe() alone stores new answers. finish() and the two help
 * methods probe first, so they act on fresh answers, while needsSetup() and shortcutAloneMissing()
 * read what was stored last.
 */
#include "shell/onboarding/OnboardingState.h"

#include "core/Preferences.h"
#include "platform/Permissions.h"
#include "platform/Platform.h"

#include <memory>

namespace lorvane {

OnboardingState::OnboardingState(Probe screenAccess, Probe selectionAccess, Probe windowManager, QObject* parent)
    : QObject(parent), m_screenAccess(std::move(screenAccess)), m_windowManager(std::move(windowManager))
{
    // An empty probe has to stay empty here: wrapped in the lambda it would look given to start(),
    // and calling it would throw std::bad_function_call instead of falling back to the platform.
    if (selectionAccess) {
        m_selectionAccess = [probe = std::move(selectionAccess)] {
            return probe() ? SelectionShortfall::none : SelectionShortfall::session;
        };
    }
    start();
}

OnboardingState::OnboardingState(Probe screenAccess, std::function<SelectionShortfall()> selectionShortfall,
                                 Probe windowManager, QObject* parent)
    : QObject(parent), m_screenAccess(std::move(screenAccess)), m_selectionAccess(std::move(selectionShortfall)),
      m_windowManager(std::move(windowManager))
{
    start();
}

void OnboardingState::start()
{
    // Has to run before the fallbacks below, while an empty member still shows which probes the
    // caller left out.
    if (!m_windowManager && m_screenAccess && m_selectionAccess)
        m_windowManager = [] { return true; };
    if (!m_screenAccess || !m_selectionAccess || !m_windowManager) {
        // Held for the state's life: a platform installed later does not change where its answers come from.
        const std::shared_ptr<Permissions> permissions = Platform::object(&Platform::permissions);
        if (!m_screenAccess)
            m_screenAccess = [permissions] { return permissions->screenCaptureAllowed(); };
        if (!m_selectionAccess)
            m_selectionAccess = [permissions] { return permissions->selectionShortfall(); };
        if (!m_windowManager)
            m_windowManager = [permissions] { return permissions->windowManagerRunning(); };
    }
    probe();
}

const char* OnboardingState::selectionHelp(SelectionShortfall shortfall)
{
    switch (shortfall) {
    case SelectionShortfall::keystrokes:
        return kNoXTestHelp;
    case SelectionShortfall::activeWindow:
        return kNoActiveWindowHelp;
    case SelectionShortfall::keystrokesAndActiveWindow:
        return kNoXTestNorActiveWindowHelp;
    case SelectionShortfall::none:
    case SelectionShortfall::session:
        break;
    }
    return kSelectionHelp;
}

bool OnboardingState::shortcutAloneMissing() const
{
    return m_screenAllowed && !m_selectionAllowed && m_windowManagerRunning &&
           m_selectionShortfall != SelectionShortfall::session;
}

bool OnboardingState::needsSetup() const
{
    // Example: onboarding finished, screen readable, window manager running, shortfall
    // `keystrokes`: all three terms are false. With the window manager gone the last one turns
    // true.
    return !Preferences::permissionsOnboardingCompleted() || !m_screenAllowed ||
           (!m_selectionAllowed && !shortcutAloneMissing());
}

void OnboardingState::probe()
{
    // All three probes run before any answer is stored, and an unchanged answer sends no signal,
    // so frequent probing stays silent.
    const bool screen = m_screenAccess();
    const SelectionShortfall shortfall = m_selectionAccess();
    const bool selection = shortfall == SelectionShortfall::none;
    const bool windowManager = m_windowManager();
    if (screen != m_screenAllowed) {
        m_screenAllowed = screen;
        Q_EMIT screenAllowedChanged();
    }
    // The shortfall is compared too: going from `keystrokes` to `activeWindow` leaves the
    // permission missing but calls for another help text.
    if (selection != m_selectionAllowed || shortfall != m_selectionShortfall) {
        m_selectionAllowed = selection;
        m_selectionShortfall = shortfall;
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
    if (!m_screenAllowed || (!m_selectionAllowed && !shortcutAloneMissing()))
        return false;
    Preferences::setPermissionsOnboardingCompleted(true);
    return true;
}

void OnboardingState::openScreenSettings()
{
    probe();
    // The flag is never cleared, so the help comes back by itself if the permission is granted and
    // later lost.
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
