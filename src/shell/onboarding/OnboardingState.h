#pragma once

#include "platform/Permissions.h"

#include <QObject>

#include <functional>

namespace lorvane {

/// Whether the two permissions the application needs are in place (screen capture for text recognition,
/// access to other applications for the selected-text shortcut) and whether the user finished the first-launch
/// onboarding once. The onboarding window shows instead of the panel until both hold.
///
/// The desktop has no settings page to send the user to, so the rows' buttons probe again and ask the window
/// to explain, in the desktop's words, what the permission depends on.
class OnboardingState : public QObject
{
    Q_OBJECT

public:
    using Probe = std::function<bool()>;

    /// What the screen row explains once asked; the English text, translated where it is shown.
    static constexpr const char* kScreenHelp =
        "Lorvane reads the screen through the X server. If this stays “Not granted”, sign in to an X11 session "
        "rather than Wayland, and check that no security policy keeps programs from reading the screen.";
    /// What the row of the selected text explains once asked.
    static constexpr const char* kSelectionHelp =
        "The shortcut copies and pastes through the X server’s XTest extension and needs a window manager that "
        "reports the active window. Sign in to an X11 session with such a window manager.";

    /// What the row of the selected text explains, and what the shortcut says when pressed, when only the
    /// shortcut's own needs are missing in an X11 session.
    static constexpr const char* kNoXTestHelp =
        "This X server offers no XTest extension, which the shortcut needs to copy and paste in other "
        "applications. Typing, pasting, opening files and screen capture work without it.";
    static constexpr const char* kNoActiveWindowHelp =
        "Your window manager does not report the active window, which the shortcut needs to find your "
        "selection. Typing, pasting, opening files and screen capture work without it.";
    static constexpr const char* kNoXTestNorActiveWindowHelp =
        "This X server offers no XTest extension and your window manager does not report the active window; the "
        "shortcut needs both. Typing, pasting, opening files and screen capture work without them.";
    /// What the access page says in place of waiting when only the shortcut's needs are missing.
    static constexpr const char* kShortcutAloneMissing = "Everything but the selected-text shortcut is ready.";

    /// What explains `shortfall`: the English text, translated where it is shown.
    static const char* selectionHelp(SelectionShortfall shortfall);

    /// What the access page says instead of its introduction while no window manager runs.
    static constexpr const char* kNoWindowManager =
        "No window manager is running on this display, so Lorvane’s panel cannot appear. Start one or sign in "
        "to a desktop session; Lorvane carries on by itself.";

    /// Probes once. Empty probes ask the installed platform's permissions, which must then be installed; an
    /// empty window manager probe beside two given ones takes the window manager as running.
    explicit OnboardingState(Probe screenAccess = {}, Probe selectionAccess = {}, Probe windowManager = {},
                             QObject* parent = nullptr);
    /// With a probe that tells what keeps the selection out of reach, rather than only whether something does.
    OnboardingState(Probe screenAccess, std::function<SelectionShortfall()> selectionShortfall, Probe windowManager,
                    QObject* parent = nullptr);

    /// The last probed answers; false until probed.
    bool screenAllowed() const { return m_screenAllowed; }
    bool selectionAllowed() const { return m_selectionAllowed; }
    /// What kept the selection out of reach at the last probe.
    SelectionShortfall selectionShortfall() const { return m_selectionShortfall; }
    /// The last probed answer of whether a window manager runs; true until probed.
    bool windowManagerRunning() const { return m_windowManagerRunning; }

    /// The access page names the missing window manager: none runs, and a permission is missing, so the
    /// page is what the user sees (without a window manager the selected text is never reachable).
    bool windowManagerHintShown() const
    {
        return !m_windowManagerRunning && (!m_screenAllowed || !m_selectionAllowed);
    }

    /// Only what the selected-text shortcut needs of an X11 desktop is missing: the screen can be read and a
    /// window manager runs, so typing, pasting, opening files and capture all work, and the person may go on
    /// without the shortcut.
    bool shortcutAloneMissing() const;

    /// The onboarding window is to be shown: it was never finished, or a permission is missing now (the
    /// shortcut's alone, once finished, is told when the shortcut is pressed). Reads the last probed answers
    /// and the preferences; probes nothing.
    bool needsSetup() const;

    /// Probes both permissions again, the screen first, then whether a window manager runs.
    void probe();

    /// Probes again and, when both permissions hold or only the shortcut's needs are missing, records that
    /// onboarding is complete ("permissionsOnboardingCompletedV2"). False, with nothing recorded, otherwise.
    bool finish();

    /// A row's button: probes again and has that row explain what its permission depends on while it is
    /// missing.
    void openScreenSettings();
    void openAccessibilitySettings();

    /// The row explains its permission: the user asked, and it is still missing.
    bool screenHelpShown() const { return m_screenHelpAsked && !m_screenAllowed; }
    bool selectionHelpShown() const { return m_selectionHelpAsked && !m_selectionAllowed; }

Q_SIGNALS:
    void screenAllowedChanged();
    void selectionAllowedChanged();
    void windowManagerRunningChanged();
    void helpChanged();

private:
    /// Fills in the probes not given from the installed platform, then probes once.
    void start();

    Probe m_screenAccess;
    std::function<SelectionShortfall()> m_selectionAccess;
    Probe m_windowManager;
    bool m_screenAllowed = false;
    bool m_selectionAllowed = false;
    SelectionShortfall m_selectionShortfall = SelectionShortfall::session;
    bool m_windowManagerRunning = true;
    bool m_screenHelpAsked = false;
    bool m_selectionHelpAsked = false;
};

} // namespace lorvane
