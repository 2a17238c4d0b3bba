// The program on an X server without the XTest extension (runs in a private session of its own, started
// without it): onboarding lets the person go on without the selected-text shortcut, and the shortcut, pressed
// later, says what it lacks.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/hotkey/HotKeyFlow.h"
#include "shell/onboarding/OnboardingState.h"
#include "shell/onboarding/OnboardingView.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11Applications.h"
#include "platform/linux/X11Permissions.h"
#include "views/brand/controls/BrandLabel.h"

#include "support/MetaTypes.h"
#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

QWidget* onboardingWindowShown()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("onboardingWindow") && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

class TestWithoutXTestX11 : public QObject
{
    Q_OBJECT

    X11Applications m_applications;
    std::unique_ptr<ProgramFixture> m_program;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(X11Permissions().selectionShortfall() == SelectionShortfall::keystrokes,
                 "this test needs an X server without XTest (scripts/x11-session with LORVANE_XTEST=off)");
    }

    void cleanupTestCase() { m_program.reset(); }

    void thePersonGoesOnAndTheShortcutSaysWhatItLacks()
    {
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")), StateFixture::Service::none,
                                                     [](Platform& platform) {
                                                         const Platform desktop = LinuxPlatform::create();
                                                         platform.permissions = desktop.permissions;
                                                         platform.otherApplications = desktop.otherApplications;
                                                         platform.clipboard = desktop.clipboard;
                                                     });
        // A first launch.
        Preferences::setPermissionsOnboardingCompleted(false);
        AppDelegate& delegate = *m_program->delegate;
        QVERIFY(m_program->launch());

        QTRY_VERIFY(onboardingWindowShown());
        QPointer<QWidget> window = onboardingWindowShown();
        auto* view = qobject_cast<OnboardingView*>(window.data());
        QVERIFY(view);
        QVERIFY(!view->welcomeShown());
        QVERIFY(!delegate.panel()->isVisible());
        auto* selectionRow = view->findChild<QWidget*>(QStringLiteral("selectionRow"));
        QCOMPARE(selectionRow->findChild<BrandLabel*>(QStringLiteral("status"))->text(),
                 lorvane::tr(QStringLiteral("Not granted")));
        QCOMPARE(view->findChild<BrandLabel*>(QStringLiteral("waitingNote"))->text(),
                 lorvane::tr(QString::fromUtf8(OnboardingState::kShortcutAloneMissing)));

        // What to check names the missing extension, not a session the person is already in.
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("selectionSettingsButton")), Qt::LeftButton);
        auto* help = selectionRow->findChild<BrandLabel*>(QStringLiteral("help"));
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(help->text(), lorvane::tr(QString::fromUtf8(OnboardingState::kNoXTestHelp)));

        // The person goes on: the panel takes the window's place, and the next launch shows no onboarding.
        auto* goOn = view->findChild<QPushButton*>(QStringLiteral("continueButton"));
        QVERIFY(goOn);
        QTRY_VERIFY(goOn->isVisible());
        QTest::mouseClick(goOn, Qt::LeftButton);
        QTRY_VERIFY(delegate.panel()->isVisible());
        QTRY_VERIFY(!onboardingWindowShown());
        QVERIFY(Preferences::permissionsOnboardingCompleted());

        // The shortcut, pressed over another application's selection, tells what it lacks beside the panel
        // rather than bringing back onboarding.
        SelectionHelper other({QStringLiteral("Their words, selected")}, true);
        QVERIFY(other.ready());
        QVERIFY(comesToFront(m_applications, other.pid()));
        QVERIFY(QMetaObject::invokeMethod(&delegate.hotKey(), "pressed"));
        QTRY_COMPARE(delegate.state().error(), std::optional(QString::fromUtf8(OnboardingState::kNoXTestHelp)));
        QVERIFY(delegate.state().expanded());
        QTRY_VERIFY(delegate.panel()->isVisible());
        // Said in the editor beside the panel, in the interface's words.
        QTRY_VERIFY(editorWindow() && editorWindow()->isVisible());
        auto* said = editorWindow()->findChild<QLabel*>(QStringLiteral("editorError"));
        QVERIFY(said);
        QTRY_VERIFY(said->isVisible());
        QCOMPARE(said->text(), lorvane::tr(QString::fromUtf8(OnboardingState::kNoXTestHelp)));
        QVERIFY(!onboardingWindowShown());
        QVERIFY(!delegate.hotKey().selectingText());
    }
};

LORVANE_TEST_MAIN(TestWithoutXTestX11)
#include "tst_withoutxtest_x11.moc"
