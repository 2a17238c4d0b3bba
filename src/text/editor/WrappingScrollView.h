#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace lorvane {

class DocumentTextView;

/// Hosts a text view so that its text wraps at the width of the column and never scrolls sideways. The
/// hosted view may belong to someone else (an editor history): it is handed back, not deleted, when the
/// host goes away, and when its owner deletes it first the host is left empty.
class WrappingScrollView : public QWidget
{
    Q_OBJECT

public:
    explicit WrappingScrollView(QWidget* parent = nullptr);
    ~WrappingScrollView() override;

    DocumentTextView* documentView() const;
    /// Shows the view; `owned` says whether the host deletes it.
    void setDocumentView(DocumentTextView* view, bool owned);
    /// Lays the view out to wrap at the host's width.
    void tile();

private:
    QVBoxLayout* m_layout;
    QPointer<DocumentTextView> m_view;
    bool m_owned = false;
};

} // namespace lorvane
