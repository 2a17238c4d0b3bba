// Gallery states of the onboarding window: the access page with nothing granted, with the screen granted and
// the explanation of the missing access to other applications opened, on an X server without XTest (the way on
// without the shortcut, its explanation opened), on a desktop without a window manager, and the welcome page.
#include "Gallery.h"

#include "shell/onboarding/OnboardingState.h"
#include "shell/onboarding/OnboardingView.h"

#include <QCoreApplication>
#include <QPushButton>

namespace lorvane::gallery {

namespace {

/// The view over a state of its own, with probes that always answer the same.
OnboardingView* view(bool screen, bool selection, bool windowManager = true)
{
    auto* state = new OnboardingState([screen] { return screen; }, [selection] { return selection; },
                                      [windowManager] { return windowManager; });
    auto* view = new OnboardingView(*state);
    state->setParent(view);
    return view;
}

} // namespace

LORVANE_GALLERY_STATE("onboarding/access", [](const Context&) { return view(false, false); });

LORVANE_GALLERY_STATE("onboarding/access-explained", [](const Context&) {
    OnboardingView* shown = view(true, false);
    shown->findChild<QPushButton*>(QStringLiteral("selectionSettingsButton"))->click();
    // The view takes the click's change at the next turn of the event loop; the picture is taken after one.
    QCoreApplication::processEvents();
    return shown;
});

LORVANE_GALLERY_STATE("onboarding/without-xtest", [](const Context&) {
    auto* state = new OnboardingState([] { return true; }, [] { return SelectionShortfall::keystrokes; },
                                      [] { return true; });
    auto* shown = new OnboardingView(*state);
    state->setParent(shown);
    shown->findChild<QPushButton*>(QStringLiteral("selectionSettingsButton"))->click();
    QCoreApplication::processEvents();
    return shown;
});

LORVANE_GALLERY_STATE("onboarding/no-window-manager", [](const Context&) { return view(true, false, false); });

LORVANE_GALLERY_STATE("onboarding/welcome", [](const Context&) { return view(true, true); });

} // namespace lorvane::gallery
