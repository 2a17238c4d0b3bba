// The settings window in the running program: the toolbar's Settings button and the state's hooks open it,
// closing it by hand clears its flag and keeps the window, a new interface language redraws every open window
// at once, a new shortcut registers the hot key again, and the appearance choice turns the windows dark.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/WindowPresentation.h"

#include "core/Localization.h"
#include "core/Notifier.h"
#include "core/Preferences.h"
#include "platform/linux/DesktopAppearance.h"
#include "session/service/APIClient.h"
#include "session/storage/EncryptedStore.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsSidebar.h"
#include "settings/window/SettingsView.h"
#include "settings/window/SettingsWindow.h"
#include "views/brand/controls/AppearanceChoices.h"
#include "views/brand/menus/BrandMenu.h"
#include "support/BrandMenus.h"
#include "views/brand/palette/ColourPairs.h"

#include "support/FakeLaunchAtLogin.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace lorvane;

class ShellSettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppDelegate> m_delegate;

    AppDelegate& launch()
    {
        m_delegate = std::make_unique<AppDelegate>(std::make_unique<AppState>(false, false, m_client.get()));
        m_delegate->checkForUpdate = [](std::stop_token) -> QCoro::Task<void> { co_return; };
        m_delegate->terminate = [] {};
        m_delegate->applicationDidFinishLaunching();
        return *m_delegate;
    }

    SettingsWindow* settingsWindow() const
    {
        return qobject_cast<SettingsWindow*>(m_delegate->presentation().window(QStringLiteral("settings")));
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        Preferences::setUiLanguage(QStringLiteral("en"));
        Preferences::setPermissionsOnboardingCompleted(true);
        EncryptedStore::setFolder(m_home->filePath(QStringLiteral("data")));
        Platform platform = testPlatform();
        platform.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        // The desktop's own appearance, so that the "theme" preference decides the scheme.
        DesktopAppearance::Probes probes;
        probes.desktopDark = [] { return false; };
        probes.desktopReduceMotion = [] { return std::optional<bool>(false); };
        probes.compositing = [] { return false; };
        platform.appearance = std::make_shared<DesktopAppearance>(probes);
        Platform::install(platform);
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
    }

    void cleanup()
    {
        m_delegate.reset();
        m_client.reset();
        Platform::install({});
        EncryptedStore::setFolder({});
        Preferences::useFile({});
        m_home.reset();
        Brand::setApplicationScheme(ColorScheme::light);
    }

    void hooksOpenTheWindow_data()
    {
        QTest::addColumn<QString>("hook");
        QTest::newRow("toolbar button") << "settingsClick";
        QTest::newRow("open settings") << "openSettings";
        QTest::newRow("Settings command") << "command";
    }

    void hooksOpenTheWindow()
    {
        QFETCH(QString, hook);
        AppDelegate& delegate = launch();
        QVERIFY(!settingsWindow());
        const auto open = [&] {
            if (hook == QLatin1String("settingsClick"))
                delegate.state().settingsClick();
            else if (hook == QLatin1String("openSettings"))
                delegate.state().openSettings();
            else
                delegate.settings();
        };
        open();
        SettingsWindow* window = settingsWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(delegate.state().settingsPresented());
        QCOMPARE(window->windowTitle(), QStringLiteral("Settings \u2014 Lorvane"));

        // Closed by hand it is hidden and its flag cleared; the same window, with its values, comes back.
        window->view()->model().setLaunchAtLogin(false);
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QVERIFY(!delegate.state().settingsPresented());
        open();
        QCOMPARE(settingsWindow(), window);
        QVERIFY(window->isVisible());
        QVERIFY(delegate.state().settingsPresented());
    }

    // The Privacy pane's permission rows draw nothing of their own: no box around the mark, the texts and the
    // button. The first-launch window's rows do draw one, and the program holds both.
    void permissionRowsDrawNoBox()
    {
        AppDelegate& delegate = launch();
        delegate.state().selectSettingsPane(SettingsPane::privacy);
        delegate.state().openSettings();
        SettingsWindow* window = settingsWindow();
        QVERIFY(window);
        for (const char* name : {"screenPermissionRow", "selectionPermissionRow"}) {
            QWidget* row = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((row = window->findChild<QWidget*>(QLatin1String(name))) && row->isVisible(), 60000);
            QImage drawn(row->size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            row->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            // Along the row's top and bottom edges, wherever none of its parts stands, nothing is drawn.
            QRegion parts;
            for (QWidget* part : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (part->isVisible())
                    parts += part->geometry();
            int drawnPixels = 0;
            for (int y : {0, row->height() - 1})
                for (int x = 0; x < row->width(); ++x)
                    if (!parts.contains(QPoint(x, y)) && qAlpha(drawn.pixel(x, y)) != 0)
                        ++drawnPixels;
            QCOMPARE(drawnPixels, 0);
        }
    }

    // Choosing a language in the settings redraws every window in it at once, with no restart.
    void languageRedrawsEveryWindow()
    {
        AppDelegate& delegate = launch();
        delegate.state().openSettings();
        SettingsWindow* window = settingsWindow();
        QWidget* panel = delegate.panel();
        const auto hideButton = [panel] {
            auto* button = panel->findChild<QWidget*>(QStringLiteral("xmark.circle.fill"));
            return button ? button->accessibleName() : QString();
        };
        QCOMPARE(hideButton(), QStringLiteral("Hide Lorvane"));

        test::choose(window->findChild<BrandMenuButton*>(QStringLiteral("interfaceLanguageMenu")),
                     QStringLiteral("Deutsch"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Einstellungen \u2014 Lorvane"));
        QCOMPARE(window->view()->sidebar()->rows().front()->text(), QStringLiteral("Allgemein"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("paneTitle"))->text(), QStringLiteral("Allgemein"));
        QCOMPARE(window->findChild<BrandMenuButton*>(QStringLiteral("shortcutActionMenu"))->displayedText(),
                 QStringLiteral("Jedes Mal fragen"));
        QCOMPARE(hideButton(), lorvane::tr(QStringLiteral("Hide Lorvane")));
        QVERIFY(hideButton() != QStringLiteral("Hide Lorvane"));
    }

    void shortcutChangeIsAnnounced()
    {
        launch().state().openSettings();
        QSignalSpy shortcut(&Notifier::instance(), &Notifier::shortcutChanged);
        test::choose(settingsWindow()->findChild<BrandMenuButton*>(QStringLiteral("globalShortcutMenu")),
                     QStringLiteral("Ctrl+Alt+Space"));
        QCOMPARE(shortcut.count(), 1);
        QCOMPARE(Preferences::hotkey(), QStringLiteral("space"));
    }

    // The dark choice turns the settings window dark at once; "system" follows the desktop again.
    void appearanceChoiceRecolours()
    {
        launch().state().openSettings();
        SettingsWindow* window = settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* sidebar = window->view()->sidebar();
        const auto sidebarColour = [sidebar] {
            return QColor(sidebar->grab().toImage().pixel(sidebar->width() / 2, sidebar->height() - 80)).rgb();
        };
        QCOMPARE(sidebarColour(), Brand::cardFill(ColorScheme::light).rgb());
        QTest::mouseClick(window->findChild<AppearanceCard*>(QStringLiteral("appearance-dark")), Qt::LeftButton);
        QCOMPARE(Preferences::theme(), QStringLiteral("dark"));
        QCOMPARE(Brand::applicationScheme(), ColorScheme::dark);
        QCOMPARE(sidebarColour(), Brand::cardFill(ColorScheme::dark).rgb());
        QTest::mouseClick(window->findChild<AppearanceCard*>(QStringLiteral("appearance-system")), Qt::LeftButton);
        QCOMPARE(Brand::applicationScheme(), ColorScheme::light);
    }
};

LORVANE_TEST_MAIN(ShellSettingsTest)
#include "tst_shellsettings.moc"
