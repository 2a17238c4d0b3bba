// Where a job's notices go and whether they show: the routing of a job's end, the running tip's guards, and
// the frames of the tip and of the tray popover.
#include "shell/notices/NoticeRules.h"
#include "support/TestMain.h"
#include "support/MetaTypes.h"

#include <QtTest>

using namespace lorvane;
using namespace lorvane::NoticeRules;

Q_DECLARE_METATYPE(lorvane::NoticeRules::Finished)
Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(std::optional<lorvane::PopupPlacement::Edge>)
Q_DECLARE_METATYPE(lorvane::NoticeRules::RunningSituation)

class TestNoticeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void finishedRouting_data()
    {
        QTest::addColumn<bool>("confirming");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("panelVisible");
        QTest::addColumn<bool>("editorFront");
        QTest::addColumn<bool>("sameTool");
        QTest::addColumn<Finished>("notice");
        QTest::newRow("hidden to the tray") << false << true << false << false << false << Finished::popover;
        // Hidden by the window manager, not by the user: the panel cannot show a tip either.
        QTest::newRow("panel not visible") << false << false << false << true << true << Finished::popover;
        QTest::newRow("editor not in front") << false << false << true << false << true << Finished::tip;
        QTest::newRow("editor shows the other tool") << false << false << true << true << false << Finished::tip;
        QTest::newRow("editor shows the result") << false << false << true << true << true << Finished::close;
        QTest::newRow("confirmation open, hidden") << true << true << false << false << false << Finished::nothing;
        QTest::newRow("confirmation open, visible") << true << false << true << false << false << Finished::nothing;
    }

    void finishedRouting()
    {
        QFETCH(bool, confirming);
        QFETCH(bool, hidden);
        QFETCH(bool, panelVisible);
        QFETCH(bool, editorFront);
        QFETCH(bool, sameTool);
        QFETCH(Finished, notice);
        QCOMPARE(finished({confirming, hidden, panelVisible, editorFront, sameTool}), notice);
    }

    void runningTipGuards_data()
    {
        QTest::addColumn<RunningSituation>("situation");
        QTest::addColumn<bool>("due");
        // pending, editorFrontmost, panelVisible, attachedWindowVisible, confirmingStop
        QTest::newRow("due") << RunningSituation{true, false, true, false, false} << true;
        QTest::newRow("no job") << RunningSituation{false, false, true, false, false} << false;
        QTest::newRow("editor in front") << RunningSituation{true, true, true, false, false} << false;
        QTest::newRow("panel hidden") << RunningSituation{true, false, false, false, false} << false;
        QTest::newRow("settings or history open") << RunningSituation{true, false, true, true, false} << false;
        QTest::newRow("confirmation open") << RunningSituation{true, false, true, false, true} << false;
    }

    void runningTipGuards()
    {
        QFETCH(RunningSituation, situation);
        QFETCH(bool, due);
        QCOMPARE(runningTipDue(situation), due);
    }

    void tipFrame_data()
    {
        QTest::addColumn<QRectF>("toolbar");
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QRectF>("frame");
        // The panel's toolbar at full width: the Ravizezu's centre is 0.45 × 204 in, the Zezurezez's 0.45 × 418.
        QTest::newRow("ravizezu") << QRectF(600, 800, 394.2, 43.2) << ToolMode::ravizezu
                                  << QRectF(600 + 91.8 - 130, 800 - 120, 260, 120);
        QTest::newRow("zezurezez") << QRectF(600, 800, 394.2, 43.2) << ToolMode::zezurezez
                                   << QRectF(600 + 188.1 - 130, 800 - 120, 260, 120);
        // A narrowed toolbar: the button's centre scales with its width.
        QTest::newRow("narrowed") << QRectF(600, 800, 292, 43.2) << ToolMode::zezurezez
                                  << QRectF(600 + 418 * 292 / 876.0 - 130, 800 - 120, 260, 120);
        // Near the right edge: pulled in to 268 from it; near the left edge: 8 in.
        QTest::newRow("right edge") << QRectF(1400, 800, 394.2, 43.2) << ToolMode::zezurezez
                                    << QRectF(1600 - 268, 800 - 120, 260, 120);
        QTest::newRow("left edge") << QRectF(-40, 800, 394.2, 43.2) << ToolMode::ravizezu
                                   << QRectF(8, 800 - 120, 260, 120);
        // No room above the toolbar: the tip hangs under it.
        QTest::newRow("top of the screen")
            << QRectF(600, 60, 394.2, 43.2) << ToolMode::ravizezu << QRectF(600 + 91.8 - 130, 103.2, 260, 120);
    }

    void tipFrame()
    {
        QFETCH(QRectF, toolbar);
        QFETCH(ToolMode, mode);
        QFETCH(QRectF, frame);
        const QRectF placed = NoticeRules::tipFrame(toolbar, mode, QSizeF(260, 120), QRectF(0, 24, 1600, 976));
        QVERIFY2(qAbs(placed.x() - frame.x()) < 0.01 && qAbs(placed.y() - frame.y()) < 0.01,
                 qPrintable(QStringLiteral("%1, %2").arg(placed.x()).arg(placed.y())));
        QCOMPARE(placed.size(), frame.size());
    }

    void confirmationFrame_data()
    {
        QTest::addColumn<QRectF>("notice");
        QTest::addColumn<QRectF>("frame");
        // Over the tip, centred on it, a small gap between them.
        QTest::newRow("over the tip") << QRectF(600, 680, 260, 120) << QRectF(730 - 190, 680 - 8 - 160, 380, 160);
        // No room above (a tip hanging under a toolbar at the top): under it.
        QTest::newRow("under the tip") << QRectF(600, 103, 260, 120) << QRectF(730 - 190, 223 + 8, 380, 160);
        // Near the screen's right edge: pulled in, as the tip is.
        QTest::newRow("right edge") << QRectF(1332, 680, 260, 120) << QRectF(1600 - 8 - 380, 512, 380, 160);
    }

    void confirmationFrame()
    {
        QFETCH(QRectF, notice);
        QFETCH(QRectF, frame);
        QCOMPARE(NoticeRules::confirmationFrame(notice, QSizeF(380, 160), QRectF(0, 24, 1600, 976)), frame);
    }

    void popover_data()
    {
        using Edge = PopupPlacement::Edge;
        QTest::addColumn<std::optional<QRectF>>("icon");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<std::optional<Edge>>("edge");
        QTest::addColumn<qreal>("arrowAt");
        const QRectF top(0, 24, 1600, 976);
        const QRectF bottom(0, 0, 1600, 960);
        // The arrow adds its 7 points on the side facing the icon and points at the icon's middle.
        QTest::newRow("tray at the top") << std::optional(QRectF(1000, 2, 20, 20)) << top << QRectF(880, 24, 260, 101)
                                         << std::optional(Edge::below) << 130.0;
        // Pulled inside the screen, the card keeps its arrow clear of the rounded corner.
        QTest::newRow("tray at the top right")
            << std::optional(QRectF(1576, 2, 20, 20)) << top << QRectF(1600 - 268, 24, 260, 101)
            << std::optional(Edge::below) << 260.0 - 12 - 8;
        QTest::newRow("tray at the top left") << std::optional(QRectF(2, 2, 20, 20)) << top << QRectF(8, 24, 260, 101)
                                              << std::optional(Edge::below) << 20.0;
        // A bottom panel: the popover stands above the icon, its arrow at the bottom.
        QTest::newRow("bottom panel") << std::optional(QRectF(1000, 970, 24, 24)) << bottom
                                      << QRectF(882, 960 - 101, 260, 101) << std::optional(Edge::above) << 130.0;
        // Nothing to point at: the card alone in the corner.
        QTest::newRow("no geometry") << std::optional<QRectF>() << top << QRectF(1600 - 268, 32, 260, 94)
                                     << std::optional<Edge>() << 0.0;
        QTest::newRow("empty geometry") << std::optional(QRectF()) << top << QRectF(1600 - 268, 32, 260, 94)
                                        << std::optional<Edge>() << 0.0;
        // A frame off every screen is no better than none.
        QTest::newRow("off screen") << std::optional(QRectF(-100, -100, 20, 20)) << top
                                    << QRectF(1600 - 268, 32, 260, 94) << std::optional<Edge>() << 0.0;
    }

    void popover()
    {
        QFETCH(std::optional<QRectF>, icon);
        QFETCH(QRectF, visible);
        QFETCH(QRectF, frame);
        QFETCH(std::optional<PopupPlacement::Edge>, edge);
        QFETCH(qreal, arrowAt);
        const NoticeRules::Popover placed =
            NoticeRules::popover(icon, QSizeF(260, 94), QRectF(0, 0, 1600, 1000), visible);
        QCOMPARE(placed.frame, frame);
        QCOMPARE(placed.edge, edge);
        QCOMPARE(placed.arrowAt, arrowAt);
        QVERIFY(visible.contains(placed.frame));
    }
};

LORVANE_TEST_MAIN(TestNoticeRules)
#include "tst_noticerules.moc"
