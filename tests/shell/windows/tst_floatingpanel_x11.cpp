// The panel on a real X server with a window manager: it moves with the pointer, never takes the focus from
// the application the user works in, and stays where it was put when its content changes.
#include "shell/windows/FloatingPanel.h"

#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QWindow>
#include <QtTest>

#include <signal.h>

using namespace lorvane;
using namespace lorvane::test;

namespace {

struct Panel
{
    FloatingPanel panel;
    QWidget* content = new QWidget;
    QPushButton* button = new QPushButton(QStringLiteral("Tool"), content);
    int clicks = 0;
    int finishedDrags = 0;

    explicit Panel(QPoint origin)
    {
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(200, 20, 120, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        panel.setContentView(content);
        // The leading 40 units of the canvas drag the panel.
        panel.dragZone = [](qreal x, qreal) { return x >= 0 && x < 40; };
        panel.didFinishDrag = [this] { ++finishedDrags; };
        panel.setFrame(QRectF(QPointF(origin), QSizeF(FloatingPanel::kWidth, FloatingPanel::kHeight)));
        panel.show();
    }

    /// The X server and Qt (the widget, and the window that maps points to the screen) all have the panel on
    /// its frame.
    bool settled()
    {
        return QTest::qWaitFor(
            [&] {
                return realPosition(panel) == panel.frame().topLeft() && panel.geometry() == panel.frame() &&
                       panel.mapToGlobal(QPoint(0, 0)) == panel.frame().topLeft();
            },
            5000);
    }
};

} // namespace

class FloatingPanelX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dragMovesByExactlyThePointersMovement();
    void clickLeavesTheOtherApplicationActive();
    void keyboardRequestLendsTheFocusOnce();
    void keyboardRequestOutlastsABusyWindowManager();
    void staysPutWhenItsContentChanges();
};

void FloatingPanelX11Test::dragMovesByExactlyThePointersMovement()
{
    Panel p(QPoint(400, 500));
    QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
    QVERIFY(p.settled());
    const QPoint start = p.panel.frame().topLeft();
    const QPoint grip = start + QPoint(20, 34);
    xdotool({"mousemove", "--sync", QString::number(grip.x()), QString::number(grip.y())});
    xdotool({"mousedown", "1"});
    QTRY_VERIFY(p.panel.isDragging());
    const QPoint movement(137, -211);
    for (const QPoint step : {QPoint(10, -3), QPoint(60, -100), movement}) {
        const QPoint at = grip + step;
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        QTRY_COMPARE(p.panel.frame().topLeft(), start + step);
    }
    xdotool({"mouseup", "1"});
    QTRY_COMPARE(p.finishedDrags, 1);
    QCOMPARE(p.panel.frame().topLeft(), start + movement);
    QTRY_COMPARE(realPosition(p.panel), start + movement);
    QCOMPARE(p.clicks, 0);
}

void FloatingPanelX11Test::clickLeavesTheOtherApplicationActive()
{
    SelectionHelper other({QStringLiteral("Text the user works on")});
    QVERIFY(other.ready());
    const QString otherWindow = xdotool({"getactivewindow"});
    QCOMPARE(xdotool({"getactivewindow", "getwindowpid"}).toLongLong(), qint64(other.pid()));

    Panel p(QPoint(700, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
    QVERIFY(p.settled());
    QCOMPARE(xdotool({"getactivewindow"}), otherWindow);

    const QPoint centre = p.button->mapToGlobal(p.button->rect().center());
    xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
    // The click goes to the button only once the pointer has entered it.
    QTRY_VERIFY(p.button->underMouse());
    xdotool({"click", "1"});
    QTRY_COMPARE(p.clicks, 1);
    // Give the window manager the time a focus change would take, then check it made none.
    QTest::qWait(300);
    QCOMPARE(xdotool({"getactivewindow"}), otherWindow);
    QVERIFY(!p.panel.isActiveWindow());
    QCOMPARE(other.state().value(QStringLiteral("text")).toString(), QStringLiteral("Text the user works on"));
}

// Asked for from the keyboard, the panel takes the focus and its control runs by key; once the person is back
// in the other application, a click on the panel leaves the focus there again.
void FloatingPanelX11Test::keyboardRequestLendsTheFocusOnce()
{
    SelectionHelper other({QStringLiteral("Text the user works on")});
    QVERIFY(other.ready());
    const QString otherWindow = xdotool({"getactivewindow"});

    Panel p(QPoint(700, 300));
    p.button->setFocusPolicy(Qt::TabFocus);
    QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
    QVERIFY(p.settled());
    QCOMPARE(xdotool({"getactivewindow"}), otherWindow);

    p.panel.takeKeyboard();
    QTRY_COMPARE(xdotool({"getactivewindow"}), QString::number(p.panel.winId()));
    QTRY_VERIFY(p.button->hasFocus());
    xdotool({"key", "space"});
    QTRY_COMPARE(p.clicks, 1);
    xdotool({"key", "Escape"});
    QVERIFY(p.panel.isVisible());

    xdotool({"windowactivate", otherWindow});
    QTRY_COMPARE(xdotool({"getactivewindow"}), otherWindow);
    QTRY_VERIFY(!p.panel.holdsKeyboard());
    QVERIFY(p.panel.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);

    const QPoint centre = p.button->mapToGlobal(p.button->rect().center());
    xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
    QTRY_VERIFY(p.button->underMouse());
    xdotool({"click", "1"});
    QTRY_COMPARE(p.clicks, 2);
    // Give the window manager the time a focus change would take, then check it made none.
    QTest::qWait(300);
    QCOMPARE(xdotool({"getactivewindow"}), otherWindow);
    QVERIFY(!p.panel.isActiveWindow());
    QCOMPARE(other.state().value(QStringLiteral("text")).toString(), QStringLiteral("Text the user works on"));
}

// The request comes as the tray menu closes. Qt counts the panel active as soon as it asks for the focus, and
// takes that back a tenth of a second after the menu let go of the keyboard when the window manager has not
// answered yet, as a busy one does not: when the answer comes, the panel still takes the keyboard.
void FloatingPanelX11Test::keyboardRequestOutlastsABusyWindowManager()
{
    const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("LORVANE_WINDOW_MANAGER_PID"));
    if (windowManager <= 0)
        QSKIP("the session does not say which process its window manager is");

    Panel p(QPoint(700, 300));
    p.button->setFocusPolicy(Qt::TabFocus);
    QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
    QVERIFY(p.settled());

    QMenu menu;
    menu.addAction(QStringLiteral("Show"));
    menu.popup(QPoint(300, 300));
    // The menu holds the keyboard once the X server has told Qt so.
    QTRY_VERIFY(menu.windowHandle() && QGuiApplication::focusWindow() == menu.windowHandle());

    bool countedActive = false;
    const QMetaObject::Connection watch =
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                [&](QWindow* window) { countedActive = countedActive || window == p.panel.windowHandle(); });
    ::kill(windowManager, SIGSTOP);
    const auto resume = qScopeGuard([&] { ::kill(windowManager, SIGCONT); });
    menu.hide();
    p.panel.takeKeyboard();
    QTRY_VERIFY_WITH_TIMEOUT(countedActive && !QGuiApplication::focusWindow(), LORVANE_AWAIT_MS);
    disconnect(watch);
    // What the loss left queued has run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(p.panel.holdsKeyboard());

    ::kill(windowManager, SIGCONT);
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({"getwindowfocus"}), QString::number(p.panel.winId()), LORVANE_AWAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(p.panel.isActiveWindow() && p.button->hasFocus(), LORVANE_AWAIT_MS);
    xdotool({"key", "space"});
    QTRY_COMPARE(p.clicks, 1);
}

void FloatingPanelX11Test::staysPutWhenItsContentChanges()
{
    Panel p(QPoint(900, 700));
    QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
    QVERIFY(p.settled());
    const QPoint origin = p.panel.frame().topLeft();

    // The hosted view asks for more room: the panel keeps its frame.
    p.content->setMinimumSize(700, 200);
    p.content->updateGeometry();
    QCoreApplication::processEvents();
    QVERIFY(p.settled());
    QCOMPARE(p.panel.frame().topLeft(), origin);

    // A new, larger content and a taller frame at the same place: the real window follows the frame.
    auto* larger = new QWidget;
    larger->setMinimumSize(420, 160);
    p.panel.setContentView(larger);
    p.panel.setFrame(QRectF(QPointF(origin), QSizeF(FloatingPanel::kWidth, 160)));
    QVERIFY(p.settled());
    QCOMPARE(realPosition(p.panel), origin);
    QTest::qWait(200);
    QCOMPARE(realPosition(p.panel), origin);
    QCOMPARE(p.panel.geometry(), QRect(origin, QSize(418, 160)));

    // Hidden and shown again, it comes back where it was.
    p.panel.hide();
    p.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
    QVERIFY(p.settled());
    QCOMPARE(realPosition(p.panel), origin);
}

LORVANE_TEST_MAIN(FloatingPanelX11Test)
#include "tst_floatingpanel_x11.moc"
