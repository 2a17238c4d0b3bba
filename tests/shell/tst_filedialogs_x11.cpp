// The open and save dialogs of the program on a real X server with a window manager, the always-on-top
// toolbar standing in the middle of the screen where the dialogs open: each dialog belongs to the editor
// window it was opened from and stands above the toolbar, so its name field and buttons can be reached.
#include "shell/AppDelegate.h"
#include "shell/FloatingPanel.h"

#include "core/Preferences.h"

#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// The windows the window manager stacks, bottom first.
QList<WId> stackingOrder()
{
    const QString listed = QString::fromUtf8(runToEnd(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"}));
    QList<WId> windows;
    const qsizetype hash = listed.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return windows;
    for (const QString& id : listed.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        windows << WId(id.trimmed().toULongLong(nullptr, 16));
    return windows;
}

/// What a dialog showed about itself while it was open.
struct Seen
{
    bool shown = false;
    bool belongsToEditor = false;
    bool abovePanel = false;
};

} // namespace

class FileDialogsX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    AppState& state() const { return m_program->delegate->state(); }

    /// Runs `open` (which shows a modal dialog) and looks at the dialog once the window manager has placed
    /// it, then cancels it.
    Seen whileOpen(const std::function<void()>& open)
    {
        Seen seen;
        QWidget* panel = m_program->delegate->panel();
        QTimer look;
        look.setInterval(50);
        int tries = 0;
        connect(&look, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (++tries > 200) {
                if (dialog)
                    dialog->reject();
                look.stop();
                return;
            }
            if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                return;
            const QList<WId> order = stackingOrder();
            if (!order.contains(dialog->winId()))
                return;
            seen.shown = true;
            QWidget* editor = editorWindow();
            seen.belongsToEditor = editor && dialog->parentWidget() == editor &&
                                   dialog->windowHandle()->transientParent() == editor->windowHandle();
            seen.abovePanel = order.indexOf(dialog->winId()) > order.indexOf(panel->winId());
            look.stop();
            dialog->reject();
        });
        look.start();
        open();
        look.stop();
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")));
        Preferences::setDisableAnimations(true);
        m_program->delegate->applicationDidFinishLaunching();
        QWidget* panel = m_program->delegate->panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTRY_VERIFY(editorWindow() && editorWindow()->isVisible());
        // The toolbar out of its corner, in the middle of the screen, where a dialog of its own opens.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        panel->move(screen.center() - QPoint(panel->width() / 2, panel->height() / 2));
        QTRY_VERIFY(panel->frameGeometry().contains(screen.center()));
    }

    void cleanupTestCase() { m_program.reset(); }

    void dialogsStandAboveThePanel_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }

    void dialogsStandAboveThePanel()
    {
        QFETCH(bool, save);
        state().setInput(RichDocument::fromText(QStringLiteral("Some words to save")));
        editorWindow()->activateWindow();
        QTRY_VERIFY(editorWindow()->isActiveWindow());
        const Seen seen = whileOpen([&] {
            if (save)
                state().exportFile(ExportFormat::pdf);
            else
                state().openFile();
        });
        QVERIFY(seen.shown);
        QVERIFY(seen.belongsToEditor);
        QVERIFY(seen.abovePanel);
    }
};

LORVANE_TEST_MAIN(FileDialogsX11Test)
#include "tst_filedialogs_x11.moc"
