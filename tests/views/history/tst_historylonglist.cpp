// The history window over a long stored history (1,000 entries, kept in no particular order) on the offscreen
// platform: it lists the newest 100 newest first, a search finds an entry far down the list by its submitted text
// or its rewrite, the arrow keys walk through every row to the last and back, a screen reader hears each row by
// its tool and text with the shown one selected, and each row shows the lines of its text where the whole text
// breaks them.
#include "views/history/HistoryDetail.h"
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryRowDelegate.h"
#include "views/history/HistoryView.h"

#include "views/brand/palette/Brand.h"

#include "support/HistoryRecords.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/ViewFixture.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTest>
#include <QTextLayout>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

constexpr int kStored = 1000;
constexpr int kListed = 100;

/// The word that only entry `number` holds in its submitted text.
QString submittedMark(int number)
{
    return QStringLiteral("mark%1").arg(number, 4, 10, QLatin1Char('0'));
}

/// The word that only the rewrite of entry `number` holds.
QString rewriteMark(int number)
{
    return QStringLiteral("rewritemark%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString submittedText(int number)
{
    return QStringLiteral("Entry %1 about the quarterly plan, %2, with a few more words to fill its lines")
        .arg(number)
        .arg(submittedMark(number));
}

ToolMode modeOf(int number)
{
    return number % 2 ? ToolMode::zezurezez : ToolMode::ravizezu;
}

QString idOf(int number)
{
    return toRaw(modeOf(number)) + QStringLiteral(":job-%1").arg(number);
}

/// Entry `number` was saved `number` minutes ago: entry 0 is the newest. They are stored shuffled.
std::vector<HistoryEntry> longHistory()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<HistoryEntry> entries;
    entries.reserve(kStored);
    for (int i = 0; i < kStored; ++i) {
        const int number = (i * 379) % kStored;
        const std::optional<QString> rewrite =
            modeOf(number) == ToolMode::zezurezez
                ? std::optional(QStringLiteral("A calmer take on the plan, %1").arg(rewriteMark(number)))
                : std::nullopt;
        entries.push_back(entryOf({modeOf(number), QStringLiteral("job-%1").arg(number), submittedText(number),
                                   now.addSecs(-60 * number - 30), QStringLiteral("completed"), rewrite}));
    }
    return entries;
}

/// The lines of an excerpt as the whole of it breaks them at a row width: the first line, and the rest from the
/// second line on cut with an ellipsis.
QStringList wholeExcerptLines(const QString& excerpt, int rowWidth)
{
    QStringList lines;
    const int width = rowWidth - 2 * HistoryRowDelegate::kSideInset - 2 * HistoryRowDelegate::kPadding;
    const QFont font = Brand::font(HistoryRowDelegate::kExcerptSize);
    QTextLayout layout(excerpt, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    lines << excerpt.mid(first.textStart(), first.textLength()).trimmed();
    QTextLine second = layout.createLine();
    if (second.isValid()) {
        second.setLineWidth(width);
        lines << QFontMetrics(font).elidedText(excerpt.mid(second.textStart()), Qt::ElideRight, width);
    }
    layout.endLayout();
    return lines;
}

} // namespace

class TestHistoryLongList : public QObject, protected test::ViewFixture
{
    Q_OBJECT

    std::unique_ptr<HistoryView> m_view;

    HistoryView& view() { return *m_view; }

    QString shownId() { return view().detail()->entryId().value_or(QString()); }

    QStringList newestIds(int count)
    {
        QStringList ids;
        for (int number = 0; number < count; ++number)
            ids << idOf(number);
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        setUpView();
        state().setAccount(accountOf(QStringLiteral("A")));
        state().setHistory(longHistory());
        m_view = std::make_unique<HistoryView>(state());
        m_view->resize(880, 650);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        m_view.reset();
        tearDownView();
    }

    void listsTheNewestHundredNewestFirst()
    {
        QCOMPARE(view().model()->listedIds(), newestIds(kListed));
        QCOMPARE(view().model()->rowCount(), kListed);
        QCOMPARE(view().findChild<QLabel*>(QStringLiteral("historyCount"))->text(), QStringLiteral("100"));
        for (int row = 0; row < kListed; ++row)
            QCOMPARE(view().model()->index(row).data(HistoryListModel::IdRole).toString(), idOf(row));
        QCOMPARE(shownId(), idOf(0));
    }

    void searchFindsAnEntryFarDownTheList_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        QTest::newRow("submitted text") << submittedMark(98).toUpper() << 98;
        QTest::newRow("rewrite") << rewriteMark(97) << 97;
    }

    void searchFindsAnEntryFarDownTheList()
    {
        QFETCH(QString, query);
        QFETCH(int, found);
        view().searchField()->setFocus();
        QTest::keyClicks(view().searchField(), query);
        QCOMPARE(view().model()->listedIds(), QStringList{idOf(found)});
        QCOMPARE(view().findChild<QLabel*>(QStringLiteral("historyCount"))->text(), QStringLiteral("1"));
        QCOMPARE(shownId(), idOf(found));

        // An entry the archive no longer keeps is not found, however well it matches.
        view().searchField()->clear();
        QTest::keyClicks(view().searchField(), submittedMark(kListed + 5));
        QVERIFY(view().model()->listedIds().isEmpty());
    }

    void arrowKeysWalkThroughEveryRow()
    {
        QListView* list = view().list();
        list->setFocus();
        for (int row = 1; row < kListed; ++row) {
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentIndex().row(), row);
            QCOMPARE(shownId(), idOf(row));
        }
        // The last row is the end of the list, and it is scrolled into view.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(shownId(), idOf(kListed - 1));
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(shownId(), idOf(0));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(shownId(), idOf(kListed - 1));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(shownId(), idOf(kListed - 2));
    }

    void screenReaderHearsEveryRow()
    {
        // Far down the list, so that the rows read are not only those painted first.
        view().list()->setFocus();
        QTest::keyClick(view().list(), Qt::Key_End);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view().list());
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Saved results"));
        QCOMPARE(list->childCount(), kListed);
        for (int row = 0; row < kListed; ++row) {
            QAccessibleInterface* item = list->child(row);
            QVERIFY(item);
            const QString tool =
                modeOf(row) == ToolMode::zezurezez ? QStringLiteral("Zezurezez") : QStringLiteral("AI Ravizezu");
            QCOMPARE(item->text(QAccessible::Name), tool + QStringLiteral(": ") + submittedText(row));
            QCOMPARE(bool(item->state().selected), row == kListed - 1);
        }
    }

    void rowLinesBreakWhereTheWholeTextDoes_data()
    {
        QTest::addColumn<QString>("excerpt");
        QTest::addColumn<int>("rowWidth");
        const QString sentence =
            QStringLiteral("The quarterly plan moves the launch to spring, and the team writes the notes for it. ");
        QTest::newRow("long text") << sentence.repeated(6).left(400) << HistoryView::kSidebarWidth;
        QTest::newRow("long text, wide row") << sentence.repeated(6).left(400) << 800;
        QTest::newRow("one short line") << QStringLiteral("A short note") << HistoryView::kSidebarWidth;
        QTest::newRow("two lines exactly") << sentence.left(60) << HistoryView::kSidebarWidth;
        QTest::newRow("narrow letters") << QStringLiteral("il ").repeated(140).left(400) << HistoryView::kSidebarWidth;
        QTest::newRow("one long word") << QStringLiteral("w").repeated(400) << HistoryView::kSidebarWidth;
        QTest::newRow("narrow word across the cut")
            << (sentence.left(100) + QStringLiteral("i").repeated(150) + sentence).left(400)
            << HistoryView::kSidebarWidth;
        QTest::newRow("no spaces") << QStringLiteral("历史记录中的文本没有空格").repeated(20).left(400)
                                   << HistoryView::kSidebarWidth;
        QTest::newRow("wide row, narrow letters") << QStringLiteral("i.").repeated(200) << 800;
    }

    void rowLinesBreakWhereTheWholeTextDoes()
    {
        QFETCH(QString, excerpt);
        QFETCH(int, rowWidth);
        QCOMPARE(HistoryRowDelegate::excerptLines(excerpt, rowWidth), wholeExcerptLines(excerpt, rowWidth));
    }
};

LORVANE_TEST_MAIN(TestHistoryLongList)
#include "tst_historylonglist.moc"
