/*
 * Checks how DesktopAppearance combines stored preferences with the desktop's own readings for
 * dark mode, reduced motion and compositing. A test sets the fake readings or the preferences,
 * builds an appearance through make() and compares its answers or counts its change signals. The
 * probes read the fixture's members, so a test can alter the desktop under a living object. init()
 * resets those members and picks the preferences file before each test or data row.
 */
#include "platform/linux/DesktopAppearance.h"
#include "support/TestMain.h"

#include "core/Preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;

// The appearance's rules with the desktop's readings replaced, on a preferences file of its own.
class TestDesktopAppearance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    bool m_desktopDark = false;
    // Three states: unset means the desktop says nothing about motion, which is kept apart from an
    // explicit false.
    std::optional<bool> m_desktopReduceMotion;
    bool m_compositing = false;

    // The probes reach the members through this when they are called, so the appearance must not
    // outlive the fixture.
    std::unique_ptr<DesktopAppearance> make()
    {
        return std::make_unique<DesktopAppearance>(DesktopAppearance::Probes{[this] { return m_desktopDark; },
                                                                             [this] { return m_desktopReduceMotion; },
                                                                             [this] { return m_compositing; }});
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The file is named after the function, not the row, so the rows of one test share it and
        // a row can find what an earlier one stored.
        Preferences::useFile(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        m_desktopDark = false;
        m_desktopReduceMotion.reset();
        m_compositing = false;
    }

    void cleanupTestCase() { Preferences::useFile({}); }

    void scheme_data()
    {
        QTest::addColumn<std::optional<QString>>("theme");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        // The rows without a theme come first: scheme() never removes a stored theme, so after a
        // later row it might no longer be missing.
        QTest::newRow("missing follows a light desktop") << std::optional<QString>() << false << false;
        QTest::newRow("missing follows a dark desktop") << std::optional<QString>() << true << true;
        QTest::newRow("system follows the desktop") << std::optional<QString>(QStringLiteral("system")) << true << true;
        QTest::newRow("dark on a light desktop") << std::optional<QString>(QStringLiteral("dark")) << false << true;
        QTest::newRow("light on a dark desktop") << std::optional<QString>(QStringLiteral("light")) << true << false;
        // The match is case-sensitive: "Dark" is not "dark", so the result is light even on a dark
        // desktop.
        QTest::newRow("anything else is light") << std::optional<QString>(QStringLiteral("Dark")) << true << false;
        QTest::newRow("empty is light") << std::optional<QString>(QString()) << true << false;
    }

    void scheme()
    {
        QFETCH(std::optional<QString>, theme);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        if (theme)
            Preferences::setTheme(*theme);
        m_desktopDark = desktopDark;
        QCOMPARE(make()->dark(), dark);
        // The static rule, given the stored theme and the same desktop value, must agree with the
        // object.
        QCOMPARE(Appearance::darkFor(Preferences::theme(), desktopDark), dark);
    }

    void motion_data()
    {
        QTest::addColumn<bool>("disableAnimations");
        QTest::addColumn<std::optional<bool>>("desktop");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("nothing asks") << false << std::optional<bool>() << false;
        QTest::newRow("desktop animates") << false << std::optional<bool>(false) << false;
        QTest::newRow("desktop asks") << false << std::optional<bool>(true) << true;
        QTest::newRow("preference asks") << true << std::optional<bool>() << true;
        QTest::newRow("preference wins over an animating desktop") << true << std::optional<bool>(false) << true;
    }

    void motion()
    {
        QFETCH(bool, disableAnimations);
        QFETCH(std::optional<bool>, desktop);
        QFETCH(bool, reduced);
        Preferences::setDisableAnimations(disableAnimations);
        m_desktopReduceMotion = desktop;
        // Either side is enough: preference true with desktop false gives true, while preference
        // false with an unset desktop gives false.
        QCOMPARE(make()->reduceMotion(), reduced);
    }

    // Translucent windows paint black without a compositing manager, and it may start or stop at any time.
    void transparencyFollowsTheCompositor()
    {
        const auto appearance = make();
        QVERIFY(appearance->reduceTransparency());
        // The object is not rebuilt, so it has to ask the probe again instead of keeping its first
        // answer.
        m_compositing = true;
        QVERIFY(!appearance->reduceTransparency());
    }

    void changesAreAnnounced()
    {
        const auto appearance = make();
        QSignalSpy changed(appearance.get(), &Appearance::changed);
        Preferences::setHotkey(QStringLiteral("space"));
        Preferences::setUiLanguage(QStringLiteral("de"));
        // No event loop runs between a setter and its count, so changes must be announced before
        // the setter returns.
        QCOMPARE(changed.size(), 0);
        Preferences::setTheme(QStringLiteral("dark"));
        QCOMPARE(changed.size(), 1);
        Preferences::setDisableAnimations(true);
        QCOMPARE(changed.size(), 2);
        // Going from "dark" back to no stored theme is a change too, the third.
        Preferences::remove(Preferences::kTheme);
        QCOMPARE(changed.size(), 3);
    }
};

LORVANE_TEST_MAIN(TestDesktopAppearance)
#include "tst_desktopappearance.moc"
