/*
 * Drives the undo and redo buttons by simulated typing and clicking, then compares the editor's
 * text and the buttons' enabled states. Each test builds its own Fixture, so no text or undo step
 * passes from one to the next. Keys go to the history's text view and clicks to the buttons found
 * inside the tested widget.
 */
#include "views/brand/controls/UndoRedoButtons.h"
#include "support/TestMain.h"

#include "core/Localization.h"
#include "text/editor/EditorHistory.h"

#include <QAbstractButton>
#include <QtTest>

using namespace lorvane;

class UndoRedoButtonsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheUndoHistory();
    void disabledWhileAJobIsPending();
    void readOnlyViewIsLeftAlone();
    void typingInProgressIsItsOwnStep();
};

namespace {

struct Fixture
{
    // Declared before the buttons, which take its address, and therefore destroyed after them.
    EditorHistory history;
    UndoRedoButtons buttons{&history};
    QAbstractButton* undo = buttons.findChild<QAbstractButton*>(QStringLiteral("undoButton"));
    QAbstractButton* redo = buttons.findChild<QAbstractButton*>(QStringLiteral("redoButton"));

    void type(const QString& text) { QTest::keyClicks(history.textView(), text); }
    QString text() const { return history.textView()->toPlainText(); }
};

} // namespace

void UndoRedoButtonsTest::followsTheUndoHistory()
{
    Fixture f;
    QVERIFY(f.undo && f.redo);
    QCOMPARE(f.undo->accessibleName(), lorvane::tr(QStringLiteral("Undo")));
    QCOMPARE(f.redo->toolTip(), lorvane::tr(QStringLiteral("Redo")));
    QCOMPARE(f.undo->size(), QSize(24, 24));
    QVERIFY(!f.undo->isEnabled());
    QVERIFY(!f.redo->isEnabled());

    f.type(QStringLiteral("Hello"));
    // Waits, since the button may follow the typing with a delay.
    QTRY_VERIFY(f.undo->isEnabled());
    QVERIFY(!f.redo->isEnabled());

    QTest::mouseClick(f.undo, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(f.text(), QString());
    QVERIFY(!f.undo->isEnabled());
    QVERIFY(f.redo->isEnabled());

    QTest::mouseClick(f.redo, Qt::LeftButton);
    QCOMPARE(f.text(), QStringLiteral("Hello"));
    QVERIFY(f.undo->isEnabled());
    QVERIFY(!f.redo->isEnabled());
}

void UndoRedoButtonsTest::disabledWhileAJobIsPending()
{
    Fixture f;
    f.type(QStringLiteral("Hello"));
    f.buttons.setEnabled(false);
    QVERIFY(!f.undo->isEnabled());
    QVERIFY(!f.redo->isEnabled());
    // Called directly, past the disabled button, undo() must still leave the text alone.
    f.buttons.undo();
    QCOMPARE(f.text(), QStringLiteral("Hello"));
    f.buttons.setEnabled(true);
    QVERIFY(f.undo->isEnabled());
}

void UndoRedoButtonsTest::readOnlyViewIsLeftAlone()
{
    Fixture f;
    f.type(QStringLiteral("Hello"));
    f.history.textView()->setReadOnly(true);
    // Attached after the typing, so it counts just what the click causes.
    QSignalSpy refreshed(&f.history, &EditorHistory::canRedoChanged);
    QTest::mouseClick(f.undo, Qt::LeftButton);
    QCOMPARE(f.text(), QStringLiteral("Hello"));
    QVERIFY(f.undo->isEnabled());
    QVERIFY(!f.redo->isEnabled());
    QCOMPARE(refreshed.count(), 0);
}

void UndoRedoButtonsTest::typingInProgressIsItsOwnStep()
{
    Fixture f;
    f.type(QStringLiteral("One"));
    // Ends the first undo step here. Without it both runs could merge, and one undo would remove
    // "One" as well.
    f.history.textView()->breakUndoCoalescing();
    f.type(QStringLiteral(" two"));
    QTest::mouseClick(f.undo, Qt::LeftButton);
    QCOMPARE(f.text(), QStringLiteral("One"));
}

LORVANE_TEST_MAIN(UndoRedoButtonsTest)
#include "tst_undoredobuttons.moc"
