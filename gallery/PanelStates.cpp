// Gallery states of the main panel's frame: the toolbar strip and the editor column with its sign-in view.
#include "Gallery.h"

#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/storage/Keychain.h"
#include "views/panel/PanelColumn.h"
#include "views/panel/PanelStrip.h"

#include <QLabel>

#include <memory>

namespace lorvane::gallery {

namespace {

/// A panel view over a state of its own, which lives as long as the view.
template <typename View> View* panel(const std::function<void(AppState&)>& prepare, bool opaque = false)
{
    auto* state = new AppState(false, false, &client());
    state->setEditorRevealed(true);
    prepare(*state);
    auto* view = new View(*state);
    state->setParent(view);
    view->setReduceTransparency(opaque);
    return view;
}

PanelColumn* column(const std::function<void(AppState&)>& prepare, int height, bool opaque = false)
{
    auto* view = panel<PanelColumn>(prepare, opaque);
    view->resize(680, height);
    return view;
}

QWidget* placeholder(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

LORVANE_GALLERY_STATE("panel/strip", [](const Context&) {
    auto* view = panel<PanelStrip>([](AppState&) {});
    view->setToolbar(placeholder(QStringLiteral("toolbar")));
    return view;
});
LORVANE_GALLERY_STATE("panel/strip-opaque", [](const Context&) {
    auto* view = panel<PanelStrip>([](AppState&) {}, true);
    view->setToolbar(placeholder(QStringLiteral("toolbar")));
    return view;
});
LORVANE_GALLERY_STATE("panel/column-editor", [](const Context&) {
    auto* view = column([](AppState& state) { state.setAccount(account()); }, 620);
    view->setEditorScreen(placeholder(QStringLiteral("editor screen")));
    return static_cast<QWidget*>(view);
});
LORVANE_GALLERY_STATE("panel/column-editor-opaque", [](const Context&) {
    auto* view = column([](AppState& state) { state.setAccount(account()); }, 620, true);
    view->setEditorScreen(placeholder(QStringLiteral("editor screen")));
    return static_cast<QWidget*>(view);
});
LORVANE_GALLERY_STATE("signin/idle", [](const Context&) { return column([](AppState&) {}, 370); });
LORVANE_GALLERY_STATE("signin/signing-in",
                      [](const Context&) { return column([](AppState& state) { state.setBusy(true); }, 370); });
LORVANE_GALLERY_STATE("signin/error", [](const Context&) {
    return column([](AppState& state) { state.setError(QStringLiteral("Server unavailable.")); }, 370);
});
// The longest error the sign-in shows: no secret service to keep the sign-in in.
LORVANE_GALLERY_STATE("signin/no-secret-service", [](const Context&) {
    return column([](AppState& state) { state.setError(Keychain::kNoSecretService); }, 370);
});
LORVANE_GALLERY_STATE("signin/keyring-refused", [](const Context&) {
    return column([](AppState& state) { state.setError(Keychain::kKeyringRefused); }, 370);
});
LORVANE_GALLERY_STATE("signin/opaque", [](const Context&) { return column([](AppState&) {}, 370, true); });

} // namespace lorvane::gallery
