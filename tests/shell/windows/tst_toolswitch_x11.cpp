// A click with the real pointer on the toolbar's Ravizezu button after the Zezurezez editor was collapsed
// opens the Ravizezu's editor, also while the Zezurezez's is still leaving; while a Zezurezez job runs, its tip
// never lies over that button.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/notices/Notices.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "views/toolbar/MainToolbar.h"

#include "support/FakeService.h"
#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace lorvane;
using test::editorWindow;
using test::ProgramFixture;
using test::xdotool;

class ToolSwitchX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    AppDelegate& delegate() const { return *m_program->delegate; }
    AppState& state() const { return delegate().state(); }

    QWidget* tool(ToolbarCell cell) const
    {
        auto* toolbar = delegate().panel()->findChild<MainToolbar*>();
        return toolbar ? toolbar->control(cell) : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_program = std::make_unique<ProgramFixture>(std::nullopt, StateFixture::Service::fake);
        m_program->signIn();
        state().setWait([](double, std::stop_token stop) {
            return AppState::sleep(std::chrono::milliseconds(20), std::move(stop));
        });
        Preferences::setDisableAnimations(false);
        QVERIFY(m_program->launch());
        QTRY_VERIFY(delegate().panel()->isVisible());
        xdotool({"mousemove", "--sync", "0", "0"});
    }

    void cleanup() { m_program.reset(); }

    void ravizezuOpensAfterTheZezurezezCollapsed_data()
    {
        QTest::addColumn<bool>("jobRuns");
        QTest::addColumn<bool>("whileLeaving");
        QTest::newRow("collapsed") << false << false;
        QTest::newRow("clicked while the editor leaves") << false << true;
        QTest::newRow("a Zezurezez job runs") << true << false;
    }

    void ravizezuOpensAfterTheZezurezezCollapsed()
    {
        QFETCH(bool, jobRuns);
        QFETCH(bool, whileLeaving);
        state().choose(ToolMode::zezurezez);
        QTRY_VERIFY(editorWindow() && editorWindow()->isVisible());
        if (jobRuns) {
            m_program->service()->pollsUntilComplete = 100000;
            QStringList words;
            for (int i = 0; i < 60; ++i)
                words << QStringLiteral("word");
            state().setInput(RichDocument::fromText(words.join(QLatin1Char(' '))));
            state().run();
            QTRY_VERIFY(state().pending() && state().pending()->id);
        }

        // Collapsed as the person does: a second click on the open tool.
        QWidget* zezurezez = tool(ToolbarCell::zezurezez);
        QVERIFY(zezurezez);
        QPoint centre = zezurezez->mapToGlobal(zezurezez->rect().center());
        xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
        QTRY_VERIFY(zezurezez->underMouse());
        xdotool({"click", "1"});
        QTRY_VERIFY(!state().expanded());
        if (!whileLeaving) {
            QTRY_VERIFY(!editorWindow()->isVisible());
            // The pointer leaves the toolbar, whose hover help would stand in the tip's way.
            xdotool({"mousemove", "--sync", "0", "0"});
        }
        if (jobRuns) {
            QWidget* tip = delegate().presentation().window(Notices::kTip);
            QTRY_VERIFY(tip && tip->isVisible());
        }

        QWidget* ravizezu = tool(ToolbarCell::ravizezu);
        QVERIFY(ravizezu);
        const QRect button(ravizezu->mapToGlobal(QPoint(0, 0)), ravizezu->size());
        if (jobRuns) {
            // The running job keeps its tool: the other one is out of use, and its tip, where the X server
            // really has it, leaves the button free, so that a click there never reaches the tip (which opens
            // the running job's tool).
            QTRY_VERIFY(!ravizezu->isEnabled());
            QWidget* tip = delegate().presentation().window(Notices::kTip);
            QTRY_VERIFY(!QRect(test::realPosition(*tip), tip->size()).intersects(button));
            return;
        }
        centre = button.center();
        xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
        if (!whileLeaving)
            QTRY_VERIFY(ravizezu->underMouse());
        xdotool({"click", "1"});
        QTRY_VERIFY(state().expanded());
        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QTRY_VERIFY(editorWindow()->isVisible());
        // The editor on screen is the Ravizezu's, shown in full.
        QTRY_COMPARE(editorWindow()->windowTitle(),
                     QStringLiteral("Lorvane — ") + lorvane::tr(QStringLiteral("AI Ravizezu")));
        QTRY_VERIFY(state().editorRevealed());
        QCOMPARE(state().mode(), ToolMode::ravizezu);
    }
};

LORVANE_TEST_MAIN(ToolSwitchX11Test)
#include "tst_toolswitch_x11.moc"
