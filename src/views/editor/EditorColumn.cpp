#include "views/editor/EditorColumn.h"

#include "views/editor/CaptureConfirmation.h"
#include "views/editor/EditorScreen.h"
#include "views/panel/PanelView.h"

namespace lorvane::EditorColumn {

EditorScreen* editorScreen(AppState& state)
{
    return new EditorScreen(state);
}

void install(PanelView& panel, AppState& state)
{
    panel.setEditorScreen(editorScreen(state));
    panel.setCaptureReview(new CaptureConfirmation(state));
}

} // namespace lorvane::EditorColumn
