// The open and save dialogs of the program on a real X server with a window manager, the always-on-top
// toolbar standing in the middle of the screen where the dialogs open: each dialog belongs to the editor
// window it was opened from and stands above the toolbar, so its name field and buttons can be reached; while
// it is open, clicks on the toolbar change nothing underneath it, and what is exported or replaced is what was
// shown when the command was given.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"

#include "core/Preferences.h"
#include "text/documents/DocumentFile.h"
#include "views/toolbar/MainToolbar.h"

#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

    /// Runs `open` (which shows a modal dialog) and, once the window manager has placed the dialog, `act` on
    /// it; the dialog is cancelled afterwards unless `act` closed it. False when no dialog came up.
    bool whileOpen(const std::function<void()>& open, const std::function<void(QFileDialog*)>& act)
    {
        bool shown = false;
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
            if (!order.contains(dialog->winId()) || !order.contains(panel->winId()))
                return;
            look.stop();
            shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        look.start();
        open();
        look.stop();
        return shown;
    }

    /// How a dialog showed itself while it was open.
    Seen seenWhileOpen(const std::function<void()>& open)
    {
        Seen seen;
        QWidget* panel = m_program->delegate->panel();
        seen.shown = whileOpen(open, [&](QFileDialog* dialog) {
            const QList<WId> order = stackingOrder();
            QWidget* editor = editorWindow();
            seen.belongsToEditor = editor && dialog->parentWidget() == editor &&
                                   dialog->windowHandle()->transientParent() == editor->windowHandle();
            seen.abovePanel = order.indexOf(dialog->winId()) > order.indexOf(panel->winId());
        });
        return seen;
    }

    /// Chooses `path` in the dialog and accepts it; what the dialog then held, for a failure's message.
    static QString choose(QFileDialog* dialog, const QString& path)
    {
        const QFileInfo file(path);
        dialog->setDirectory(file.absolutePath());
        // The name field has the keyboard, and a selection made from outside leaves its text as it is.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(file.fileName());
        const QString selected = dialog->selectedFiles().join(QLatin1Char(','));
        static_cast<QDialog*>(dialog)->accept();
        return selected + QStringLiteral(" accepted=") + QString::number(dialog->result());
    }

    /// Clicks a toolbar control with the real pointer.
    void clickToolbar(ToolbarCell cell)
    {
        QWidget* control = m_program->delegate->panel()->findChild<MainToolbar*>()->control(cell);
        const QPoint centre = control->mapToGlobal(control->rect().center());
        xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
        xdotool({"click", "1"});
    }

    /// Each tool with a text of its own, the Ravizezu in front.
    void writeBothTools()
    {
        state().choose(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText(QStringLiteral("The rewrite tool's words")));
        state().choose(ToolMode::ravizezu);
        state().setInput(RichDocument::fromText(QStringLiteral("The assessment tool's words")));
        QTRY_VERIFY(editorWindow()->isVisible());
        editorWindow()->activateWindow();
        QTRY_VERIFY(editorWindow()->isActiveWindow());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")));
        Preferences::setDisableAnimations(true);
        QVERIFY(m_program->launch());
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
        const Seen seen = seenWhileOpen([&] {
            if (save)
                state().exportFile(ExportFormat::pdf);
            else
                state().openFile();
        });
        QVERIFY(seen.shown);
        QVERIFY(seen.belongsToEditor);
        QVERIFY(seen.abovePanel);
    }

    // The panel and History stay live beside a dialog only at the cost of the document it is about.
    void exportWritesTheDocumentOfTheCommand()
    {
        writeBothTools();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("saved.docx"));
        QString chosen;
        const bool shown = whileOpen([&] { state().exportFile(ExportFormat::docx); },
                                     [&](QFileDialog* dialog) {
                                         clickToolbar(ToolbarCell::zezurezez);
                                         clickToolbar(ToolbarCell::history);
                                         // Also what reaches the windows by other ways than the pointer.
                                         state().toolClick(ToolMode::zezurezez);
                                         state().historyClick();
                                         QTest::qWait(0);
                                         chosen = choose(dialog, path);
                                     });
        QVERIFY(shown);
        QVERIFY2(QFileInfo::exists(path), qPrintable(chosen + QStringLiteral(" / ") + state().error().value_or(QString())));
        QCOMPARE(DocumentFile::read(QUrl::fromLocalFile(path)).document().text().trimmed(),
                 QStringLiteral("The assessment tool's words"));
        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QVERIFY(!state().historyPresented());
        QVERIFY(editorWindow()->isVisible());
        const QWidget* history = m_program->delegate->presentation().window(QStringLiteral("history"));
        QVERIFY(!history || !history->isVisible());
    }

    void openReplacesTheTextOfTheCommand()
    {
        writeBothTools();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("opened.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("The opened file's words");
        file.close();
        QString chosen;
        const bool shown = whileOpen([&] { state().openFile(); },
                                     [&](QFileDialog* dialog) {
                                         clickToolbar(ToolbarCell::zezurezez);
                                         chosen = choose(dialog, path);
                                     });
        QVERIFY2(shown, qPrintable(chosen));
        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QTRY_COMPARE(state().input().toPlainText(), QStringLiteral("The opened file's words"));
        state().choose(ToolMode::zezurezez);
        QCOMPARE(state().input().toPlainText(), QStringLiteral("The rewrite tool's words"));
    }
};

LORVANE_TEST_MAIN(FileDialogsX11Test)
#include "tst_filedialogs_x11.moc"
