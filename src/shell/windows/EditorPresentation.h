#pragma once

namespace lorvane {

/// The order of the editor's presentation steps. Presenting and dismissing the editor each take effect
/// partly later (the reveal on the next turn of the event loop, the order-out 0.23 seconds after an
/// animated dismissal); every step, and hiding to the tray, starts a new revision, and a delayed part runs
/// only while its revision is still the newest, so a quick present-dismiss-present never ends hidden and a
/// quick dismiss-present never hides a shown editor.
class EditorPresentation
{
public:
    /// How long an animated dismissal leaves the editor on screen, for the card's fade to finish.
    static constexpr int kOrderOutDelayMs = 230;

    struct Presenting
    {
        int revision = 0;
        /// Size and place the window first: it was hidden, or the sign-in changed its height.
        bool place = false;
        /// Reveal the card at once; otherwise hide it now and reveal it on the next turn.
        bool revealNow = true;
    };

    struct Dismissing
    {
        int revision = 0;
        /// Order the window out at once; otherwise after `kOrderOutDelayMs`.
        bool orderOutNow = true;
    };

    /// `signedInChanged`: an account is signed in now while none was when the editor was last sized, or the
    /// other way round. `motionReduced`: the desktop's reduce-motion setting or the animations preference.
    Presenting present(bool wasVisible, bool signedInChanged, bool animated, bool motionReduced);
    Dismissing dismiss(bool animated, bool motionReduced);
    /// Hiding everything to the tray supersedes any delayed step.
    void supersede();

    /// Whether the delayed reveal of `revision` is still to be done: nothing newer happened and the editor
    /// is still expanded.
    bool revealDue(int revision, bool expanded) const;
    /// Whether the delayed order-out of `revision` is still to be done: nothing newer happened and the editor
    /// is still collapsed.
    bool orderOutDue(int revision, bool expanded) const;

    int revision() const { return m_revision; }

private:
    int m_revision = 0;
};

} // namespace lorvane
