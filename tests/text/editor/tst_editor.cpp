/*
 * Drives the editor as a person would, with key presses, clipboard contents, drops and undo, and
 * compares the text it holds with the text expected after each edit. The first part works on a
 * text view alone, with lists, formatting, pasting, the colours laid over unreadable text and the
 * running word counts. The second part puts the view into an editor with a shared history and a
 * bound text, which checks what is written back, what counts as an undo step and who outlives
 * whom. Texts are compared as the JSON of their rich document, since that is what the editor hands
 * on. File drop handler, RTF codec and clipboard are shared by the whole process and are reset
 * after each test.
 */
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/RichBridge.h"
#include "text/Pasteboard.h"
#include "text/editor/RichEditor.h"
#include "text/editor/WordTally.h"
#include "core/document/Unicode.h"
#include "core/document/WordCount.h"
#include "support/TestMain.h"
#include "support/RichRecords.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <memory>

using namespace lorvane;
using TextRange = DocumentTextView::TextRange;

namespace {
using test::json;
using test::run;

// Goes through the bridge, so two texts are equal when the editor would hand on the same document,
// whatever Qt's own formats underneath look like. It stands beside the imported overload, which
// takes rich documents.
QString json(const QTextDocument& text)
{
    return json(RichBridge::document(text));
}

// Bold is set to true here and left unset elsewhere, and the comparisons rely on that difference.
RichRun bold(const QString& text)
{
    return run(text, [](RichRun& r) { r.bold = true; });
}

// Puts a text into the view as its starting state. The view gets a clone that it owns as parent,
// because the bridge's document goes away when this function returns.
void load(DocumentTextView& view, const RichDocument& document)
{
    const auto text = RichBridge::attributed(document);
    view.setDocument(text->clone(&view));
    // Filling a document may leave undo steps behind. With them cleared, canUndo tells of the
    // test's own edits only.
    view.document()->clearUndoRedoStacks();
}

// Sets the anchor first and the caret at the end, so a length of 0 just places the caret.
// Positions count through the whole text, with one position for each paragraph break.
void selectRange(DocumentTextView& view, int start, int length)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

// A caller-owned editor text, as the application state holds it.
struct BoundText
{
    // The text this side owns. It has to be declared before the pointer below, which is
    // initialised from it.
    std::unique_ptr<QTextDocument> own = std::make_unique<QTextDocument>();
    // What the editor is told the text is. It points at the owned text after an assignment, and at
    // the editor's own document once the editor has written something back.
    const QTextDocument* current = own.get();
    // Counts how often the editor wrote back, which is how a test tells an edit by the user from a
    // text that was merely shown.
    int writes = 0;

    // Replaces the value from outside, as loading or clearing would. The pointer is set again
    // because it may still point at the old text, just freed, or at the editor's document.
    void assign(const RichDocument& document)
    {
        own = RichBridge::attributed(document);
        current = own.get();
    }
    // Both functions capture this object, so it must stay in place for as long as an editor uses
    // the binding.
    RichEditor::Binding binding()
    {
        return {[this] { return current; },
                [this](const QTextDocument& text) {
                    ++writes;
                    // Keeps the address and not a copy, so this value is valid only while the
                    // editor's document exists.
                    current = &text;
                }};
    }
};

// Sends the three events a real drag delivers, in their order, since a widget may turn a drag down
// before the drop. They go to the viewport, which is where a scrolling text view receives mouse
// and drag events.
void dropOn(DocumentTextView& view, QMimeData& data, bool* accepted = nullptr)
{
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &drop);
    if (accepted)
        *accepted = drop.isAccepted();
}

// The paragraphs a text shows, list markers written out ("2. banana"); empty paragraphs left out.
QStringList shownLines(const QTextDocument& text)
{
    // A marker is part of the paragraph's text here, parted by tabs, so "2.", a tab and "banana"
    // come out as "2. banana". An empty item still has its marker and so is listed, as "2.".
    QStringList lines;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty())
            lines << block.text().replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed();
    }
    return lines;
}

// What leaves the editor (a copy, an export, the saved draft) is the bridge's document of its text.
QStringList leavingLines(const QTextDocument& text)
{
    // Takes the text through the rich document and back, so its markers are numbered afresh from
    // the structure. Comparing this with the lines on screen shows whether the editor's own
    // numbers have fallen behind.
    return shownLines(*RichBridge::attributed(RichBridge::document(text)));
}

// Each item gets a type and a kind but no depth, so the lists built here are flat.
RichDocument numberedList(const QStringList& items)
{
    std::vector<RichBlock> blocks;
    for (const QString& item : items)
        blocks.push_back(test::block(QStringLiteral("li"), {run(item)}, [](RichBlock& b) { b.list = "ol"; }));
    return RichDocument(blocks);
}

// One step of a person's editing: "after:T" / "before:T" put the caret beside the first T, "select:A:B" selects
// from after A to after B, "type:T" types, "key:Name" presses a key, "undo" and "redo" press their shortcuts.
void edit(DocumentTextView& view, const QString& step)
{
    // Everything after the first colon, blanks included, so "type:ripe " types the space as well.
    // The select step has two arguments and splits them itself.
    const QString argument = step.section(QLatin1Char(':'), 1);
    if (step.startsWith(QLatin1String("after:")) || step.startsWith(QLatin1String("before:"))) {
        const QTextCursor found = view.document()->find(argument);
        // A failing check in here leaves just this helper and not the test that called it. The
        // caller therefore has to ask whether the test has failed before it goes on.
        QVERIFY2(!found.isNull(), qPrintable(step));
        QTextCursor caret(view.document());
        caret.setPosition(step.startsWith(QLatin1String("after:")) ? found.selectionEnd() : found.selectionStart());
        view.setTextCursor(caret);
    } else if (step.startsWith(QLatin1String("select:"))) {
        // Both searches start at the top and take the first match. The selection runs from the end
        // of one to the end of the other, so "select:apple:banana" holds the paragraph break after
        // apple, the marker and banana: exactly one whole item.
        const QTextCursor from = view.document()->find(step.section(QLatin1Char(':'), 1, 1));
        const QTextCursor to = view.document()->find(step.section(QLatin1Char(':'), 2, 2));
        QVERIFY2(!from.isNull() && !to.isNull(), qPrintable(step));
        selectRange(view, from.selectionEnd(), to.selectionEnd() - from.selectionEnd());
    } else if (step.startsWith(QLatin1String("type:"))) {
        // Typed one key at a time, so the editor's handling runs for each character as it does for
        // a person.
        QTest::keyClicks(&view, argument);
    } else if (step.startsWith(QLatin1String("key:"))) {
        static const QMap<QString, Qt::Key> keys{{"Return", Qt::Key_Return}, {"Backspace", Qt::Key_Backspace},
                                                 {"Delete", Qt::Key_Delete}, {"Home", Qt::Key_Home},
                                                 {"Left", Qt::Key_Left}};
        // A key missing from the table would otherwise be looked up as a default value and press
        // something unintended, so a misspelt step fails here.
        QVERIFY2(keys.contains(argument), qPrintable(step));
        QTest::keyClick(&view, keys.value(argument));
    } else if (step == QLatin1String("undo") || step == QLatin1String("redo")) {
        // The platform's own shortcut, whichever it is here.
        const auto keys = QKeySequence::keyBindings(step == QLatin1String("undo") ? QKeySequence::Undo
                                                                                  : QKeySequence::Redo);
        // A platform may have no binding for a standard key, and taking the first of an empty list
        // would not be valid.
        QVERIFY(!keys.isEmpty());
        QTest::keySequence(&view, keys.first());
    } else {
        // An unknown step has to fail, or a typing mistake in a table would pass as a step that
        // does nothing.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

// As Qt Test does it, each slot is a test of its own, a slot ending in _data supplies the rows for
// its namesake, and cleanup is called after each test and each row.
class TestEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check returns from a test at once, so no test can be relied on to undo what it
    // installed. These three are shared by the process, and one left behind would change the
    // result of a later paste or drop.
    void cleanup()
    {
        DocumentTextView::fileDrop = nullptr;
        Pasteboard::installRtfCodec({});
        QGuiApplication::clipboard()->clear();
    }

    // A list typed on in the editor and copied reaches other applications without an empty paragraph after
    // each item, numbered as the editor numbers it.
    void copiedTypedListIsNotDoubleSpaced()
    {
        DocumentTextView view;
        RichBlock first({run("first")});
        first.type = QStringLiteral("li");
        first.list = QStringLiteral("ol");
        // Copying the first item takes over its type and kind, so that just the text has to be
        // changed.
        RichBlock second = first;
        second.runs = {run("second")};
        load(view, RichDocument({first, second}));
        view.moveCursor(QTextCursor::End);
        // The third item is made by typing and not loaded, so it is the editor that has to give it
        // a marker and the number 3.
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClicks(&view, QStringLiteral("third"));
        view.selectAll();
        view.copy();
        QTextDocument read;
        // Reading the clipboard's HTML into a plain document stands for the receiving application.
        // A paragraph put between two items would appear as an empty string in the list compared
        // below.
        read.setHtml(QGuiApplication::clipboard()->mimeData()->html());
        QStringList paragraphs;
        for (QTextBlock b = read.begin(); b.isValid(); b = b.next())
            paragraphs << b.text().simplified();
        QCOMPARE(paragraphs, (QStringList{"1. first", "2. second", "3. third"}));
    }

    // The numbers the editor shows are the numbers its text leaves with, after every keystroke of an edit,
    // and one undo takes back one edit with the numbers it moved.
    void listNumbersFollowEditing_data()
    {
        // The steps are applied in order to the list of apple, banana and cherry. The second
        // column is what must be on screen at the end, while the agreement with the text that
        // leaves is checked after each step.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");
        const QStringList list{"1. apple", "2. banana", "3. cherry"};
        QTest::newRow("return after the last item") << QStringList{"after:cherry", "key:Return", "type:four"}
                                                    << (list + QStringList{"4. four"});
        // The caret stands inside banana, so the item splits into "ba" and "nana" and cherry moves
        // from 3 to 4.
        QTest::newRow("return inside an item")
            << QStringList{"after:ba", "key:Return"} << QStringList{"1. apple", "2. ba", "3. nana", "4. cherry"};
        // The new item is empty and comes before banana. Its line is the bare marker, as the space
        // after it is trimmed.
        QTest::newRow("return before an item's text")
            << QStringList{"before:banana", "key:Return"}
            << QStringList{"1. apple", "2.", "3. banana", "4. cherry"};
        // Removes the second item whole, and cherry takes over its number.
        QTest::newRow("deleting an item") << QStringList{"select:apple:banana", "key:Delete"}
                                          << QStringList{"1. apple", "2. cherry"};
        // The paragraph stays but loses its marker. It now parts the list in two, so cherry starts
        // again at 1.
        QTest::newRow("backspace before an item's text ends the item")
            << QStringList{"before:banana", "key:Backspace"} << QStringList{"1. apple", "banana", "1. cherry"};
        // The first return makes an empty fourth item and the second turns that item into an
        // ordinary paragraph, so "done" has no marker.
        QTest::newRow("return on an empty item ends the list")
            << QStringList{"after:cherry", "key:Return", "key:Return", "type:done"} << (list + QStringList{"done"});
        // Home has to stop after the marker. At the very start of the paragraph the typed words
        // would land before "2.".
        QTest::newRow("typing at the line's start goes into the item")
            << QStringList{"after:banana", "key:Home", "type:ripe "}
            << QStringList{"1. apple", "2. ripe banana", "3. cherry"};
        // Ends with an undo after the redo, so restoring has to work a second time and not just
        // from the first state.
        QTest::newRow("undo and redo of a deleted item")
            << QStringList{"select:apple:banana", "key:Delete", "undo", "redo", "undo"} << list;
        // The new item and the word typed into it are two steps, so two undos are needed to get
        // back to the loaded list.
        QTest::newRow("undo of typing, then of the new item")
            << QStringList{"after:cherry", "key:Return", "type:four", "undo", "undo"} << list;
        // The same two steps forwards: the item has to return with its number before its text
        // does.
        QTest::newRow("redo of the new item and its text")
            << QStringList{"after:cherry", "key:Return", "type:four", "undo", "undo", "redo", "redo"}
            << (list + QStringList{"4. four"});
        QTest::newRow("undo of a split item")
            << QStringList{"after:ba", "key:Return", "undo"} << list;
        QTest::newRow("undo of an ended item") << QStringList{"before:banana", "key:Backspace", "undo"} << list;
    }

    // Checks the numbers after each step and not just at the end, since a later step could put a
    // wrong number right again. The message names the step and shows both versions of the list.
    void listNumbersFollowEditing()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        DocumentTextView view;
        load(view, numberedList({"apple", "banana", "cherry"}));
        for (const QString& step : steps) {
            edit(view, step);
            // Picks up a failure inside the step helper, which could not end this function by
            // itself.
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(shownLines(*view.document()) == leavingLines(*view.document()),
                     qPrintable(step + QStringLiteral(": ") + shownLines(*view.document()).join(" | ") +
                                QStringLiteral(" leaves as ") + leavingLines(*view.document()).join(" | ")));
        }
        QCOMPARE(shownLines(*view.document()), shown);
    }

    // Renumbering is part of the edit that caused it: the undo history holds the person's steps, no more.
    void renumberingAddsNoUndoStep()
    {
        // Deleting banana also changes the number of cherry. If that change were recorded for
        // itself, a second undo would still be on offer after the first.
        DocumentTextView view;
        load(view, numberedList({"apple", "banana", "cherry"}));
        edit(view, "select:apple:banana");
        edit(view, "key:Delete");
        QVERIFY(view.canUndo());
        edit(view, "undo");
        QVERIFY(!view.canUndo());
        QVERIFY(view.canRedo());
    }

    void boldToggleUndoesExactly()
    {
        DocumentTextView view;
        load(view, RichDocument({RichBlock({run("alpha beta")}), RichBlock({run("gamma")})}));
        const QString before = json(*view.document());
        // The JSON holds just what the bridge carries over. The HTML is compared as well, so that
        // formats left behind by the undo in the document itself are noticed.
        const QString beforeHtml = view.document()->toHtml();
        // Five characters from position 2 of "alpha beta" are "pha b", across the space, so the
        // run has to be cut in three.
        selectRange(view, 2, 5);
        view.lorvaneBold();
        const QString after = json(*view.document());
        QCOMPARE(after,
                 json(RichDocument({RichBlock({run("al"), bold("pha b"), run("eta")}), RichBlock({run("gamma")})})));
        QCOMPARE(view.selectedRange(), (TextRange{2, 5}));

        // The selection is moved away before the undo. Finding it at 2 with length 5 afterwards
        // shows that it was restored and had not merely stayed.
        selectRange(view, 0, 0);
        view.undo();
        QCOMPARE(json(*view.document()), before);
        QCOMPARE(view.document()->toHtml(), beforeHtml);
        QCOMPARE(view.selectedRange(), (TextRange{2, 5}));
        view.redo();
        QCOMPARE(json(*view.document()), after);
        // Redo brings the selection back too, so the same words can be formatted again at once.
        QCOMPARE(view.selectedRange(), (TextRange{2, 5}));
    }

    // Bold and italic turn over each stretch by itself. With "abc" bold and "def" plain, the two
    // swap, where an ordinary toggle would have made both the same.
    void boldReversesEachPart()
    {
        DocumentTextView view;
        load(view, RichDocument({RichBlock({bold("abc"), run("def")})}));
        selectRange(view, 0, 6);
        view.lorvaneBold();
        QCOMPARE(json(*view.document()), json(RichDocument({RichBlock({run("abc"), bold("def")})})));
        // Neither stretch is italic yet, so both become so, and their different bold is left as it
        // is.
        view.lorvaneItalic();
        QCOMPARE(
            json(*view.document()),
            json(RichDocument({RichBlock({run("abc", [](RichRun& r) { r.italic = true; }), run("def", [](RichRun& r) {
                                              r.bold = true;
                                              r.italic = true;
                                          })})})));
    }

    void formattingKeepsParagraphs()
    {
        const RichDocument document({RichBlock({run("head")}), RichBlock({run("one")}), RichBlock({run("two")})});
        // The same three paragraphs as a heading, a list item and plain text. Formatting the
        // selection puts its text in again, and the kinds of paragraph must come through that.
        RichDocument headed = document;
        headed.blocks[0].type = "h2";
        headed.blocks[1].type = "li";
        headed.blocks[1].list = "ol";
        headed.blocks[1].depth = 0;
        DocumentTextView view;
        load(view, headed);
        view.selectAll();
        view.lorvaneUnderline();
        const RichDocument after = RichBridge::document(*view.document());
        QCOMPARE(after.blocks.size(), size_t(3));
        QCOMPARE(after.blocks[0].type, QStringLiteral("h2"));
        QCOMPARE(after.blocks[1].type, QStringLiteral("li"));
        QCOMPARE(after.blocks[1].list, std::optional<QString>("ol"));
        // The last paragraph is checked for the format itself, so the test cannot pass by the
        // command doing nothing.
        QCOMPARE(after.blocks[2].runs[0].underline, std::optional<bool>(true));
    }

    void underlineFollowsFirstCharacter_data()
    {
        QTest::addColumn<bool>("firstUnderlined");
        // Empty means the run has no underline entry at all, which is how a removed underline is
        // stored. A stored false would not compare equal to it.
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("first underlined removes") << true << std::optional<bool>();
        QTest::newRow("first plain underlines all") << false << std::optional<bool>(true);
    }
    // Unlike bold, underline is decided once for the whole selection: the first character's state
    // is turned over and given to all of it.
    void underlineFollowsFirstCharacter()
    {
        QFETCH(bool, firstUnderlined);
        QFETCH(std::optional<bool>, expected);
        const auto underlined = [](RichRun& r) { r.underline = true; };
        DocumentTextView view;
        load(view, RichDocument({RichBlock({firstUnderlined ? run("ab", underlined) : run("ab"),
                                            firstUnderlined ? run("cd") : run("cd", underlined)})}));
        selectRange(view, 0, 4);
        view.lorvaneUnderline();
        const RichDocument after = RichBridge::document(*view.document());
        // Both halves end up alike and so join into one run. Two runs would mean that a difference
        // between them had survived.
        QCOMPARE(after.blocks[0].runs.size(), size_t(1));
        QCOMPARE(after.blocks[0].runs[0].underline, expected);
    }

    void typingAttributesToggle()
    {
        DocumentTextView view;
        load(view, RichDocument({RichBlock({run("ab")})}));
        // An empty selection after the last character: there is no text to change, so the commands
        // set the format for what is typed next. The second must add to the first and not replace
        // it.
        selectRange(view, 2, 0);
        view.lorvaneBold();
        view.lorvaneUnderline();
        QTest::keyClicks(&view, "X");
        QCOMPARE(json(*view.document()), json(RichDocument({RichBlock({run("ab"), run("X", [](RichRun& r) {
                                                                           r.bold = true;
                                                                           r.underline = true;
                                                                       })})})));
    }

    // Tries the three format commands and a paste, each of which changes the document by program
    // and would not be stopped by blocked keys alone. The comparison by HTML and the empty undo
    // history show that nothing was touched.
    void readOnlyChangesNothing()
    {
        DocumentTextView view;
        load(view, RichDocument({RichBlock({run("text")})}));
        view.setReadOnly(true);
        const QString before = view.document()->toHtml();
        selectRange(view, 0, 4);
        view.lorvaneBold();
        view.lorvaneItalic();
        view.lorvaneUnderline();
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        view.paste();
        QCOMPARE(view.document()->toHtml(), before);
        QVERIFY(!view.canUndo());
    }

    // While a job runs the editor is read-only, yet its history still holds the user's earlier edits.
    void readOnlyKeepsItsTextOnUndoAndRedo()
    {
        DocumentTextView view;
        load(view, RichDocument({RichBlock({run("ab")})}));
        selectRange(view, 2, 0);
        QTest::keyClicks(&view, QStringLiteral("cd"));
        // Ends the current typing step. Without it "cd" and "ef" would be one step, and the undo
        // below would take both away and leave nothing further to undo.
        view.breakUndoCoalescing();
        QTest::keyClicks(&view, QStringLiteral("ef"));
        view.undo();
        QCOMPARE(view.toPlainText(), QStringLiteral("abcd"));
        QVERIFY(view.canUndo() && view.canRedo());

        view.setReadOnly(true);
        // Undo and redo are tried through the shortcut and through the direct call, as these reach
        // the view by different ways. If one pair got through, the text could still look right,
        // but after an undo alone it would not.
        QTest::keySequence(&view, QKeySequence::Undo);
        view.undo();
        QTest::keySequence(&view, QKeySequence::Redo);
        view.redo();
        QCOMPARE(view.toPlainText(), QStringLiteral("abcd"));
        QVERIFY(view.canUndo() && view.canRedo());

        // Once the view can be edited again the redo is still there, so the read-only time has
        // cost the user no history.
        view.setReadOnly(false);
        QTest::keySequence(&view, QKeySequence::Redo);
        QCOMPARE(view.toPlainText(), QStringLiteral("abcdef"));
    }

    void pasteNormalisesAndUndoes()
    {
        DocumentTextView view;
        load(view, RichDocument({RichBlock({run("ab")})}));
        // Created with new because the clipboard takes ownership of it.
        auto* data = new QMimeData;
        // Both HTML and plain text are offered and the HTML is to be used. Its image and script
        // leave nothing behind, so just the bold X arrives.
        data->setHtml(QStringLiteral("<b>X</b><img src=\"x.png\"><script>y</script>"));
        data->setText(QStringLiteral("plain"));
        QGuiApplication::clipboard()->setMimeData(data);
        // The caret stands between the two letters. After the paste it has to be behind the X, at
        // position 2, ready for further typing.
        selectRange(view, 1, 0);
        view.paste();
        QCOMPARE(json(*view.document()), json(RichDocument({RichBlock({run("a"), bold("X"), run("b")})})));
        QCOMPARE(view.selectedRange(), (TextRange{2, 0}));
        view.undo();
        QCOMPARE(json(*view.document()), json(RichDocument({RichBlock({run("ab")})})));
    }

    // The clipboard holds an image and nothing textual. No undo step may appear either, as it
    // would take back nothing that can be seen.
    void pasteOfNothingChangesNothing()
    {
        DocumentTextView view;
        load(view, RichDocument({RichBlock({run("ab")})}));
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), QByteArray("png"));
        QGuiApplication::clipboard()->setMimeData(data);
        view.paste();
        QCOMPARE(view.toPlainText(), QStringLiteral("ab"));
        QVERIFY(!view.canUndo());
    }

    void oversizedRtfFallsBack()
    {
        int reads = 0;
        Pasteboard::RtfCodec codec;
        // Counts its calls and would return a recognisable text, so both a use of its result and a
        // needless call are noticed.
        codec.read = [&reads](const QByteArray&) {
            ++reads;
            return RichBridge::attributed(RichDocument::fromText("from rtf"));
        };
        Pasteboard::installRtfCodec(codec);
        auto* data = new QMimeData;
        // The size alone has to rule the RTF out before the codec is called. The plain text
        // offered beside it is then pasted.
        data->setData(QLatin1String(Pasteboard::kRtfMimeType), QByteArray(2000000, 'r'));
        data->setText(QStringLiteral("from text"));
        QGuiApplication::clipboard()->setMimeData(data);
        DocumentTextView view;
        view.paste();
        QCOMPARE(view.toPlainText(), QStringLiteral("from text"));
        QCOMPARE(reads, 0);
    }

    // The shortcut has to take the same normalising way as a direct call to paste, and not Qt's
    // own insertion of HTML.
    void keyboardPasteGoesThroughTheBridge()
    {
        DocumentTextView view;
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<p>safe<script>bad()</script></p>"));
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keySequence(&view, QKeySequence::Paste);
        QCOMPARE(view.toPlainText(), QStringLiteral("safe"));
    }

    void fileDropsGoToTheHandler()
    {
        DocumentTextView view;
        // The drop lands at 20, 20, so the view needs a size that contains this point.
        view.resize(300, 200);
        load(view, RichDocument({RichBlock({run("keep")})}));
        QList<QList<QUrl>> calls;
        // Keeps each call's list, so a handler called twice, or once for each file, would not
        // match the single list of two addresses expected.
        DocumentTextView::fileDrop = [&calls](const QList<QUrl>& urls) {
            calls << urls;
            return true;
        };
        QMimeData files;
        const QList<QUrl> urls{QUrl::fromLocalFile("/tmp/a.docx"), QUrl::fromLocalFile("/tmp/b.pdf")};
        files.setUrls(urls);
        // File managers offer a path as text too. With it present, a view that fell back to
        // inserting text would show the path, which the unchanged "keep" rules out.
        files.setText(QStringLiteral("/tmp/a.docx"));
        bool accepted = false;
        dropOn(view, files, &accepted);
        QCOMPARE(calls, QList<QList<QUrl>>{urls});
        QVERIFY(accepted);
        QCOMPARE(view.toPlainText(), QStringLiteral("keep"));

        // With no handler the drop is turned down, and the path must still not be inserted in
        // place of the files.
        DocumentTextView::fileDrop = nullptr;
        dropOn(view, files, &accepted);
        QVERIFY(!accepted);
        QCOMPARE(view.toPlainText(), QStringLiteral("keep"));
    }

    void textDropsAreInsertedNormalised()
    {
        DocumentTextView view;
        view.resize(300, 200);
        int calls = 0;
        // Would accept the drop if it were asked. A web address is no local file, so the handler
        // must not be called and the formatted text is inserted.
        DocumentTextView::fileDrop = [&calls](const QList<QUrl>&) { return ++calls > 0; };
        QMimeData text;
        text.setHtml(QStringLiteral("<b>dropped</b><script>x</script>"));
        text.setUrls({QUrl(QStringLiteral("https://x.example/"))});
        dropOn(view, text);
        QCOMPARE(calls, 0);
        QCOMPARE(json(*view.document()), json(RichDocument({RichBlock({bold("dropped")})})));
    }

    void readingColors_data()
    {
        // An empty foreground or background means that the run does not set one. An empty last
        // column means that the colour can be read as it is and nothing is laid over it.
        QTest::addColumn<std::optional<QString>>("foreground");
        QTest::addColumn<std::optional<QString>>("background");
        QTest::addColumn<std::optional<QColor>>("shown");
        QTest::newRow("grey on white shows black")
            << std::optional<QString>("#999999") << std::optional<QString>() << std::optional<QColor>(Qt::black);
        QTest::newRow("white without background shows black")
            << std::optional<QString>("#ffffff") << std::optional<QString>() << std::optional<QColor>(Qt::black);
        QTest::newRow("black on dark highlight shows white")
            << std::optional<QString>("#000000") << std::optional<QString>("#000080")
            << std::optional<QColor>(Qt::white);
        QTest::newRow("readable colour untouched")
            << std::optional<QString>("#000080") << std::optional<QString>() << std::optional<QColor>();
    }
    void readingColors()
    {
        QFETCH(std::optional<QString>, foreground);
        QFETCH(std::optional<QString>, background);
        QFETCH(std::optional<QColor>, shown);
        DocumentTextView view;
        // The run follows "plain ", six characters, and is eight long itself, so the range laid
        // over it must be 6 to 14 and leave the words before it alone.
        RichRun coloured("coloured");
        coloured.color = foreground;
        coloured.highlight = background;
        const RichDocument document({RichBlock({run("plain "), coloured})});
        load(view, document);
        view.applyReadingColors();
        const auto selections = view.extraSelections();
        if (!shown) {
            QVERIFY(selections.isEmpty());
        } else {
            QCOMPARE(selections.size(), 1);
            QCOMPARE(selections[0].cursor.selectionStart(), 6);
            QCOMPARE(selections[0].cursor.selectionEnd(), 14);
            QCOMPARE(selections[0].format.foreground().color(), *shown);
        }
        // The readable colour is only shown. The document keeps the author's colours, so copies
        // and exports are not altered by it.
        QCOMPARE(json(*view.document()), json(document));
    }

    // A replacement takes the coloured text out and puts an equal stretch back in its place: the readable
    // colour must cover it again, although the coloured ranges are the same as before.
    void readingColorsCoverReplacedText()
    {
        DocumentTextView view;
        RichRun grey("grey");
        grey.color = "#999999";
        load(view, RichDocument({RichBlock({run("plain "), grey, run(" end")})}));
        view.applyReadingColors();
        // Selects all 14 characters of "plain grey end", so the making bold replaces the grey word
        // together with its surroundings. The range must afterwards be 6 to 10 again and in
        // effect.
        selectRange(view, 0, 14);
        view.lorvaneBold();
        view.applyReadingColors();
        const auto selections = view.extraSelections();
        QCOMPARE(selections.size(), 1);
        QCOMPARE(selections[0].cursor.selectionStart(), 6);
        QCOMPARE(selections[0].cursor.selectionEnd(), 10);
        QCOMPARE(selections[0].format.foreground().color(), QColor(Qt::black));
    }

    // Only the paragraphs an edit touches are looked at again; what is shown afterwards must still be what
    // a fresh look at the whole text gives, wherever the edit falls and however many come before a look.
    void readingColorsFollowEdits_data()
    {
        using Edit = std::function<void(QTextCursor&)>;
        // The column type is a function, so each row can carry its own edit. The test fetches it
        // under the full name of the type, which has to be the same as this alias.
        QTest::addColumn<Edit>("edit");
        const auto at = [](int position, const QString& text) {
            // Captures by value, since the edit runs long after this function and its arguments
            // are gone.
            return Edit([=](QTextCursor& c) {
                c.setPosition(position);
                c.insertText(text);
            });
        };
        const auto removing = [](int start, int end) {
            return Edit([=](QTextCursor& c) {
                c.setPosition(start);
                c.setPosition(end, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            });
        };
        // The text: "first plain" (0-11), "grey" (12-16, grey), "last plain" (17-27).
        QTest::newRow("typing far before the grey text") << at(2, QStringLiteral("xyz"));
        QTest::newRow("typing far after the grey text") << at(25, QStringLiteral("xyz"));
        // The newline makes a new paragraph, so the later ones change their number as well as
        // their position.
        QTest::newRow("new paragraph before") << at(0, QStringLiteral("new\n"));
        QTest::newRow("typing inside the grey text") << at(14, QStringLiteral("ey"));
        QTest::newRow("typing right after the grey text") << at(16, QStringLiteral("!"));
        QTest::newRow("grey text removed") << removing(12, 16);
        // Position 16 is the break behind the grey paragraph. Removing it puts grey and plain text
        // in one paragraph, though neither text has changed.
        QTest::newRow("paragraphs joined") << removing(16, 17);
        QTest::newRow("everything removed") << removing(0, 27);
        // The new grey words are in the last paragraph, which had nothing to correct before, so a
        // second range has to appear there.
        QTest::newRow("grey typed far away") << Edit([](QTextCursor& c) {
            c.setPosition(27);
            QTextCharFormat grey;
            grey.setForeground(QColor(0x99, 0x99, 0x99));
            c.insertText(QStringLiteral(" faint"), grey);
        });
        // Just the background changes and no text is typed, so a change of format has to be
        // noticed too. The default dark letters cannot be read on it.
        QTest::newRow("far text made dark on dark") << Edit([](QTextCursor& c) {
            c.setPosition(0);
            c.setPosition(5, QTextCursor::KeepAnchor);
            QTextCharFormat dark;
            dark.setBackground(QColor(0, 0, 0x80));
            c.mergeCharFormat(dark);
        });
        // The opposite case: the range that was laid over the grey word has to go away when the
        // word gets a readable colour.
        QTest::newRow("grey text made readable") << Edit([](QTextCursor& c) {
            c.setPosition(12);
            c.setPosition(16, QTextCursor::KeepAnchor);
            QTextCharFormat readable;
            readable.setForeground(QColor(0, 0, 0x80));
            c.mergeCharFormat(readable);
        });
        // The later place is edited first, so the second position still fits the text. Both
        // changes have to be taken up by a single look, with the untouched grey paragraph between
        // them.
        QTest::newRow("two edits far apart before one look") << Edit([](QTextCursor& c) {
            c.setPosition(25);
            c.insertText(QStringLiteral("end"));
            c.setPosition(1);
            c.insertText(QStringLiteral("start"));
        });
    }
    void readingColorsFollowEdits()
    {
        QFETCH(std::function<void(QTextCursor&)>, edit);
        RichRun grey("grey");
        grey.color = "#999999";
        DocumentTextView view;
        load(view, RichDocument({RichBlock({run("first plain")}), RichBlock({grey}), RichBlock({run("last plain")})}));
        view.applyReadingColors();
        // Makes sure that there is a range before the edit, so the comparison below is about
        // keeping it up to date and not about two empty lists.
        QCOMPARE(view.extraSelections().size(), 1);

        QTextCursor cursor(view.document());
        edit(cursor);
        view.applyReadingColors();

        DocumentTextView fresh;
        // A clone in a new view has no remembered ranges, so it is looked at as a whole and gives
        // the answer that the view with its partial look has to match.
        fresh.setDocument(view.document()->clone(&fresh));
        fresh.applyReadingColors();
        const auto shown = [](const DocumentTextView& v) {
            QStringList ranges;
            for (const QTextEdit::ExtraSelection& s : v.extraSelections())
                ranges << QStringLiteral("%1-%2 %3")
                              .arg(s.cursor.selectionStart())
                              .arg(s.cursor.selectionEnd())
                              .arg(s.format.foreground().color().name());
            return ranges;
        };
        QCOMPARE(shown(view), shown(fresh));
    }

    // A long text scrolled through: the stretches made readable are drawn wherever the view shows them.
    void readingColorsShowWhereverTheViewIs()
    {
        RichRun grey("faint words");
        grey.color = "#999999";
        std::vector<RichBlock> blocks;
        const RichBlock faint({grey});
        const RichBlock plain({run("plain words")});
        // The faint paragraphs are numbers 0, 50, 100, 150 and the last one, 199. They lie so far
        // apart that the small view shows one at a time at most.
        for (int i = 0; i < 200; ++i)
            blocks.push_back(i % 50 == 0 || i == 199 ? faint : plain);
        DocumentTextView view;
        load(view, RichDocument(blocks));
        view.resize(300, 200);
        view.show();
        view.applyReadingColors();
        const auto colouredAt = [&](int position) {
            const auto selections = view.extraSelections();
            return std::any_of(selections.begin(), selections.end(), [&](const QTextEdit::ExtraSelection& s) {
                return s.cursor.selectionStart() <= position && position < s.cursor.selectionEnd();
            });
        };
        const int last = view.document()->lastBlock().position();
        QVERIFY(colouredAt(0));
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        // Waits, because the ranges may follow the scrolling a little later, when events are
        // handled.
        QTRY_VERIFY(colouredAt(last + 1));
        // Typing at the end keeps it coloured.
        QTextCursor end(view.document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral(" more"));
        view.applyReadingColors();
        QVERIFY(colouredAt(last + 1));
        view.verticalScrollBar()->setValue(0);
        QTRY_VERIFY(colouredAt(0));
        // Lines taken out at the top bring a coloured stretch from below into view.
        const QTextBlock coloured = view.document()->findBlockByNumber(100);
        // The coloured paragraph below is not covered while it is out of sight, which also shows
        // that the next check is about its coming into view.
        QVERIFY(!colouredAt(coloured.position() + 1));
        QTextCursor top(view.document());
        top.setPosition(view.document()->findBlockByNumber(2).position());
        // Removes paragraphs 2 to 95, which are 94, so number 100 becomes number 6 and moves up
        // without any scrolling. The faint paragraph 50 goes with them.
        top.setPosition(view.document()->findBlockByNumber(96).position(), QTextCursor::KeepAnchor);
        top.removeSelectedText();
        view.applyReadingColors();
        QTRY_VERIFY(colouredAt(view.document()->findBlockByNumber(6).position() + 1));
    }

    // The word and character counts kept as the text changes are the counts of the whole text, after every kind
    // of edit: the characters as the length limit counts them, in the plain text less its paragraph separators.
    void wordTallyFollowsEdits()
    {
        DocumentTextView view;
        load(view, RichDocument({RichBlock({run("One two three")}), RichBlock({run("four five")})}));
        // Runs the whole series for each of the two counting functions, as the tally is given its
        // function from outside and has to keep up with either.
        for (const auto& count : {&WordCount::ravizezu, &WordCount::zezurezez}) {
            DocumentTextView copy;
            // A copy for each function, so both start from the same text and neither sees the
            // other's edits.
            copy.setDocument(view.document()->clone(&copy));
            copy.document()->clearUndoRedoStacks();
            WordTally tally(copy.document(), count);
            // Counts the whole text from the beginning each time. It is slow but remembers
            // nothing, which makes it the measure for the tally.
            const auto whole = [&] { return count(RichBridge::document(*copy.document()).text()); };
            const auto characters = [&] {
                const QTextDocument& text = *copy.document();
                // The plain text has one newline between two paragraphs, so that is one fewer than
                // there are paragraphs. Two paragraphs of 13 and 9 characters give 23 with the
                // newline and 22 without.
                return qint64(Unicode::characterCount(text.toPlainText()) - (text.blockCount() - 1));
            };
            QCOMPARE(tally.words(), whole());
            QCOMPARE(tally.characters(), characters());
            QTextCursor cursor(copy.document());
            // The edits build on one another and share one cursor, so some of them begin where the
            // one before left off. Moving or removing one changes what the later ones meet.
            const auto edits = std::vector<std::function<void()>>{
                [&] {
                    cursor.setPosition(3);
                    cursor.insertText(QStringLiteral(" inserted-word "));
                },
                [&] {
                    cursor.setPosition(0);
                    // The separator U+2029 splits the paragraph in the middle of an insertion, so
                    // one edit both changes a paragraph and adds another.
                    cursor.insertText(QStringLiteral("new\u2029paragraph "));
                },
                [&] {
                    cursor.insertBlock();
                    cursor.insertText(QStringLiteral("\t1.\tlisted"));
                },
                [&] {
                    cursor.setPosition(2);
                    cursor.setPosition(12, QTextCursor::KeepAnchor);
                    cursor.removeSelectedText();
                },
                [&] { copy.undo(); },
                [&] { copy.undo(); },
                [&] { copy.redo(); },
                [&] {
                    // Replaces everything by two spaces: no words are left, but there are still
                    // two characters.
                    cursor.select(QTextCursor::Document);
                    cursor.insertText(QStringLiteral("  "));
                },
                [&] { copy.setPlainText(QStringLiteral("a b c\n\nd e")); },
                // Characters made of several code points, and a line break inside a paragraph.
                [&] {
                    cursor.movePosition(QTextCursor::End);
                    // An accented letter from two code points, an emoji joined from several and a
                    // flag from two letters each count as one character, however many units they
                    // take in the string.
                    cursor.insertText(QStringLiteral(" e\u0301 \U0001F469\u200D\U0001F4BB\u2028\U0001F1FA\U0001F1E6"));
                },
                // A carriage return before a line break or a paragraph's end is one character with it.
                [&] {
                    cursor.setPosition(1);
                    cursor.insertText(QStringLiteral("\r\u2028x\r"));
                },
                [&] {
                    cursor.movePosition(QTextCursor::End);
                    cursor.insertText(QStringLiteral("\r"));
                },
                [&] { cursor.insertBlock(); },
                [&] { cursor.insertText(QStringLiteral("after")); },
                [&] {
                    // Selects from the end of the paragraph before to the end of the text, so the
                    // break is removed as well and a carriage return left there meets other text.
                    cursor.movePosition(QTextCursor::PreviousBlock);
                    cursor.movePosition(QTextCursor::EndOfBlock);
                    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                    cursor.removeSelectedText();
                },
                [&] {
                    // The cells of a table are paragraphs too, and a table brings in several at
                    // once.
                    cursor.insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
                },
                [&] { cursor.insertImage(QStringLiteral("picture")); },
                [&] { copy.undo(); },
            };
            // Compares after each edit, so the first one the tally misses is named by its number
            // and does not stay hidden behind later ones.
            for (std::size_t i = 0; i < edits.size(); ++i) {
                edits[i]();
                QVERIFY2(
                    tally.words() == whole(),
                    qPrintable(
                        QStringLiteral("edit %1: %2 counted, %3 in the text").arg(i).arg(tally.words()).arg(whole())));
                QVERIFY2(tally.characters() == characters(),
                         qPrintable(QStringLiteral("edit %1: %2 characters counted, %3 in the text")
                                        .arg(i)
                                        .arg(tally.characters())
                                        .arg(characters())));
            }
        }
    }

    void countsAheadAreTheWrittenText_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("a long numbered list") << QStringLiteral("numbered");
        QTest::newRow("lists of several depths between paragraphs") << QStringLiteral("nested");
        QTest::newRow("nothing") << QStringLiteral("empty");
    }

    // The counts of a text counted ahead, off the GUI thread and in parts, are those of the text once written in:
    // a list's numbers, counted as characters, run on across the parts.
    void countsAheadAreTheWrittenText()
    {
        QFETCH(QString, shape);
        std::vector<RichBlock> blocks;
        // Long enough that the counting is split into parts. For the empty shape the condition
        // fails at once and the document has no blocks.
        for (int i = 0; shape != QLatin1String("empty") && i < 3000; ++i) {
            RichBlock block({run(QStringLiteral("item %1 of the list").arg(i))});
            // In the nested shape each fortieth block is an ordinary paragraph, which interrupts
            // the list and starts its numbers again. Bullets among the numbers and a second depth
            // make the count at a part's beginning depend on what came before it.
            const bool paragraph = shape == QLatin1String("nested") && i % 40 == 0;
            if (!paragraph) {
                block.type = QStringLiteral("li");
                block.list = i % 3 == 0 ? QStringLiteral("ul") : QStringLiteral("ol");
                if (shape == QLatin1String("nested"))
                    block.depth = i % 5 == 0 ? 1 : 0;
            }
            blocks.push_back(block);
        }
        const RichDocument document(std::move(blocks));
        for (const auto& count : {&WordCount::ravizezu, &WordCount::zezurezez}) {
            const std::unique_ptr<QTextDocument> text = RichBridge::attributed(document);
            // The reference: a tally of the text really written into a document. The document is
            // declared first, so it outlives the tally that refers to it.
            const WordTally written(text.get(), count);
            QTextDocument empty;
            // This tally belongs to an empty document, so whatever it reports before settling can
            // come only from counting ahead.
            WordTally ahead(&empty, count);
            ahead.countAhead(std::make_shared<const RichDocument>(document));
            QCOMPARE(ahead.words(), written.words());
            QCOMPARE(ahead.characters(), written.characters());
            // Settling drops the numbers counted ahead and returns to the document itself, which
            // is still empty, so no words remain.
            ahead.settle();
            QCOMPARE(ahead.words(), 0);
        }
    }

    // The first text given to an editor is its starting state. It is neither an undo step, which
    // would let the user undo to an empty page, nor an edit to be written back.
    void firstValueArrivesWithoutUndo()
    {
        EditorHistory history;
        BoundText bound;
        bound.assign(RichDocument({RichBlock({run("loaded text")})}));
        RichEditor editor(&history);
        editor.updateView(bound.binding(), true, QStringLiteral("Text to review"));
        QCOMPARE(history.textView()->toPlainText(), QStringLiteral("loaded text"));
        QVERIFY(history.initialized());
        QTRY_VERIFY(!history.canUndo());
        QCOMPARE(bound.writes, 0);
        QCOMPARE(history.textView()->accessibleName(), QStringLiteral("Text to review"));
    }

    // Every way a whole text replaces another leaves each paragraph laid out: the first one once stayed an
    // empty gap, shown blank while copies and exports held its text.
    void replacedTextIsLaidOutWhole_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a draft to read") << QStringLiteral("shown");
        QTest::newRow("a text put back") << QStringLiteral("content");
        QTest::newRow("an undoable replacement") << QStringLiteral("undoable");
    }
    void replacedTextIsLaidOutWhole()
    {
        QFETCH(QString, way);
        EditorHistory history;
        BoundText bound;
        RichEditor editor(&history);
        editor.resize(400, 300);
        editor.show();
        // A text is laid out for a window that is really on screen, so the test waits for that
        // before it looks at any lines.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        DocumentTextView* view = history.textView();
        // Two texts in turn: the first replaces an empty view and the second a text that is
        // already laid out. Both begin with a line of their own, so a blank first paragraph cannot
        // be taken for the earlier one.
        for (const char* text : {"Rewritten: one two three.\n\nSecond paragraph.\n\nThird.",
                                 "Another first paragraph here.\n\nAnd a second one.\nLast line."}) {
            auto next = RichBridge::attributed(RichDocument::fromText(text));
            if (way == QStringLiteral("shown")) {
                bound.assign(RichDocument::fromText(text));
                editor.updateView(bound.binding(), false, QStringLiteral("Rewritten draft"));
            } else if (way == QStringLiteral("content")) {
                view->replaceContent(*next);
            } else {
                // The character count includes the last paragraph's closing break, which cannot be
                // replaced. The range is therefore one shorter and covers the whole text.
                view->replaceWithUndo({0, view->document()->characterCount() - 1}, *next, std::nullopt);
            }
            QCOMPARE(view->toPlainText(), next->toPlainText());
            // Lets pending layout work finish, so a paragraph without lines afterwards is one that
            // was left out and not one still waiting.
            QApplication::processEvents();
            for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
                QVERIFY2(block.layout()->lineCount() > 0, qPrintable(block.text()));
        }
    }

    void newDraftOpensAtItsStart()
    {
        BoundText bound;
        // Works without a shared history, so the editor's own text view is asked for and no state
        // is kept between windows.
        RichEditor editor(nullptr);
        editor.resize(300, 150);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        DocumentTextView* view = editor.textView();
        // The first round ends scrolled to the bottom. The second draft therefore has to bring
        // both the caret and the view back to the top and cannot pass by never having moved.
        for (const QString& round : {QStringLiteral("first"), QStringLiteral("second")}) {
            QStringList paragraphs;
            for (int i = 0; i < 30; ++i)
                paragraphs << QStringLiteral("Paragraph %1 of the %2 draft.").arg(i).arg(round);
            bound.assign(RichDocument::fromText(paragraphs.join(QStringLiteral("\n\n"))));
            editor.updateView(bound.binding(), false, QStringLiteral("Rewritten draft"));
            // Whatever brings the caret into view next (a resize, a show) keeps the draft's first line there.
            QCOMPARE(view->textCursor().position(), 0);
            view->ensureCursorVisible();
            QCOMPARE(view->verticalScrollBar()->value(), 0);
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        }
    }

    void newEditorOffersNoUndo()
    {
        // The editor's page margin is not an edit: Undo stays off on an untouched text, and whoever watches
        // the text (the state, which drops a shown result on every edit) hears of no change.
        EditorHistory history;
        // Listens before the editor is made, so that a change reported while the editor takes the
        // view over is counted as well.
        QSignalSpy changed(history.textView()->document(), &QTextDocument::contentsChanged);
        RichEditor editor(&history);
        QCOMPARE(changed.count(), 0);
        history.refresh();
        QVERIFY(!history.textView()->canUndo());
        QVERIFY(!history.canUndo());
        // The margin is in place, so the silence above does not come from leaving it out.
        QCOMPARE(history.textView()->document()->documentMargin(), 14.0);
    }

    void outsideChangeIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("next");
        // The caret stands at 5 before the change. It stays there if the new text is long enough
        // and otherwise moves to the new end: 3 for "abc" and 0 for an empty text.
        QTest::addColumn<int>("caret");
        QTest::newRow("longer keeps the caret") << QStringLiteral("a much longer replacement") << 5;
        QTest::newRow("shorter puts it at the end") << QStringLiteral("abc") << 3;
        QTest::newRow("empty clears the text") << QString() << 0;
    }
    void outsideChangeIsOneUndoStep()
    {
        QFETCH(QString, next);
        QFETCH(int, caret);
        EditorHistory history;
        QSignalSpy undoChanges(&history, &EditorHistory::canUndoChanged);
        BoundText bound;
        bound.assign(RichDocument::fromText("first value"));
        RichEditor editor(&history);
        editor.updateView(bound.binding(), true, QString());
        selectRange(*history.textView(), 5, 0);

        // The owner gives a new value after the first one, so now it is a change to a text in use.
        // It has to be undoable as a single step.
        bound.assign(RichDocument::fromText(next));
        editor.updateView(bound.binding(), true, QString());
        QCOMPARE(history.textView()->toPlainText(), next);
        QCOMPARE(history.textView()->selectedRange(), (TextRange{caret, 0}));
        // The value came from outside, so writing it back would only tell the owner what it
        // already knows.
        QCOMPARE(bound.writes, 0);
        QTRY_VERIFY(history.canUndo());
        QVERIFY(!undoChanges.isEmpty());

        history.textView()->undo();
        QCOMPARE(history.textView()->toPlainText(), QStringLiteral("first value"));
        QCOMPARE(history.textView()->selectedRange(), (TextRange{5, 0}));
        // The undo, in contrast, is the user's doing and makes the text differ from the owner's
        // value, so it is written back, and once only.
        QCOMPARE(bound.writes, 1);
        QVERIFY(!history.canUndo());
        QVERIFY(history.canRedo());
    }

    void outsideChangesKeepABoundedHistory()
    {
        // Texts replaced from outside all day: the history stays bounded, and what is kept of the text
        // through the forgetting is the text itself, its formats, page, selection and word count.
        EditorHistory history;
        DocumentTextView& view = *history.textView();
        WordTally tally(view.document(), &WordCount::ravizezu);
        BoundText bound;
        // The words depend on the round, so each text differs from the last and each replacement
        // is a real one. The bold stretch is there to show formats that get lost.
        const auto textOf = [](int round) {
            QString words;
            for (int i = 0; i < 200; ++i)
                words += QStringLiteral("word%1 ").arg((round + i) % 97);
            return RichDocument({RichBlock({run(QStringLiteral("Text %1: ").arg(round)), bold(words)}),
                                 RichBlock({run(QStringLiteral("the end"))})});
        };
        bound.assign(textOf(0));
        RichEditor editor(&history);
        editor.updateView(bound.binding(), true, QString());
        // Three times the limit, so old steps have to be forgotten repeatedly and not just once.
        const int rounds = 3 * DocumentTextView::kMaxUndoSteps;
        for (int round = 1; round <= rounds; ++round) {
            // Gives each step a selection to remember, which the undo below has to bring back.
            selectRange(view, 3, 2);
            bound.assign(textOf(round));
            editor.updateView(bound.binding(), true, QString());
        }
        QCOMPARE(json(*view.document()), json(*RichBridge::attributed(textOf(rounds))));
        QCOMPARE(tally.words(), WordCount::ravizezu(textOf(rounds).text()));
        QVERIFY(!DocumentTextView::applyPageMargins(view.document()));

        // The newest step still undoes, to the text before it with its selection.
        view.undo();
        QCOMPARE(json(*view.document()), json(*RichBridge::attributed(textOf(rounds - 1))));
        QCOMPARE(view.selectedRange(), (TextRange{3, 2}));
        QCOMPARE(tally.words(), WordCount::ravizezu(textOf(rounds - 1).text()));
        view.redo();
        QCOMPARE(json(*view.document()), json(*RichBridge::attributed(textOf(rounds))));

        int steps = 0;
        // The second condition ends the loop even if the history had no bound, so the check below
        // can report the number.
        for (; view.canUndo() && steps <= rounds; ++steps)
            view.undo();
        // At least one step must be left, since a history emptied altogether would also stay
        // within the limit.
        QVERIFY2(steps >= 1 && steps <= DocumentTextView::kMaxUndoSteps, qPrintable(QString::number(steps)));
    }

    void readOnlyEditorNeverRecordsOutsideChanges()
    {
        EditorHistory history;
        BoundText bound;
        bound.assign(RichDocument::fromText("one"));
        RichEditor editor(&history);
        editor.updateView(bound.binding(), false, QString());
        // The second value would be an undoable change in an editor open for editing. In a
        // read-only one it replaces the text and leaves no step.
        bound.assign(RichDocument::fromText("two"));
        editor.updateView(bound.binding(), false, QString());
        QCOMPARE(history.textView()->toPlainText(), QStringLiteral("two"));
        QVERIFY(history.textView()->isReadOnly());
        QVERIFY(!history.textView()->canUndo());
    }

    void typingWritesBackAndDoesNotEcho()
    {
        EditorHistory history;
        BoundText bound;
        bound.assign(RichDocument({RichBlock({run("ab")})}));
        RichEditor editor(&history);
        editor.updateView(bound.binding(), true, QString());
        selectRange(*history.textView(), 2, 0);
        QTest::keyClicks(history.textView(), "cd");
        // Each key press is written back at once, so two letters make two writes.
        QCOMPARE(bound.writes, 2);
        // The owner is handed the view's own document and not a copy. That is how the next update
        // can be recognised as an echo.
        QCOMPARE(bound.current, history.textView()->document());
        QVERIFY(history.canUndo());

        // The echo of the caller's own value is not a change: no replacement, no undo step.
        editor.updateView(bound.binding(), true, QString());
        QCOMPARE(bound.writes, 2);
        // Closes the typing step first, so the undo takes away exactly the two letters. An echo
        // taken for a change would show up here as a further step.
        history.textView()->breakUndoCoalescing();
        history.textView()->undo();
        QCOMPARE(history.textView()->toPlainText(), QStringLiteral("ab"));
    }

    void resetMakesTheNextValueInitial()
    {
        EditorHistory history;
        BoundText bound;
        bound.assign(RichDocument::fromText("one"));
        RichEditor editor(&history);
        editor.updateView(bound.binding(), true, QString());
        bound.assign(RichDocument::fromText("two"));
        editor.updateView(bound.binding(), true, QString());
        // Makes sure there is something to forget, as the reset would otherwise prove nothing.
        QTRY_VERIFY(history.canUndo());

        // The order of a reset: drop the view's steps, mark the history as not yet filled, then
        // let it work out again whether undo is possible.
        history.textView()->removeAllUndoActions();
        history.setInitialized(false);
        history.refresh();
        QVERIFY(!history.canUndo());
        // After the reset this value counts as a first one, so it replaces "two" without an undo
        // step and the user cannot get back to a text from before the reset.
        bound.assign(RichDocument::fromText("three"));
        editor.updateView(bound.binding(), true, QString());
        QCOMPARE(history.textView()->toPlainText(), QStringLiteral("three"));
        QVERIFY(!history.textView()->canUndo());

        // An empty first value empties the view too (sign-out and clearing put one in).
        history.setInitialized(false);
        // An empty value could be mistaken for no value at all, and the earlier text would then
        // stay on screen.
        bound.assign(RichDocument::fromText(QString()));
        editor.updateView(bound.binding(), true, QString());
        QCOMPARE(history.textView()->toPlainText(), QString());
    }

    void textViewOutlivesItsEditors()
    {
        EditorHistory history;
        BoundText bound;
        bound.assign(RichDocument::fromText("kept"));
        {
            // The editor lives in this block only. Its view belongs to the history and has to be
            // released without a parent when the editor goes.
            RichEditor editor(&history);
            editor.updateView(bound.binding(), true, QString());
            selectRange(*history.textView(), 4, 0);
            QTest::keyClicks(history.textView(), "!");
        }
        QVERIFY(history.textView());
        QVERIFY(history.textView()->parentWidget() == nullptr);
        QCOMPARE(history.textView()->toPlainText(), QStringLiteral("kept!"));
        // The font is set between two editors. The second has to take the view over as it is, with
        // its font and its undo steps, and not set it up anew.
        history.textView()->setFont(QFont(QStringLiteral("DejaVu Serif"), 9));
        RichEditor again(&history);
        QCOMPARE(history.textView()->font().family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(history.textView()->canUndo());
        // The first editor is gone: its binding receives nothing.
        const int writes = bound.writes;
        // No editor has given the view a binding since the first one went, so a write now would
        // come from a connection left behind.
        QTest::keyClicks(history.textView(), "?");
        QCOMPARE(bound.writes, writes);
    }

    // A history can go first, with its state, while a window still shows its text view: the editor is left
    // empty and goes quietly, never reaching for the view that went with the history.
    void anEditorOutlivesItsHistory()
    {
        // Held by pointer so that the history can be destroyed while the editor, declared after
        // it, is still there.
        auto history = std::make_unique<EditorHistory>();
        BoundText bound;
        bound.assign(RichDocument::fromText("gone"));
        RichEditor editor(history.get());
        editor.updateView(bound.binding(), true, QString());
        editor.show();
        QCOMPARE(editor.textView(), history->textView());
        history.reset();
        QCOMPARE(editor.textView(), nullptr);
        QCOMPARE(editor.history(), nullptr);
        // A new value, a change of size and the handling of events each would normally reach the
        // text view. With the view gone they must do nothing and leave the editor intact.
        bound.assign(RichDocument::fromText("after"));
        editor.updateView(bound.binding(), true, QString());
        editor.resize(300, 200);
        QCoreApplication::processEvents();
    }

    void neverScrollsSideways()
    {
        RichEditor editor;
        BoundText bound;
        // The 400 letters have no place to break and are wider than the window, so they have to be
        // wrapped inside the word. The words after them check ordinary wrapping too.
        bound.assign(RichDocument::fromText(QString(400, 'w') + " and more words to wrap"));
        editor.updateView(bound.binding(), true, QString());
        editor.resize(500, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Narrowing a window that is already laid out is the harder case, because lines that
        // fitted before now have to be broken again.
        editor.resize(160, 300);
        QCoreApplication::processEvents();
        // A maximum of 0 means that there is nowhere to scroll to. A hidden bar alone would not
        // show that, since a text can still be moved sideways without one.
        QCOMPARE(editor.textView()->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!editor.textView()->horizontalScrollBar()->isVisible());
    }
};

LORVANE_TEST_MAIN(TestEditor)
#include "tst_editor.moc"
