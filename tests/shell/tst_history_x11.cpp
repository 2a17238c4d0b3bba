// The history window of the running program on a real X server, worked with the real pointer and keyboard:
// the toolbar's History button opens it beside the panel, a click on a row shows that result, "Copy text"
// puts it on the clipboard where another application reads it, and Escape closes the window.
#include "shell/AppDelegate.h"
#include "shell/FloatingPanel.h"

#include "views/history/HistoryDetail.h"
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryView.h"
#include "views/toolbar/MainToolbar.h"

#include "support/HistoryRecords.h"
#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QListView>
#include <QtTest>

using namespace lorvane;
using namespace lorvane::test;

namespace {

void clickAtSynced(QPoint global)
{
    xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
    xdotool({"click", "1"});
}

QWidget* historyWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("history"))
            return window;
    }
    return nullptr;
}

} // namespace

class HistoryX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    AppState& state() { return m_program->delegate->state(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        state().setHistory({
            entryOf({ToolMode::ravizezu, "r1", "Newest check of the day", now.addSecs(-60)}),
            entryOf({ToolMode::zezurezez, "z1", "The text as it was sent", now.addSecs(-120), "completed",
                     QStringLiteral("The text as it came back")}),
        });
        m_program->delegate->applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(m_program->delegate->panel()));
    }

    void cleanupTestCase() { m_program.reset(); }

    void openSelectCopyAndClose()
    {
        FloatingPanel& panel = *m_program->delegate->panel();
        QWidget* button = panel.findChild<MainToolbar*>()->control(ToolbarCell::history);
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        clickAtSynced(button->mapToGlobal(button->rect().center()));

        QTRY_VERIFY(historyWindow() && historyWindow()->isVisible());
        QWidget* window = historyWindow();
        QVERIFY(state().historyPresented());
        QVERIFY(QTest::qWaitForWindowActive(window, 10000));
        QCOMPARE(window->windowTitle(), QStringLiteral("History — Lorvane"));
        auto* view = window->findChild<HistoryView*>();
        QVERIFY(view);
        QTRY_COMPARE(view->detail()->entryId(), std::optional<QString>("ravizezu:r1"));

        // A click on the second row shows the rewrite.
        QListView* list = view->list();
        const QRect row = list->visualRect(view->model()->index(1));
        clickAtSynced(list->viewport()->mapToGlobal(row.center()));
        QTRY_COMPARE(view->detail()->entryId(), std::optional<QString>("zezurezez:z1"));

        // "Copy text" puts the shown side on the clipboard, for any application to read.
        auto* copy = view->findChild<QAbstractButton*>(QStringLiteral("historyCopyButton"));
        clickAtSynced(copy->mapToGlobal(copy->rect().center()));
        QTRY_COMPARE(copy->text(), QStringLiteral("Copied"));
        QTRY_COMPARE(clipboardTextFromOutside(QStringLiteral("UTF8_STRING")),
                     QStringLiteral("The text as it came back"));

        // Escape closes the window and the state knows it.
        xdotool({"key", "--clearmodifiers", "Escape"});
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(!state().historyPresented());
    }
};

LORVANE_TEST_MAIN(HistoryX11Test)
#include "tst_history_x11.moc"
