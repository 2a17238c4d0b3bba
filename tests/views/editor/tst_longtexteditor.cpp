// A long text in the editor screen, while its layout is still being made in steps and once it is complete: what
// the person sees at first, what reaches the whole text at once (finding, the end of the text, copying, the
// counts, the saved text), a resize and edits in the middle of it, and the layout it ends in. A tool's text shown
// for the first time is also written into its editor in steps: whatever happens meanwhile sees the whole text.
#include "views/editor/DocumentEditor.h"

#include "core/Preferences.h"
#include "core/document/WordCount.h"
#include "session/state/AppState.h"
#include "session/state/StateTexts.h"
#include "session/storage/StoredWorkspace.h"
#include "support/StateFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "text/Pasteboard.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <memory>
#include <vector>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// A long text as people paste it: plain, bold and faint words, and numbered list items. Its last paragraph
/// says so, for finding.
RichDocument longText(int paragraphs, const QString& tag = QStringLiteral("text"))
{
    std::vector<RichBlock> blocks;
    for (int i = 0; i < paragraphs; ++i) {
        RichRun start(QStringLiteral("%1 paragraph %2 opens with plain words, ").arg(tag).arg(i));
        RichRun rest(i + 1 == paragraphs ? QStringLiteral("and this is the very last paragraph.")
                                         : QStringLiteral("and goes on with words of its own until the line wraps."));
        if (i % 3 == 0)
            rest.bold = true;
        if (i % 10 == 0)
            rest.color = QStringLiteral("#999999");
        RichBlock block({start, rest});
        if (i % 7 == 0) {
            block.type = QStringLiteral("li");
            block.list = QStringLiteral("ol");
        }
        blocks.push_back(block);
    }
    return RichDocument(std::move(blocks));
}

constexpr int kParagraphs = 1500;
constexpr int kLayoutCeiling = 120000;

/// Where two texts differ in their paragraphs, their formats or their formatted stretches; empty when they do not.
QString difference(const QTextDocument& text, const QTextDocument& expected)
{
    if (text.blockCount() != expected.blockCount())
        return QStringLiteral("%1 paragraphs against %2").arg(text.blockCount()).arg(expected.blockCount());
    for (QTextBlock block = text.begin(), other = expected.begin(); block.isValid();
         block = block.next(), other = other.next()) {
        const QString where = QStringLiteral("paragraph %1: ").arg(block.blockNumber());
        if (block.text() != other.text())
            return where + block.text() + QStringLiteral(" against ") + other.text();
        if (block.blockFormat() != other.blockFormat() || block.charFormat() != other.charFormat())
            return where + QStringLiteral("its formats");
        auto stretch = block.begin();
        auto otherStretch = other.begin();
        for (; !stretch.atEnd() && !otherStretch.atEnd(); ++stretch, ++otherStretch) {
            const QTextFragment fragment = stretch.fragment();
            const QTextFragment otherFragment = otherStretch.fragment();
            if (fragment.text() != otherFragment.text() || fragment.charFormat() != otherFragment.charFormat())
                return where + QStringLiteral("the stretch ") + fragment.text();
        }
        if (!stretch.atEnd() || !otherStretch.atEnd())
            return where + QStringLiteral("its stretches");
    }
    return {};
}

/// Where each paragraph's lines stand: what the person sees of the layout.
std::vector<QPointF> linePlaces(const QTextDocument& text)
{
    std::vector<QPointF> places;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        places.push_back(layout->position());
        places.push_back(QPointF(layout->lineCount(), layout->boundingRect().height()));
    }
    return places;
}

} // namespace

class LongTextEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensAtItsStart_data();
    void opensAtItsStart();
    void wholeTextReachedAtOnce_data();
    void wholeTextReachedAtOnce();
    void resizeWhileLaidOut();
    void editingWhileLaidOut();
    void whileWritten_data();
    void whileWritten();
    void savedWhileWritten();

private:
    /// Shows the editor screen with a short text, then puts the long one in as `how` says: set into the shown
    /// editor, or restored with the workspace and brought up by switching to its tool.
    void bringUp(const QString& how);
    DocumentTextView* view() const { return m_state->editorHistory().textView(); }
    /// Waits until the layout of the whole text is complete, then checks it is the layout the text gets when it
    /// is laid out at once.
    void checkCompleteLayout();
    /// The words of `text` by the current tool's rule.
    qint64 words(const QString& text) const
    {
        return m_state->mode() == ToolMode::ravizezu ? WordCount::ravizezu(text) : WordCount::zezurezez(text);
    }
    /// Whether the caret stands inside the visible part of the text.
    bool caretShown() const;

    QTemporaryDir m_home;
    std::unique_ptr<StateFixture> m_fixture;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<DocumentEditor> m_editor;
    RichDocument m_text;
};

void LongTextEditorTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    m_text = longText(kParagraphs);
}

void LongTextEditorTest::init()
{
    Platform::install(testPlatform());
    Preferences::setUiLanguage(QStringLiteral("en"));
    m_state = std::make_unique<AppState>(false, false);
    m_state->setAccount(accountOf(QStringLiteral("a1")));
}

void LongTextEditorTest::cleanup()
{
    m_editor.reset();
    m_state.reset();
    m_fixture.reset();
    DocumentTextView::writeStepMilliseconds = 8;
}

void LongTextEditorTest::bringUp(const QString& how)
{
    if (how == QLatin1String("switch")) {
        StoredWorkspace workspace;
        workspace.accountID = QStringLiteral("a1");
        workspace.savedAt = QDateTime::currentDateTimeUtc();
        workspace.mode = ToolMode::ravizezu;
        workspace.documents.insert(toRaw(ToolMode::ravizezu), longText(kParagraphs, QStringLiteral("other")));
        workspace.documents.insert(toRaw(ToolMode::zezurezez), m_text);
        m_state->restoreWorkspace(workspace);
    } else {
        m_state->setInput(RichDocument::fromText(QStringLiteral("A short text.")));
    }
    m_editor = std::make_unique<DocumentEditor>(*m_state);
    m_editor->resize(480, 320);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    QTRY_VERIFY(view()->isVisible());
    QTRY_VERIFY(!view()->layoutPending());
    if (how == QLatin1String("switch")) {
        m_state->choose(ToolMode::zezurezez);
    } else {
        m_state->editorHistory().setInitialized(true);
        m_state->setInput(m_text);
    }
    QTRY_VERIFY(view()->isVisible());
}

void LongTextEditorTest::checkCompleteLayout()
{
    QTRY_VERIFY_WITH_TIMEOUT(!view()->layoutPending(), kLayoutCeiling);
    QTextDocument* text = view()->document();
    const std::vector<QPointF> stepwise = linePlaces(*text);
    // Laid out again at once, as a short text is.
    text->markContentsDirty(0, text->characterCount());
    const std::vector<QPointF> atOnce = linePlaces(*text);
    QCOMPARE(stepwise.size(), atOnce.size());
    for (size_t i = 0; i < stepwise.size(); ++i)
        QVERIFY2(stepwise[i] == atOnce[i], qPrintable(QStringLiteral("paragraph %1: %2,%3 against %4,%5")
                                                          .arg(i / 2)
                                                          .arg(stepwise[i].x())
                                                          .arg(stepwise[i].y())
                                                          .arg(atOnce[i].x())
                                                          .arg(atOnce[i].y())));
    // The scroll bar reaches the end of the text, and no further.
    QScrollBar* bar = view()->verticalScrollBar();
    const qreal height = text->documentLayout()->documentSize().height();
    QTRY_COMPARE(bar->maximum(), int(height) - view()->viewport()->height());
    bar->setValue(bar->maximum());
    QTextCursor end(text);
    end.movePosition(QTextCursor::End);
    const QRect last = view()->cursorRect(end);
    QVERIFY2(last.top() >= 0 && last.bottom() <= view()->viewport()->height(),
             qPrintable(QStringLiteral("the end stands at %1-%2").arg(last.top()).arg(last.bottom())));
}

bool LongTextEditorTest::caretShown() const
{
    const QRect caret = view()->cursorRect();
    return caret.top() >= 0 && caret.bottom() <= view()->viewport()->height();
}

void LongTextEditorTest::opensAtItsStart_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("caret");
    // A text set into the shown editor keeps the caret where it was, here after the short text before it.
    QTest::newRow("set into the shown editor") << QStringLiteral("set") << 13;
    QTest::newRow("switched to after a restore") << QStringLiteral("switch") << 0;
}

// The text shows from its first line with the caret before it, as a short one does, and once laid out the scroll
// bar reaches exactly its end.
void LongTextEditorTest::opensAtItsStart()
{
    QFETCH(QString, how);
    QFETCH(int, caret);
    bringUp(how);
    QVERIFY(view()->layoutPending());
    QCOMPARE(RichBridge::document(m_state->input()), RichBridge::document(*RichBridge::attributed(m_text)));
    QCOMPARE(view()->textCursor().position(), caret);
    QCOMPARE(view()->textCursor().anchor(), caret);
    QCOMPARE(view()->verticalScrollBar()->value(), 0);
    QVERIFY(caretShown());
    QSignalSpy completed(view(), &DocumentTextView::layoutCompleted);
    checkCompleteLayout();
    QVERIFY(!completed.isEmpty());
    QCOMPARE(view()->textCursor().position(), caret);
}

void LongTextEditorTest::wholeTextReachedAtOnce_data()
{
    opensAtItsStart_data();
}

// What needs the whole text works at once, before its layout is complete: finding its last words, the caret
// going to its end, copying all of it, its counts and the text that is saved.
void LongTextEditorTest::wholeTextReachedAtOnce()
{
    QFETCH(QString, how);
    bringUp(how);
    QVERIFY(view()->layoutPending());
    const QString plain = m_text.text();
    QCOMPARE(m_state->wordCount(), words(plain));
    QCOMPARE(RichBridge::document(m_state->input()), RichBridge::document(*RichBridge::attributed(m_text)));

    view()->setFocus();
    QVERIFY(view()->find(QStringLiteral("the very last paragraph")));
    const int found = view()->textCursor().selectionStart();
    QCOMPARE(found, int(view()->document()->toPlainText().indexOf(QStringLiteral("the very last paragraph"))));
    QVERIFY(caretShown());

    QTest::keyClick(view(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view()->textCursor().blockNumber(), 0);
    QVERIFY(caretShown());
    QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view()->textCursor().position(), view()->document()->characterCount() - 1);
    QVERIFY(caretShown());

    QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             Pasteboard::mimeData(RichBridge::document(*view()->document()))->text());
    checkCompleteLayout();
}

// A resize in the middle of the stepwise layout ends in the layout of the new width.
void LongTextEditorTest::resizeWhileLaidOut()
{
    bringUp(QStringLiteral("set"));
    QVERIFY(view()->layoutPending());
    m_editor->resize(380, 300);
    QCoreApplication::processEvents();
    m_editor->resize(560, 360);
    QTRY_VERIFY_WITH_TIMEOUT(!view()->layoutPending(), kLayoutCeiling);
    QCOMPARE(view()->textCursor().position(), 13);
    QCOMPARE(view()->verticalScrollBar()->value(), 0);
    checkCompleteLayout();
}

// Typing at the start, then at the end after Ctrl+End, while the layout is still being made: the text has both,
// and the layout it ends in is complete.
void LongTextEditorTest::editingWhileLaidOut()
{
    bringUp(QStringLiteral("set"));
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(view()->layoutPending());
    QTest::keyClicks(view(), QStringLiteral("First "));
    QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(caretShown());
    QTest::keyClicks(view(), QStringLiteral(" Last"));
    QVERIFY(caretShown());
    const QString plain = RichBridge::document(m_state->input()).text();
    QVERIFY(plain.startsWith(QStringLiteral("First text paragraph 0 ")));
    QVERIFY(plain.endsWith(QStringLiteral("the very last paragraph. Last")));
    QCOMPARE(plain.size(), RichBridge::document(*RichBridge::attributed(m_text)).text().size() + 11);
    QCOMPARE(m_state->wordCount(), words(plain));
    checkCompleteLayout();
}

void LongTextEditorTest::whileWritten_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("left alone") << QStringLiteral("nothing");
    QTest::newRow("typed into at its end") << QStringLiteral("type");
    QTest::newRow("pasted into at its start") << QStringLiteral("paste");
    QTest::newRow("switched away and back") << QStringLiteral("switch");
    QTest::newRow("replaced") << QStringLiteral("replace");
}

// A tool's long text shown for the first time goes into its editor over several turns. Meanwhile its counts and its
// length notice are the whole text's, and whatever the person does acts on the whole text: typing at its end, a
// paste, switching away and back, a new text. The writing is no step to undo: an edit made meanwhile is undone into
// the whole text, and no further.
void LongTextEditorTest::whileWritten()
{
    QFETCH(QString, meanwhile);
    DocumentTextView::writeStepMilliseconds = 0;
    bringUp(QStringLiteral("switch"));
    QVERIFY(view()->writing());
    const RichDocument whole = RichBridge::document(*RichBridge::attributed(m_text));
    const QString plain = whole.text();
    QCOMPARE(m_state->wordCount(), words(plain));
    QCOMPARE(m_state->lengthNotice(), std::optional<QString>(StateTexts::kTextTooLong));
    QVERIFY(!m_state->editorHistory().canUndo());
    // The writing is the one change the switch made: its parts run no change rule, which would drop a result shown.
    QSignalSpy changes(m_state.get(), &AppState::inputChanged);

    QString expected = plain;
    view()->setFocus();
    if (meanwhile == QLatin1String("type")) {
        QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view(), QStringLiteral(" Last"));
        expected += QStringLiteral(" Last");
    } else if (meanwhile == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(QStringLiteral("Pasted "));
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        expected.prepend(QStringLiteral("Pasted "));
    } else if (meanwhile == QLatin1String("switch")) {
        m_state->choose(ToolMode::ravizezu);
        QCOMPARE(RichBridge::document(m_state->input()).text(), longText(kParagraphs, QStringLiteral("other")).text());
        m_state->choose(ToolMode::zezurezez);
    } else if (meanwhile == QLatin1String("replace")) {
        m_state->setInput(RichDocument::fromText(QStringLiteral("A new text.")));
        expected = QStringLiteral("A new text.");
    }
    QCOMPARE(RichBridge::document(m_state->input()).text(), expected);
    QCOMPARE(m_state->wordCount(), words(expected));

    QTRY_VERIFY_WITH_TIMEOUT(!view()->writing(), kLayoutCeiling);
    QCOMPARE(RichBridge::document(*view()->document()).text(), expected);
    QCOMPARE(m_state->wordCount(), words(expected));
    if (meanwhile == QLatin1String("nothing") || meanwhile == QLatin1String("switch")) {
        // The text the editor holds is the one it holds when written at once, formats and all.
        QCOMPARE(RichBridge::document(*view()->document()), whole);
        QCOMPARE(difference(*view()->document(), *RichBridge::attributed(m_text)), QString());
        QCOMPARE(view()->textCursor().position(), 0);
        QCOMPARE(view()->verticalScrollBar()->value(), 0);
        QVERIFY(!m_state->editorHistory().canUndo());
        if (meanwhile == QLatin1String("nothing"))
            QCOMPARE(changes.count(), 0);
    } else if (meanwhile != QLatin1String("replace")) {
        QVERIFY(m_state->editorHistory().canUndo());
        view()->undo();
        QCOMPARE(RichBridge::document(*view()->document()), whole);
        QVERIFY(!m_state->editorHistory().canUndo());
    }
    if (meanwhile != QLatin1String("replace"))
        checkCompleteLayout();
}

// A save while the text is still being written saves the whole of it.
void LongTextEditorTest::savedWhileWritten()
{
    m_state.reset();
    m_fixture = std::make_unique<StateFixture>();
    m_state = std::make_unique<AppState>(false, true, m_fixture->client.get());
    m_state->setAccount(accountOf(QStringLiteral("a1")));
    DocumentTextView::writeStepMilliseconds = 0;
    bringUp(QStringLiteral("switch"));
    QVERIFY(view()->writing());

    m_state->workspace().write();
    const std::optional<StoredWorkspace> saved =
        m_state->workspace().read(QStringLiteral("a1"), QDateTime::currentDateTimeUtc());
    QVERIFY(saved);
    QCOMPARE(saved->documents.value(toRaw(ToolMode::zezurezez)), RichBridge::document(*RichBridge::attributed(m_text)));
    QCOMPARE(saved->documents.value(toRaw(ToolMode::ravizezu)),
             RichBridge::document(*RichBridge::attributed(longText(kParagraphs, QStringLiteral("other")))));
}

LORVANE_TEST_MAIN(LongTextEditorTest)

#include "tst_longtexteditor.moc"
