// Gallery states of the main panel's frame: the toolbar strip and the editor column with its sign-in view.
#include "Gallery.h"

#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/storage/Keychain.h"
#include "views/Motion.h"
#include "views/editor/EditorColumn.h"
#include "views/panel/PanelColumn.h"
#include "views/panel/PanelStrip.h"
#include "views/toolbar/MainToolbar.h"

#include <QTimer>

#include <memory>

namespace lorvane::gallery {

namespace {

/// A panel view over a state of its own, which lives as long as the view.
template <typename View> View* panelView(const std::function<void(AppState&)>& prepare, bool opaque = false)
{
    auto* state = new AppState(false, false, &client());
    state->setEditorRevealed(true);
    prepare(*state);
    auto* view = new View(*state);
    state->setParent(view);
    view->setReduceTransparency(opaque);
    return view;
}

PanelColumn* panelColumn(const std::function<void(AppState&)>& prepare, int height, bool opaque = false)
{
    auto* view = panelView<PanelColumn>(prepare, opaque);
    view->resize(680, height);
    return view;
}

/// The strip with the real toolbar, as the floating panel shows it.
QWidget* strip(bool opaque)
{
    AppState* made = nullptr;
    auto* view = panelView<PanelStrip>(
        [&](AppState& state) {
            state.setAccount(account());
            made = &state;
        },
        opaque);
    view->setToolbar(new MainToolbar(*made));
    return view;
}

/// The column with the real editor screen, as the editor window shows it.
QWidget* editorColumn(bool opaque, const std::function<void(AppState&)>& prepare = {})
{
    Motion::setSystemReduced(true);
    AppState* made = nullptr;
    auto* view = panelColumn(
        [&](AppState& state) {
            state.setAccount(account());
            if (prepare)
                prepare(state);
            made = &state;
        },
        620, opaque);
    EditorColumn::install(*view, *made);
    return view;
}

} // namespace

LORVANE_GALLERY_STATE("panel/strip", [](const Context&) { return strip(false); });
LORVANE_GALLERY_STATE("panel/strip-opaque", [](const Context&) { return strip(true); });
LORVANE_GALLERY_STATE("panel/column-editor", [](const Context&) { return editorColumn(false); });
LORVANE_GALLERY_STATE("panel/column-editor-opaque", [](const Context&) { return editorColumn(true); });
// The editor card while it is hidden (the column's glass alone) and halfway through its reveal.
LORVANE_GALLERY_STATE("panel/column-editor-hidden", [](const Context&) {
    return editorColumn(true, [](AppState& state) { state.setEditorRevealed(false); });
});
LORVANE_GALLERY_STATE("panel/column-editor-revealing", [](const Context&) {
    auto* view = static_cast<PanelColumn*>(editorColumn(true));
    // The frame is a picture of the card, so it is taken once the gallery has shown and laid out the column.
    QTimer::singleShot(0, view, [view] { view->holdRevealAt(0.5); });
    return view;
});
LORVANE_GALLERY_STATE("signin/idle", [](const Context&) { return panelColumn([](AppState&) {}, 370); });
LORVANE_GALLERY_STATE("signin/signing-in",
                      [](const Context&) { return panelColumn([](AppState& state) { state.setBusy(true); }, 370); });
LORVANE_GALLERY_STATE("signin/error", [](const Context&) {
    return panelColumn([](AppState& state) { state.setError(QStringLiteral("Server unavailable.")); }, 370);
});
// The longest error the sign-in shows: no secret service to keep the sign-in in.
LORVANE_GALLERY_STATE("signin/no-secret-service", [](const Context&) {
    return panelColumn([](AppState& state) { state.setError(Keychain::kNoSecretService); }, 370);
});
LORVANE_GALLERY_STATE("signin/keyring-refused", [](const Context&) {
    return panelColumn([](AppState& state) { state.setError(Keychain::kKeyringRefused); }, 370);
});
LORVANE_GALLERY_STATE("signin/signing-in-after-error", [](const Context&) {
    return panelColumn(
        [](AppState& state) {
            state.setError(QStringLiteral("Server unavailable."));
            state.setBusy(true);
        },
        370);
});
LORVANE_GALLERY_STATE("signin/opaque", [](const Context&) { return panelColumn([](AppState&) {}, 370, true); });

} // namespace lorvane::gallery
