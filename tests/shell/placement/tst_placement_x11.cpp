// The program's panel and attached editor on a real X server with a window manager: where they really
// stand, as another program reads it, and a second click with the real pointer on the open tool taking the
// editor off screen in time.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/EditorPresentation.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/placement/PanelPlacement.h"
#include "shell/placement/ScreenSpace.h"

#include "core/Preferences.h"
#include "views/toolbar/MainToolbar.h"

#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

using namespace lorvane;
using test::editorWindow;
using test::ProgramFixture;
using test::xdotool;

namespace {

/// A window's outer geometry as another program sees it, or an empty rectangle while it is not mapped.
QRect geometryFromOutside(const QWidget& window)
{
    const QString info =
        QString::fromUtf8(test::runToEnd(QStringLiteral("xwininfo"), {"-id", QString::number(window.winId())}));
    if (!info.contains(QLatin1String("IsViewable")))
        return {};
    const auto number = [&](const QString& label) {
        const auto match = QRegularExpression(label + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(number(QStringLiteral("Absolute upper-left X")), number(QStringLiteral("Absolute upper-left Y")),
                 number(QStringLiteral("Width")), number(QStringLiteral("Height")));
}

} // namespace

class TestPlacementX11 : public QObject
{
    Q_OBJECT

    /// What a loaded machine may add to the order-out's time: late turns of the program's event loop.
    static constexpr qint64 kSlackMs = 2000;

    std::unique_ptr<ProgramFixture> m_program;

    AppState& state() const { return m_program->delegate->state(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = std::make_unique<ProgramFixture>();
        Preferences::setDisableAnimations(false);
    }

    void cleanupTestCase() { m_program.reset(); }

    // The panel in the bottom-right corner of the screen, the signed-out editor right above it, edges aligned.
    void panelAndEditorStandWherePlaced()
    {
        QVERIFY(m_program->launch());
        FloatingPanel* panelWindow = m_program->delegate->panel();
        QVERIFY(panelWindow);
        QScreen* screen = QGuiApplication::primaryScreen();
        const ScreenSpace space(screen->geometry());
        const QRectF visible = space.toPlacement(QRectF(screen->availableGeometry()));
        const QRectF panelFrame =
            PanelPlacement::frame(PanelPlacement::defaultAnchor(visible), PanelPlacement::panelSize(), visible);
        const QRect panel = space.toScreen(panelFrame);
        QTRY_COMPARE(geometryFromOutside(*panelWindow), panel);
        QCOMPARE(panelWindow->frame(), panel);

        // Signed out, the program opens the editor with the sign-in view at once.
        QTRY_VERIFY(editorWindow());
        QWidget* editorWindowNow = editorWindow();
        const QRect editor = space.toScreen(PanelPlacement::editorFrame(space.outerFrame(panel, QMargins()),
                                                                        PanelPlacement::editorSize(false), visible));
        QTRY_COMPARE(geometryFromOutside(*editorWindowNow), editor);
        QCOMPARE(editor.right(), panel.right());
        QCOMPARE(editor.size(), QSize(680, 370));
        // The editor's bottom stands 8 points above the visible toolbar, less the editor's own 12-point margin.
        QCOMPARE(editor.bottom() + 1,
                 panel.top() + PanelPlacement::kToolbarMargin - PanelPlacement::kGap + PanelPlacement::kToolbarMargin);
    }

    // With the editor in front, a second click with the pointer on its tool takes it off screen within the
    // order-out's time.
    void secondToolClickHidesTheEditor()
    {
        QWidget* editor = editorWindow();
        QVERIFY(editor);
        QTRY_VERIFY(state().editorRevealed());
        QTRY_VERIFY(!geometryFromOutside(*editor).isEmpty());
        QTRY_VERIFY(state().editorFrontmost());
        QVERIFY(state().expanded());

        auto* toolbar = m_program->delegate->panel()->findChild<MainToolbar*>();
        QVERIFY(toolbar);
        QWidget* tool =
            toolbar->control(state().mode() == ToolMode::ravizezu ? ToolbarCell::ravizezu : ToolbarCell::zezurezez);
        QVERIFY(tool);
        const QPoint centre = tool->mapToGlobal(tool->rect().center());
        xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
        // The click goes to the tool only once the pointer has entered it.
        QTRY_VERIFY(tool->underMouse());
        QVERIFY(state().editorFrontmost());

        // Timed by the program's own clock, from the press it takes to the window it orders out: starting the
        // pointer tool and asking the server from outside take as long as a busy machine makes them.
        auto* button = qobject_cast<QAbstractButton*>(tool);
        QVERIFY(button);
        QWindow* editorHandle = editor->windowHandle();
        QVERIFY(editorHandle);
        QElapsedTimer clock;
        std::optional<qint64> pressedAt;
        std::optional<qint64> hiddenAt;
        const QMetaObject::Connection pressed = connect(button, &QAbstractButton::pressed, this, [&] {
            if (!pressedAt)
                pressedAt = clock.elapsed();
        });
        const QMetaObject::Connection hidden = connect(editorHandle, &QWindow::visibleChanged, this, [&](bool visible) {
            if (!visible && !hiddenAt)
                hiddenAt = clock.elapsed();
        });
        const auto disconnect = qScopeGuard([&] {
            QObject::disconnect(pressed);
            QObject::disconnect(hidden);
        });
        clock.start();
        xdotool({"click", "1"});
        QTRY_VERIFY(!state().expanded());
        QTRY_VERIFY(hiddenAt.has_value());
        QVERIFY(pressedAt.has_value());
        const qint64 took = *hiddenAt - *pressedAt;
        QVERIFY2(took <= EditorPresentation::kOrderOutDelayMs + kSlackMs,
                 qPrintable(QStringLiteral("the editor took %1 ms to go").arg(took)));
        // Gone as another program reads it too.
        QTRY_VERIFY(geometryFromOutside(*editor).isEmpty());
        // The click collapsed the editor; the panel stays.
        QVERIFY(!geometryFromOutside(*m_program->delegate->panel()).isEmpty());
        QVERIFY(!state().expanded());
    }

    // Signed in, a click on a tool brings the editor back at its full size, above the panel as before.
    void signedInEditorStandsAboveThePanel()
    {
        QWidget* editor = editorWindow();
        QVERIFY(editor);
        QTRY_VERIFY(geometryFromOutside(*editor).isEmpty());
        state().setAccount(test::accountOf(QStringLiteral("A")));

        auto* toolbar = m_program->delegate->panel()->findChild<MainToolbar*>();
        QWidget* tool = toolbar->control(ToolbarCell::zezurezez);
        QTRY_VERIFY(tool->isEnabled());
        xdotool({"mousemove", "--sync", "0", "0"});
        QTRY_VERIFY(!tool->underMouse());
        const QPoint centre = tool->mapToGlobal(tool->rect().center());
        xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
        QTRY_VERIFY(tool->underMouse());
        xdotool({"click", "1"});
        QTRY_VERIFY(state().expanded());
        QCOMPARE(state().mode(), ToolMode::zezurezez);

        QScreen* screen = QGuiApplication::primaryScreen();
        const ScreenSpace space(screen->geometry());
        const QRectF visible = space.toPlacement(QRectF(screen->availableGeometry()));
        const QRect panel = geometryFromOutside(*m_program->delegate->panel());
        QCOMPARE(panel, m_program->delegate->panel()->frame());
        const QRect expected = space.toScreen(PanelPlacement::editorFrame(space.outerFrame(panel, QMargins()),
                                                                          PanelPlacement::editorSize(true), visible));
        QCOMPARE(expected.size(), QSize(680, 620));
        QCOMPARE(expected.right(), panel.right());
        QTRY_COMPARE(geometryFromOutside(*editor), expected);
        QCOMPARE(editorWindow(), editor);
    }
};

LORVANE_TEST_MAIN(TestPlacementX11)
#include "tst_placement_x11.moc"
