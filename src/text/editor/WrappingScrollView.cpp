#include "text/editor/WrappingScrollView.h"

#include "text/editor/DocumentTextView.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace lorvane {

WrappingScrollView::WrappingScrollView(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

WrappingScrollView::~WrappingScrollView()
{
    // A borrowed view outlives this host: take it out before QWidget deletes the children.
    if (m_view && !m_owned && m_view->parentWidget() == this) {
        m_view->hide();
        m_view->setParent(nullptr);
    }
}

DocumentTextView* WrappingScrollView::documentView() const
{
    return m_view;
}

void WrappingScrollView::setDocumentView(DocumentTextView* view, bool owned)
{
    if (m_view == view)
        return;
    if (m_view) {
        m_layout->removeWidget(m_view);
        if (m_owned)
            delete m_view;
        else if (m_view->parentWidget() == this)
            m_view->setParent(nullptr);
    }
    m_view = view;
    m_owned = owned;
    if (m_view) {
        m_layout->addWidget(m_view);
        m_view->show();
    }
}

void WrappingScrollView::tile()
{
    if (!m_view)
        return;
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical scroller is there whenever there is something to scroll, and out of the way otherwise.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    // Words wrap; a word longer than the column breaks rather than running out of sight.
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace lorvane

#include "moc_WrappingScrollView.cpp"
