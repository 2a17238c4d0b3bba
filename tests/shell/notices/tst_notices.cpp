// The notices on the offscreen platform: which window a job's end opens, the running tip's guards as the
// shell sees them, and the stop confirmation's answers with and without the job still running.
#include "shell/notices/Notices.h"
#include "shell/placement/WindowPlacement.h"
#include "shell/windows/WindowPresentation.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/state/FinishedWork.h"
#include "views/brand/controls/BrandAlert.h"

#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/PresentationFixture.h"
#include "support/TestPlatform.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lorvane;

class TestNotices : public QObject, protected test::PresentationFixture
{
    Q_OBJECT

    std::unique_ptr<Notices> m_notices;

    QWidget* tip() { return m_presentation->window(Notices::kTip); }
    QWidget* popover() { return m_presentation->window(Notices::kPopover); }
    bool shows(QWidget* window) { return window && window->isVisible(); }

    FinishedWork finished(ToolMode mode)
    {
        FinishedWork work;
        work.mode = mode;
        work.document = RichDocument::fromText(QStringLiteral("Text"));
        work.language = QStringLiteral("auto");
        work.result = test::resultOf(QStringLiteral("completed"));
        return work;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        setUpPresentation();
        // Inside the offscreen platform's small screen.
        m_panel->move(200, 400);
        m_presentation->registerWindow({.name = QStringLiteral("editor"), .kind = WindowKind::editor, .make = [] {
                                            return std::make_unique<QWidget>();
                                        }});
        m_notices = std::make_unique<Notices>(*m_state, *m_presentation);
        state().setAccount(test::accountOf(QStringLiteral("a")));
    }

    void cleanup()
    {
        m_notices.reset();
        tearDownPresentation();
    }

    // Nothing is built before the first notice.
    void noticesAreMadeOnFirstUse()
    {
        QVERIFY(!tip() && !popover());
        m_panel->show();
        m_notices->showRunningTip();
        QVERIFY(!tip());
    }

    void aJobsEndOpensItsNotice_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("editorFront");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("unread");
        QTest::newRow("hidden to the tray") << true << false << 0 << "popover" << true;
        QTest::newRow("editor behind") << false << false << 0 << "tip" << true;
        QTest::newRow("editor shows the other tool") << false << true << 1 << "tip" << true;
        QTest::newRow("editor shows the result") << false << true << 0 << "" << false;
    }

    void aJobsEndOpensItsNotice()
    {
        QFETCH(bool, hidden);
        QFETCH(bool, editorFront);
        QFETCH(int, mode);
        QFETCH(QString, shown);
        QFETCH(bool, unread);
        m_presentation->show();
        // A notice from before goes whatever the new one is.
        m_notices->showToolbarTip(ToolMode::zezurezez);
        QVERIFY(shows(tip()));
        if (hidden)
            m_presentation->hideToTray();
        state().setEditorFrontmost(editorFront);
        QSignalSpy told(m_notices.get(), &Notices::completionUnreadChanged);
        m_notices->taskFinished(finished(mode == 0 ? ToolMode::ravizezu : ToolMode::zezurezez));
        QCOMPARE(told.count(), 1);
        QCOMPARE(m_notices->completionUnread(), unread);
        QCOMPARE(shows(popover()), shown == QLatin1String("popover"));
        QCOMPARE(shows(tip()), shown == QLatin1String("tip"));
        if (shown == QLatin1String("popover")) {
            // Without a tray icon: the top-right corner of the screen.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QCOMPARE(popover()->geometry().topRight(), QPoint(screen.right() - 8, screen.top() + 8));
        }
        // Any window that comes forward closes it.
        m_presentation->presentEditor(false);
        QVERIFY(!shows(tip()) && !shows(popover()));
    }

    // The tip stands over the running tool's button, on the toolbar inside the panel.
    void runningTipStandsOverItsTool()
    {
        m_panel->show();
        state().setPending(test::jobOf(ToolMode::zezurezez, QStringLiteral("Text")));
        state().setEditorFrontmost(false);
        m_notices->showRunningTip();
        QVERIFY(shows(tip()));
        QCOMPARE(tip()->size(), QSize(260, 120));
        QCOMPARE(tip()->geometry().bottom() + 1, 400 + 12);
        QCOMPARE(tip()->geometry().center().x(), qRound(200 + 12 + 418 * 0.45) - 1);
        // The panel moves: the tip goes with it. The strip narrows: the tip follows its button.
        auto* strip = new QWidget(m_panel.get());
        strip->setGeometry(12, 12, 394, 43);
        strip->show();
        m_notices->followToolbar(strip);
        m_panel->move(100, 350);
        QTRY_COMPARE(tip()->geometry().bottom() + 1, 350 + 12);
        strip->resize(300, 43);
        QTRY_COMPARE(tip()->geometry().x(), qRound(100 + 12 + 418 * 300 / 876.0 - 130));
    }

    void stopConfirmation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("jobEnds");
        QTest::addColumn<bool>("announced");
        QTest::newRow("keep working") << "keep" << false << false;
        QTest::newRow("the job ended meanwhile") << "" << true << true;
    }

    void stopConfirmation()
    {
        QFETCH(QString, answer);
        QFETCH(bool, jobEnds);
        QFETCH(bool, announced);
        m_presentation->show();
        state().setEditorFrontmost(false);
        QVERIFY(!m_notices->confirmation());
        m_notices->confirmStop();
        QVERIFY(!m_notices->confirmingStop());

        state().setPending(test::jobOf(ToolMode::ravizezu, QStringLiteral("Text")));
        m_notices->confirmStop();
        BrandAlert* box = m_notices->confirmation();
        QVERIFY(box && m_notices->confirmingStop());
        // Modal to the editor that shows.
        QCOMPARE(box->parentWidget(), m_presentation->editorWindow());
        m_notices->confirmStop();
        QCOMPARE(m_notices->confirmation(), box);
        // While it is open, nothing shows over it.
        m_notices->showRunningTip();
        QVERIFY(!shows(tip()));
        if (jobEnds) {
            // There is nothing left to stop: the question goes by itself, and the end is told when it comes.
            state().setFinished(finished(ToolMode::ravizezu));
            state().setPending(std::nullopt);
            QVERIFY(!m_notices->confirmingStop());
            QVERIFY(!m_notices->confirmation());
            QVERIFY(!shows(tip()) && !shows(popover()));
            m_notices->taskFinished(*state().finished());
            QCOMPARE(state().status(), QString());
            QCOMPARE(shows(tip()), announced);
            return;
        }
        box->findChild<QPushButton*>(answer == QLatin1String("stop") ? QStringLiteral("stopProcessButton")
                                                                     : QStringLiteral("keepWorkingButton"))
            ->click();
        QTRY_VERIFY(!m_notices->confirmingStop());
        QCOMPARE(state().pending().has_value(), !jobEnds);
        QCOMPARE(state().status(), QString());
        QCOMPARE(shows(tip()), announced);
    }
};

LORVANE_TEST_MAIN(TestNotices)
#include "tst_notices.moc"
