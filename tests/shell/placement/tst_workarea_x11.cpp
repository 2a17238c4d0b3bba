// The program's windows on a small screen (1024 × 768, in a private session of its own) whose desktop keeps
// a strip along the top for a dock and one along the right for a tray: every window opens inside the work area
// the window manager publishes, title bar and its buttons included.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/placement/PanelPlacement.h"
#include "shell/placement/WindowPlacement.h"
#include "shell/windows/WindowPresentation.h"

#include "core/Preferences.h"
#include "platform/Platform.h"

#include "support/FakeLaunchAtLogin.h"
#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// A dock along the top or the right edge of the screen, as a desktop's panel or its tray strip: it reserves
/// its strip through the window manager hints every current window manager honours.
class Dock
{
public:
    Dock(Qt::Edge edge, int thickness) : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const int width = screen->width_in_pixels;
        const int height = screen->height_in_pixels;
        const bool top = edge == Qt::TopEdge;
        const QRect strip = top ? QRect(0, 0, width, thickness) : QRect(width - thickness, 0, thickness, height);
        m_window = xcb_generate_id(m_connection);
        const uint32_t background = screen->black_pixel;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(strip.x()),
                          int16_t(strip.y()), uint16_t(strip.width()), uint16_t(strip.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &dock);
        // left, right, top, bottom, then the start and end of each strip along its edge.
        uint32_t partial[12] = {};
        if (top) {
            partial[2] = uint32_t(thickness);
            partial[9] = uint32_t(width - 1);
        } else {
            partial[1] = uint32_t(thickness);
            partial[7] = uint32_t(height - 1);
        }
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, partial);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                            32, 4, partial);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

    ~Dock() { xcb_disconnect(m_connection); }
    Dock(const Dock&) = delete;
    Dock& operator=(const Dock&) = delete;

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

/// The work area of the first desktop as the window manager publishes it; empty while it publishes none.
QRect publishedWorkArea()
{
    const QString answer =
        QString::fromUtf8(runToEnd(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
    const auto match = QRegularExpression(QStringLiteral("_NET_WORKAREA\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)"))
                           .match(answer);
    if (!match.hasMatch())
        return {};
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

} // namespace

class WorkAreaX11Test : public QObject
{
    Q_OBJECT

    static constexpr int kDockHeight = 40;
    static constexpr int kTrayWidth = 48;
    /// What the two docks leave of the 1024 × 768 screen.
    static constexpr QRect kWorkArea{0, kDockHeight, 1024 - kTrayWidth, 768 - kDockHeight};

    std::unique_ptr<Dock> m_dock;
    std::unique_ptr<Dock> m_tray;
    std::unique_ptr<ProgramFixture> m_program;

    WindowPresentation& presentation() const { return m_program->delegate->presentation(); }

    static QString describe(const QRect& rect)
    {
        return QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
        m_dock = std::make_unique<Dock>(Qt::TopEdge, kDockHeight);
        m_tray = std::make_unique<Dock>(Qt::RightEdge, kTrayWidth);
        QTRY_COMPARE(publishedWorkArea(), kWorkArea);
        // The program learns of it as any application does.
        QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry(), kWorkArea);
    }

    void cleanupTestCase()
    {
        m_tray.reset();
        m_dock.reset();
    }

    void init()
    {
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")));
        Platform platform = Platform::current();
        platform.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        Platform::install(platform);
        Preferences::setDisableAnimations(true);
        QVERIFY(m_program->launch());
        QVERIFY(QTest::qWaitForWindowExposed(m_program->delegate->panel()));
    }

    void cleanup() { m_program.reset(); }

    void windowsOpenInsideTheWorkArea_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("panelAtTop");
        for (const bool top : {false, true}) {
            for (const char* window : {"settings", "history", "editor"}) {
                QTest::addRow("%s, panel %s", window, top ? "at the top" : "where it starts")
                    << QString::fromLatin1(window) << top;
            }
        }
    }

    void windowsOpenInsideTheWorkArea()
    {
        QFETCH(QString, window);
        QFETCH(bool, panelAtTop);
        FloatingPanel* panel = m_program->delegate->panel();
        if (panelAtTop) {
            // Dragged up against the dock, as far as the panel goes.
            panel->move(panel->x(), 0);
            m_program->delegate->placement().panelDragEnded();
            QTRY_VERIFY(panel->frameGeometry().top() >= kDockHeight - int(PanelPlacement::kToolbarMargin));
        }
        QWidget* shown = nullptr;
        if (window == QLatin1String("editor")) {
            m_program->delegate->state().setExpanded(true);
            QTRY_VERIFY(editorWindow() && editorWindow()->isVisible());
            shown = editorWindow();
        } else {
            presentation().showWindow(window);
            shown = presentation().window(window);
        }
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QRect workArea = publishedWorkArea();
        QVERIFY(!workArea.isEmpty());
        // The frame the window manager adds counts: its title bar holds the close button.
        if (!shown->windowFlags().testFlag(Qt::FramelessWindowHint))
            QTRY_VERIFY(shown->windowHandle()->frameMargins().top() > 0);
        QTRY_VERIFY2(workArea.contains(shown->frameGeometry()),
                     qPrintable(QStringLiteral("%1 at %2, work area %3")
                                    .arg(window, describe(shown->frameGeometry()), describe(workArea))));
        // Where the window manager really has it, as another program sees it.
        const auto outside = [shown] {
            const QMargins frame = shown->windowHandle()->frameMargins();
            return QRect(realPosition(*shown) - QPoint(frame.left(), frame.top()), shown->frameGeometry().size());
        };
        QTRY_VERIFY2(workArea.contains(outside()), qPrintable(describe(outside())));
    }
};

LORVANE_TEST_MAIN(WorkAreaX11Test)
#include "tst_workarea_x11.moc"
