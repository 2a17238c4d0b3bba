// Which points of the toolbar move the panel, how panel and toolbar points map onto the canvas, and the
// states of the toolbar's controls.
#include "views/toolbar/ToolbarMetrics.h"
#include "views/toolbar/ToolbarRules.h"
#include "support/TestMain.h"
#include "support/MetaTypes.h"

#include <QtTest>

#include <limits>

using namespace lorvane;

// Lets an optional mode be the type of a test column, which Qt must know as a metatype. The macro
// has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<ToolMode>)

class ToolbarMetricsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // per row.
    void isDragPoint_data();
    void isDragPoint();
    void dragPointsAreWhereNoControlIs();
    void cellsFillTheCanvas();
    void panelPointToCanvas_data();
    void panelPointToCanvas();
    void toolbarMapping();
    void toolButton_data();
    void toolButton();
    void otherControls_data();
    void otherControls();
    void taskTip_data();
    void taskTip();
};

void ToolbarMetricsTest::isDragPoint_data()
{
    QTest::addColumn<qreal>("x");
    QTest::addColumn<qreal>("y");
    QTest::addColumn<bool>("drag");
    // Takes x and y as qreal, so the whole numbers below are converted before they are streamed.
    // Streamed directly they would be int and would not match the column type.
    const auto row = [](const char* name, qreal x, qreal y, bool drag) { QTest::newRow(name) << x << y << drag; };
    row("drag handle left of Hide", 5, 50, true);
    row("Hide button", 40, 50, false);
    // The button spans 14 to 14 + 56 = 70, and both edges belong to it; at 72 the drag area has
    // begun again.
    row("Hide button's leading edge", 14, 50, false);
    row("Hide button's trailing edge", 70, 50, false);
    row("drag handle right of Hide", 72, 50, true);
    row("separator", 80, 50, true);
    // The cell spans 92 to 316 and its button 96 to 312, so 4 units on either side still move the
    // panel.
    row("Ravizezu leading edge", 92, 50, true);
    row("within Ravizezu inset", 93, 50, true);
    row("Ravizezu inset ends", 96, 50, false);
    row("Ravizezu button", 100, 50, false);
    row("Ravizezu trailing inset", 313, 50, true);
    row("Ravizezu trailing edge of button", 312, 50, false);
    row("Zezurezez leading edge", 316, 50, true);
    row("Zezurezez button", 400, 50, false);
    row("Capture button", 558, 50, false);
    row("between Capture and History", 596, 50, true);
    row("History button", 634, 50, false);
    row("second separator", 680, 50, true);
    row("Settings button", 780, 50, false);
    // The canvas includes its outer edge, so 876 still drags and 877 does not.
    row("canvas trailing edge", 876, 50, true);
    row("beyond trailing edge", 877, 50, false);
    row("before leading edge", -0.5, 50, false);
    row("band above the buttons", 400, 4, true);
    row("band below the buttons", 400, 90, true);
    // The buttons reach from 8 to 88, both included. Above and below them the bands from 0 to 8
    // and from 88 to 96 move the panel.
    row("top edge of button", 400, 8, false);
    row("bottom edge of button", 400, 88, false);
    row("canvas top", 400, 0, true);
    row("canvas bottom", 400, 96, true);
    row("above the canvas", 400, -1, false);
    row("below the canvas", 400, 97, false);
    // A comparison with NaN is false, so a test that merely ruled out bad points could let it
    // through. It must come out as no drag point.
    row("x not a number", std::numeric_limits<qreal>::quiet_NaN(), 50, false);
    row("y not a number", 400, std::numeric_limits<qreal>::quiet_NaN(), false);
    row("x infinite", std::numeric_limits<qreal>::infinity(), 50, false);
}

void ToolbarMetricsTest::isDragPoint()
{
    QFETCH(qreal, x);
    QFETCH(qreal, y);
    QFETCH(bool, drag);
    QCOMPARE(ToolbarMetrics::isDragPoint(x, y), drag);
    // Symmetric top to bottom.
    QCOMPARE(ToolbarMetrics::isDragPoint(x, 96 - y), drag);
}

void ToolbarMetricsTest::dragPointsAreWhereNoControlIs()
{
    // The layout and the hit-test describe the same canvas: a point moves the panel exactly when no
    // control's rectangle holds it.
    const ToolbarCell controls[] = {ToolbarCell::hide,    ToolbarCell::ravizezu, ToolbarCell::zezurezez,
                                    ToolbarCell::capture, ToolbarCell::history,  ToolbarCell::settings};
    // The steps of 2 and 0.5 are exact in binary, so the loops add up no error and land exactly on
    // the button edges, such as y = 8 and y = 88. That makes 49 by 1753 points.
    for (qreal y = 0; y <= 96; y += 2) {
        for (qreal x = 0; x <= 876; x += 0.5) {
            // QRectF::contains() counts the edges as inside, which agrees with isDragPoint()
            // giving the edges to the button.
            bool onControl = false;
            for (const ToolbarCell cell : controls)
                onControl = onControl || ToolbarMetrics::controlRect(cell).contains(QPointF(x, y));
            // The two answers must be opposites, so equal ones are the failure. The first such
            // point ends the test and is named in the message.
            if (ToolbarMetrics::isDragPoint(x, y) == onControl)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): drag %3, control %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(ToolbarMetrics::isDragPoint(x, y))
                                     .arg(onControl)));
        }
    }
}

void ToolbarMetricsTest::cellsFillTheCanvas()
{
    // Each span must start where the one before it ended, and the last must end at the canvas
    // width. A gap, an overlap or a cell out of order therefore fails at the cell where it begins.
    qreal next = 0;
    for (const auto& entry : ToolbarMetrics::kCells) {
        QCOMPARE(entry.span.start, next);
        next += entry.span.width;
    }
    QCOMPARE(next, ToolbarMetrics::kCanvasWidth);
    QCOMPARE(ToolbarMetrics::controlRect(ToolbarCell::settings), QRectF(692, 8, 180, 80));
    QCOMPARE(ToolbarMetrics::controlRect(ToolbarCell::hide), QRectF(14, 8, 56, 80));
    // A separator cell holds no control, so its rectangle is empty and the whole cell is left for
    // dragging.
    QVERIFY(ToolbarMetrics::controlRect(ToolbarCell::leadingSeparator).isEmpty());
    // One unit wide and centred on 680, with 12 units free above and, since 12 + 72 = 84, 12
    // below.
    QCOMPARE(ToolbarMetrics::separatorLine(ToolbarCell::trailingSeparator), QRectF(679.5, 12, 1, 72));
    QCOMPARE(ToolbarMetrics::updateBadgeRect(), QRectF(854, 14, 14, 14));
    QCOMPARE(ToolbarMetrics::ink(), QColor::fromRgbF(0.43f, 0.43f, 0.43f));
}

void ToolbarMetricsTest::panelPointToCanvas_data()
{
    QTest::addColumn<qreal>("panelWidth");
    QTest::addColumn<QPointF>("inPanel");
    QTest::addColumn<std::optional<QPointF>>("canvas");
    QTest::addColumn<bool>("drag");
    // The panel is 418.2 wide: 394.2 for the toolbar and 12 of padding on either side. The
    // toolbar's own corner is thus at (12, 12).
    QTest::newRow("toolbar's top-left corner") << 418.2 << QPointF(12, 12) << std::optional(QPointF(0, 0)) << true;
    QTest::newRow("toolbar's bottom-right corner")
        << 418.2 << QPointF(406.2, 55.2) << std::optional(QPointF(876, 96)) << true;
    // At a scale of 0.45, 18 / 0.45 = 40 and 21.6 / 0.45 = 48.
    QTest::newRow("on the Hide button") << 418.2 << QPointF(12 + 18, 12 + 21.6) << std::optional(QPointF(40, 48))
                                        << false;
    // A point outside the toolbar still has canvas coordinates, here (4 - 12) / 0.45 = -17.78, but
    // it is no drag point.
    QTest::newRow("in the padding") << 418.2 << QPointF(4, 30) << std::optional(QPointF(-17.777777, 40)) << false;
    // A wider panel keeps the toolbar at its trailing side, at its full width.
    QTest::newRow("wide panel") << 518.2 << QPointF(112, 12) << std::optional(QPointF(0, 0)) << true;
    // The toolbar gets 100 - 24 = 76, so 38 is halfway across and maps to 438, on the Zezurezez
    // button. The height is not squeezed: 21.6 / 0.45 = 48.
    QTest::newRow("narrow panel squeezes the toolbar")
        << 100.0 << QPointF(12 + 38, 12 + 21.6) << std::optional(QPointF(438, 48)) << false;
    // The padding takes 2 * 12 = 24, which leaves a width of zero and nothing to divide by, so
    // there is no canvas point.
    QTest::newRow("no room for a toolbar") << 24.0 << QPointF(12, 12) << std::optional<QPointF>() << false;
    QTest::newRow("no width") << 0.0 << QPointF(0, 0) << std::optional<QPointF>() << false;
    QTest::newRow("not a number") << std::numeric_limits<qreal>::quiet_NaN() << QPointF(0, 0)
                                  << std::optional<QPointF>() << false;
}

void ToolbarMetricsTest::panelPointToCanvas()
{
    QFETCH(qreal, panelWidth);
    QFETCH(QPointF, inPanel);
    QFETCH(std::optional<QPointF>, canvas);
    QFETCH(bool, drag);
    const std::optional<QPointF> actual = ToolbarMetrics::panelPointToCanvas(inPanel, panelWidth);
    // Comes first because the coordinates are read only when a point is expected; this makes sure
    // that there is one.
    QCOMPARE(actual.has_value(), canvas.has_value());
    if (canvas) {
        // The expected values are typed with a limited number of decimals and the mapping divides,
        // so they are compared with a tolerance.
        QVERIFY2(std::abs(actual->x() - canvas->x()) < 1e-4 && std::abs(actual->y() - canvas->y()) < 1e-4,
                 qPrintable(QStringLiteral("%1, %2").arg(actual->x()).arg(actual->y())));
    }
    // The panel's hit test must agree with the mapping, and it answers false where no canvas point
    // exists.
    QCOMPARE(ToolbarMetrics::isPanelDragPoint(inPanel, panelWidth), drag);
}

void ToolbarMetricsTest::toolbarMapping()
{
    // Stretched across only: the height scale stays 0.45 whatever the width.
    QCOMPARE(ToolbarMetrics::toToolbar(QRectF(0, 0, 876, 96), 394.2), QRectF(0, 0, 394.2, 43.2));
    QCOMPARE(ToolbarMetrics::toToolbar(QRectF(0, 0, 876, 96), 788.4), QRectF(0, 0, 788.4, 43.2));
    QCOMPARE(ToolbarMetrics::toCanvas(QPointF(394.2, 43.2), 394.2), std::optional(QPointF(876, 96)));
    // At twice the width the scale across is 788.4 / 876 = 0.9, so 394.2 maps to 438, while 43.2 /
    // 0.45 is still 96.
    QCOMPARE(ToolbarMetrics::toCanvas(QPointF(394.2, 43.2), 788.4), std::optional(QPointF(438, 96)));
    // A width of zero or less gives no point instead of a division by it.
    QCOMPARE(ToolbarMetrics::toCanvas(QPointF(1, 1), 0), std::nullopt);
    QCOMPARE(ToolbarMetrics::toCanvas(QPointF(1, 1), -5), std::nullopt);
    // The opposite direction has no empty result to give, so a zero width yields a rectangle
    // without width.
    QVERIFY(ToolbarMetrics::toToolbar(QRectF(0, 0, 876, 96), 0).width() == 0);
}

namespace {

// Describes a signed-in user. Fields not set here keep their defaults, so a row varies just the
// four values that it names.
ToolbarRules::Inputs inputs(ToolMode mode, bool expanded, std::optional<ToolMode> pending, bool busy)
{
    ToolbarRules::Inputs in;
    in.mode = mode;
    in.expanded = expanded;
    in.pendingMode = pending;
    in.busy = busy;
    in.signedIn = true;
    return in;
}

} // namespace

void ToolbarMetricsTest::toolButton_data()
{
    QTest::addColumn<ToolMode>("mode");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<std::optional<ToolMode>>("pending");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<ToolMode>("tool");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("processing");
    const auto r = ToolMode::ravizezu;
    const auto z = ToolMode::zezurezez;
    // A typed empty value, because the column holds an optional mode and std::nullopt is a type of
    // its own.
    const std::optional<ToolMode> none;
    QTest::newRow("collapsed, idle: nothing selected") << r << false << none << false << r << true << false << false;
    QTest::newRow("editor shown: current tool selected") << r << true << none << false << r << true << true << false;
    QTest::newRow("editor shown: other tool not selected") << r << true << none << false << z << true << false << false;
    // With the editor hidden, a pending job is enough to keep its tool selected.
    QTest::newRow("collapsed with a pending job: selected")
        << z << false << std::optional(z) << true << z << true << true << true;
    QTest::newRow("running Zezurezez: spinner") << z << true << std::optional(z) << true << z << true << true << true;
    QTest::newRow("running Zezurezez: Ravizezu disabled")
        << z << true << std::optional(z) << true << r << false << false << false;
    QTest::newRow("pending but not running: no spinner")
        << z << true << std::optional(z) << false << z << true << true << false;
    // The pending job alone blocks the other tool; whether it is running decides the spinner.
    QTest::newRow("pending but not running: other still disabled")
        << z << true << std::optional(z) << false << r << false << false << false;
    // Busy without a job belongs to no tool, so nothing is blocked and no spinner shows.
    QTest::newRow("busy signing in, no job: no spinner") << r << true << none << true << r << true << true << false;
}

void ToolbarMetricsTest::toolButton()
{
    QFETCH(ToolMode, mode);
    QFETCH(bool, expanded);
    QFETCH(std::optional<ToolMode>, pending);
    QFETCH(bool, busy);
    QFETCH(ToolMode, tool);
    QFETCH(bool, enabled);
    QFETCH(bool, selected);
    QFETCH(bool, processing);
    const ToolbarRules::ButtonState state = ToolbarRules::toolButton(inputs(mode, expanded, pending, busy), tool);
    QCOMPARE(state.enabled, enabled);
    QCOMPARE(state.selected, selected);
    QCOMPARE(state.processing, processing);
    // Signed out, the tool buttons work the same.
    ToolbarRules::Inputs signedOut = inputs(mode, expanded, pending, busy);
    // The sign-in state must not enter into this rule, so the whole result has to equal the
    // signed-in one.
    signedOut.signedIn = false;
    QCOMPARE(ToolbarRules::toolButton(signedOut, tool), state);
}

void ToolbarMetricsTest::otherControls_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("capturing");
    QTest::addColumn<bool>("historyShown");
    QTest::addColumn<bool>("settingsShown");
    QTest::addColumn<bool>("captureEnabled");
    QTest::addColumn<bool>("historyEnabled");
    // The rows amount to two rules: capture needs an account, no pending job and no capture under
    // way, while history is blocked by a running capture alone.
    QTest::newRow("signed in, idle") << true << false << false << false << false << true << true;
    QTest::newRow("signed out") << false << false << false << false << false << false << true;
    QTest::newRow("job pending") << true << true << false << false << false << false << true;
    QTest::newRow("capturing") << true << false << true << false << false << false << false;
    QTest::newRow("history and settings shown") << true << false << false << true << true << true << true;
    QTest::newRow("capturing with settings shown") << true << false << true << false << true << false << false;
}

void ToolbarMetricsTest::otherControls()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, pending);
    QFETCH(bool, capturing);
    QFETCH(bool, historyShown);
    QFETCH(bool, settingsShown);
    QFETCH(bool, captureEnabled);
    QFETCH(bool, historyEnabled);
    ToolbarRules::Inputs in;
    in.signedIn = signedIn;
    if (pending)
        in.pendingMode = ToolMode::ravizezu;
    // A pending job is taken as running here; the rows do not tell the two apart.
    in.busy = pending;
    in.capturing = capturing;
    in.historyPresented = historyShown;
    in.settingsPresented = settingsShown;
    // The three values are enabled, selected and processing, in that order. Capture is not shown
    // as selected in any row, even while it runs.
    QCOMPARE(ToolbarRules::capture(in), (ToolbarRules::ButtonState{captureEnabled, false, false}));
    QCOMPARE(ToolbarRules::history(in), (ToolbarRules::ButtonState{historyEnabled, historyShown, false}));
    // Settings stays enabled in each row, signed out and during a capture included.
    QCOMPARE(ToolbarRules::settings(in), (ToolbarRules::ButtonState{true, settingsShown, false}));
}

void ToolbarMetricsTest::taskTip_data()
{
    QTest::addColumn<std::optional<ToolMode>>("pending");
    QTest::addColumn<bool>("editorFrontmost");
    QTest::addColumn<ToolMode>("tool");
    QTest::addColumn<bool>("tip");
    const auto z = ToolMode::zezurezez;
    // The tip needs both conditions: the job belongs to the hovered tool, and the editor is not
    // already in front. Each further row breaks one of them.
    QTest::newRow("pending job's tool, editor behind") << std::optional(z) << false << z << true;
    QTest::newRow("pending job's tool, editor in front") << std::optional(z) << true << z << false;
    QTest::newRow("other tool") << std::optional(z) << false << ToolMode::ravizezu << false;
    QTest::newRow("no job") << std::optional<ToolMode>() << false << z << false;
}

void ToolbarMetricsTest::taskTip()
{
    QFETCH(std::optional<ToolMode>, pending);
    QFETCH(bool, editorFrontmost);
    QFETCH(ToolMode, tool);
    QFETCH(bool, tip);
    ToolbarRules::Inputs in;
    in.pendingMode = pending;
    // Without a job nothing is busy, so the last row describes an idle toolbar.
    in.busy = pending.has_value();
    in.editorFrontmost = editorFrontmost;
    QCOMPARE(ToolbarRules::showsTaskTip(in, tool), tip);
}

// Supplies main for this class, followed by its moc output, which needs the class declared above.
LORVANE_TEST_MAIN(ToolbarMetricsTest)
#include "tst_toolbarmetrics.moc"
