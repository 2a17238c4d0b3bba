#pragma once

namespace lorvane {

class AppState;
class EditorScreen;
class PanelColumn;

/// Puts the signed-in screens of the editor column together: one place that knows which widgets make up the
/// editor screen, so the shell and the gallery build the same column.
namespace EditorColumn {

/// The complete editor screen: the screen with its document editor and its action row.
EditorScreen* editorScreen(AppState& state);

/// Gives the editor column of `panel` its editor screen and its capture review, each made when the column
/// first needs it.
void install(PanelColumn& panel, AppState& state);

} // namespace EditorColumn

} // namespace lorvane
