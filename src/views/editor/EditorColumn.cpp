/*
 * Assembles the editor screen from its document editor and action row, and hands the panel column
 * functions that make its screens on demand.
 */
#include "views/editor/EditorColumn.h"

#include "views/editor/CaptureConfirmation.h"
#include "views/editor/DocumentEditor.h"
#include "views/editor/EditorActions.h"
#include "views/editor/EditorScreen.h"
#include "views/panel/PanelColumn.h"

namespace lorvane::EditorColumn {

EditorScreen* editorScreen(AppState& state)
{
    auto* screen = new EditorScreen(state);
    screen->setEditorCard(new DocumentEditor(state));
    screen->setActions(new EditorActions(state));
    return screen;
}

void install(PanelColumn& panel, AppState& state)
{
    // Both functions hold the state by reference, so it must outlive the panel's use of them.
    panel.setEditorScreen([&state]() -> QWidget* { return editorScreen(state); });
    panel.setCaptureReview([&state]() -> QWidget* { return new CaptureConfirmation(state); });
}

} // namespace lorvane::EditorColumn
