#pragma once

#include "text/editor/WrappingScrollView.h"

#include <QPointer>

#include <functional>
#include <memory>

class QTextDocument;

namespace lorvane {

class DocumentTextView;
class EditorHistory;

/// The rich text editor: a text view (the history's, or one of its own) bound to a text the caller owns.
/// Outside changes reach the view in the update pass; the user's edits reach the caller through the
/// binding. Edits are never converted here: the caller reads the live text when it needs a document.
class RichEditor : public WrappingScrollView
{
    Q_OBJECT

public:
    /// Two-way binding to the editor's text.
    struct Binding
    {
        /// The caller's current text. After an edit it may simply be the view's own document.
        std::function<const QTextDocument*()> get;
        /// Called after every edit with the view's live document: keep the reference or mark the text
        /// changed, and convert it only when it is needed (saving, running, copying, exporting).
        std::function<void(const QTextDocument& text)> set;
    };

    /// Keeps the text view in line with the bound value and writes edits back without echoing them.
    class Coordinator : public QObject
    {
    public:
        explicit Coordinator(RichEditor* parent) : m_parent(parent) {}
        bool synchronizing() const { return m_synchronizing; }
        void setSynchronizing(bool synchronizing) { m_synchronizing = synchronizing; }
        /// The text view's change notice.
        void textDidChange(DocumentTextView* view);

    private:
        RichEditor* m_parent;
        bool m_synchronizing = false;
    };

    /// Builds the editor on the history's text view, or on a view of its own when there is no history.
    explicit RichEditor(EditorHistory* history = nullptr, QWidget* parent = nullptr);
    ~RichEditor() override;

    /// The update pass: takes the newest binding, editability and accessible label, and brings the view in
    /// line with the bound value. Call it whenever the bound value may have changed from outside.
    void updateView(Binding value, bool editable, const QString& label);

    DocumentTextView* textView() const;
    EditorHistory* history() const { return m_history; }
    const Binding& value() const { return m_value; }
    bool editable() const { return m_editable; }
    Coordinator& coordinator() { return *m_coordinator; }

private:
    Binding m_value;
    bool m_editable = true;
    QPointer<EditorHistory> m_history;
    std::unique_ptr<Coordinator> m_coordinator;
};

} // namespace lorvane
