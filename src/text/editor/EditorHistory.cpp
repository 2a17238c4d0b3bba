/*
 * Makes the text view on first request, then follows its document's notices and signals a change
 * only when the undo or redo answer differs from the stored one.
 */
#include "text/editor/EditorHistory.h"

#include <QTextDocument>

namespace lorvane {

EditorHistory::EditorHistory(QObject* parent) : QObject(parent) {}

EditorHistory::~EditorHistory() = default;

DocumentTextView* EditorHistory::textView() const
{
    if (m_textView)
        return m_textView.get();
    m_textView = std::make_unique<DocumentTextView>();
    auto* self = const_cast<EditorHistory*>(this);
    // Connections with this object as context end with it, so a late notice never reaches a dead history.
    const QTextDocument* text = m_textView->document();
    connect(text, &QTextDocument::undoAvailable, self, &EditorHistory::refresh);
    connect(text, &QTextDocument::redoAvailable, self, &EditorHistory::refresh);
    connect(text, &QTextDocument::undoCommandAdded, self, &EditorHistory::refresh);
    connect(text, &QTextDocument::contentsChanged, self, &EditorHistory::refresh);
    // Sent once the view is stored, so a slot that calls textView() gets this view instead of
    // making a second.
    Q_EMIT self->textViewMade(m_textView.get());
    return m_textView.get();
}

void EditorHistory::refresh()
{
    // Asking textView() here would make the view just to learn that nothing can be undone.
    if (!m_textView)
        return;
    const bool canUndo = m_textView->canUndo();
    const bool canRedo = m_textView->canRedo();
    if (canUndo != m_canUndo) {
        // Stored before the signal, so a slot that reads canUndo() sees the new answer.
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
