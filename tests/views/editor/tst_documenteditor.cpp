// The document editor over a real application state: its two faces, the format bar's rules and tools,
// and each tool's own editor and undo history.
#include "views/editor/DocumentEditor.h"
#include "views/editor/DocumentEditorRules.h"
#include "views/brand/controls/BrandScrollBar.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/UndoRedoButtons.h"
#include "views/editor/PlainSymbolButton.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"
#include "text/RichBridge.h"
#include "text/Typeface.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QTextLayout>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// The character format in the middle of the first block.
QTextCharFormat formatAt(const QTextDocument& text, int position)
{
    // QTextCursor takes only a non-const document. The cursor here just moves and reads, so the
    // document stays as it was.
    QTextCursor cursor(const_cast<QTextDocument*>(&text));
    cursor.setPosition(position);
    // charFormat() reports the character before the cursor's position, so ending one past
    // `position` reads the character at that index: 7 in "plain words" gives the "o". The index
    // counts over the whole document, and a character must exist there.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

/// How a paragraph of editor text is set: the face its glyphs are drawn in, their size, and how far apart its
/// lines are.
struct LineLook
{
    QString family;
    int pixelSize = 0;
    // Stays 0 for a paragraph that fits on one line, so only a wrapped paragraph says anything
    // about line spacing.
    qreal lineStep = 0;

    // Compares the line step exactly, without a tolerance, so two looks match only when both
    // paragraphs were laid out alike.
    bool operator==(const LineLook&) const = default;
};

// Measures one paragraph as it is really laid out. The block must belong to `text`, whose layout
// and default font are used to read it.
LineLook lookOf(const QTextDocument& text, const QTextBlock& block)
{
    LineLook look;
    // Laid out first: a block's lines exist only once the layout reached it.
    text.documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() > 1)
        look.lineStep = layout->lineAt(1).position().y() - layout->lineAt(0).position().y();
    // The face the first word is drawn in: its own font over the text's default one.
    const QFont font = QTextCursor(block).charFormat().font().resolve(text.defaultFont());
    // QFontInfo names the font the system actually chose, which can differ from the family that
    // was asked for.
    look.family = QFontInfo(font).family();
    look.pixelSize = QFontInfo(font).pixelSize();
    return look;
}

// QCOMPARE finds this overload through the namespace of LineLook and prints both looks with it on
// a mismatch. The returned buffer is allocated on the heap and QtTest frees it.
char* toString(const LineLook& look)
{
    return QTest::toString(
        QStringLiteral("%1 %2px, lines %3px apart").arg(look.family).arg(look.pixelSize).arg(look.lineStep));
}

} // namespace

// Each test gets a fresh state from init() and builds its own editor, often only after preparing
// the state, so that both orders are covered: state first and editor first.
class DocumentEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rules_data();
    void rules();

    void emptyTextShowsPlaceholder();
    void selectionReadableInEitherScheme();
    void placeholderStaysInFront_data();
    void placeholderStaysInFront();
    void wordCountTakesTheFormOfItsNumber();
    void tooLongIsSaidBesideTheCount();
    void scrollBarOnlyWithSomethingToScroll();
    void rewriteFaceShowsTheDraftReadOnly();
    void editorBuiltOverAShownRewrite();
    void formatButtons_data();
    void formatButtons();
    void undoStepsBackThroughFormatting();
    void pendingJobLocksEverything();
    void openFileCallsTheHook();
    void clearEmptiesTheText();
    void typedTextLooksLikeRestoredText_data();
    void typedTextLooksLikeRestoredText();
    void eachToolKeepsItsEditor();
    void faceFadesInWithItsText();

private:
    // The helpers below read `m_editor` without checking it, so a test calls this before any of
    // them.
    DocumentEditor& editor();
    PlainSymbolButton* tool(const QString& name) const;
    void type(const QString& text);
    bool placeholderDrawn() const;

    QTemporaryDir m_home;
    std::unique_ptr<AppState> m_state;
    // Declared after the state it refers to, so it is also destroyed before it.
    std::unique_ptr<DocumentEditor> m_editor;
};

void DocumentEditorTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Preferences go to a file in the temporary directory, so the language changes made here never
    // reach the user's own settings. Both calls run once, before the first test builds a state.
    Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    Platform::install(testPlatform());
}

void DocumentEditorTest::init()
{
    // Set before every test, because one of them switches to German and the others compare English
    // wording.
    Preferences::setUiLanguage(QStringLiteral("en"));
    m_state = std::make_unique<AppState>(false, false);
    m_state->setAccount(accountOf(QStringLiteral("a1")));
}

void DocumentEditorTest::cleanup()
{
    // The editor was built on a reference to the state, so it has to go first.
    m_editor.reset();
    m_state.reset();
}

// Builds a new shown editor over the current state and replaces any earlier one. The reference is
// good until the next call or cleanup().
DocumentEditor& DocumentEditorTest::editor()
{
    m_editor = std::make_unique<DocumentEditor>(*m_state);
    // A fixed size, because the wrapping and scrolling tests depend on how much text fits: a long
    // sentence must take several lines and sixty lines must overflow.
    m_editor->resize(480, 320);
    m_editor->show();
    return *m_editor;
}

PlainSymbolButton* DocumentEditorTest::tool(const QString& name) const
{
    // Null when no button has that object name; callers use the result directly, so a renamed
    // button crashes the test rather than failing a check.
    return m_editor->findChild<PlainSymbolButton*>(name);
}

void DocumentEditorTest::type(const QString& text)
{
    // Goes to whichever tool's editor is current, so what is typed after a switch lands in the
    // other tool's text.
    DocumentTextView* view = m_editor->currentEditor()->textView();
    view->setFocus();
    QTest::keyClicks(view, text);
}

void DocumentEditorTest::rules_data()
{
    // The first four columns are the inputs and the last four the expected answers, one for each
    // rule.
    QTest::addColumn<bool>("showOriginal");
    QTest::addColumn<bool>("hasRewrite");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("rewrite");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("placeholder");

    QTest::newRow("empty") << true << false << false << 0 << false << true << false << true;
    // The length is not trimmed: three spaces enable the clear button and hide the placeholder,
    // just as three letters would.
    QTest::newRow("spaces only count as text") << true << false << false << 3 << false << true << true << false;
    // A pending job turns off the controls and the clear button even with 10 characters present,
    // while the placeholder still follows the length alone.
    QTest::newRow("pending") << true << false << true << 10 << false << false << false << false;
    QTest::newRow("result chosen") << false << true << false << 10 << true << true << true << false;
    QTest::newRow("original chosen") << true << true << false << 10 << false << true << true << false;
    // Asking for the result is not enough: without a rewrite the original stays on show. Only
    // showOriginal false together with hasRewrite true gives the rewrite face.
    QTest::newRow("no rewrite, result asked") << false << false << false << 10 << false << true << true << false;
}

void DocumentEditorTest::rules()
{
    QFETCH(bool, showOriginal);
    QFETCH(bool, hasRewrite);
    QFETCH(bool, pending);
    QFETCH(int, length);
    QTEST(DocumentEditorRules::showsRewrite(showOriginal, hasRewrite), "rewrite");
    QTEST(DocumentEditorRules::controlsEnabled(pending), "controls");
    QTEST(DocumentEditorRules::clearEnabled(length, pending), "clear");
    QTEST(DocumentEditorRules::placeholderShown(length), "placeholder");
}

void DocumentEditorTest::emptyTextShowsPlaceholder()
{
    auto& area = editor();
    auto* placeholder = area.findChild<QLabel*>(QStringLiteral("editorPlaceholder"));
    QVERIFY(placeholder->isVisible());
    QCOMPARE(placeholder->text(), QStringLiteral("Paste or write your text…"));
    // The label lies over the text view, so a click on it has to fall through and place the cursor
    // in the text.
    QVERIFY(placeholder->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!tool(QStringLiteral("clearButton"))->isEnabled());

    // The first typed character takes the placeholder's place: same left edge, same top.
    DocumentTextView* view = area.currentEditor()->textView();
    QTextDocument* text = view->document();
    // The layout gives document coordinates. They equal the viewport's while nothing is scrolled,
    // so mapping from the viewport brings the text and the label into the editor's coordinates,
    // where one pixel of rounding is allowed.
    const QRectF line = text->documentLayout()->blockBoundingRect(text->firstBlock());
    const QPoint start = view->viewport()->mapTo(&area, line.topLeft().toPoint());
    const QPoint label = placeholder->mapTo(&area, placeholder->contentsRect().topLeft());
    QVERIFY2(qAbs(start.x() - label.x()) <= 1 && qAbs(start.y() - label.y()) <= 1,
             qPrintable(QStringLiteral("text at %1,%2, placeholder at %3,%4")
                            .arg(start.x())
                            .arg(start.y())
                            .arg(label.x())
                            .arg(label.y())));

    // Two spaces look like nothing but are text, so the placeholder must leave and clearing must
    // become possible.
    type(QStringLiteral("  "));
    QTRY_VERIFY(!placeholder->isVisible());
    QVERIFY(tool(QStringLiteral("clearButton"))->isEnabled());
}

// The page is white in both schemes; a dark window around it must not hand it a near-white selection under
// white text.
void DocumentEditorTest::selectionReadableInEitherScheme()
{
    // Relative luminance: each channel is made linear before weighting, since the ratio below is
    // defined on linear light. It runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on
    // white.
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        // The palette is set on the parent before the editor exists, so the editor meets it while
        // being built, as it would inside a dark window.
        QPalette around = window.palette();
        // What the panel gives its contents in that scheme.
        around.setColor(QPalette::Highlight, Brand::ink(scheme));
        around.setColor(QPalette::HighlightedText, Brand::white());
        window.setPalette(around);
        // Owned by `window`, which deletes it at the end of each pass, before the next scheme's
        // editor is built on the same state.
        auto* area = new DocumentEditor(*m_state, &window);
        window.show();
        const auto views = area->findChildren<DocumentTextView*>();
        // Without a minimum the loop would pass when no view was found at all. Hidden views are
        // found too, so the faces not on show are checked as well.
        QVERIFY(views.size() >= 3);
        for (DocumentTextView* view : views) {
            const double back = luminance(view->palette().color(QPalette::Highlight));
            const double text = luminance(view->palette().color(QPalette::HighlightedText));
            const double contrast = (std::max(back, text) + 0.05) / (std::min(back, text) + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        }
    }
}

// Tells whether the placeholder can really be seen. isVisible() stays true for a label covered by
// a sibling, so the rendered pixels are counted too.
bool DocumentEditorTest::placeholderDrawn() const
{
    const auto* placeholder = m_editor->findChild<QLabel*>(QStringLiteral("editorPlaceholder"));
    if (!placeholder->isVisible())
        return false;
    // Drawn as the user sees it, in front of the empty text view rather than behind it.
    const QImage picture = m_editor->grab().toImage();
    // The label's box in the editor's coordinates, used directly as pixel positions in the grabbed
    // picture, which match at a device pixel ratio of 1.
    const QRect box(placeholder->mapTo(m_editor.get(), QPoint(0, 0)), placeholder->size());
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ink += qGray(picture.pixel(x, y)) < 200 ? 1 : 0;
    // More than twenty dark pixels means words, not a stray cursor edge. Typed text in the same
    // place would count as well, which is why the visibility check above comes first.
    return ink > 20;
}

// The placeholder shows whenever the current tool's text is empty, however the user got there.
void DocumentEditorTest::placeholderStaysInFront_data()
{
    // Steps run in order: "type" and "clear" act on the current tool, and the other names choose a
    // tool.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("first shown") << QStringList{};
    QTest::newRow("other tool") << QStringList{"zezurezez"};
    QTest::newRow("there and back") << QStringList{"zezurezez", "ravizezu"};
    QTest::newRow("cleared in the other tool") << QStringList{"zezurezez", "type", "clear"};
    // Here the text is typed in the first tool, left behind, returned to and only then cleared, so
    // the label must come to the front again in an editor that was hidden in between.
    QTest::newRow("cleared after a switch") << QStringList{"type", "zezurezez", "ravizezu", "clear"};
}

void DocumentEditorTest::placeholderStaysInFront()
{
    QFETCH(QStringList, steps);
    editor();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    for (const QString& step : steps) {
        if (step == QLatin1String("type")) {
            type(QStringLiteral("Some words"));
            QTRY_VERIFY(!placeholderDrawn());
        } else if (step == QLatin1String("clear")) {
            // The button follows the text with a delay, and a click on a disabled button does
            // nothing, so the wait comes first.
            QTRY_VERIFY(tool(QStringLiteral("clearButton"))->isEnabled());
            QTest::mouseClick(tool(QStringLiteral("clearButton")), Qt::LeftButton);
        } else {
            m_state->choose(step == QLatin1String("zezurezez") ? ToolMode::zezurezez : ToolMode::ravizezu);
            QTRY_VERIFY(m_editor->currentEditor()->isVisible());
        }
    }
    // Confirms that the steps really ended on an empty text; otherwise a missing placeholder would
    // be correct.
    QCOMPARE(inputText(*m_state), QString());
    QTRY_VERIFY(placeholderDrawn());
}

// Shown only when the text is longer than the page, slim and without arrow buttons: a press at its end
// pages down instead of stepping a line.
void DocumentEditorTest::scrollBarOnlyWithSomethingToScroll()
{
    editor();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    QScrollBar* bar = m_editor->currentEditor()->textView()->verticalScrollBar();
    QVERIFY(!bar->isVisible());

    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    // Sixty paragraphs are far more than an editor 320 pixels high can show. The text enters
    // through the state, so the wait below also covers its way to the view.
    m_state->setInput(RichDocument::fromText(lines.join(QLatin1Char('\n'))));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->width(), BrandScrollBar::kExtent);
    bar->setValue(0);
    // With more than one page left to scroll, a page step from 0 is not cut short at the end, so
    // the value afterwards must be exactly one page step.
    QVERIFY(bar->maximum() > bar->pageStep());
    // Two pixels above the bottom is where an arrow button would sit; there the click must hit the
    // groove instead.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2));
    QCOMPARE(bar->value(), bar->pageStep());

    QTRY_VERIFY(tool(QStringLiteral("clearButton"))->isEnabled());
    QTest::mouseClick(tool(QStringLiteral("clearButton")), Qt::LeftButton);
    QTRY_VERIFY(!bar->isVisible());
}

void DocumentEditorTest::tooLongIsSaidBesideTheCount()
{
    auto& area = editor();
    auto* notice = area.findChild<QLabel*>(QStringLiteral("lengthNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    const QString sentence = QStringLiteral("Seven short words make one line here. ");
    // The sentence has 38 characters and 7 words, so 700 copies make 26,600 characters, over the
    // limit of 24,000, and the 4,900 words expected below.
    m_state->setInput(RichDocument::fromText(sentence.repeated(700)));
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->text(), lorvane::tr(QStringLiteral("This text is too long. Lorvane accepts up to 24,000 "
                                                         "characters per document.")));
    QCOMPARE(area.findChild<QLabel*>(QStringLiteral("wordCountLabel"))->text(), QStringLiteral("4,900 words"));
    // One sentence is well under the limit, so the notice must go away by itself once the text is
    // short again.
    m_state->setInput(RichDocument::fromText(sentence));
    QTRY_VERIFY(!notice->isVisible());
}

void DocumentEditorTest::wordCountTakesTheFormOfItsNumber()
{
    auto& area = editor();
    auto* count = area.findChild<QLabel*>(QStringLiteral("wordCountLabel"));
    // Zero takes the plural form; only exactly one takes the singular.
    QCOMPARE(count->text(), QStringLiteral("0 words"));
    type(QStringLiteral("Hello"));
    QTRY_COMPARE(count->text(), QStringLiteral("1 word"));
    // The leading space ends the first word, so the text is now "Hello there friend".
    type(QStringLiteral(" there friend"));
    QTRY_COMPARE(count->text(), QStringLiteral("3 words"));

    Preferences::setUiLanguage(QStringLiteral("de"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers before it returns, so the labels are compared at once, without waiting.
    // The count must be worded anew from the same three words.
    QApplication::sendEvent(&area, &change);
    QCOMPARE(count->text(), QStringLiteral("3 Wörter"));
    QCOMPARE(tool(QStringLiteral("boldButton"))->accessibleName(), lorvane::tr(QStringLiteral("Bold")));
}

void DocumentEditorTest::rewriteFaceShowsTheDraftReadOnly()
{
    m_state->setMode(ToolMode::zezurezez);
    m_state->setInput(RichDocument::fromText(QStringLiteral("The submitted text.")));
    auto& area = editor();
    QVERIFY(!area.showsRewrite());

    // A result with an output and no drafts: the output is the draft shown.
    m_state->setResult(resultOf(QStringLiteral("completed"), QStringLiteral("The rewritten text.")));
    // Both conditions are needed for the rewrite face: a result with text, and the choice not to
    // see the original.
    m_state->setShowOriginal(false);
    QTRY_VERIFY(area.showsRewrite());
    DocumentTextView* shown = area.rewriteEditor()->textView();
    QCOMPARE(shown->toPlainText(), QStringLiteral("The rewritten text."));
    QVERIFY(shown->isReadOnly());
    QCOMPARE(shown->accessibleName(), QStringLiteral("Rewritten draft"));
    // The format buttons are hidden on this face, not merely disabled, and come back with the
    // original.
    QVERIFY(!tool(QStringLiteral("boldButton"))->isVisible());

    // "Original" brings the editable text back, unchanged.
    m_state->setShowOriginal(true);
    QTRY_VERIFY(!area.showsRewrite());
    QCOMPARE(area.currentEditor()->textView()->toPlainText(), QStringLiteral("The submitted text."));
    QVERIFY(!area.currentEditor()->textView()->isReadOnly());
    QVERIFY(tool(QStringLiteral("boldButton"))->isVisible());
}

void DocumentEditorTest::editorBuiltOverAShownRewrite()
{
    // The window may be built while a rewrite is on screen: building it must not count as an edit.
    m_state->setMode(ToolMode::zezurezez);
    m_state->setInput(RichDocument::fromText(QStringLiteral("The submitted text.")));
    m_state->setResult(resultOf(QStringLiteral("completed"), QStringLiteral("The rewritten text.")));
    m_state->setShowOriginal(false);
    auto& area = editor();
    // Checked without waiting: an editor built over a result must show the rewrite from the start
    // rather than switch to it later.
    QVERIFY(area.showsRewrite());
    // The result still being there is the sign that filling the views during construction was not
    // taken for typing.
    QVERIFY(m_state->result());
    QCOMPARE(area.rewriteEditor()->textView()->toPlainText(), QStringLiteral("The rewritten text."));
}

void DocumentEditorTest::formatButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("bold") << "boldButton";
    QTest::newRow("italic") << "italicButton";
    QTest::newRow("underline") << "underlineButton";
}

void DocumentEditorTest::formatButtons()
{
    QFETCH(QString, button);
    editor();
    type(QStringLiteral("plain words"));
    DocumentTextView* view = m_editor->currentEditor()->textView();
    // Select "words" and apply the format from the bar: the view keeps the keyboard throughout.
    QTextCursor cursor = view->textCursor();
    // In "plain words" the second word covers positions 6 up to 11, so index 7 lies inside the
    // selection and index 1 outside it.
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so the selection counts only once it is set back on the view.
    view->setTextCursor(cursor);
    QTest::mouseClick(tool(button), Qt::LeftButton);
    // Read from the state's document rather than the view, so the format must have arrived where
    // the text is kept.
    const QTextCharFormat formatted = formatAt(m_state->input(), 7);
    const QTextCharFormat untouched = formatAt(m_state->input(), 1);
    if (button == QLatin1String("boldButton")) {
        QCOMPARE(formatted.fontWeight(), int(QFont::Bold));
        QVERIFY(untouched.fontWeight() < QFont::Bold);
    } else if (button == QLatin1String("italicButton")) {
        QVERIFY(formatted.fontItalic());
        QVERIFY(!untouched.fontItalic());
    } else {
        QVERIFY(formatted.fontUnderline());
        QVERIFY(!untouched.fontUnderline());
    }
    QCOMPARE(inputText(*m_state), QStringLiteral("plain words"));
}

void DocumentEditorTest::undoStepsBackThroughFormatting()
{
    editor();
    auto* undo = m_editor->findChild<QAbstractButton*>(QStringLiteral("undoButton"));
    auto* redo = m_editor->findChild<QAbstractButton*>(QStringLiteral("redoButton"));
    QVERIFY(undo && redo);
    QCOMPARE(undo->accessibleName(), QStringLiteral("Undo"));
    // A new editor has nothing to take back, so building it must leave no step in the history.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    type(QStringLiteral("some text"));
    QTRY_VERIFY(undo->isEnabled());
    DocumentTextView* view = m_editor->currentEditor()->textView();
    // Bold needs a selection to change text that is already typed.
    view->selectAll();
    QTest::mouseClick(tool(QStringLiteral("boldButton")), Qt::LeftButton);
    QCOMPARE(formatAt(m_state->input(), 2).fontWeight(), int(QFont::Bold));

    // One click takes back the formatting alone; the typed text stays.
    QTest::mouseClick(undo, Qt::LeftButton);
    // The format and the text are checked separately: had typing and formatting been merged into
    // one undo step, the words would be gone too.
    QVERIFY(formatAt(m_state->input(), 2).fontWeight() < QFont::Bold);
    QCOMPARE(inputText(*m_state), QStringLiteral("some text"));
    QTRY_VERIFY(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    QCOMPARE(formatAt(m_state->input(), 2).fontWeight(), int(QFont::Bold));
}

void DocumentEditorTest::pendingJobLocksEverything()
{
    m_state->setInput(RichDocument::fromText(QStringLiteral("Some text to check.")));
    // The hook holds this counter by reference, so it is valid only while the test runs.
    int opened = 0;
    m_state->openFile = [&opened] { ++opened; };
    auto& area = editor();
    m_state->setPending(jobOf(ToolMode::ravizezu, QStringLiteral("Some text to check.")));
    // Waits for one button to follow the pending job; by then the others must have followed too,
    // so the loop checks them without waiting.
    QTRY_VERIFY(!tool(QStringLiteral("boldButton"))->isEnabled());
    for (const QString& name :
         {QStringLiteral("boldButton"), QStringLiteral("italicButton"), QStringLiteral("underlineButton"),
          QStringLiteral("openFileButton"), QStringLiteral("clearButton")})
        QVERIFY2(!tool(name)->isEnabled(), qPrintable(name));
    QVERIFY(!area.undoRedoButtons()->isEnabled());
    QVERIFY(!area.findChild<QAbstractButton*>(QStringLiteral("undoButton"))->isEnabled());
    DocumentTextView* view = area.currentEditor()->textView();
    QVERIFY(view->isReadOnly());

    // Formatting sent straight to the view changes nothing either, and Ctrl+O opens nothing.
    view->selectAll();
    view->lorvaneBold();
    QVERIFY(formatAt(m_state->input(), 2).fontWeight() < QFont::Bold);
    // A shortcut fires only in the active window, so without this the key press would open nothing
    // for the wrong reason and the check would prove nothing.
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    QTest::keyClick(&area, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(opened, 0);

    // Ending the job must give everything back: the lock lasts only as long as the job.
    m_state->setPending(std::nullopt);
    QTRY_VERIFY(tool(QStringLiteral("clearButton"))->isEnabled());
    QVERIFY(!view->isReadOnly());
}

void DocumentEditorTest::openFileCallsTheHook()
{
    auto& area = editor();
    // Without a hook nothing happens.
    QTest::mouseClick(tool(QStringLiteral("openFileButton")), Qt::LeftButton);
    int opened = 0;
    m_state->openFile = [&opened] { ++opened; };
    QTest::mouseClick(tool(QStringLiteral("openFileButton")), Qt::LeftButton);
    // Exactly one: the earlier click, made while no hook was set, was not kept and delivered
    // later.
    QCOMPARE(opened, 1);
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    QTest::keyClick(&area, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(opened, 2);
    QCOMPARE(tool(QStringLiteral("openFileButton"))->accessibleName(), QStringLiteral("Open file"));
}

void DocumentEditorTest::typedTextLooksLikeRestoredText_data()
{
    QTest::addColumn<QString>("arrival");
    QTest::newRow("typed into a new editor") << "new";
    QTest::newRow("typed after clearing") << "cleared";
    QTest::newRow("typed as a new paragraph") << "paragraph";
    QTest::newRow("restored") << "restored";
}

// One text, one look, whichever way it arrived: typed text was set in the desktop's face with lines 18 pixels
// apart, while the same text restored after a restart (or returned as a result) took the program's face
// with 4 pixels more between its lines.
void DocumentEditorTest::typedTextLooksLikeRestoredText()
{
    QFETCH(QString, arrival);
    // Long enough to wrap in the editor, so the distance between its lines shows.
    const QString words = QStringLiteral("Plain words that run on for long enough to take more than one line of "
                                         "the page, wherever they came from");
    // The restored text is in the state before the editor is built. "cleared" and "paragraph"
    // start from an earlier text, and "new" starts from an empty one.
    if (arrival == QLatin1String("restored"))
        m_state->setInput(RichDocument::fromText(words));
    else if (arrival != QLatin1String("new"))
        m_state->setInput(RichDocument::fromText(QStringLiteral("Earlier text")));
    editor();
    DocumentTextView* view = m_editor->currentEditor()->textView();
    if (arrival == QLatin1String("cleared")) {
        QTest::mouseClick(tool(QStringLiteral("clearButton")), Qt::LeftButton);
        QCOMPARE(inputText(*m_state), QString());
    } else if (arrival == QLatin1String("paragraph")) {
        // Return at the end of the earlier text starts a second paragraph, which must not pick up
        // a different look from the first.
        view->setFocus();
        view->moveCursor(QTextCursor::End);
        QTest::keyClick(view, Qt::Key_Return);
    }
    if (arrival != QLatin1String("restored"))
        type(words);

    // The last block is the arriving text in each case: the only paragraph in three rows, the
    // second one in "paragraph".
    const QTextBlock block = view->document()->lastBlock();
    QCOMPARE(block.text(), words);

    const std::unique_ptr<QTextDocument> reference = RichBridge::attributed(RichDocument::fromText(words));
    // The same width as the view makes both texts wrap at the same words, so their line distances
    // can be compared.
    reference->setTextWidth(view->document()->textWidth());
    const LineLook expected = lookOf(*reference, reference->firstBlock());
    // The reference is checked against the program's own face first; otherwise both sides could
    // agree on a wrong one.
    QCOMPARE(expected.family, QFontInfo(Typeface::font(15)).family());
    QCOMPARE(expected.pixelSize, 15);
    // The paragraph's lines carry the spacing beyond the face's own line height.
    QVERIFY(expected.lineStep >= QFontMetricsF(Typeface::font(15)).height() + Typeface::kLineSpacing - 0.5);
    QCOMPARE(lookOf(*view->document(), block), expected);
}

void DocumentEditorTest::clearEmptiesTheText()
{
    m_state->setInput(RichDocument::fromText(QStringLiteral("Words to drop.")));
    // A status and an error are put in place so that the test can see clearing remove them
    // together with the text.
    m_state->setStatus(QStringLiteral("Copied with formatting."));
    m_state->setError(QStringLiteral("Server unavailable."));
    editor();
    QTest::mouseClick(tool(QStringLiteral("clearButton")), Qt::LeftButton);
    QCOMPARE(inputText(*m_state), QString());
    QVERIFY(m_state->status().isEmpty());
    QVERIFY(!m_state->error());
    QTRY_VERIFY(!tool(QStringLiteral("clearButton"))->isEnabled());
    QVERIFY(m_editor->findChild<QLabel*>(QStringLiteral("editorPlaceholder"))->isVisible());
}

void DocumentEditorTest::eachToolKeepsItsEditor()
{
    auto& area = editor();
    // Kept to compare by address: coming back to this tool must bring back the same object, not an
    // equal new one.
    RichEditor* first = area.currentEditor();
    QCOMPARE(first->textView(), m_state->ravizezuHistory().textView());
    type(QStringLiteral("first tool"));

    m_state->choose(ToolMode::zezurezez);
    RichEditor* second = area.currentEditor();
    QTRY_VERIFY(second->isVisible());
    QVERIFY(second != first);
    QCOMPARE(second->textView(), m_state->zezurezezHistory().textView());
    QVERIFY(second->isVisible());
    QVERIFY(!first->isVisible());
    // Each tool has its own text, so the words typed in the first one do not appear here.
    QCOMPARE(inputText(*m_state), QString());
    QVERIFY(!m_state->editorHistory().canUndo());
    // The buttons must point at the current tool's history; otherwise undo here would change the
    // hidden text of the other tool.
    QCOMPARE(area.undoRedoButtons()->history(), &m_state->zezurezezHistory());
    QVERIFY(!area.findChild<QAbstractButton*>(QStringLiteral("undoButton"))->isEnabled());
    type(QStringLiteral("second"));

    m_state->choose(ToolMode::ravizezu);
    QCOMPARE(area.currentEditor(), first);
    QTRY_VERIFY(first->isVisible());
    QCOMPARE(inputText(*m_state), QStringLiteral("first tool"));
    // The first tool's undo history survived the switch, and the buttons act on it.
    QVERIFY(m_state->editorHistory().canUndo());
    QTRY_VERIFY(area.findChild<QAbstractButton*>(QStringLiteral("undoButton"))->isEnabled());
    QTest::mouseClick(area.findChild<QAbstractButton*>(QStringLiteral("undoButton")), Qt::LeftButton);
    // Only a change is required, since how many typed characters one undo step takes back is not
    // fixed here.
    QVERIFY(inputText(*m_state) != QStringLiteral("first tool"));
}

// While a face fades in, the window shows its text fading in with it, not a bare page until the fade ends.
void DocumentEditorTest::faceFadesInWithItsText()
{
    m_state->setMode(ToolMode::zezurezez);
    m_state->setInput(RichDocument::fromText(QStringLiteral("The submitted text.")));
    editor();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_state->setResult(resultOf(QStringLiteral("completed"), QStringLiteral("Rewritten Rewritten Rewritten")));
    m_state->setShowOriginal(false);
    QTRY_VERIFY(m_editor->showsRewrite());
    const QWidget* cover = m_editor->findChild<QWidget*>(QStringLiteral("faceFadeCover"));
    // Checked as soon as the rewrite shows, because the cover exists for the length of the fade
    // only.
    QVERIFY(cover && cover->isVisible());
    const QWidget* viewport = m_editor->rewriteEditor()->textView()->viewport();
    // A strip 200 by 20 pixels just inside the view's corner, mapped to the editor because the
    // picture below is of the whole window.
    const QRect firstLine(viewport->mapTo(m_editor.get(), QPoint(10, 10)), QSize(200, 20));
    // What the window holds, the first line of the draft while the cover is still up.
    const auto inkWhileFading = [&] {
        // Takes what the window holds on the screen. grab() would paint the widgets afresh and
        // could show text the user does not see yet.
        const QImage shown = m_editor->screen()->grabWindow(m_editor->winId()).toImage();
        int ink = 0;
        for (int y = firstLine.top(); y <= firstLine.bottom(); ++y)
            for (int x = firstLine.left(); x <= firstLine.right(); ++x)
                ink += qGray(shown.pixel(x, y)) < 230 ? 1 : 0;
        // The limit of 230 is paler than for the placeholder, so half-faded text already counts.
        // The cover is tested in the same sample, so text seen after the fade cannot pass.
        return cover->isVisible() && ink > 20;
    };
    QTRY_VERIFY(inkWhileFading());
    // Once there, the face is drawn as it is, without its cover.
    QTRY_VERIFY(!cover->isVisible());
}

LORVANE_TEST_MAIN(DocumentEditorTest)
#include "tst_documenteditor.moc"
