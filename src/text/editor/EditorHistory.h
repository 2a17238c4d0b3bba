#pragma once

#include "text/editor/DocumentTextView.h"

#include <QObject>

#include <memory>

namespace lorvane {

/// The undo state of one tool's editor. It owns the editor's text view for its whole life, so the text,
/// its undo history and its configured font survive the editors built on it. The view is made when it is
/// first asked for: a tool nobody has used yet costs nothing at launch. That view is a widget: a history,
/// and whatever holds one, must go before the application object does.
class EditorHistory : public QObject
{
    Q_OBJECT

public:
    explicit EditorHistory(QObject* parent = nullptr);
    ~EditorHistory() override;

    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }
    /// The text view, made now if it was not yet.
    DocumentTextView* textView() const;
    bool hasTextView() const { return m_textView != nullptr; }

    /// False until an editor has shown its first value: the next text arriving from outside then replaces
    /// the text without an undo step and clears the history.
    bool initialized() const { return m_initialized; }
    void setInitialized(bool initialized) { m_initialized = initialized; }

public Q_SLOTS:
    /// Re-reads canUndo and canRedo from the text view's undo history.
    void refresh();

Q_SIGNALS:
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    /// The text view was made, empty, with nothing to undo.
    void textViewMade(DocumentTextView* view);

private:
    bool m_canUndo = false;
    bool m_canRedo = false;
    mutable std::unique_ptr<DocumentTextView> m_textView;
    bool m_initialized = false;
};

} // namespace lorvane
