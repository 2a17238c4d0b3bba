// The roads a person takes through the program, from its first launch on: onboarding, signing in through the
// browser, both tools from typed text to their result, the history, and quitting while a job runs.
#include "endtoend/EndToEnd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace lorvane::test;

namespace {

const QString kButton = QStringLiteral("push button");
const QString kText = QStringLiteral("text");
/// The assessment the stand-in gives every text, as the result card reads it out.
const QString kHumanWritten =
    QStringLiteral("Likely author: Human-written An estimate from the style of the text, not proof of authorship.");

/// Jobs that run at the stand-in until the road lets them complete, so that it sees them running however slow
/// the machine is.
const QStringList kHeldJobs = {QStringLiteral("--hold-jobs")};

/// A text of 55 words: enough for both tools' lower limits.
const QString kLetter = QStringLiteral(
    "The quarterly report arrives on Monday. Please read the summary before the meeting and send your questions by "
    "Wednesday. We will go through the numbers together, agree on the next steps for each team, and share the notes "
    "with everyone who could not attend. Thank you for keeping your updates short and clear this time.");

/// Whether a colour is plainly green: what the permission badges and the low gauge band are drawn in.
bool greenish(const QColor& colour)
{
    return colour.green() > colour.red() + 50 && colour.green() > colour.blue() + 30;
}

bool reddish(const QColor& colour)
{
    return colour.red() > colour.green() + 80 && colour.red() > colour.blue() + 60;
}

/// The desktop's clipboard, as another application pastes it.
QString clipboardText()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    if (!xclip.waitForStarted() || !EndToEnd::waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 60000))
        return QString();
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

/// The names of the history window's rows, top first.
QStringList historyRows(const EndToEnd& program)
{
    QStringList rows;
    for (const Accessible& row : program.tree()) {
        if (row.role == QLatin1String("list item") && row.window.startsWith(QLatin1String("History")))
            rows << row.name;
    }
    return rows;
}

/// Whether there are as many rows as beginnings, each row beginning with its own.
bool startsOf(const QStringList& rows, const QStringList& beginnings)
{
    if (rows.size() != beginnings.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).startsWith(beginnings.at(i)))
            return false;
    }
    return true;
}

/// How many jobs the stand-in has been given, as it keeps them in its folder.
int jobsOf(const EndToEnd& program)
{
    QFile state(program.home() + QStringLiteral("/.cache/lorvane-standin/state.json"));
    if (!state.open(QIODevice::ReadOnly))
        return -1;
    const QJsonValue jobs = QJsonDocument::fromJson(state.readAll()).object().value(QStringLiteral("jobs"));
    return jobs.isArray() ? int(jobs.toArray().size()) : jobs.isObject() ? int(jobs.toObject().size()) : -1;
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

    // Signing in goes through the desktop's browser: the program opens the stand-in's sign-in page, the page
    // sends the browser on to a "lorvane:" address, and the desktop hands that to a second launch of the
    // program, which passes it to the running one and ends. The sign-in then outlives the program, in the
    // session's secret store; the same address handed over again changes nothing.
    void signInThroughTheCallbackHandler()
    {
        EndToEnd program;
        program.skipOnboarding();
        QVERIFY(program.startService());
        QVERIFY(program.launch());
        const std::optional<Accessible> capture = program.waitFor({QStringLiteral("Capture an area"), kButton});
        E2E_VERIFY(program, capture && !capture->enabled);
        E2E_VERIFY(program, program.click({QStringLiteral("Sign in with browser"), kButton}));

        QVERIFY(program.waitUntil([&] { return !program.browserPages().isEmpty(); }));
        const QUrl page(program.browserPages().constFirst());
        QCOMPARE(page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery), program.origin());
        QVERIFY2(page.path().startsWith(QStringLiteral("/desktop/authorize/")), qPrintable(page.toString()));
        const QUrl callback = EndToEnd::redirectOf(page);
        QCOMPARE(callback.scheme(), QStringLiteral("lorvane"));
        QCOMPARE(callback.host(), QStringLiteral("auth"));
        QCOMPARE(callback.path(), QStringLiteral("/callback"));

        QCOMPARE(program.launchAgain({callback.toString()}), 0);
        QVERIFY(program.isRunning());
        const std::optional<Accessible> editor = program.waitFor({QStringLiteral("Text to review"), kText});
        E2E_VERIFY(program, editor && editor->editable);
        E2E_VERIFY(program, program.waitUntilGone({QStringLiteral("Sign in with browser"), kButton}));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Capture an area"), kButton})->enabled);

        // A sign-in address used once, opened again from the browser's history, is refused without harm.
        QCOMPARE(program.launchAgain({callback.toString()}), 0);
        QVERIFY(program.isRunning());
        E2E_VERIFY(program, program.typeInto({QStringLiteral("Text to review"), kText}, QStringLiteral("Still here")));
        E2E_VERIFY(program, !program.find({QStringLiteral("Sign in with browser"), kButton}));

        program.key(QStringLiteral("ctrl+q"));
        QCOMPARE(program.waitForExit(), 0);

        // The next start is signed in already, without the browser.
        QVERIFY(program.launch());
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Text to review"), kText}));
        E2E_VERIFY(program, !program.find({QStringLiteral("Sign in with browser"), kButton}));
        QCOMPARE(program.browserPages().size(), 1);
        program.terminate();
        QCOMPARE(program.waitForExit(), 0);
    }

    // Text typed into the editor goes to the Ravizezu; while the job runs the tools wait, and its end shows
    // the assessment: its words and the gauge drawn beside them, with the typed text kept in the editor.
    void ravizezuFromTypedText()
    {
        EndToEnd program;
        QVERIFY(program.startSignedIn(kHeldJobs));

        E2E_VERIFY(program, program.typeInto({QStringLiteral("Text to review"), kText}, kLetter));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("55 words"), QStringLiteral("label")}));
        E2E_VERIFY(program, program.click({QStringLiteral("Analyze"), kButton}));

        // While it runs: the stop button, and the other tool out of reach.
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Stop process"), kButton}));
        E2E_VERIFY(program, !program.find({QStringLiteral("Zezurezez"), kButton})->enabled);

        program.completeJobs();
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Complete"), QStringLiteral("status bar")}));
        const std::optional<Accessible> summary = program.waitFor({kHumanWritten, QStringLiteral("label")});
        E2E_VERIFY(program, summary);
        E2E_VERIFY(program, !program.find({QStringLiteral("Stop process"), kButton}));
        E2E_VERIFY(program, program.find({QStringLiteral("Zezurezez"), kButton})->enabled);
        QCOMPARE(program.find({QStringLiteral("Text to review"), kText})->text, kLetter);

        // The result card's gauge, left of its words: its bands from green to red, drawn.
        const QRect gauge(summary->extents.topLeft(), QSize(180, summary->extents.height()));
        E2E_VERIFY(program, program.waitUntil([&] {
            const QImage screen = EndToEnd::screenshot();
            return EndToEnd::pixelShare(screen, gauge, greenish) > 0.03 &&
                   EndToEnd::pixelShare(screen, gauge, reddish) > 0.01;
        }));

        program.key(QStringLiteral("ctrl+q"));
        QCOMPARE(program.waitForExit(), 0);
    }

    // Typed text goes to the Zezurezez; its end shows the rewritten draft in place of the text, with the
    // original a click away, and copying the result puts the draft on the desktop's clipboard.
    void zezurezezFromTypedText()
    {
        EndToEnd program;
        QVERIFY(program.startSignedIn(kHeldJobs));

        E2E_VERIFY(program, program.click({QStringLiteral("Zezurezez"), kButton}));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Zezurezez options"), kButton}));
        E2E_VERIFY(program, program.typeInto({QStringLiteral("Text to review"), kText}, kLetter));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("55 words"), QStringLiteral("label")}));
        E2E_VERIFY(program, program.click({QStringLiteral("Humanize"), kButton}));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Stop process"), kButton}));

        program.completeJobs();
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Complete"), QStringLiteral("status bar")}));
        const QString rewritten = QStringLiteral("Rewritten: ") + kLetter;
        const std::optional<Accessible> draft = program.waitFor({QStringLiteral("Rewritten draft"), kText});
        E2E_VERIFY(program, draft && draft->text == rewritten);
        E2E_VERIFY(program, program.find({QStringLiteral("Result"), QStringLiteral("page tab")})->selected);
        E2E_VERIFY(program, program.find({QStringLiteral("Humanize again"), kButton}));
        // The draft is drawn: dark text over the editor's light page.
        const QImage screen = EndToEnd::screenshot();
        const QColor page =
            EndToEnd::meanColour(screen, draft->extents.adjusted(2, draft->extents.height() - 8, -2, -2));
        E2E_VERIFY(program, page.lightness() > 200);
        E2E_VERIFY(program, EndToEnd::inkShare(screen, draft->extents.adjusted(0, 0, 0, -draft->extents.height() / 2),
                                               page) > 0.01);

        E2E_VERIFY(program, program.click({QStringLiteral("Copy result"), kButton}));
        E2E_VERIFY(program, program.waitUntil([&] { return clipboardText() == rewritten; }));

        E2E_VERIFY(program, program.click({QStringLiteral("Original"), QStringLiteral("page tab")}));
        E2E_VERIFY(program, program.waitFor({kLetter, {}, {}, true}));
        E2E_VERIFY(program, !program.find({QStringLiteral("Rewritten draft"), kText}));

        program.key(QStringLiteral("ctrl+q"));
        QCOMPARE(program.waitForExit(), 0);
    }

    // Quitting while a job runs keeps it: the next start shows the same text, takes the job up where the
    // service has it (without sending it twice) and shows its result.
    void quitDuringJobAndRestore()
    {
        EndToEnd program;
        QVERIFY(program.startSignedIn(kHeldJobs));

        E2E_VERIFY(program, program.typeInto({QStringLiteral("Text to review"), kText}, kLetter));
        E2E_VERIFY(program, program.click({QStringLiteral("Analyze"), kButton}));
        // Quit once the service has taken the job on, while it still runs there.
        E2E_VERIFY(program, program.waitUntil([&] { return jobsOf(program) == 1; }));
        E2E_VERIFY(program, program.find({QStringLiteral("Stop process"), kButton}));
        program.key(QStringLiteral("ctrl+q"));
        QCOMPARE(program.waitForExit(), 0);

        QVERIFY(program.launch());
        const std::optional<Accessible> editor = program.waitFor({QStringLiteral("Text to review"), kText});
        E2E_VERIFY(program, editor && editor->text == kLetter);
        program.completeJobs();
        E2E_VERIFY(program, program.waitFor({kHumanWritten, QStringLiteral("label")}));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Complete"), QStringLiteral("status bar")}));
        QCOMPARE(jobsOf(program), 1);

        // The job ended once: one entry in the history.
        E2E_VERIFY(program, program.click({QStringLiteral("History"), kButton}));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Saved results"), QStringLiteral("list")}));
        QCOMPARE(historyRows(program).size(), 1);

        program.key(QStringLiteral("ctrl+q"));
        QCOMPARE(program.waitForExit(), 0);
    }

    // Every finished job goes into the history, newest first; its tabs filter by tool, its search by text,
    // a row shows the job's text and result, and the history is still there after a new start.
    void history()
    {
        EndToEnd program;
        QVERIFY(program.startSignedIn());

        const QString note = QStringLiteral("Lunch moves to the blue room on Friday.");
        E2E_VERIFY(program, program.typeInto({QStringLiteral("Text to review"), kText}, note));
        E2E_VERIFY(program, program.click({QStringLiteral("Analyze"), kButton}));
        E2E_VERIFY(program, program.waitFor({kHumanWritten, QStringLiteral("label")}));

        E2E_VERIFY(program, program.click({QStringLiteral("Zezurezez"), kButton}));
        E2E_VERIFY(program, program.typeInto({QStringLiteral("Text to review"), kText}, kLetter));
        E2E_VERIFY(program, program.click({QStringLiteral("Humanize"), kButton}));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Rewritten draft"), kText}));

        E2E_VERIFY(program, program.click({QStringLiteral("History"), kButton}));
        E2E_VERIFY(program, program.waitFor({QStringLiteral("Saved results"), QStringLiteral("list")}));
        const QStringList both = {QStringLiteral("Zezurezez: ") + kLetter.left(40),
                                  QStringLiteral("AI Ravizezu: ") + note};
        E2E_VERIFY(program, program.waitUntil([&] { return startsOf(historyRows(program), both); }));

        E2E_VERIFY(program, program.click({QStringLiteral("Ravizezu"), QStringLiteral("page tab")}));
        E2E_VERIFY(program, program.waitUntil([&] { return startsOf(historyRows(program), {both.at(1)}); }));
        E2E_VERIFY(program, program.click({QStringLiteral("All"), QStringLiteral("page tab")}));
        E2E_VERIFY(program, program.waitUntil([&] { return historyRows(program).size() == 2; }));

        E2E_VERIFY(program, program.typeInto({QStringLiteral("Search history"), kText}, QStringLiteral("blue room")));
        E2E_VERIFY(program, program.waitUntil([&] { return startsOf(historyRows(program), {both.at(1)}); }));
        E2E_VERIFY(program, program.click({QStringLiteral("Clear search"), kButton}));
        E2E_VERIFY(program, program.waitUntil([&] { return historyRows(program).size() == 2; }));

        // A row shows its job: the Zezurezez row its text and draft.
        std::optional<Accessible> row;
        for (const Accessible& element : program.tree()) {
            if (element.role == QLatin1String("list item") && element.name.startsWith(both.at(0)))
                row = element;
        }
        E2E_VERIFY(program, row && program.clickOn(*row));
        const QString history = QStringLiteral("History — Lorvane");
        E2E_VERIFY(program, program.waitUntil([&] {
            const std::optional<Accessible> result = program.find({QStringLiteral("Result"), kText, history});
            return result && result->text == QStringLiteral("Rewritten: ") + kLetter;
        }));
        E2E_VERIFY(program, program.click({QStringLiteral("Original"), QStringLiteral("page tab"), history}));
        E2E_VERIFY(program, program.waitUntil([&] {
            const std::optional<Accessible> original = program.find({QStringLiteral("Original"), kText, history});
            return original && original->text == kLetter;
        }));

        program.key(QStringLiteral("ctrl+q"));
        QCOMPARE(program.waitForExit(), 0);

        // Kept, encrypted, for the next start.
        QVERIFY(program.launch());
        E2E_VERIFY(program, program.click({QStringLiteral("History"), kButton}));
        E2E_VERIFY(program, program.waitUntil([&] { return startsOf(historyRows(program), both); }));
        program.terminate();
        QCOMPARE(program.waitForExit(), 0);
    }
};

LORVANE_ENDTOEND_ROADS(EndToEndRoads)

#include "tst_endtoend_x11.moc"
