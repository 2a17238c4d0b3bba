// Capture and recognition on a real X server without a compositor: known text in a window is picked with
// mouse events on the overlay, captured once the overlays are gone, and recognised; the overlay shows the
// dimmed screen, and a real Escape key press cancels the pick.
#include "text/capture/CaptureRegionSelection.h"
#include "text/capture/ScreenOCR.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "platform/linux/DesktopAppearance.h"

#include "support/Await.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <QCoroTask>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

// One English and one Ukrainian line, so a single picture has to be read in both scripts.
const QStringList kLines{QStringLiteral("Quarterly results arrive on Monday"),
                         QStringLiteral("Звіт надійде у понеділок")};

struct RunningCapture
{
    struct State
    {
        // Empty until the capture settles. After that a cancelled capture is a value with an empty
        // optional inside, and a failed one is an error.
        std::optional<test::Outcome<std::optional<CapturedImage>>> outcome;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    RunningCapture()
    {
        // The callback shares ownership of the state, so a capture that ends after its test still
        // has somewhere valid to write.
        QCoro::connect(test::settle(ScreenOCR::capture()), qApp,
                       [state = state](test::Outcome<std::optional<CapturedImage>> settled) {
                           state->outcome = std::move(settled);
                       });
    }
    bool done() const { return state->outcome.has_value(); }
    // To be called only once done() is true, as the optional is dereferenced unchecked.
    const test::Outcome<std::optional<CapturedImage>>& outcome() const { return *state->outcome; }
};

} // namespace

class TestScreenCaptureX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Other platform plugins have no X server behind them, so the pixel and key checks below
        // would mean nothing there.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(ScreenOCR::screenCaptureAllowed());
        // The test platform with one part exchanged: the appearance is the DesktopAppearance from
        // the Linux platform code.
        Platform platform = testPlatform();
        platform.appearance = std::make_shared<DesktopAppearance>();
        Platform::install(platform);
    }

    void cleanupTestCase() { Platform::install({}); }

    void cleanup()
    {
        for (CaptureRegionSelection* view : overlays())
            view->cancelOperation();
        QTRY_VERIFY(overlays().isEmpty());
    }

    void capturesAndRecognisesPickedText()
    {
        TextWindow window(kLines);
        window.move(300, 250);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect text = window.textOnScreen();
        // An exposed window need not have its pixels on the screen yet. This waits for the white
        // margin to be really there, since the dimming is measured on the same point later.
        QTRY_COMPARE(screenPixel(text.topLeft() + QPoint(2, 2)), QColor(Qt::white));
        QCursor::setPos(text.center());

        RunningCapture capture;
        QTRY_COMPARE(overlays().size(), QGuiApplication::screens().size());
        // There may be several screens; the drag has to go to the overlay on the one that shows
        // the text.
        QScreen* screen = QGuiApplication::screenAt(text.center());
        CaptureRegionSelection* view = nullptr;
        for (CaptureRegionSelection* overlay : overlays()) {
            if (overlay->window()->geometry() == screen->geometry())
                view = overlay;
        }
        QVERIFY(view);
        QCOMPARE(view->window()->geometry(), screen->geometry());

        // Without a compositor the overlay shows the screen as it was, dimmed, rather than black.
        const int dimmed = qRound(255 * (1 - 0.22));
        // White under 22% black is 199. The pixel is read back from the X server, with a
        // difference of 2 allowed.
        QTRY_VERIFY2(std::abs(screenPixel(text.topLeft() + QPoint(2, 2)).red() - dimmed) <= 2,
                     qPrintable(screenPixel(text.topLeft() + QPoint(2, 2)).name()));

        // The text's rectangle is in global coordinates and the overlay counts from its screen's
        // corner, so the screen's origin is subtracted.
        const QPoint from = text.topLeft() - screen->geometry().topLeft();
        // QRect::bottomRight lies one short of the true edge: 100 wide from 0 ends at 99. Adding 1
        // makes the selection exactly as large as the text's rectangle, which the size check below
        // needs.
        const QPoint to = text.bottomRight() + QPoint(1, 1) - screen->geometry().topLeft();
        sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);

        // Longer than the usual five seconds, to leave a slow machine time for the capture.
        QTRY_VERIFY_WITH_TIMEOUT(capture.done(), 20000);
        QVERIFY(!capture.outcome().error);
        QVERIFY(capture.outcome().value && *capture.outcome().value);
        // The first star opens the settled value, the second the image inside it; the check above
        // covers both.
        const CapturedImage& captured = **capture.outcome().value;
        QVERIFY(overlays().isEmpty());
        QCOMPARE(captured.image.size(), text.size() * screen->devicePixelRatio());
        // Taken after the overlays left: the margin is the window's white, not the dimmed overlay.
        QCOMPARE(QColor(captured.image.pixel(1, 1)), QColor(Qt::white));
        // The bytes handed on must be a complete PNG of the same size as the image next to them.
        QImage decoded;
        QVERIFY(decoded.loadFromData(captured.data, "PNG"));
        QCOMPARE(decoded.size(), captured.image.size());

        const auto recognised = test::await(ScreenOCR::recognize(captured.data));
        QVERIFY(recognised.value);
        QCOMPARE(recognised.value->text, kLines.join(QLatin1Char('\n')));
    }

    void escapeKeyCancels()
    {
        // Puts the pointer on a known screen, as the overlay under it is the one that takes the
        // keyboard.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
        RunningCapture capture;
        QTRY_COMPARE(overlays().size(), QGuiApplication::screens().size());
        // A real key press through the X server: it reaches the overlay only if the overlay has the keyboard.
        QTRY_VERIFY(QApplication::focusWidget() && overlays().contains(QApplication::focusWidget()));
        // Blocks until xdotool has ended. The key event then waits in the connection to the X
        // server until the next line runs the event loop.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(capture.done());
        QVERIFY(!capture.outcome().error);
        QVERIFY(capture.outcome().value);
        QVERIFY(!*capture.outcome().value);
        QVERIFY(overlays().isEmpty());
    }
};

LORVANE_TEST_MAIN(TestScreenCaptureX11)
#include "tst_screencapture_x11.moc"
