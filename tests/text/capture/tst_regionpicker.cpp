// The screen region picker without a real screen: the pixel size of a region, the overlay's mouse and key
// handling, and a whole pick over two screens of different scale (the offscreen platform's screens).
#include "text/capture/CaptureRegionSelection.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include "support/Await.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

using namespace lorvane;

namespace {

using test::overlays;
using test::sendMouse;

// Both screens of the offscreen platform this test configures, side by side; the right one at scale 2.
const QRect kLeftScreen(0, 0, 800, 600);
// The two screens touch at x = 800. Both rectangles are in Qt's logical coordinates, because the
// tests compare them directly with window and screen geometry.
const QRect kRightScreen(800, 0, 640, 480);

// Points are in the overlay's own coordinates, here and in the two helpers below.
void press(QWidget* view, QPointF point)
{
    sendMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton);
}
void dragTo(QWidget* view, QPointF point)
{
    sendMouse(view, QEvent::MouseMove, point, Qt::LeftButton);
}
// In Qt a release event no longer counts the released button among those held, hence NoButton
// where the press and the move pass the left button.
void release(QWidget* view, QPointF point)
{
    sendMouse(view, QEvent::MouseButtonRelease, point, Qt::NoButton);
}

// A view with a recording completion.
struct RecordingView
{
    // The completion set below captures this, so the object must stay where it was built. The
    // widget member already rules out copying it.
    CaptureRegionSelection view;
    // One entry per call of the completion: a rectangle for a finished selection, an empty
    // optional for a cancelled one. An empty list means the completion has not been called yet.
    QList<std::optional<QRectF>> calls;

    RecordingView()
    {
        // The drag rows count on this size: selections are cut off at x = 400 and y = 300.
        view.resize(400, 300);
        view.setCompletion([this](std::optional<QRectF> rect) { calls.append(rect); });
    }
};

// Compares the geometry of the window, since a view's own geometry is relative to its parent.
// Gives null when no overlay covers exactly this screen, so callers check the result before using
// it.
CaptureRegionSelection* overlayOn(const QRect& screen)
{
    for (CaptureRegionSelection* view : overlays()) {
        if (view->window()->geometry() == screen)
            return view;
    }
    return nullptr;
}

// Matches the whole rectangle, so it finds a screen only while the platform's configuration agrees
// with the constants above.
QScreen* screenAt(const QRect& geometry)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry() == geometry)
            return screen;
    }
    return nullptr;
}

// A pick running in the background, with its result once it ends. The result lands in shared state, so a
// pick that ends after its test cannot write into the next test's.
struct RunningPick
{
    struct State
    {
        // Three layers: the outer optional is empty until the pick settles, the Outcome holds a
        // value or an error, and the inner optional is empty when the pick was cancelled.
        std::optional<test::Outcome<std::optional<CapturedRegion>>> outcome;
        // Counted rather than flagged, so that a pick reporting twice shows up as 2.
        int results = 0;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    RunningPick()
    {
        // The constructor returns while the pick is still running, and the result arrives later
        // through the event loop. The lambda holds its own reference to the state and not this, so
        // it may run after the RunningPick is gone.
        QCoro::connect(test::settle(CaptureRegionSelection::select()), qApp,
                       [state = state](test::Outcome<std::optional<CapturedRegion>> settled) {
                           state->outcome = std::move(settled);
                           ++state->results;
                       });
    }
    int results() const { return state->results; }
    // Valid only once results() is at least 1; before that the optional is empty and must not be
    // dereferenced.
    const test::Outcome<std::optional<CapturedRegion>>& outcome() const { return *state->outcome; }
};

} // namespace

class TestRegionPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The offscreen platform has no compositing manager: the overlays show a screenshot beneath them.
    void initTestCase() { Platform::install(testPlatform()); }
    void cleanupTestCase() { Platform::install({}); }

    // Every test starts with the pointer on the left screen; a test that needs it elsewhere moves
    // it before starting its pick.
    void init() { QCursor::setPos(kLeftScreen.center()); }

    void cleanup()
    {
        // Nothing of one pick may leak into the next, not even after a failure.
        for (CaptureRegionSelection* view : overlays())
            view->cancelOperation();
        // Cancelling a view may take a few turns of the event loop to clear the overlays, so this
        // polls.
        QTRY_VERIFY(overlays().isEmpty());
        // Widgets handed to deleteLater are destroyed here and now, not in the middle of the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void pixelSize_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("expected");
        // At scale 2 this is 8000 × 6000, or 48 million pixels. Halving both sides gives exactly
        // 12 million.
        QTest::newRow("under both caps") << QRectF(0, 0, 4000, 3000) << 2.0 << QSize(4000, 3000);
        // 6000 × 6000 is 36 million pixels, three times 12 million, so each side shrinks by the
        // square root of 3: 6000 / 1.732 is 3464.
        QTest::newRow("pixel count capped") << QRectF(0, 0, 3000, 3000) << 2.0 << QSize(3464, 3464);
        // The long side goes from 20000 to 12000, a factor of 0.6, and the short side follows from
        // 10 to 6.
        QTest::newRow("long side capped") << QRectF(0, 0, 20000, 10) << 1.0 << QSize(12000, 6);
        // 0.4 points at scale 2 is 0.8 of a pixel; neither side may drop below 1.
        QTest::newRow("tiny region") << QRectF(0, 0, 0.4, 0.4) << 2.0 << QSize(1, 1);
        QTest::newRow("scale below 1 counts as 1") << QRectF(0, 0, 100, 50) << 0.5 << QSize(100, 50);
        // 100.7 × 1.5 is 151.05 and 20.2 × 1.5 is 30.3, which give 151 and 30. The fractional
        // origin adds no extra pixel.
        QTest::newRow("fractional points") << QRectF(10.5, 3, 100.7, 20.2) << 1.5 << QSize(151, 30);
        QTest::newRow("empty rectangle") << QRectF() << 2.0 << QSize(1, 1);
        QTest::newRow("origin does not matter") << QRectF(-1920, 400, 300, 200) << 2.0 << QSize(600, 400);
    }

    void pixelSize()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, scale);
        QFETCH(QSize, expected);
        QCOMPARE(CaptureRegionSelection::pixelSize(rect, scale), expected);
    }

    void drag_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<bool>("finishes");
        QTest::newRow("down and right") << QPointF(10, 20) << QPointF(110, 70) << QRectF(10, 20, 100, 50) << true;
        QTest::newRow("up and left") << QPointF(110, 70) << QPointF(10, 20) << QRectF(10, 20, 100, 50) << true;
        // The smallest selection that counts: 4 points on both sides, the limit itself included.
        QTest::newRow("exactly 4 by 4") << QPointF(10, 10) << QPointF(14, 14) << QRectF(10, 10, 4, 4) << true;
        // One side below 4 is enough to refuse the drag, however long the other one is.
        QTest::newRow("3 wide is too narrow") << QPointF(10, 10) << QPointF(13, 60) << QRectF(10, 10, 3, 50) << false;
        QTest::newRow("3 high is too low") << QPointF(10, 10) << QPointF(60, 13) << QRectF(10, 10, 50, 3) << false;
        // The view ends at (400, 300), so from (350, 250) there are 50 points left each way,
        // wherever the pointer goes beyond that.
        QTest::newRow("past the bottom right edge")
            << QPointF(350, 250) << QPointF(900, 700) << QRectF(350, 250, 50, 50) << true;
        QTest::newRow("past the top left edge")
            << QPointF(30, 40) << QPointF(-100, -100) << QRectF(0, 0, 30, 40) << true;
    }

    void drag()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRectF, selection);
        QFETCH(bool, finishes);
        RecordingView recording;
        press(&recording.view, from);
        // The press fixes the starting corner at once, but there is no selection until the pointer
        // moves.
        QCOMPARE(recording.view.start(), std::optional(from));
        QCOMPARE(recording.view.selection(), QRectF());
        // A stop halfway makes sure that the selection follows the latest move and does not keep
        // the first one.
        dragTo(&recording.view, (from + to) / 2);
        dragTo(&recording.view, to);
        QCOMPARE(recording.view.selection(), selection);
        // Moving alone must not finish the pick; the completion waits for the release.
        QVERIFY(recording.calls.isEmpty());
        release(&recording.view, to);
        // The selection stays in place after the release, even when it was too small to finish.
        QCOMPARE(recording.view.selection(), selection);
        if (finishes)
            QCOMPARE(recording.calls, QList<std::optional<QRectF>>{selection});
        else
            QVERIFY(recording.calls.isEmpty());
    }

    // The last move leaves a selection of 2 by 2, which would be refused. The release at (50, 40)
    // makes it 40 by 30, so the pick finishes with that.
    void releasePointDecides()
    {
        RecordingView recording;
        press(&recording.view, QPointF(10, 10));
        dragTo(&recording.view, QPointF(12, 12));
        release(&recording.view, QPointF(50, 40));
        QCOMPARE(recording.calls, QList<std::optional<QRectF>>{QRectF(10, 10, 40, 30)});
    }

    void smallDragLeavesOverlayForAnother()
    {
        RecordingView recording;
        press(&recording.view, QPointF(10, 10));
        release(&recording.view, QPointF(13, 60));
        QVERIFY(recording.calls.isEmpty());
        // A new press drops the 3 by 50 selection left by the first try and starts again from its
        // own point.
        press(&recording.view, QPointF(100, 100));
        QCOMPARE(recording.view.selection(), QRectF());
        release(&recording.view, QPointF(104, 104));
        QCOMPARE(recording.calls, QList<std::optional<QRectF>>{QRectF(100, 100, 4, 4)});
    }

    // Moves and releases without a press before them must leave no start, no selection and no
    // call.
    void nothingWithoutPress()
    {
        RecordingView recording;
        dragTo(&recording.view, QPointF(200, 200));
        release(&recording.view, QPointF(300, 250));
        QVERIFY(!recording.view.start());
        QCOMPARE(recording.view.selection(), QRectF());
        QVERIFY(recording.calls.isEmpty());
    }

    void otherButtonsDoNotDrag()
    {
        RecordingView recording;
        // Built by hand because the helpers above send the left button. The arguments are local
        // position, global position, the button pressed, the buttons held and the modifiers.
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::RightButton, Qt::RightButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&recording.view, &down);
        QVERIFY(!recording.view.start());
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("cancels");
        QTest::newRow("escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("return") << int(Qt::Key_Return) << false;
        QTest::newRow("letter") << int(Qt::Key_A) << false;
    }

    // The key arrives in the middle of a drag, with a selection of 50 by 50 already large enough
    // to finish. Escape must still report a cancelled pick, while other keys leave the drag alone.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, cancels);
        RecordingView recording;
        press(&recording.view, QPointF(10, 10));
        dragTo(&recording.view, QPointF(60, 60));
        QTest::keyClick(&recording.view, Qt::Key(key));
        if (cancels)
            QCOMPARE(recording.calls, QList<std::optional<QRectF>>{std::nullopt});
        else
            QVERIFY(recording.calls.isEmpty());
    }

    void cancelCommandCancels()
    {
        RecordingView recording;
        recording.view.cancelOperation();
        // The expected list has one entry, an empty optional. That is different from an empty
        // list, which would mean no call.
        QCOMPARE(recording.calls, QList<std::optional<QRectF>>{std::nullopt});
    }

    void withoutCompletionNothingHappens()
    {
        CaptureRegionSelection view;
        view.resize(100, 100);
        press(&view, QPointF(10, 10));
        release(&view, QPointF(60, 60));
        QTest::keyClick(&view, Qt::Key_Escape);
        view.cancelOperation();
        // The release, Escape and the cancel had no completion to call, and none of them cleared
        // the selection.
        QCOMPARE(view.selection(), QRectF(10, 10, 50, 50));
    }

    // Over the screen as it was: dimmed everywhere but inside the selection, with the hint pill on top.
    void drawing()
    {
        CaptureRegionSelection view;
        view.resize(400, 300);
        // A white background turns the grey value of a pixel into a direct measure of the dimming.
        QPixmap screen(400, 300);
        screen.fill(Qt::white);
        view.setBackground(screen);
        press(&view, QPointF(100, 120));
        dragTo(&view, QPointF(300, 220));
        // Draws the view into an image without showing it.
        const QImage image = view.grab().toImage();
        // Black at 22% over white leaves 255 × 0.78 = 198.9, rounded to 199. The checks allow a
        // difference of 1 for rounding while blending.
        const int dimmed = qRound(255 * (1 - 0.22));
        const auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
        QVERIFY(std::abs(grey(20, 280) - dimmed) <= 1);
        QVERIFY(std::abs(grey(200, 20) - dimmed) <= 1);
        // The selection covers x from 100 to 300 and y from 120 to 220, so this is its middle,
        // left at full white.
        QCOMPARE(grey(200, 170), 255);
        // The column at x = 100 already belongs to the selection; two pixels further left the
        // dimming is back.
        QCOMPARE(grey(100, 170), 255);
        QVERIFY(std::abs(grey(98, 170) - dimmed) <= 1);
        // The pill, between its top edge and the text, is nearly black.
        QVERIFY2(grey(200, 40) < 80, qPrintable(QString::number(grey(200, 40))));
    }

    void overlayCoversEveryScreen_data()
    {
        QTest::addColumn<QRect>("pointerScreen");
        QTest::newRow("pointer on the left screen") << kLeftScreen;
        QTest::newRow("pointer on the right screen") << kRightScreen;
    }

    void overlayCoversEveryScreen()
    {
        QFETCH(QRect, pointerScreen);
        // Set before the pick starts, so that the overlays find the pointer there when they choose
        // which of them gets the keyboard.
        QCursor::setPos(pointerScreen.center());
        RunningPick pick;
        QTRY_COMPARE(overlays().size(), 2);
        for (const QRect& screen : {kLeftScreen, kRightScreen}) {
            CaptureRegionSelection* view = overlayOn(screen);
            QVERIFY(view);
            // The view fills its window completely, so points in the view are points on that
            // screen counted from its top left corner.
            QCOMPARE(view->rect(), QRect(QPoint(), screen.size()));
            const Qt::WindowFlags flags = view->window()->windowFlags();
            QVERIFY(flags & Qt::FramelessWindowHint);
            QVERIFY(flags & Qt::WindowStaysOnTopHint);
            QCOMPARE(view->window()->windowTitle(), QStringLiteral("Select an area"));
            QCOMPARE(view->accessibleName(), QStringLiteral("Drag to select text. Press Escape to cancel."));
            QCOMPARE(view->cursor().shape(), Qt::CrossCursor);
        }
        // Only the overlay under the pointer takes the keyboard.
        QTRY_COMPARE(QApplication::focusWidget(), overlayOn(pointerScreen));
        // Ends the pick inside this test and waits for its result, so that nothing is left
        // running.
        overlayOn(pointerScreen)->cancelOperation();
        QTRY_COMPARE(pick.results(), 1);
    }

    void pickOnOneScreenClosesAll_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<double>("scale");
        QTest::newRow("left screen") << kLeftScreen << 1.0;
        QTest::newRow("right screen at scale 2") << kRightScreen << 2.0;
    }

    void pickOnOneScreenClosesAll()
    {
        QFETCH(QRect, screen);
        QFETCH(double, scale);
        // The pointer is on the left screen in both rows, so the second row also shows that a pick
        // works on a screen without the pointer.
        RunningPick pick;
        QTRY_COMPARE(overlays().size(), 2);
        CaptureRegionSelection* view = overlayOn(screen);
        QVERIFY(view);
        // Taken while the overlays still exist. A QPointer turns null when its widget is deleted,
        // which the end of the test waits for.
        const QList<QPointer<QWidget>> panels{overlayOn(kLeftScreen)->window(), overlayOn(kRightScreen)->window()};
        press(view, QPointF(20, 30));
        dragTo(view, QPointF(220, 130));
        release(view, QPointF(220, 130));

        QTRY_COMPARE(pick.results(), 1);
        QVERIFY(!pick.outcome().error);
        // The rectangle is relative to its own screen and in logical points: the right screen's
        // offset of 800 is not added, and its scale of 2 is passed on separately.
        const CapturedRegion expected{QRectF(20, 30, 200, 100), CaptureRegionSelection::displayNumber(screenAt(screen)),
                                      scale};
        QVERIFY(pick.outcome().value);
        QCOMPARE(*pick.outcome().value, std::optional(expected));
        QCOMPARE(CaptureRegionSelection::screenWithNumber(expected.displayID), screenAt(screen));
        // Checked without waiting: by the time the result arrives the overlays must be gone, or a
        // capture made next would show them.
        QVERIFY(overlays().isEmpty());
        for (const QPointer<QWidget>& panel : panels)
            QVERIFY(!panel || !panel->isVisible());
        // Hidden at once, deleted later: the deletion needs the event loop, hence the wait.
        QTRY_VERIFY(!panels.at(0) && !panels.at(1));
    }

    void endsWithoutRegion_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape on the key overlay") << QStringLiteral("escape");
        QTest::newRow("an overlay closed from outside") << QStringLiteral("close");
        QTest::newRow("an overlay hidden from outside") << QStringLiteral("hide");
    }

    void endsWithoutRegion()
    {
        QFETCH(QString, how);
        RunningPick pick;
        QTRY_COMPARE(overlays().size(), 2);
        if (how == QLatin1String("escape")) {
            // The key goes to whichever widget has the focus, so an overlay must have taken it
            // first.
            QTRY_VERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            // The pointer is on the left screen, so this closes the overlay without the keyboard.
            // Losing that one must still end the whole pick.
            overlayOn(kRightScreen)->window()->close();
        } else {
            overlayOn(kRightScreen)->window()->hide();
        }
        QTRY_COMPARE(pick.results(), 1);
        QVERIFY(!pick.outcome().error);
        QVERIFY(pick.outcome().value);
        // A cancelled pick is a result and not an error: the value is there, and the region inside
        // it is empty.
        QVERIFY(!*pick.outcome().value);
        QVERIFY(overlays().isEmpty());
    }

    void resumesOnce()
    {
        RunningPick pick;
        QTRY_COMPARE(overlays().size(), 2);
        CaptureRegionSelection* left = overlayOn(kLeftScreen);
        CaptureRegionSelection* right = overlayOn(kRightScreen);
        // Copies, so they can still be called after the first call has ended the pick and taken
        // the overlays away.
        const CaptureRegionSelection::Completion leftDone = left->completion();
        const CaptureRegionSelection::Completion rightDone = right->completion();
        // The first call decides. The empty answer from the other screen and the second rectangle
        // from this one must both be ignored.
        leftDone(QRectF(0, 0, 10, 10));
        rightDone(std::nullopt);
        leftDone(QRectF(5, 5, 10, 10));
        QTRY_COMPARE(pick.results(), 1);
        // Gives a wrong second result time to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(pick.results(), 1);
        QCOMPARE(pick.outcome().value->value().rect, QRectF(0, 0, 10, 10));
    }
};

// The order matters: the platform plugin reads its configuration while QApplication is
// constructed, so the file has to be written and the environment set before that.
static int runRegionPickerTest(int argc, char** argv)
{
    // Two screens, the second to the right at twice the pixel density.
    QTemporaryDir directory;
    const QString config = directory.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The numbers come from the constants, so the screens and the rectangles the tests look for
    // cannot drift apart.
    file.write(QStringLiteral(R"({"screens": [
        {"name": "Left", "x": %1, "y": %2, "width": %3, "height": %4, "logicalDpi": 96, "dpr": 1},
        {"name": "Right", "x": %5, "y": %6, "width": %7, "height": %8, "logicalDpi": 96, "dpr": 2}]})")
                   .arg(kLeftScreen.x())
                   .arg(kLeftScreen.y())
                   .arg(kLeftScreen.width())
                   .arg(kLeftScreen.height())
                   .arg(kRightScreen.x())
                   .arg(kRightScreen.y())
                   .arg(kRightScreen.width())
                   .arg(kRightScreen.height())
                   .toUtf8());
    // Closing writes out what is still buffered; otherwise the plugin could find an incomplete
    // file.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication application(argc, argv);
    TestRegionPicker test;
    return QTest::qExec(&test, argc, argv);
}
LORVANE_TEST_FUNCTION(runRegionPickerTest)

#include "tst_regionpicker.moc"
