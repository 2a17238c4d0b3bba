#include "text/editor/RichEditor.h"

#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/RichBridge.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace lorvane {

namespace {

// The formats of a block with neighbouring equal ranges joined, so equal texts compare equal however Qt
// happened to split their fragments.
QList<QTextLayout::FormatRange> joinedFormats(const QTextBlock& block)
{
    QList<QTextLayout::FormatRange> joined;
    for (const QTextLayout::FormatRange& range : block.textFormats()) {
        if (!joined.isEmpty() && joined.back().format == range.format &&
            joined.back().start + joined.back().length == range.start)
            joined.back().length += range.length;
        else
            joined << range;
    }
    return joined;
}

// Attributed-text equality: the same characters with the same formats.
bool sameText(const QTextDocument& a, const QTextDocument& b)
{
    if (&a == &b)
        return true;
    if (a.characterCount() != b.characterCount() || a.blockCount() != b.blockCount())
        return false;
    for (QTextBlock x = a.begin(), y = b.begin(); x.isValid() && y.isValid(); x = x.next(), y = y.next()) {
        if (x.text() != y.text() || x.blockFormat() != y.blockFormat() || x.charFormat() != y.charFormat())
            return false;
        const auto xf = joinedFormats(x);
        const auto yf = joinedFormats(y);
        if (xf.size() != yf.size())
            return false;
        for (qsizetype i = 0; i < xf.size(); ++i) {
            if (xf[i].start != yf[i].start || xf[i].length != yf[i].length || xf[i].format != yf[i].format)
                return false;
        }
    }
    return true;
}

} // namespace

void RichEditor::Coordinator::textDidChange(DocumentTextView* view)
{
    if (!view || view->host() != m_parent)
        return;
    view->applyReadingColors();
    if (!m_synchronizing && m_parent->m_value.set)
        m_parent->m_value.set(*view->document());
    if (EditorHistory* history = m_parent->m_history)
        history->refresh();
}

RichEditor::RichEditor(EditorHistory* history, QWidget* parent)
    : WrappingScrollView(parent), m_history(history), m_coordinator(std::make_unique<Coordinator>(this))
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    DocumentTextView* view = history ? history->textView() : new DocumentTextView;
    setDocumentView(view, history == nullptr);
    view->setHost(this);
    view->setAcceptRichText(true);
    view->setUndoRedoEnabled(true);

    QPalette colors = view->palette();
    colors.setColor(QPalette::Base, Qt::white);
    colors.setColor(QPalette::Window, Qt::white);
    if (!view->isConfigured()) {
        view->setFont(RichBridge::baseFont());
        view->document()->setDefaultFont(RichBridge::baseFont());
        // The editor's text colour is display only: text without a colour of its own keeps none.
        colors.setColor(QPalette::Text, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
        view->setConfigured(true);
    } else {
        colors.setColor(QPalette::Text, view->palette().color(QPalette::Text));
    }
    view->setPalette(colors);
    // Only a view whose document was swapped lacks the margins its constructor set; the change is not an
    // edit, so it leaves no undo step behind when there was none.
    const bool wasUndoable = view->canUndo();
    if (DocumentTextView::applyPageMargins(view->document()) && !wasUndoable)
        view->removeAllUndoActions();
    view->setFrameShape(QFrame::NoFrame);

    connect(view, &QTextEdit::textChanged, m_coordinator.get(), [this, view] { m_coordinator->textDidChange(view); });
    tile();
}

RichEditor::~RichEditor()
{
    if (DocumentTextView* view = textView(); view && view->host() == this)
        view->setHost(nullptr);
}

DocumentTextView* RichEditor::textView() const
{
    return documentView();
}

void RichEditor::updateView(Binding value, bool editable, const QString& label)
{
    DocumentTextView* view = textView();
    if (!view)
        return;
    m_value = std::move(value);
    m_editable = editable;
    view->setReadOnly(!editable);
    view->setAcceptDrops(true);
    view->setAccessibleName(label);

    const QTextDocument* bound = m_value.get ? m_value.get() : nullptr;
    if (bound && !sameText(*view->document(), *bound)) {
        if (editable && m_history && m_history->initialized()) {
            const int length = view->document()->characterCount() - 1;
            const int valueLength = bound->characterCount() - 1;
            const int caret = std::min(valueLength, view->selectedRange().start);
            m_coordinator->setSynchronizing(true);
            view->replaceWithUndo({0, length}, *bound, DocumentTextView::TextRange{caret, 0});
            m_coordinator->setSynchronizing(false);
        } else {
            // Qt reports programmatic changes too; the caller already has this text, so nothing echoes.
            m_coordinator->setSynchronizing(true);
            view->replaceContent(*bound);
            view->removeAllUndoActions();
            m_coordinator->setSynchronizing(false);
            // A text to read (a new draft) opens at its start. Left at the end of the inserted text, the
            // caret pulled the view down to the last line whenever it was next brought into view.
            if (!editable)
                view->setTextCursor(QTextCursor(view->document()));
        }
    }
    if (m_history) {
        m_history->setInitialized(true);
        QMetaObject::invokeMethod(m_history.data(), &EditorHistory::refresh, Qt::QueuedConnection);
    }
    view->applyReadingColors();
}

} // namespace lorvane

#include "moc_RichEditor.cpp"
