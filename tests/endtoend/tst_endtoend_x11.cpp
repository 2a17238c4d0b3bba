// The roads a person takes through the program, from its first launch on: onboarding, signing in through the
// browser, both tools from typed text to their result, the history, and quitting while a job runs.
#include "endtoend/EndToEnd.h"

#include <QtTest>

using namespace lorvane::test;

namespace {

const QString kButton = QStringLiteral("push button");

/// Whether a colour is plainly green: what the permission badges and the low gauge band are drawn in.
bool greenish(const QColor& colour)
{
    return colour.green() > colour.red() + 50 && colour.green() > colour.blue() + 30;
}

} // namespace

class EndToEndRoads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new user's first launch shows the onboarding window alone; once both permissions are found (the real
    // probes of this X session grant them) its welcome page leads to the panel, and the next launch goes
    // straight there.
    void firstLaunchAndOnboarding()
    {
        EndToEnd program;
        QVERIFY(program.isValid());
        QVERIFY(program.startService());
        QVERIFY(program.launch());

        const std::optional<Accessible> welcome = program.waitFor({QStringLiteral("Welcome to Lorvane")});
        QVERIFY2(welcome, qPrintable(program.describeTree()));
        QVERIFY(program.find({QStringLiteral("First launch")}));
        QVERIFY2(!program.find({QStringLiteral("AI Ravizezu"), kButton}), "the panel shows beside the onboarding");

        // The welcome page's badge is drawn as granted, and its button in the prominent dark style.
        const std::optional<Accessible> badge = program.find({QStringLiteral("Ready"), QStringLiteral("image")});
        const std::optional<Accessible> start = program.find({QStringLiteral("Start using Lorvane"), kButton});
        QVERIFY(badge && start);
        QVERIFY(program.waitUntil(
            [&] { return EndToEnd::pixelShare(EndToEnd::screenshot(), badge->extents, greenish) > 0.2; }));
        const QImage screen = EndToEnd::screenshot();
        QVERIFY2(EndToEnd::meanColour(screen, start->extents).lightness() < 110,
                 qPrintable(program.keepScreenshot(QStringLiteral("onboarding"))));
        QVERIFY(
            EndToEnd::meanColour(screen, welcome->extents.adjusted(0, -20, 0, -welcome->extents.height())).lightness() >
            200);

        QVERIFY(program.clickOn(*start));
        QVERIFY(program.waitUntilGone({QStringLiteral("Welcome to Lorvane")}));
        QVERIFY2(program.waitFor({QStringLiteral("AI Ravizezu"), kButton}), qPrintable(program.describeTree()));
        QVERIFY(program.waitFor({QStringLiteral("Sign in with browser"), kButton}));
        QVERIFY(program.find({QStringLiteral("Zezurezez"), kButton}));

        program.terminate();
        QCOMPARE(program.waitForExit(), 0);
        QCOMPARE(program.preference(QStringLiteral("permissionsOnboardingCompletedV2")).toBool(), true);

        // The returning user meets the panel at once.
        QVERIFY(program.launch());
        QVERIFY2(program.waitFor({QStringLiteral("Sign in with browser"), kButton}),
                 qPrintable(program.describeTree()));
        QVERIFY(!program.find({QStringLiteral("Welcome to Lorvane")}));
        QVERIFY(!program.find({QStringLiteral("Set up Lorvane")}));
        program.terminate();
        QCOMPARE(program.waitForExit(), 0);
    }
};

LORVANE_ENDTOEND_ROADS(EndToEndRoads)

#include "tst_endtoend_x11.moc"
