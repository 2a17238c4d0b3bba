#pragma once

#include "text/editor/EditorHistory.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace lorvane {

/// The Undo and Redo buttons of the document editor's tool bar, acting on one tool's text view. The
/// embedding view passes whether editing is allowed at all (not while a job is pending) through the
/// widget's own enabled state; each button is enabled besides only while its step exists.
class UndoRedoButtons : public QWidget
{
    Q_OBJECT

public:
    explicit UndoRedoButtons(EditorHistory* history, bool enabled = true, QWidget* parent = nullptr);

    EditorHistory* history() const { return m_history; }
    /// Follows another tool's undo history, as the editor does when the tool changes.
    void setHistory(EditorHistory* history);

    void undo();
    void redo();

protected:
    void changeEvent(QEvent* event) override;

private:
    void step(bool forward);
    void refreshButtons();

    QPointer<EditorHistory> m_history;
    QMetaObject::Connection m_undoConnection;
    QMetaObject::Connection m_redoConnection;
    QAbstractButton* m_undo = nullptr;
    QAbstractButton* m_redo = nullptr;
};

} // namespace lorvane
