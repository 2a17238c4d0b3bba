#include "text/editor/DocumentTextView.h"

#include "text/ListParagraphs.h"
#include "text/Pasteboard.h"
#include "text/RichBridge.h"
#include "text/TextConventions.h"
#include "text/Typeface.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QAbstractUndoItem>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace lorvane {

namespace {

// How many paragraphs the writing puts in between two looks at the clock.
constexpr size_t kParagraphsPerLook = 16;

// How long one step of a long text's layout may take before the event loop gets its turn again. A step stops at
// the first of Qt's own resting points past this, which lie a screen or two of text apart.
constexpr qint64 kLayoutStepMilliseconds = 8;

QList<QUrl> fileUrls(const QMimeData* data)
{
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url;
    }
    return files;
}

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return 0;
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

std::optional<QColor> solidColor(const QTextCharFormat& format, int property)
{
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    if (brush.style() != Qt::SolidPattern)
        return std::nullopt;
    return brush.color();
}

bool hasFont(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPixelSize) ||
           format.hasProperty(QTextFormat::FontPointSize);
}

bool isUnderlined(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::TextUnderlineStyle)
               ? format.intProperty(QTextFormat::TextUnderlineStyle) != 0
               : format.boolProperty(QTextFormat::FontUnderline);
}

// The trait flipped on a format, starting from the base font where the format has none.
QTextCharFormat toggled(QTextCharFormat format, bool bold)
{
    if (!hasFont(format))
        format.setFont(RichBridge::baseFont(), QTextCharFormat::FontPropertiesAll);
    if (bold)
        format.setFontWeight(format.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    else
        format.setFontItalic(!format.fontItalic());
    return format;
}

// Widens the stretch `from`..`to` by a change of the text, carrying it over into the positions after it.
void addChange(int& from, int& to, int position, int removed, int added)
{
    if (from < 0) {
        from = position;
        to = position + added;
        return;
    }
    const auto moved = [&](int at) {
        return at < position ? at : at >= position + removed ? at + added - removed : position;
    };
    from = std::min(moved(from), position);
    to = std::max(moved(to), position + added);
}

// Keys that put text where the caret is or take it away.
bool editsText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// A copy of part of a document as a document of its own.
std::unique_ptr<QTextDocument> copyOf(const QTextCursor& selection)
{
    auto copy = std::make_unique<QTextDocument>();
    copy->setUndoRedoEnabled(false);
    QTextCursor(copy.get()).insertFragment(selection.selection());
    return copy;
}

} // namespace

// Remembers the selection around a replacement inside the document's own undo history: the step before the
// replacement restores the old selection on undo, the step after it the new selection on redo. Qt's undo
// moves the cursor itself afterwards, so the view applies the remembered selection once undo returns.
class DocumentTextView::SelectionStep : public QAbstractUndoItem
{
public:
    SelectionStep(DocumentTextView* view, TextRange selection, bool restoredByUndo)
        : m_view(view), m_selection(selection), m_restoredByUndo(restoredByUndo)
    {}
    void undo() override
    {
        if (m_restoredByUndo && m_view)
            m_view->m_pendingSelection = m_selection;
    }
    void redo() override
    {
        if (!m_restoredByUndo && m_view)
            m_view->m_pendingSelection = m_selection;
    }

private:
    QPointer<DocumentTextView> m_view;
    TextRange m_selection;
    bool m_restoredByUndo;
};

// One edit by the person (a key, a paste, a drop): the changes it makes are noted, and once it is done the
// lists it touched are renumbered within the same undo step.
class DocumentTextView::PersonsEdit
{
public:
    explicit PersonsEdit(DocumentTextView* view) : m_view(view)
    {
        QTextDocument* text = view->document();
        if (view->m_numberedDocument != text) {
            if (view->m_numberedDocument)
                disconnect(view->m_numberedDocument, &QTextDocument::contentsChange, view, nullptr);
            view->m_numberedDocument = text;
            view->m_listChangedFrom = -1;
            connect(text, &QTextDocument::contentsChange, view, &DocumentTextView::noteListChange);
        }
        ++view->m_personsEdits;
    }
    ~PersonsEdit()
    {
        if (m_view && --m_view->m_personsEdits == 0)
            m_view->renumberLists();
    }
    PersonsEdit(const PersonsEdit&) = delete;
    PersonsEdit& operator=(const PersonsEdit&) = delete;

private:
    QPointer<DocumentTextView> m_view;
};

DocumentTextView::DocumentTextView(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setAcceptDrops(true);
    setUndoRedoEnabled(true);
    // The page margin is a format change of the root frame: Qt records it as an undo step and reports it as
    // a change of the text. Made here, before anyone watches the text, it is neither an edit to undo nor
    // a change that would drop a result shown for this text.
    applyPageMargins(document());
    // Typing into a view that was never given a text starts a paragraph like any the bridge makes.
    QTextCursor start(document());
    start.setBlockFormat(Typeface::paragraphFormat());
    document()->clearUndoRedoStacks();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DocumentTextView::showVisibleReadingColors);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int, int, int added) { m_insertedSinceCleared += added; });
    m_layoutSteps = new QTimer(this);
    m_layoutSteps->setSingleShot(true);
    m_layoutSteps->setInterval(0);
    connect(m_layoutSteps, &QTimer::timeout, this, &DocumentTextView::layoutStep);
    m_writeSteps = new QTimer(this);
    m_writeSteps->setSingleShot(true);
    m_writeSteps->setInterval(0);
    connect(m_writeSteps, &QTimer::timeout, this, [this] { writeStep(false); });
    watchDocument();
}

void DocumentTextView::writeInSteps(std::shared_ptr<const RichDocument> document)
{
    finishWriting();
    m_writing = std::move(document);
    m_writer = std::make_unique<RichBridge::Writer>(this->document());
    m_written = 0;
    writeStep(false);
}

void DocumentTextView::finishWriting()
{
    if (!m_writer)
        return;
    m_writeSteps->stop();
    writeStep(true);
}

void DocumentTextView::writeStep(bool all)
{
    if (!m_writer)
        return;
    QTextDocument* text = document();
    // The layout of the part written so far goes first: laid out as it goes in, the next part would have it all
    // laid out at once.
    if (!all && m_written > 0 && layoutWaits()) {
        m_writeSteps->start();
        return;
    }
    const std::vector<RichBlock>& blocks = m_writing->blocks;
    QElapsedTimer clock;
    clock.start();
    const auto write = [&] {
        do {
            const size_t next = all ? blocks.size() : std::min(blocks.size(), m_written + kParagraphsPerLook);
            m_writer->write(blocks, m_written, next);
            m_written = next;
            // The first part holds some text, so that an editor with text never looks empty.
        } while (m_written < blocks.size() && (clock.elapsed() < writeStepMilliseconds || text->isEmpty()));
    };
    // Nothing of the writing is a step to undo. Turning Qt's history off also forgets it, which a first text does
    // anyway; every edit of the person's writes the rest first, so none is lost with it.
    text->setUndoRedoEnabled(false);
    if (all || m_written == 0) {
        // Held back, the layout starts again afterwards from the top, in steps.
        replaceWhole(write, true);
    } else {
        // Behind a complete layout, each paragraph is laid out as it goes in, which costs no more than the
        // writing itself.
        write();
    }
    if (m_written < blocks.size()) {
        text->setUndoRedoEnabled(true);
        m_writeSteps->start();
        return;
    }
    m_writer->finish();
    text->setUndoRedoEnabled(true);
    // Whoever watches the text's changes sees the last part still being written.
    m_writer.reset();
    m_writing.reset();
    Q_EMIT written();
}

void DocumentTextView::watchDocument()
{
    QTextDocument* text = document();
    if (m_watchedDocument == text)
        return;
    if (m_watchedDocument)
        disconnect(m_watchedDocument, &QTextDocument::contentsChange, this, &DocumentTextView::noteEditWhilePending);
    if (m_watchedLayout) {
        m_watchedLayout->removeEventFilter(this);
        disconnect(m_watchedLayout, &QAbstractTextDocumentLayout::update, this, &DocumentTextView::repairAfterEdit);
    }
    m_watchedDocument = text;
    m_watchedLayout = text->documentLayout();
    m_editedWhilePending = false;
    // Qt reports a change to its watchers before its layout takes it in, and the layout tells when it has.
    connect(text, &QTextDocument::contentsChange, this, &DocumentTextView::noteEditWhilePending);
    connect(m_watchedLayout, &QAbstractTextDocumentLayout::update, this, &DocumentTextView::repairAfterEdit);
    m_watchedLayout->installEventFilter(this);
}

void DocumentTextView::noteEditWhilePending()
{
    if (layoutWaits())
        m_editedWhilePending = true;
}

void DocumentTextView::repairAfterEdit()
{
    if (!m_editedWhilePending)
        return;
    m_editedWhilePending = false;
    layOutRest();
    scheduleLayout();
}

bool DocumentTextView::layoutPending() const
{
    // The part still to be written is laid out once it is in.
    return writing() || layoutWaits();
}

bool DocumentTextView::layoutWaits() const
{
    const QTextDocument* text = document();
    // A view never given a size has no layout to wait for.
    return text->isLayoutEnabled() && !text->pageSize().isNull() && text->lastBlock().layout()->lineCount() == 0;
}

QTextBlock DocumentTextView::firstUnlaidBlock() const
{
    const QTextDocument* text = document();
    if (text->lastBlock().layout()->lineCount() > 0)
        return {};
    // The layout goes from the start: the paragraphs with one come before those without.
    int laid = 0;
    int unlaid = text->blockCount() - 1;
    while (laid < unlaid) {
        const int middle = (laid + unlaid) / 2;
        if (text->findBlockByNumber(middle).layout()->lineCount() > 0)
            laid = middle + 1;
        else
            unlaid = middle;
    }
    return text->findBlockByNumber(unlaid);
}

void DocumentTextView::layOutRest()
{
    if (!layoutWaits())
        return;
    QTextDocument* text = document();
    const QTextBlock first = firstUnlaidBlock();
    // A layout still in progress lays out from where it is.
    text->documentLayout()->blockBoundingRect(first);
    if (first.layout()->lineCount() > 0)
        return;
    // Qt's layout took an edit made while it was in progress for its last step and counts itself complete, with
    // the paragraphs after the edit's left without lines: drawn as nothing, the caret lost among them.
    text->markContentsDirty(first.position(), text->characterCount() - first.position());
}

void DocumentTextView::finishLayout()
{
    finishWriting();
    watchDocument();
    if (!layoutWaits())
        return;
    scheduleLayout();
    QTextDocument* text = document();
    text->documentLayout()->blockBoundingRect(text->lastBlock());
    layOutRest();
}

void DocumentTextView::scheduleLayout()
{
    if (layoutWaits() && !m_layoutSteps->isActive())
        m_layoutSteps->start();
}

void DocumentTextView::layoutStep()
{
    watchDocument();
    QElapsedTimer clock;
    clock.start();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    while (layoutWaits()) {
        const QTextBlock first = firstUnlaidBlock();
        // Qt's layout goes on from where it stopped to its next resting point.
        layout->blockBoundingRect(first);
        if (first.layout()->lineCount() == 0) {
            layOutRest();
            break;
        }
        if (clock.elapsed() >= kLayoutStepMilliseconds)
            break;
    }
    if (layoutWaits()) {
        m_layoutSteps->start();
        return;
    }
    // The next part of the text starts the layout again; it is complete once the last part is laid out.
    if (writing())
        return;
    if (!isVisible())
        showVisibleReadingColors();
    Q_EMIT layoutCompleted();
}

bool DocumentTextView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedLayout && event->type() == QEvent::Timer) {
        // Qt's layout goes on in steps of its own on a timer, each twice as long as the one before, up to a fifth
        // of a million characters at once: those steps become this view's, which stay short. Its other timer
        // tells the view the size the text has reached so far, and goes through.
        const int id = static_cast<QTimerEvent*>(event)->timerId();
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(watched);
        const bool layoutTimer = std::any_of(timers.begin(), timers.end(), [id](const auto& timer) {
            return timer.timerId == id && timer.interval > 0;
        });
        if (layoutTimer) {
            scheduleLayout();
            return true;
        }
    }
    return QTextEdit::eventFilter(watched, event);
}

template <typename Replace> void DocumentTextView::replaceWhole(Replace replace, bool keepScroll)
{
    watchDocument();
    QTextDocument* text = document();
    const bool holdBack = text->isLayoutEnabled() && !text->pageSize().isNull();
    if (!holdBack) {
        replace();
        return;
    }
    // The colours on screen go while their lines are still laid out: taken away later, they would ask for the
    // layout of wherever the replacement moved their cursors, which is the end of the new text.
    if (!extraSelections().isEmpty())
        setExtraSelections({});
    const int scrolled = verticalScrollBar()->value();
    // Laid out as it goes in, the whole text would be laid out at once. Held back, the layout starts again
    // afterwards from the top, in steps.
    text->setLayoutEnabled(false);
    replace();
    text->setLayoutEnabled(true);
    if (keepScroll && scrolled > 0) {
        // The view stays where it was, as far as the new text reaches: laid out that far, and the scroll bar told.
        m_watchedLayout->hitTest(QPointF(0, scrolled + viewport()->height()), Qt::FuzzyHit);
        Q_EMIT m_watchedLayout->documentSizeChanged(QSizeF());
        verticalScrollBar()->setValue(scrolled);
    } else if (!keepScroll) {
        // A new content shows from its top, as it did when laid out at once.
        verticalScrollBar()->setValue(0);
    }
    showVisibleReadingColors();
    scheduleLayout();
}

void DocumentTextView::moveCaret(const QTextCursor& caret)
{
    QTextDocument* text = document();
    const QTextCursor old = textCursor();
    const QTextBlock left = text->findBlock(std::max(old.anchor(), old.position()));
    if (!layoutWaits() || left.layout()->lineCount() > 0) {
        setTextCursor(caret);
        return;
    }
    // Qt repaints where the caret was, which asks for the layout of the text up to there: a caret that a new text
    // left after its last character would have all of it laid out at once. Moved with the layout held back, it
    // is not; the layout starts again from the top.
    text->setLayoutEnabled(false);
    setTextCursor(caret);
    text->setLayoutEnabled(true);
    scheduleLayout();
}

bool DocumentTextView::applyPageMargins(QTextDocument* document)
{
    const qreal side = kDocumentMargin + kLinePadding;
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    if (document->documentMargin() == kDocumentMargin && format.leftMargin() == side && format.rightMargin() == side)
        return false;
    // The document keeps its own copy of the margin (its copies and clones take that one), so it is set
    // through the document first, and only the sides are widened on the page itself.
    document->setDocumentMargin(kDocumentMargin);
    QTextFrame* page = document->rootFrame();
    format = page->frameFormat();
    format.setLeftMargin(side);
    format.setRightMargin(side);
    page->setFrameFormat(format);
    return true;
}

void DocumentTextView::replaceWithUndo(TextRange range, const QTextDocument& replacement,
                                       std::optional<TextRange> selection)
{
    finishWriting();
    QTextDocument* text = document();
    const int length = text->characterCount() - 1;
    if (range.start < 0 || range.length < 0 || range.start + range.length > length)
        return;
    if (m_replacementSteps >= kMaxUndoSteps)
        removeAllUndoActions();
    ++m_replacementSteps;
    breakUndoCoalescing();
    const TextRange before = selectedRange();
    const bool wholeText = range.start == 0 && range.length == length;

    TextRange clamped;
    const auto replace = [&] {
        QTextCursor cursor(text);
        cursor.beginEditBlock();
        text->appendUndoItem(new SelectionStep(this, before, true));
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        // Inserting an empty fragment leaves the selection in place, so an empty replacement would keep the text.
        cursor.removeSelectedText();
        if (wholeText) {
            // A fragment takes the paragraph format of the block it lands in; a whole new text brings its own,
            // given to that block before the text goes in (as in `replaceContent`).
            cursor.setBlockFormat(replacement.begin().blockFormat());
            cursor.setBlockCharFormat(replacement.begin().charFormat());
        }
        cursor.insertFragment(QTextDocumentFragment(&replacement));
        const int inserted = cursor.position() - range.start;
        const int newLength = text->characterCount() - 1;
        const TextRange wanted = selection.value_or(TextRange{range.start, inserted});
        clamped = TextRange{std::min(newLength, wanted.start),
                            std::min(std::max(newLength - wanted.start, 0), wanted.length)};
        text->appendUndoItem(new SelectionStep(this, clamped, false));
        cursor.endEditBlock();
        // Put in place while the layout is held back, the selection leaves no caret at the end of the new text.
        if (wholeText)
            select(clamped);
    };
    if (!wholeText) {
        replace();
        select(clamped);
        return;
    }
    replaceWhole(replace, true);
    if (clamped == TextRange{0, 0})
        showStart();
    else
        select(clamped);
}

QList<DocumentTextView::ReadingColor> DocumentTextView::readingColorsIn(int from, int to) const
{
    QList<ReadingColor> colors;
    const QTextDocument* text = document();
    for (QTextBlock block = text->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const auto foreground = solidColor(format, QTextFormat::ForegroundBrush);
            const auto background = solidColor(format, QTextFormat::BackgroundBrush);
            if (!foreground && !background)
                continue; // the editor's own near-black on white always reads well
            const double front = luminance(foreground.value_or(Qt::black));
            const double back = luminance(background.value_or(Qt::white));
            const double ratio = (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
            if (ratio >= 4.5)
                continue;
            const ReadingColor color{fragment.position(), fragment.position() + fragment.length(), back <= 0.179};
            if (!colors.isEmpty() && colors.back().end == color.start && colors.back().white == color.white)
                colors.back().end = color.end;
            else
                colors << color;
        }
    }
    return colors;
}

void DocumentTextView::noteContentsChange(int position, int removed, int added)
{
    m_colouredLength += added - removed;
    addChange(m_changedFrom, m_changedTo, position, removed, added);
}

void DocumentTextView::noteListChange(int position, int removed, int added)
{
    if (m_personsEdits > 0 && !m_renumbering && sender() == document())
        addChange(m_listChangedFrom, m_listChangedTo, position, removed, added);
}

void DocumentTextView::renumberLists()
{
    if (m_listChangedFrom < 0)
        return;
    QTextDocument* text = document();
    const auto changes = ListParagraphs::markerChanges(*text, m_listChangedFrom, m_listChangedTo);
    m_listChangedFrom = m_listChangedTo = -1;
    if (changes.empty())
        return;
    m_renumbering = true;
    QTextCursor cursor(text);
    // Part of the edit that moved the numbers: one undo takes both back, and undo never has to renumber.
    cursor.joinPreviousEditBlock();
    // From the end, so that the positions found stay right.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        const QTextBlock block = text->findBlock(change->position);
        QTextCharFormat format = block.charFormat();
        if (block.length() > 1) {
            QTextCursor first(text);
            first.setPosition(change->position + 1);
            format = first.charFormat();
        }
        format.setProperty(TextConventions::BlockProperty, QStringLiteral("li"));
        cursor.setPosition(change->position);
        cursor.setPosition(change->position + change->removed, QTextCursor::KeepAnchor);
        cursor.insertText(change->marker, format);
    }
    cursor.endEditBlock();
    m_renumbering = false;
    // What the person types next is a step of its own, not part of the markers' edit.
    breakUndoCoalescing();
}

int DocumentTextView::caretMarkerLength() const
{
    const QTextCursor caret = textCursor();
    if (caret.hasSelection())
        return 0;
    const QTextBlock block = caret.block();
    if (block.blockFormat().property(TextConventions::ListLevelsProperty).toInt() <= 0)
        return 0;
    const auto marker = ListParagraphs::markerPattern().match(block.text());
    return marker.hasMatch() ? int(marker.capturedLength()) : 0;
}

void DocumentTextView::keepCaretOffMarker(int previous)
{
    const int markerLength = caretMarkerLength();
    if (markerLength == 0)
        return;
    QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const int textStart = block.position() + markerLength;
    if (caret.position() >= textStart)
        return;
    if (previous == textStart && block.previous().isValid())
        caret.setPosition(block.position() - 1);
    else
        caret.setPosition(textStart);
    setTextCursor(caret);
}

void DocumentTextView::endListItem()
{
    const int markerLength = caretMarkerLength();
    const QTextBlock block = textCursor().block();
    QTextDocument* text = document();
    breakUndoCoalescing();
    QTextCursor cursor(block);
    cursor.beginEditBlock();
    QTextCharFormat first = block.charFormat();
    if (block.length() > 1) {
        QTextCursor at(text);
        at.setPosition(block.position() + 1);
        first = at.charFormat();
    }
    // A paragraph stands at its own indent, as the bridge lays one out.
    QTextBlockFormat paragraph = block.blockFormat();
    paragraph.clearProperty(TextConventions::ListLevelsProperty);
    paragraph.clearProperty(TextConventions::ListDecimalProperty);
    paragraph.clearProperty(TextConventions::ListIndentProperty);
    paragraph.setLeftMargin(qreal(first.property(TextConventions::IndentProperty).toLongLong()));
    paragraph.setTextIndent(0);
    paragraph.setTabPositions({});
    cursor.setBlockFormat(paragraph);
    cursor.setPosition(block.position() + markerLength, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextCharFormat type;
    type.setProperty(TextConventions::BlockProperty, QStringLiteral("p"));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    if (cursor.hasSelection())
        cursor.mergeCharFormat(type);
    cursor.mergeBlockCharFormat(type);
    cursor.endEditBlock();
    breakUndoCoalescing();
    setTextCursor(QTextCursor(block));
}

void DocumentTextView::applyReadingColors()
{
    QTextDocument* text = document();
    if (m_colouredDocument != text) {
        if (m_colouredDocument)
            disconnect(m_colouredDocument, &QTextDocument::contentsChange, this, nullptr);
        m_colouredDocument = text;
        connect(text, &QTextDocument::contentsChange, this, &DocumentTextView::noteContentsChange);
        m_changedFrom = -1;
        m_colouredLength = -1;
    }
    // The shown colours sit on cursors that move with edits, so outside the changed paragraphs they already
    // cover what they covered before. Text replaced around them leaves them empty even where the computed
    // ranges are the same as before, so compare with where they are now.
    QList<ReadingColor> shown;
    for (const QTextEdit::ExtraSelection& selection : std::as_const(m_readingColors))
        shown << ReadingColor{selection.cursor.selectionStart(), selection.cursor.selectionEnd(),
                              selection.format.foreground().color() == QColor(Qt::white)};

    QList<ReadingColor> colors;
    const int length = text->characterCount();
    if (m_colouredLength != length) {
        colors = readingColorsIn(0, length);
    } else if (m_changedFrom >= 0) {
        // A colour never reaches past its paragraph, so the changed paragraphs are computed afresh and
        // every other colour stays as shown.
        const QTextBlock first = text->findBlock(std::min(m_changedFrom, length - 1));
        const QTextBlock last = text->findBlock(std::min(m_changedTo, length - 1));
        const int from = first.position();
        const int to = last.position() + last.length();
        QList<ReadingColor> after;
        for (const ReadingColor& color : shown) {
            if (color.start == color.end || (color.start < to && color.end > from))
                continue;
            (color.end <= from ? colors : after) << color;
        }
        colors << readingColorsIn(from, to) << after;
    } else {
        colors = shown;
    }
    m_colouredLength = length;
    m_changedFrom = m_changedTo = -1;
    if (colors == shown) {
        // The same colours, but the edit may have moved others into view.
        if (!m_readingColors.isEmpty())
            showVisibleReadingColors();
        return;
    }
    QList<QTextEdit::ExtraSelection> selections;
    for (const ReadingColor& color : colors) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(text);
        selection.cursor.setPosition(color.start);
        selection.cursor.setPosition(color.end, QTextCursor::KeepAnchor);
        selection.format.setForeground(color.white ? Qt::white : Qt::black);
        selections << selection;
    }
    m_readingColors = selections;
    showVisibleReadingColors();
}

void DocumentTextView::showVisibleReadingColors()
{
    // Qt looks at every extra selection for every paragraph it paints: in a long text with many coloured
    // stretches that made each keystroke's repaint cost grow with the text. Only those on screen are given.
    // While the text is held back from the layout, nothing can be placed on screen.
    if (!document()->isLayoutEnabled())
        return;
    QList<QTextEdit::ExtraSelection> visible;
    if (!isVisible() || viewport()->height() <= 0) {
        // A view not on screen takes every colour, unless its text still waits for the layout: each colour
        // handed over asks for the layout of its place, which would lay out all of a long text at once. It gets
        // them once it shows, or once the layout is complete.
        if (!layoutWaits())
            visible = m_readingColors;
    } else {
        const int first = cursorForPosition(QPoint(0, 0)).position();
        const int last = cursorForPosition(QPoint(viewport()->width(), viewport()->height())).position();
        for (const QTextEdit::ExtraSelection& selection : std::as_const(m_readingColors)) {
            if (selection.cursor.selectionEnd() >= first && selection.cursor.selectionStart() <= last)
                visible << selection;
        }
    }
    const QList<QTextEdit::ExtraSelection> current = extraSelections();
    const bool same = std::equal(visible.begin(), visible.end(), current.begin(), current.end(),
                                 [](const QTextEdit::ExtraSelection& a, const QTextEdit::ExtraSelection& b) {
                                     // A cursor compares by its position alone, not by its anchor.
                                     return a.cursor.position() == b.cursor.position() &&
                                            a.cursor.anchor() == b.cursor.anchor() && a.format == b.format;
                                 });
    if (!same)
        setExtraSelections(visible);
}

void DocumentTextView::resizeEvent(QResizeEvent* event)
{
    watchDocument();
    // A new size lays the text out again from the top, in steps: the colours handed over leave while their
    // places are still laid out, as taking them away afterwards would lay out the text up to the last of them.
    if (!extraSelections().isEmpty())
        setExtraSelections({});
    QTextEdit::resizeEvent(event);
    showVisibleReadingColors();
    scheduleLayout();
}

void DocumentTextView::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    showVisibleReadingColors();
    scheduleLayout();
}

void DocumentTextView::breakUndoCoalescing()
{
    // Qt merges a new typing command into the previous one only while the document counts as modified.
    document()->setModified(false);
}

bool DocumentTextView::canUndo() const
{
    return document()->isUndoAvailable();
}

bool DocumentTextView::canRedo() const
{
    return document()->isRedoAvailable();
}

void DocumentTextView::removeAllUndoActions()
{
    QTextDocument* text = document();
    text->clearUndoRedoStacks();
    m_replacementSteps = 0;
    // While undo is on, Qt keeps every text ever inserted, even once no step can bring it back, and lets go of
    // it only when the document is emptied. Once that is much more than the text itself, the text moves into
    // the emptied document.
    constexpr qint64 kSlack = 64 * 1024;
    if (m_insertedSinceCleared > kSlack + 2 * qint64(text->characterCount()))
        compact();
}

void DocumentTextView::compact()
{
    finishWriting();
    QTextDocument* text = document();
    const TextRange selection = selectedRange();
    const std::unique_ptr<QTextDocument> current(text->clone());
    text->clear();
    // Emptying the document also reset its page.
    applyPageMargins(text);
    replaceContent(*current);
    text->clearUndoRedoStacks();
    m_insertedSinceCleared = text->characterCount();
    select(selection);
}

void DocumentTextView::replaceContent(const QTextDocument& value)
{
    finishWriting();
    replaceWhole(
        [&] {
            QTextCursor cursor(document());
            cursor.select(QTextCursor::Document);
            // Inserting an empty fragment leaves the selection in place, so an empty value would keep the text.
            cursor.removeSelectedText();
            // The first paragraph of a fragment merges into the paragraph it is inserted into and takes that one's
            // formats, so they are set before the text goes in. Set afterwards, they left the first paragraph's
            // layout empty: a blank gap where its text should show.
            cursor.setBlockFormat(value.begin().blockFormat());
            cursor.setBlockCharFormat(value.begin().charFormat());
            cursor.insertFragment(QTextDocumentFragment(&value));
        },
        false);
}

void DocumentTextView::showStart()
{
    moveCaret(QTextCursor(document()));
    // Bringing the caret into view scrolls only as far as its line: a view left deep in a longer text
    // stopped just short of the top, and the shrinking text's layout settles later still.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

DocumentTextView::TextRange DocumentTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void DocumentTextView::lorvaneBold()
{
    toggleFontTrait(true);
}

void DocumentTextView::lorvaneItalic()
{
    toggleFontTrait(false);
}

void DocumentTextView::toggleFontTrait(bool bold)
{
    finishWriting();
    if (isReadOnly())
        return;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        setCurrentCharFormat(toggled(currentCharFormat(), bold));
        return;
    }
    const TextRange range = selectedRange();
    const auto copy = copyOf(cursor);
    // Every stretch flips by its own state, so a partly bold selection becomes the reverse in each part.
    struct Change
    {
        int start;
        int end;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            changes.push_back(
                {fragment.position(), fragment.position() + fragment.length(), toggled(fragment.charFormat(), bold)});
        }
    }
    QTextCursor editor(copy.get());
    for (const Change& change : changes) {
        editor.setPosition(change.start);
        editor.setPosition(change.end, QTextCursor::KeepAnchor);
        editor.setCharFormat(change.format);
    }
    replaceWithUndo(range, *copy, std::nullopt);
}

void DocumentTextView::lorvaneUnderline()
{
    finishWriting();
    if (isReadOnly())
        return;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat format = currentCharFormat();
        format.setUnderlineStyle(isUnderlined(format) ? QTextCharFormat::NoUnderline
                                                      : QTextCharFormat::SingleUnderline);
        setCurrentCharFormat(format);
        return;
    }
    const TextRange range = selectedRange();
    // The first character decides for the whole selection.
    QTextCursor first(document());
    first.setPosition(range.start + 1);
    const bool underline = !isUnderlined(first.charFormat());
    const auto copy = copyOf(cursor);
    QTextCursor all(copy.get());
    all.select(QTextCursor::Document);
    QTextCharFormat change;
    change.setUnderlineStyle(underline ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
    all.mergeCharFormat(change);
    replaceWithUndo(range, *copy, std::nullopt);
}

void DocumentTextView::paste()
{
    finishWriting();
    PersonsEdit edit(this);
    if (const auto text = Pasteboard::paste())
        insertNormalized(*text);
}

// A read-only view keeps its text: its history may still hold the edits made before it became read-only.
void DocumentTextView::undo()
{
    if (isReadOnly())
        return;
    finishWriting();
    m_pendingSelection.reset();
    QTextEdit::undo();
    applyPendingSelection();
}

void DocumentTextView::redo()
{
    if (isReadOnly())
        return;
    finishWriting();
    m_pendingSelection.reset();
    QTextEdit::redo();
    applyPendingSelection();
}

void DocumentTextView::applyPendingSelection()
{
    if (!m_pendingSelection)
        return;
    const TextRange range = *m_pendingSelection;
    m_pendingSelection.reset();
    select(range);
}

void DocumentTextView::select(TextRange range)
{
    const int length = document()->characterCount() - 1;
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(range.start, 0, length));
    cursor.setPosition(std::clamp(range.start + range.length, 0, length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void DocumentTextView::insertNormalized(const QTextDocument& text)
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertFragment(QTextDocumentFragment(&text));
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool DocumentTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source &&
           (source->hasText() || source->hasHtml() || source->hasFormat(QLatin1String(Pasteboard::kRtfMimeType)));
}

// Pastes, middle-button pastes and dropped text all arrive here: everything from outside is normalised
// through the document model, and HTML is sanitised before Qt reads it.
void DocumentTextView::insertFromMimeData(const QMimeData* source)
{
    finishWriting();
    PersonsEdit edit(this);
    if (const auto text = Pasteboard::read(source))
        insertNormalized(*text);
}

QMimeData* DocumentTextView::createMimeDataFromSelection() const
{
    const auto copy = copyOf(textCursor());
    return Pasteboard::mimeData(RichBridge::document(*copy)).release();
}

void DocumentTextView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!fileUrls(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void DocumentTextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!fileUrls(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void DocumentTextView::dropEvent(QDropEvent* event)
{
    finishWriting();
    const QList<QUrl> files = fileUrls(event->mimeData());
    if (files.isEmpty()) {
        PersonsEdit edit(this);
        QTextEdit::dropEvent(event);
        return;
    }
    // A file is imported by the application, never inserted as its name, its text or an icon.
    const bool taken = fileDrop && fileDrop(files);
    event->setDropAction(Qt::CopyAction);
    event->setAccepted(taken);
}

bool DocumentTextView::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && (key->modifiers() & Qt::ControlModifier)) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            // The text edit keeps Tab for itself; the widget's own step goes on along the window's chain.
            QWidget::focusNextPrevChild(!back);
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void DocumentTextView::keyPressEvent(QKeyEvent* event)
{
    // A key acts on the whole text: the end of the text is the end of all of it, and an edit is undone into it.
    finishWriting();
    if (event == QKeySequence::Undo) {
        undo();
        return;
    }
    if (event == QKeySequence::Redo) {
        redo();
        return;
    }
    if (event == QKeySequence::Paste) {
        paste();
        return;
    }
    PersonsEdit edit(this);
    if (!isReadOnly() && editsText(event)) {
        // A list marker is one mark: what is typed goes into the item's text, never into its marker.
        if (const int markerLength = caretMarkerLength()) {
            QTextCursor caret = textCursor();
            const QTextBlock block = caret.block();
            const int textStart = block.position() + markerLength;
            const bool atTextStart = caret.position() <= textStart;
            if (caret.position() < textStart) {
                caret.setPosition(textStart);
                setTextCursor(caret);
            }
            const bool emptyItem = block.length() - 1 == markerLength;
            const bool newLine = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                                 !(event->modifiers() & Qt::ShiftModifier);
            // Backspace before an item's text, and Return on an empty item, end the item as word processors do.
            if ((event->key() == Qt::Key_Backspace && atTextStart) || (newLine && emptyItem)) {
                endListItem();
                return;
            }
        }
    }
    const int before = textCursor().position();
    QTextEdit::keyPressEvent(event);
    keepCaretOffMarker(before);
}

void DocumentTextView::inputMethodEvent(QInputMethodEvent* event)
{
    finishWriting();
    PersonsEdit edit(this);
    QTextEdit::inputMethodEvent(event);
}

void DocumentTextView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    keepCaretOffMarker(-1);
}

void DocumentTextView::contextMenuEvent(QContextMenuEvent* event)
{
    finishWriting();
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // The standard entries talk to Qt's text control directly; ours restore selections and normalise pastes.
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        void (DocumentTextView::*handler)() = nullptr;
        if (name == QLatin1String("edit-undo"))
            handler = &DocumentTextView::undo;
        else if (name == QLatin1String("edit-redo"))
            handler = &DocumentTextView::redo;
        else if (name == QLatin1String("edit-paste"))
            handler = &DocumentTextView::paste;
        if (!handler)
            continue;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, handler);
    }
    PersonsEdit edit(this);
    menu->exec(event->globalPos());
}

} // namespace lorvane

#include "moc_DocumentTextView.cpp"
