#include "text/editor/EditorHistory.h"

#include <QTextDocument>

namespace lorvane {

EditorHistory::EditorHistory(QObject* parent) : QObject(parent), m_textView(std::make_unique<DocumentTextView>())
{
    // Connections with this object as context end with it, so a late notice never reaches a dead history.
    const QTextDocument* text = m_textView->document();
    connect(text, &QTextDocument::undoAvailable, this, &EditorHistory::refresh);
    connect(text, &QTextDocument::redoAvailable, this, &EditorHistory::refresh);
    connect(text, &QTextDocument::undoCommandAdded, this, &EditorHistory::refresh);
    connect(text, &QTextDocument::contentsChanged, this, &EditorHistory::refresh);
}

EditorHistory::~EditorHistory() = default;

void EditorHistory::refresh()
{
    const bool canUndo = m_textView->canUndo();
    const bool canRedo = m_textView->canRedo();
    if (canUndo != m_canUndo) {
        m_canUndo = canUndo;
        Q_EMIT canUndoChanged(canUndo);
    }
    if (canRedo != m_canRedo) {
        m_canRedo = canRedo;
        Q_EMIT canRedoChanged(canRedo);
    }
}

} // namespace lorvane

#include "moc_EditorHistory.cpp"
