// The panel and the attached editor on a real X server with a window manager: where they really stand, as
// another program reads it, and a second click on the open tool taking the editor off screen in time.
#include "shell/PanelPlacement.h"
#include "shell/ScreenSpace.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowPresentation.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "views/panel/PanelView.h"

#include "support/TestPlatform.h"
#include "support/StateRecords.h"
#include "support/X11Fixtures.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace lorvane;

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

/// A top-level window holding a panel view, as the shell's panel and editor window do.
std::unique_ptr<QWidget> host(PanelView* view, Qt::WindowFlags flags)
{
    auto window = std::make_unique<QWidget>(nullptr, flags);
    window->setAttribute(Qt::WA_ShowWithoutActivating, flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return window;
}

} // namespace

class TestPlacementX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<WindowPlacement> m_placement;
    std::unique_ptr<WindowPresentation> m_presentation;
    std::unique_ptr<QWidget> m_panel;
    std::unique_ptr<QWidget> m_editor;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        Preferences::setDisableAnimations(false);
        Platform::install(testPlatform());
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_state = std::make_unique<AppState>(false, false, m_client.get());
        m_placement = std::make_unique<WindowPlacement>(*m_state);
        m_presentation = std::make_unique<WindowPresentation>(*m_state, *m_placement);
        m_panel = host(new PanelView(*m_state, false),
                       Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        m_presentation->setPanel(m_panel.get());
        m_presentation->setEditorFactory([this] {
            m_editor = host(new PanelView(*m_state, true), Qt::Window | Qt::FramelessWindowHint);
            return m_editor.get();
        });
        m_state->resize = [this] {
            if (m_state->expanded())
                m_presentation->presentEditor(true);
            else
                m_presentation->dismissEditor(true);
        };
    }

    void cleanupTestCase()
    {
        m_presentation.reset();
        m_placement.reset();
        m_editor.reset();
        m_panel.reset();
        m_state.reset();
        m_client.reset();
        Platform::install({});
        Preferences::useFile({});
    }

    // The panel in the bottom-right corner of the screen, the signed-out editor right above it, edges aligned.
    void panelAndEditorStandWherePlaced()
    {
        m_presentation->show();
        QScreen* screen = QGuiApplication::primaryScreen();
        const ScreenSpace space(screen->geometry());
        const QRectF visible = space.toPlacement(QRectF(screen->availableGeometry()));
        const QRectF panelFrame =
            PanelPlacement::frame(PanelPlacement::defaultAnchor(visible), PanelPlacement::panelSize(), visible);
        const QRect panel = space.toScreen(panelFrame);
        QTRY_COMPARE(geometryFromOutside(*m_panel), panel);

        QVERIFY(m_editor);
        const QRect editor = space.toScreen(PanelPlacement::editorFrame(space.outerFrame(panel, QMargins()),
                                                                        PanelPlacement::editorSize(false), visible));
        QTRY_COMPARE(geometryFromOutside(*m_editor), editor);
        QCOMPARE(editor.right(), panel.right());
        QCOMPARE(editor.size(), QSize(680, 370));
        // The editor's bottom stands 8 points above the visible toolbar, less the editor's own 12-point margin.
        QCOMPARE(editor.bottom() + 1,
                 panel.top() + PanelPlacement::kToolbarMargin - PanelPlacement::kGap + PanelPlacement::kToolbarMargin);
    }

    // With the editor in front, a second click on its tool takes it off screen within the order-out's time.
    void secondToolClickHidesTheEditor()
    {
        QVERIFY(m_editor);
        QTRY_VERIFY(m_state->editorRevealed());
        QVERIFY(m_state->editorFrontmost());
        m_presentation->toggleTool(m_state->mode());
        QVERIFY(!m_state->expanded());
        // The fade's time, with room for the server and for asking it from outside.
        QTRY_VERIFY_WITH_TIMEOUT(geometryFromOutside(*m_editor).isEmpty(), EditorPresentation::kOrderOutDelayMs + 1000);
        QVERIFY(!geometryFromOutside(*m_panel).isEmpty());
    }
};

QTEST_MAIN(TestPlacementX11)
#include "tst_placement_x11.moc"
