// The tray item and the job notices on a real X server with a window manager and a tray host: the tray menu
// driven with the pointer, the popover after a job ends while the panel is hidden, the tip while a job runs,
// the stop confirmation's three outcomes, and the titles after a language switch.
#include "shell/launch/AppDelegate.h"
#include "shell/notices/NoticeRules.h"
#include "shell/notices/NoticeWindow.h"
#include "shell/notices/Notices.h"
#include "shell/notices/StatusItem.h"

#include "core/Localization.h"
#include "core/Notifier.h"
#include "core/Preferences.h"
#include "session/state/FinishedWork.h"
#include "views/brand/controls/BrandAlert.h"
#include "views/progress/TaskPopoverView.h"
#include "views/progress/TaskProgress.h"
#include "core/account/TokenSet.h"

#include "support/FakeService.h"
#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

using namespace lorvane;
using test::ProgramFixture;
using test::xdotool;

namespace {

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("word");
    return list.join(QLatin1Char(' '));
}

/// The window the tray host embeds our icon in, once it has.
QWidget* trayIconWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qstrcmp(window->metaObject()->className(), "QSystemTrayIconSys") == 0 && window->isVisible())
            return window;
    return nullptr;
}

/// The middle of the tray icon where the X server has it: Qt knows only its place inside the host's panel.
QPoint trayIconCentre()
{
    QWidget* icon = trayIconWindow();
    return icon ? test::realPosition(*icon) + QPoint(icon->width() / 2, icon->height() / 2) : QPoint();
}

/// Clicks with the real pointer at a point of the screen.
void clickAt(const QPoint& point)
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestNoticesX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;
    int m_settingsOpened = 0;
    int m_quits = 0;

    AppDelegate& delegate() const { return *m_program->delegate; }
    AppState& state() const { return delegate().state(); }
    Notices& notices() const { return delegate().notices(); }
    test::FakeService& service() const { return *m_program->service(); }
    QWidget* tip() const { return delegate().presentation().window(Notices::kTip); }
    QWidget* popover() const { return delegate().presentation().window(Notices::kPopover); }

    /// Starts a job over the fake service that runs until `polls` polls have answered "running".
    void startJob(ToolMode mode, int polls)
    {
        service().pollsUntilComplete = polls;
        state().choose(mode);
        state().setInput(RichDocument::fromText(words(60)));
        state().run();
        QTRY_VERIFY(state().pending() && state().pending()->id);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(QSystemTrayIcon::isSystemTrayAvailable()); }

    void init()
    {
        m_program = std::make_unique<ProgramFixture>(std::nullopt, StateFixture::Service::fake);
        m_program->signIn();
        // Polls follow each other quickly; the job's own pace is not what is tested here.
        state().setWait([](double, std::stop_token stop) {
            return AppState::sleep(std::chrono::milliseconds(20), std::move(stop));
        });
        m_settingsOpened = 0;
        m_quits = 0;
        delegate().terminate = [this] { ++m_quits; };
        Preferences::setDisableAnimations(true);
        QVERIFY(m_program->launch());
        state().openSettings = [this] { ++m_settingsOpened; };
        QTRY_VERIFY(delegate().panel()->isVisible());
        QTRY_VERIFY(trayIconWindow() && trayIconCentre().y() >= 0);
    }

    void cleanup()
    {
        m_program.reset();
        Preferences::setUiLanguage(QStringLiteral("en"));
    }

    // A left click on the tray icon opens its menu; each item does what it says.
    void trayMenuWithThePointer()
    {
        QMenu* menu = delegate().statusItem().menu();
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), 4);
        QVERIFY(items.at(2)->isSeparator());
        const auto choose = [&](int index) {
            // A person clicks again when the first click went nowhere: on a busy machine the tray host may
            // still be settling the icon into place when the first one arrives.
            for (int attempt = 0; attempt < 6 && !menu->isVisible(); ++attempt) {
                clickAt(trayIconCentre());
                (void)QTest::qWaitFor([&] { return menu->isVisible(); }, 5000);
            }
            QVERIFY(menu->isVisible());
            clickAt(menu->mapToGlobal(menu->actionGeometry(items.at(index)).center()));
            QTRY_VERIFY(!menu->isVisible());
        };
        QCOMPARE(items.at(0)->text(), QStringLiteral("Show Lorvane"));
        state().hidePanel();
        QVERIFY(!delegate().panel()->isVisible());
        choose(0);
        QTRY_VERIFY(delegate().panel()->isVisible());

        QCOMPARE(items.at(1)->text(), QStringLiteral("Settings"));
        choose(1);
        QTRY_COMPARE(m_settingsOpened, 1);

        QCOMPARE(items.at(3)->text(), QStringLiteral("Quit Lorvane"));
        choose(3);
        QTRY_COMPARE(m_quits, 1);
    }

    // A job that ends while the panel is hidden: the popover under the tray icon, without the keyboard.
    void popoverAfterAJobEndsWhileHidden()
    {
        state().collapse();
        startJob(ToolMode::ravizezu, 3);
        QCOMPARE(delegate().statusItem().currentLook().image, StatusItem::Image::working);
        state().hidePanel();
        QTRY_VERIFY_WITH_TIMEOUT(!state().pending(), 20000);
        QTRY_VERIFY(popover() && popover()->isVisible());
        QVERIFY(!tip() || !tip()->isVisible());
        QVERIFY(notices().completionUnread());
        QCOMPARE(delegate().statusItem().currentLook().image, StatusItem::Image::unread);
        QVERIFY(!popover()->isActiveWindow());
        const QRectF icon = *delegate().statusItem().iconFrame();
        QScreen* screen = QGuiApplication::primaryScreen();
        const NoticeRules::Popover expected =
            NoticeRules::popover(icon, QSizeF(TaskProgress::kPopoverWidth, TaskProgress::popoverHeight(false)),
                                 screen->geometry(), screen->availableGeometry());
        QTRY_COMPARE(popover()->frameGeometry().topLeft(), expected.frame.topLeft().toPoint());
        // The card keeps its size; its arrow points at the icon.
        auto* notice = qobject_cast<NoticeWindow*>(popover());
        QVERIFY(notice);
        QCOMPARE(notice->arrowEdge(), expected.edge);
        QCOMPARE(notice->view()->size(), QSize(TaskProgress::kPopoverWidth, TaskProgress::popoverHeight(false)));
        QVERIFY(notice->outline().contains(
            QPointF(expected.arrowAt, expected.edge == PopupPlacement::Edge::below ? 2.0 : popover()->height() - 2.0)));

        // Its "Show window" reopens the work and the panel; the notice goes.
        auto* show = popover()->findChild<QAbstractButton*>(QStringLiteral("taskPopoverFinishedShowWindow"));
        QVERIFY(show);
        QTest::mouseClick(show, Qt::LeftButton);
        QTRY_VERIFY(delegate().panel()->isVisible());
        QVERIFY(!popover()->isVisible());
        QVERIFY(!notices().completionUnread());
        QCOMPARE(delegate().statusItem().currentLook().image, StatusItem::Image::idle);
    }

    // While a job runs and the editor is not in front, the tip stands over the tool's button.
    void tipWhileAJobRuns()
    {
        state().collapse();
        startJob(ToolMode::zezurezez, 1000);
        state().collapse();
        QTRY_VERIFY(tip() && tip()->isVisible());
        QVERIFY(!tip()->isActiveWindow());
        const QRect panel = delegate().panel()->frameGeometry();
        // It stands on the toolbar, over the right half where the Zezurezez's button is.
        QTRY_COMPARE(tip()->frameGeometry().bottom() + 1, panel.top() + 12);
        QVERIFY(tip()->frameGeometry().center().x() > panel.left() + 150);
        auto* stop = tip()->findChild<QAbstractButton*>(QStringLiteral("taskPopoverStop"));
        QVERIFY(stop && stop->isVisible());
        const QRect tipFrame = tip()->frameGeometry();
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_VERIFY(notices().confirmation());
        // The question stands beside the tip it was asked from, over it and not on it, not in the screen's middle.
        BrandAlert* asked = notices().confirmation();
        QTRY_VERIFY(asked->isVisible());
        QTRY_VERIFY2(
            asked->frameGeometry().bottom() < tipFrame.top() && tipFrame.top() - asked->frameGeometry().bottom() < 40,
            qPrintable(
                QStringLiteral("tip at %1, question at %2").arg(tipFrame.top()).arg(asked->frameGeometry().bottom())));
        QVERIFY(qAbs(asked->frameGeometry().center().x() - tipFrame.center().x()) < 24);
        QTest::mouseClick(asked->findChild<QPushButton*>(QStringLiteral("stopProcessButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!state().pending(), 20000);
    }

    void stopConfirmation_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("keep working") << QStringLiteral("keep");
        QTest::newRow("stop process") << QStringLiteral("stop");
        QTest::newRow("job ends while it is open") << QStringLiteral("ended");
        QTest::newRow("job ends while it is open over the editor") << QStringLiteral("ended in the editor");
    }

    void stopConfirmation()
    {
        QFETCH(QString, outcome);
        startJob(ToolMode::ravizezu, 1000);
        QTRY_VERIFY(delegate().presentation().editorWindow()->isVisible());
        state().requestStop();
        BrandAlert* box = notices().confirmation();
        QVERIFY(box);
        QVERIFY(notices().confirmingStop());
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->parentWidget(), delegate().presentation().editorWindow());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        // A second request while it is open asks nothing more.
        state().requestStop();
        QCOMPARE(notices().confirmation(), box);
        auto* keep = box->findChild<QPushButton*>(QStringLiteral("keepWorkingButton"));
        auto* stop = box->findChild<QPushButton*>(QStringLiteral("stopProcessButton"));
        QCOMPARE(keep->text(), QStringLiteral("Keep working"));
        QCOMPARE(stop->text(), QStringLiteral("Stop process"));
        QVERIFY(keep->isDefault());
        QVERIFY(box->confirmButton()->destructive());

        if (outcome == QLatin1String("keep")) {
            QTest::mouseClick(keep, Qt::LeftButton);
            QTRY_VERIFY(!notices().confirmingStop());
            QVERIFY(state().pending() && state().busy());
            QVERIFY(service().requestsTo("DELETE", QStringLiteral("/analyze/*")).isEmpty());
            return;
        }
        if (outcome == QLatin1String("stop")) {
            QStringList statuses;
            const QMetaObject::Connection following =
                connect(&state(), &AppState::statusChanged, this, [&] { statuses << state().status(); });
            QTest::mouseClick(stop, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!state().pending(), 20000);
            disconnect(following);
            QVERIFY2(statuses.contains(QStringLiteral("Cancelling…")), qPrintable(statuses.join(QLatin1Char('|'))));
            QCOMPARE(state().status(), QStringLiteral("Cancelled"));
            QCOMPARE(service().requestsTo("DELETE", QStringLiteral("/analyze/*")).size(), 1);
            return;
        }
        // The job ends while the question is open: there is nothing left to stop, and the question goes by
        // itself. Nothing is cancelled, the result stays, and the end is told as it would have been without the
        // question: by the tip when the editor was collapsed meanwhile, by nothing more than the result over the
        // editor that shows it.
        const bool inEditor = outcome == QLatin1String("ended in the editor");
        if (!inEditor)
            state().collapse();
        QSignalSpy told(&notices(), &Notices::completionUnreadChanged);
        service().pollsUntilComplete = 0;
        QTRY_VERIFY_WITH_TIMEOUT(!state().pending(), 20000);
        QTRY_VERIFY(!notices().confirmation());
        QVERIFY(!notices().confirmingStop());
        QTRY_VERIFY(told.count() > 0);
        QVERIFY(service().requestsTo("DELETE", QStringLiteral("/analyze/*")).isEmpty());
        QVERIFY(state().finished());
        QCOMPARE(state().result() ? state().result()->status : QString(), QStringLiteral("completed"));
        if (inEditor) {
            QVERIFY(delegate().presentation().editorWindow()->isVisible());
            QVERIFY(!tip() || !tip()->isVisible());
            QVERIFY(!popover() || !popover()->isVisible());
        } else {
            QTRY_VERIFY(tip() && tip()->isVisible());
        }
    }

    // A new language re-titles the tray menu, the tooltip and the windows at once.
    void retitledAfterALanguageSwitch()
    {
        state().collapse();
        startJob(ToolMode::ravizezu, 1000);
        state().collapse();
        QTRY_VERIFY(tip() && tip()->isVisible());
        Preferences::setUiLanguage(QStringLiteral("de"));
        Q_EMIT Notifier::instance().languageChanged();
        const QList<QAction*> items = delegate().statusItem().menu()->actions();
        QCOMPARE(items.at(0)->text(), QStringLiteral("Lorvane anzeigen"));
        QCOMPARE(items.at(3)->text(), QStringLiteral("Lorvane beenden"));
        QCOMPARE(tip()->windowTitle(), QStringLiteral("Lorvane-Aktivität"));
        QCOMPARE(delegate().statusItem().trayIcon()->toolTip(), lorvane::tr(QStringLiteral("Checking your text…")));
        QVERIFY(delegate().statusItem().trayIcon()->toolTip() != QStringLiteral("Checking your text…"));
        auto* stop = tip()->findChild<QAbstractButton*>(QStringLiteral("taskPopoverStop"));
        QCOMPARE(stop->text(), lorvane::tr(QStringLiteral("Stop process")));
    }
};

LORVANE_TEST_MAIN(TestNoticesX11)
#include "tst_notices_x11.moc"
