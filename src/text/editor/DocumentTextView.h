#pragma once

#include "text/RichBridge.h"

#include <QList>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QAbstractTextDocumentLayout;
class QMimeData;
class QTimer;

namespace lorvane {

/// The editor's text view. It keeps its own undo history (its document's), reads pastes and drops through
/// the rich text bridge so it never holds formatting the document model cannot carry, hands dropped files
/// to the application, and shows low-contrast colours readably without changing them.
class DocumentTextView : public QTextEdit
{
    Q_OBJECT

public:
    /// A range of the text in UTF-16 units.
    struct TextRange
    {
        int start = 0;
        int length = 0;
        bool operator==(const TextRange&) const = default;
    };

    /// Called with the file URLs dropped on any editor; answers whether the drop was taken. Installed once
    /// by the application shell; without it, file drops are refused.
    static inline std::function<bool(const QList<QUrl>&)> fileDrop;

    /// The space between the page's edge and the text: the page's inset on every side, and on the left and
    /// right the line's own padding on top of it, so that typed text starts where the empty editor's
    /// placeholder does.
    static constexpr qreal kDocumentMargin = 14;
    static constexpr qreal kLinePadding = 5;

    /// The steps of `replaceWithUndo` the undo history holds at most: at this many the history is forgotten
    /// before the next one, which can then still be undone. Qt keeps every text ever put into a document for
    /// as long as a step may bring it back, so without a bound a long day of texts replaced from outside only
    /// grows.
    static constexpr int kMaxUndoSteps = 100;

    /// Gives `document` the page margins, unless it has them already. Answers whether it changed them.
    static bool applyPageMargins(QTextDocument* document);

    explicit DocumentTextView(QWidget* parent = nullptr);

    /// Whether an editor has given the view its font and text colour; a reused view keeps them.
    bool isConfigured() const { return m_configured; }
    void setConfigured(bool configured) { m_configured = configured; }

    /// Replaces a range as one undoable step. Undo restores the replaced text and the selection as they
    /// were; redo puts the replacement back with the selection it left. Selects `selection` (clamped to
    /// the text), or the inserted text when none is given. A range beyond the text does nothing. A whole
    /// new text with the caret at its start is shown from its first line.
    void replaceWithUndo(TextRange range, const QTextDocument& replacement, std::optional<TextRange> selection);

    /// Recomputes the display-only colours that keep text readable (WCAG contrast at least 4.5). Only the
    /// paragraphs changed since the last call are looked at again; the colours stay exactly those a look at
    /// the whole text would give.
    void applyReadingColors();

    /// Ends the current typing group, so what follows becomes its own undo step.
    void breakUndoCoalescing();
    bool canUndo() const;
    bool canRedo() const;
    /// Forgets the whole undo history, and gives back the memory of the texts only it still held.
    void removeAllUndoActions();
    /// Replaces the whole text with `value`, the first block's format included, which inserting the text
    /// alone would leave behind.
    void replaceContent(const QTextDocument& value);
    /// Puts the caret before the first character and shows the text from its first line.
    void showStart();

    TextRange selectedRange() const;

    /// Whether part of the text still waits for its layout. A long text is laid out in steps, one short turn
    /// of the event loop each, from the lines on screen on; whatever needs a place further on (the caret going
    /// there, finding, scrolling to it) lays the text out that far at once.
    bool layoutPending() const;
    /// Lays out the rest of the text at once.
    void finishLayout();

    /// Writes `document` into the view, which holds no text, in steps, one short turn of the event loop each: the
    /// first part now, the rest in the turns after it. Whatever needs the whole text (an edit, the text read from
    /// outside through `finishWriting`, a new text) has the rest written at once. The writing leaves nothing to undo.
    void writeInSteps(std::shared_ptr<const RichDocument> document);
    /// Whether part of a text given to `writeInSteps` is still to be written.
    bool writing() const { return m_writer != nullptr; }
    /// Writes the rest of the text at once.
    void finishWriting();
    /// The longest a step of the writing may take before the event loop gets its turn again; a step writes at
    /// least one paragraph. Tests shorten it to have a text written in many steps on any machine.
    static inline qint64 writeStepMilliseconds = 8;

    /// The view's host editor, so an editor that has given the view away ignores its changes.
    QObject* host() const { return m_host; }
    void setHost(QObject* host) { m_host = host; }

Q_SIGNALS:
    /// The whole text is laid out, after a time when part of it waited.
    void layoutCompleted();
    /// The last part of a text given to `writeInSteps` is written.
    void written();

public Q_SLOTS:
    void lorvaneBold();
    void lorvaneItalic();
    void lorvaneUnderline();
    /// Pastes the clipboard through the rich text bridge; does nothing when it holds nothing usable.
    void paste();
    /// Undo and redo change nothing while the view is read-only.
    void undo();
    void redo();

protected:
    /// Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab move the keyboard on to the controls around the text.
    bool event(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SelectionStep;
    class PersonsEdit;

    void noteListChange(int position, int removed, int added);
    /// Gives the lists the person's edit touched the markers their copies show, as part of that edit's undo step.
    void renumberLists();
    /// Makes the caret's list item a plain paragraph: its marker and list levels go, its text stays.
    void endListItem();
    /// The length of the marker the caret's paragraph shows when it is a list item, else 0.
    int caretMarkerLength() const;
    /// Keeps a caret out of a list marker, which is one mark on screen: moving left out of an item's text goes
    /// on to the paragraph before; anything else lands on the item's text.
    void keepCaretOffMarker(int previous);

    void toggleFontTrait(bool bold);
    void insertNormalized(const QTextDocument& text);
    void select(TextRange range);
    void applyPendingSelection();
    void noteContentsChange(int position, int removed, int added);
    /// Puts the text, as it stands, into the emptied document, with no undo history and the selection kept.
    void compact();
    void showVisibleReadingColors();

    /// Follows the view's document (a view can be given another), its changes and its layout's own steps.
    void watchDocument();
    /// Replaces the whole text with the layout held back, so that it starts again afterwards in steps; the view
    /// keeps its place or shows the new text's top.
    template <typename Replace> void replaceWhole(Replace replace, bool keepScroll);
    /// Lays out the part of the text a turn of the event loop can take, and asks for another turn while any is left.
    void layoutStep();
    void scheduleLayout();
    /// Whether part of the text as it stands waits for its layout.
    bool layoutWaits() const;
    /// The first paragraph without a layout; invalid when all have one.
    QTextBlock firstUnlaidBlock() const;
    /// Lays out the paragraphs an edit left without a layout: Qt's layout takes an edit made while it is still in
    /// progress for its last, and lays out nothing after it again.
    void layOutRest();
    /// Gives the view `caret`, without laying out the text up to where the caret was.
    void moveCaret(const QTextCursor& caret);
    void noteEditWhilePending();
    void repairAfterEdit();

    /// Writes the next part of the text being written; `all` writes the rest.
    void writeStep(bool all);

    std::shared_ptr<const RichDocument> m_writing;
    std::unique_ptr<RichBridge::Writer> m_writer;
    size_t m_written = 0;
    QTimer* m_writeSteps = nullptr;

    QPointer<QTextDocument> m_watchedDocument;
    QPointer<QAbstractTextDocumentLayout> m_watchedLayout;
    QTimer* m_layoutSteps = nullptr;
    bool m_editedWhilePending = false;

    bool m_configured = false;
    /// The characters inserted since the document was last emptied: Qt's store of text keeps them all.
    qint64 m_insertedSinceCleared = 0;
    /// The steps of `replaceWithUndo` since the undo history was last forgotten.
    int m_replacementSteps = 0;
    std::optional<TextRange> m_pendingSelection;
    QPointer<QObject> m_host;
    struct ReadingColor
    {
        int start;
        int end;
        bool white;
        bool operator==(const ReadingColor&) const = default;
    };
    QList<ReadingColor> readingColorsIn(int from, int to) const;
    // Every reading colour of the text, on cursors that move with edits; the view shows those on screen.
    QList<QTextEdit::ExtraSelection> m_readingColors;

    // What changed since the colours were last computed, in the document's current positions. Without a
    // record of the document (a new one, or changes it did not report) every paragraph is looked at again.
    QPointer<QTextDocument> m_colouredDocument;
    int m_colouredLength = 0;
    int m_changedFrom = -1;
    int m_changedTo = -1;

    // The stretch of the text the person's edit in progress changed, for the list numbering.
    QPointer<QTextDocument> m_numberedDocument;
    int m_personsEdits = 0;
    bool m_renumbering = false;
    int m_listChangedFrom = -1;
    int m_listChangedTo = -1;
};

} // namespace lorvane
