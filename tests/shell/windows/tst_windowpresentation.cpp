// Showing, hiding and toggling the panel's companions on the offscreen platform: the editor's delayed reveal and
// order-out, hiding to the tray and back, the tool toggle, the attached windows and the notices as registered,
// the capture hide, and the open and save panels answered by a fake.
#include "shell/windows/FilePanels.h"
#include "shell/placement/PanelPlacement.h"
#include "shell/placement/WindowPlacement.h"
#include "shell/windows/WindowPresentation.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/signin/BrowserAuthentication.h"

#include "support/TestMain.h"
#include "support/PresentationFixture.h"
#include "support/TestPlatform.h"
#include "text/documents/DocumentFile.h"
#include "support/StateRecords.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <memory>

using namespace lorvane;

namespace {

/// Answers the file panels as a user would, and records what they were asked.
class FakeFilePanels : public FilePanels
{
public:
    std::optional<QUrl> answer;
    QStringList asked;
    QList<QWidget*> owners;

    QList<QUrl> openSamples(QWidget*) override { return {}; }

    std::optional<QUrl> openDocument(const QList<QMimeType>& types, QWidget* from) override
    {
        asked << QStringLiteral("open %1").arg(types.size());
        owners << from;
        return answer;
    }
    std::optional<QUrl> saveDocument(const QMimeType& type, const QString& name, QWidget* from) override
    {
        asked << QStringLiteral("save %1 %2").arg(type.name(), name);
        owners << from;
        return answer;
    }
};

} // namespace

class TestWindowPresentation : public QObject, protected test::PresentationFixture
{
    Q_OBJECT

    FakeFilePanels m_files;
    QStringList m_made;

    WindowPresentation& presentation() { return *m_presentation; }
    QWidget* settingsWindow() { return presentation().window(QStringLiteral("settings")); }
    QWidget* historyWindow() { return presentation().window(QStringLiteral("history")); }

    std::function<std::unique_ptr<QWidget>()> factory(const QString& name)
    {
        return [this, name] {
            m_made << name;
            auto window = std::make_unique<QWidget>();
            window->resize(880, 650);
            return window;
        };
    }

    ShellWindow attached(const QString& name, bool (AppState::*presented)() const, void (AppState::*set)(bool))
    {
        return {.name = name,
                .kind = WindowKind::attached,
                .make = factory(name),
                .presented = presented,
                .setPresented = set,
                .placement = {PanelPlacement::kHistoryMinimumWidth, {}, {}},
                .title = [name] { return name + QStringLiteral(" — Lorvane"); }};
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        setUpPresentation();
        m_made.clear();
        presentation().registerWindow(
            {.name = QStringLiteral("editor"), .kind = WindowKind::editor, .make = factory(QStringLiteral("editor"))});
        presentation().registerWindow(
            attached(QStringLiteral("settings"), &AppState::settingsPresented, &AppState::setSettingsPresented));
        presentation().registerWindow(
            attached(QStringLiteral("history"), &AppState::historyPresented, &AppState::setHistoryPresented));
        presentation().registerWindow(
            {.name = QStringLiteral("tip"), .kind = WindowKind::notice, .make = factory(QStringLiteral("tip"))});
        presentation().setFilePanels(&m_files);
        m_files = FakeFilePanels();
        state().resize = [this] {
            if (state().expanded())
                presentation().presentEditor(true);
            else
                presentation().dismissEditor(true);
        };
        state().willShowEditor = [this] { presentation().willShowEditor(); };
    }

    void cleanup() { tearDownPresentation(); }

    // Shown expanded: panel placed, editor presented at once; collapsing hides the editor within 0.23 s.
    void showPresentsAndCollapseHides()
    {
        presentation().show();
        QVERIFY(m_placement->hasPlacedPanel());
        QVERIFY(m_panel->isVisible());
        QWidget* editor = presentation().editorWindow();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(state().editorRevealed() && state().editorFrontmost());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Lorvane — AI Ravizezu"));
        QCOMPARE(state().authentication().anchor.data(), editor);

        state().collapse();
        QVERIFY(!state().editorRevealed() && !state().editorFrontmost());
        QVERIFY(editor->isVisible());
        QTRY_VERIFY(!editor->isVisible());

        // Expanded again by animation: hidden for one turn, then revealed.
        state().setAccount(test::accountOf(QStringLiteral("a")));
        state().choose(ToolMode::zezurezez);
        QVERIFY(editor->isVisible() && !state().editorRevealed());
        QTRY_VERIFY(state().editorRevealed());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Lorvane — Zezurezez"));
    }

    // A dismissal overtaken by a presentation leaves the editor on screen after the order-out's time.
    void presentAfterDismissKeepsTheEditor()
    {
        presentation().show();
        QWidget* editor = presentation().editorWindow();
        presentation().dismissEditor(true);
        state().setExpanded(true);
        presentation().presentEditor(true);
        const int revision = presentation().presentationRevision();
        // A later dismissal's order-out shows that the first one's time has passed.
        bool passed = false;
        QTimer::singleShot(EditorPresentation::kOrderOutDelayMs + 50, this, [&] { passed = true; });
        QTRY_VERIFY(passed);
        QVERIFY(editor->isVisible());
        QCOMPARE(presentation().presentationRevision(), revision);
    }

    // The launch shows the toolbar alone and brings the editor once its first frame is on screen, unless
    // the person has changed anything about the windows in between.
    void editorLeftForLaterComesUnlessOvertaken_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("editorComes");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("collapsed") << QStringLiteral("collapse") << false;
        QTest::newRow("hidden to the tray") << QStringLiteral("hide") << false;
        QTest::newRow("hidden and shown again") << QStringLiteral("hide, show") << true;
        QTest::newRow("settings shown") << QStringLiteral("settings") << false;
    }

    void editorLeftForLaterComesUnlessOvertaken()
    {
        QFETCH(QString, between);
        QFETCH(bool, editorComes);
        presentation().show(WindowPresentation::EditorTiming::later);
        QVERIFY(m_panel->isVisible());
        QVERIFY(!presentation().editorWindow());
        QVERIFY(m_made.isEmpty());

        if (between == QLatin1String("collapse")) {
            state().collapse();
        } else if (between.startsWith(QLatin1String("hide"))) {
            presentation().hideToTray();
            if (between.endsWith(QLatin1String("show")))
                presentation().show();
        } else if (between == QLatin1String("settings")) {
            presentation().showWindow(QStringLiteral("settings"));
        }
        presentation().presentDueEditor();
        QWidget* editor = presentation().editorWindow();
        QCOMPARE(editor && editor->isVisible(), editorComes);
        // Asked once only: a second call after a collapse brings nothing back.
        state().collapse();
        QTRY_VERIFY(!editor || !editor->isVisible());
        presentation().presentDueEditor();
        QVERIFY(!editor || !editor->isVisible());
    }

    void animationsOffRevealAtOnce()
    {
        Preferences::setDisableAnimations(true);
        presentation().show();
        state().collapse();
        QVERIFY(!presentation().editorWindow()->isVisible());
        state().setExpanded(true);
        state().resize();
        QVERIFY(state().editorRevealed());
        presentation().showWindow(QStringLiteral("settings"));
        QCOMPARE(settingsWindow()->windowOpacity(), 1.0);
    }

    void hideToTrayKeepsExpanded()
    {
        presentation().show();
        presentation().hideToTray();
        QVERIFY(presentation().hiddenToTray());
        QVERIFY(!m_panel->isVisible() && !presentation().editorWindow()->isVisible());
        QVERIFY(state().expanded());
        QVERIFY(!state().editorRevealed() && !state().editorFrontmost());
        QCOMPARE(state().authentication().anchor.data(), m_panel.get());

        presentation().show();
        QVERIFY(!presentation().hiddenToTray());
        QVERIFY(m_panel->isVisible() && presentation().editorWindow()->isVisible());
        // Without animation: revealed at once.
        QVERIFY(state().editorRevealed());
    }

    void toolToggle()
    {
        state().setAccount(test::accountOf(QStringLiteral("a")));
        presentation().show();
        QVERIFY(state().editorFrontmost());
        // The editor in front: a click on its tool collapses it.
        presentation().toggleTool(ToolMode::ravizezu);
        QVERIFY(!state().expanded());

        // Expanded but covered: the click brings it forward instead.
        state().setExpanded(true);
        presentation().presentEditor(false);
        state().setEditorFrontmost(false);
        presentation().toggleTool(ToolMode::ravizezu);
        QVERIFY(state().expanded() && state().editorFrontmost());

        // The other tool: switched to, editor kept.
        presentation().toggleTool(ToolMode::zezurezez);
        QCOMPARE(state().mode(), ToolMode::zezurezez);
        QVERIFY(state().expanded());
    }

    // One companion at a time.
    void settingsAndHistory()
    {
        presentation().show();
        presentation().showWindow(QStringLiteral("settings"));
        QVERIFY(state().settingsPresented() && !state().expanded());
        QVERIFY(settingsWindow()->isVisible());
        QCOMPARE(state().authentication().anchor.data(), settingsWindow());

        presentation().showWindow(QStringLiteral("history"));
        QVERIFY(state().historyPresented() && !state().settingsPresented());
        QVERIFY(!settingsWindow()->isVisible() && historyWindow()->isVisible());

        // Expanding the editor sends the others away.
        state().choose(ToolMode::ravizezu);
        QVERIFY(!state().historyPresented() && !historyWindow()->isVisible());

        // Closing a window by hand clears its flag and brings the panel back.
        presentation().showWindow(QStringLiteral("settings"));
        int tips = 0;
        state().showTaskTip = [&] { ++tips; };
        m_panel->hide();
        settingsWindow()->close();
        QTRY_VERIFY(!state().settingsPresented());
        QCOMPARE(tips, 1);
        QVERIFY(m_panel->isVisible());
        QVERIFY(state().authentication().anchor.data() != settingsWindow());

        // The history window takes the same path.
        presentation().showWindow(QStringLiteral("history"));
        historyWindow()->close();
        QTRY_VERIFY(!state().historyPresented());
        QCOMPARE(tips, 2);
        state().showTaskTip = nullptr;
    }

    // Closing the editor window from outside collapses it into the panel, as Escape does, so that the next
    // tool click opens it rather than finding it expanded and hidden.
    void closingTheEditorCollapsesIt()
    {
        presentation().show();
        state().choose(ToolMode::ravizezu);
        QTRY_VERIFY(presentation().editorWindow() && presentation().editorWindow()->isVisible());
        presentation().editorWindow()->close();
        QTRY_VERIFY(!state().expanded());
    }

    void captureHidesEverythingAndShowRestores()
    {
        presentation().show();
        presentation().showWindow(QStringLiteral("settings"));
        state().setExpanded(true);
        presentation().presentEditor(false);
        presentation().captureVisibility(false);
        QVERIFY(!m_panel->isVisible() && !presentation().editorWindow()->isVisible());
        QVERIFY(!settingsWindow()->isVisible());
        QVERIFY(state().expanded());
        // The settings window does not come back, so its flag goes: left set, it would light the toolbar's
        // settings button and turn the next toolbar click into bringing that window forward.
        QVERIFY(!state().settingsPresented());

        presentation().captureVisibility(true);
        QVERIFY(m_panel->isVisible() && presentation().editorWindow()->isVisible());
        QVERIFY(!settingsWindow()->isVisible());
    }

    // Registering builds nothing; each window is made when it is first shown, and once.
    void windowsAreMadeOnFirstUse()
    {
        state().setExpanded(false);
        presentation().show();
        QVERIFY(m_made.isEmpty());
        QVERIFY(!presentation().window(QStringLiteral("settings")));
        QVERIFY(presentation().windows().isEmpty());

        presentation().showWindow(QStringLiteral("history"));
        presentation().hideWindow(QStringLiteral("history"));
        presentation().showWindow(QStringLiteral("history"));
        QCOMPARE(m_made, QStringList{QStringLiteral("history")});
        QCOMPARE(historyWindow()->objectName(), QStringLiteral("history"));
        QCOMPARE(historyWindow()->windowTitle(), QStringLiteral("history — Lorvane"));
        // A name nobody registered does nothing.
        presentation().showWindow(QStringLiteral("mail"));
        presentation().toggleWindow(QStringLiteral("mail"));
        QVERIFY(state().historyPresented() && historyWindow()->isVisible());
    }

    // Every attached window goes the same way, whichever it is, whatever sends it away; so does a notice.
    void everyAttachedWindowGoes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("operation");
        for (const char* name : {"settings", "history", "mail"}) {
            for (const char* operation : {"hide to tray", "capture", "editor", "other window"})
                QTest::addRow("%s, %s", name, operation) << QString::fromLatin1(name) << QString::fromLatin1(operation);
        }
    }

    void everyAttachedWindowGoes()
    {
        QFETCH(QString, name);
        QFETCH(QString, operation);
        // A window the state keeps no flag for: the presentation keeps it.
        presentation().registerWindow(attached(QStringLiteral("mail"), nullptr, nullptr));
        state().setExpanded(false);
        presentation().show();
        presentation().showWindow(name);
        QWidget* window = presentation().window(name);
        QVERIFY(window && window->isVisible() && presentation().presented(name));
        QWidget* tip = presentation().makeWindow(QStringLiteral("tip"));
        tip->show();

        if (operation == QLatin1String("hide to tray"))
            presentation().hideToTray();
        else if (operation == QLatin1String("capture"))
            presentation().captureVisibility(false);
        else if (operation == QLatin1String("editor"))
            state().choose(ToolMode::zezurezez);
        else
            presentation().showWindow(name == QLatin1String("settings") ? QStringLiteral("history")
                                                                        : QStringLiteral("settings"));
        QVERIFY(!window->isVisible());
        QVERIFY(!presentation().presented(name));
        QVERIFY(!tip->isVisible());
        const int presentedCount = int(state().settingsPresented()) + int(state().historyPresented()) +
                                   int(presentation().presented(QStringLiteral("mail")));
        QCOMPARE(presentedCount, operation == QLatin1String("other window") ? 1 : 0);
    }

    // A toolbar click while an attached window is presented but covered brings that window forward, whichever
    // it is; a click while it is in front closes it.
    void coveredWindowComesForward()
    {
        presentation().registerWindow(attached(QStringLiteral("mail"), nullptr, nullptr));
        state().setExpanded(false);
        presentation().show();
        presentation().showWindow(QStringLiteral("mail"));
        QWidget* mail = presentation().window(QStringLiteral("mail"));
        mail->hide();
        presentation().willInteract();
        QVERIFY(presentation().toolbarClickWasCovered());
        QVERIFY(mail->isVisible());
        presentation().toggleWindow(QStringLiteral("mail"));
        QVERIFY(presentation().presented(QStringLiteral("mail")));

        // Closing it by hand clears the flag the presentation keeps.
        mail->close();
        QTRY_VERIFY(!presentation().presented(QStringLiteral("mail")));
    }

    // A new language reaches every window made so far through its own title.
    void retitleFollowsTheRegisteredTitles()
    {
        QString suffix = QStringLiteral(" — Lorvane");
        presentation().registerWindow({.name = QStringLiteral("mail"),
                                       .kind = WindowKind::attached,
                                       .make = factory(QStringLiteral("mail")),
                                       .title = [&suffix] { return QStringLiteral("Mail") + suffix; }});
        presentation().showWindow(QStringLiteral("mail"));
        QWidget* mail = presentation().window(QStringLiteral("mail"));
        QCOMPARE(mail->windowTitle(), QStringLiteral("Mail — Lorvane"));
        suffix = QStringLiteral(" — Lorvane!");
        presentation().retitle();
        QCOMPARE(mail->windowTitle(), QStringLiteral("Mail — Lorvane!"));
    }

    // The open dialog shows every kind of document an import reads under one filter, and only those.
    void openDialogFilter()
    {
        const QString filter = DialogFilePanels::documentFilter();
        QVERIFY(!filter.contains(QLatin1Char(';')));
        for (const char* pattern : {"*.txt", "*.text", "*.docx", "*.pdf", "*.rtf", "*.md", "*.html", "*.png", "*.jpg"})
            QVERIFY2(filter.split(QLatin1Char(' ')).contains(QLatin1String(pattern)), pattern);
        for (const char* pattern : {"*.ini", "*.asc", "*.inf"})
            QVERIFY2(!filter.contains(QLatin1String(pattern)), pattern);
    }

    void filePanels()
    {
        const QString path = m_home->filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Imported text");
        file.close();
        m_files.answer = QUrl::fromLocalFile(path);

        // Signed out, or a job pending: no panel.
        presentation().openFile();
        state().setAccount(test::accountOf(QStringLiteral("a")));
        state().setPending(test::jobOf(ToolMode::ravizezu, QStringLiteral("Running")));
        presentation().openFile();
        QVERIFY(m_files.asked.isEmpty());

        state().setPending(std::nullopt);
        presentation().openFile();
        QCOMPARE(m_files.asked.size(), 1);
        QTRY_COMPARE(state().input().toPlainText(), QStringLiteral("Imported text"));

        m_files.answer = std::nullopt;
        presentation().exportFile(ExportFormat::pdf);
        presentation().exportFile(ExportFormat::docx);
        QCOMPARE(m_files.asked.mid(1),
                 (QStringList{"save application/pdf Lorvane.pdf",
                              "save application/vnd.openxmlformats-officedocument.wordprocessingml.document "
                              "Lorvane.docx"}));

        const QString exported = m_home->filePath(QStringLiteral("out.docx"));
        m_files.answer = QUrl::fromLocalFile(exported);
        presentation().exportFile(ExportFormat::docx);
        QVERIFY(QFile::exists(exported));
        // Every dialog belongs to a window of ours.
        QVERIFY(!m_files.owners.contains(nullptr));
    }
};

LORVANE_TEST_MAIN(TestWindowPresentation)
#include "tst_windowpresentation.moc"
