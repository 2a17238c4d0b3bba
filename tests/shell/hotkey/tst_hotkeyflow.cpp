// The shortcut's flow over an in-memory desktop, hot key and service: which press reads the selection, each
// way it can end and what the user then sees, and the grab of the preferred combination.
#include "shell/hotkey/HotKeyFlow.h"

#include "core/Preferences.h"
#include "platform/GlobalHotKey.h"
#include "session/state/AppState.h"
#include "support/Await.h"
#include "support/FakeDesktop.h"
#include "support/StateFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "text/selection/SelectionError.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;
using namespace lorvane::test;

namespace {

// The program in front unless a row says otherwise. Its process and name must turn up again in the
// note kept with a submitted text.
const RunningApplication kOther{4242, QStringLiteral("Notes")};
// Eight words: enough for the rows that post to /analyze, far below the 50 that the tool behind
// pick 1 asks for.
const QString kSelection = QStringLiteral("Five words of selected text in another application");

// Gives the answer a test has set and keeps a record of the calls, so a refused grab can be played
// without a desktop.
class FakeHotKey final : public GlobalHotKey
{
public:
    Result answer = Result::registered;
    // Every combination asked for, in order, including refused ones, since it is noted before the
    // answer is given.
    QList<QKeyCombination> registered;
    int released = 0;

    Result registerKeys(QKeyCombination keys) override
    {
        registered.append(keys);
        return answer;
    }
    void unregisterKeys() override { ++released; }
    void press() { Q_EMIT activated(); }
};

QString errorOf(SelectionError::Kind kind)
{
    return SelectionError(kind).errorDescription();
}

} // namespace

// Lets setupGrabsThePreferredCombination carry the wanted answer in a data column.
Q_DECLARE_METATYPE(lorvane::GlobalHotKey::Result)

class TestHotKeyFlow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Owns the client that the state holds as a plain pointer, so it must outlive m_state.
    std::unique_ptr<StateFixture> m_fixture;
    // One object plays both the other applications and the clipboard, so its call counts and its
    // script cover the two together.
    std::shared_ptr<FakeDesktop> m_desktop;
    std::shared_ptr<FakeHotKey> m_hotKey;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<HotKeyFlow> m_flow;
    // Menu and signals write to this one list, so comparing it checks their order as well as their
    // number.
    QStringList m_events;
    int m_menus = 0;
    // Index into HotKeyFlow::menuCommands(); a negative value dismisses the menu.
    int m_pick = -1;

    AppState& state() { return *m_state; }

private Q_SLOTS:
    // Builds everything anew for each row, from the service up to the flow. Left as it is, a press
    // finds a signed-in user, another program in front and a selection to read.
    void init()
    {
        // The file is named after the test function, not the row, so the rows of one test share
        // it. A row that depends on a preference has to set it itself.
        Preferences::useFile(m_home.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        m_fixture = std::make_unique<StateFixture>(StateFixture::Service::fake);
        m_fixture->client->store(TokenSet::fromJson(m_fixture->service->issueTokens()));
        m_desktop = std::make_shared<FakeDesktop>();
        m_desktop->front = kOther;
        m_desktop->running = {kOther};
        m_desktop->focused = FocusedElement{false, kSelection};
        m_hotKey = std::make_shared<FakeHotKey>();
        // Starts from the common test platform and swaps in the fakes the tests steer. It is
        // installed before the state and the flow exist, so whatever they look up while being made
        // is already the fake.
        Platform platform = testPlatform(m_fixture->secrets);
        platform.otherApplications = m_desktop;
        platform.clipboard = m_desktop;
        platform.hotKey = m_hotKey;
        Platform::install(platform);

        m_state = std::make_unique<AppState>(false, true, m_fixture->client.get());
        // Any wait the state asks for is cut to one millisecond, whatever its length. The stop
        // token is passed on, so a cancelled wait still ends as cancelled.
        state().setWait([](double, std::stop_token stop) {
            return AppState::sleep(std::chrono::milliseconds(1), std::move(stop));
        });
        state().setAccount(Account::fromJson(m_fixture->service->account));
        m_flow = std::make_unique<HotKeyFlow>(state());
        // The test object is the same for all rows, so the records of the last one have to be
        // emptied.
        m_events.clear();
        m_menus = 0;
        m_pick = -1;
        // Takes the place of the menu on screen: it notes that it was opened and answers at once
        // with the row's pick.
        m_flow->chooseCommand = [this]() -> std::optional<SelectionCommand> {
            ++m_menus;
            m_events << QStringLiteral("menu");
            if (m_pick < 0)
                return std::nullopt;
            // The positions are 0 detect, 1 humanize, 2 the separator, 3 English and 4 Ukrainian.
            // Picking 2 would yield nullopt, just like a dismissal.
            return HotKeyFlow::menuCommands().at(std::size_t(m_pick));
        };
        connect(m_flow.get(), &HotKeyFlow::reopenRequested, this, [this] { m_events << QStringLiteral("reopen"); });
        connect(m_flow.get(), &HotKeyFlow::showRequested, this, [this] { m_events << QStringLiteral("show"); });
        connect(m_flow.get(), &HotKeyFlow::onboardingRequested, this,
                [this] { m_events << QStringLiteral("onboarding"); });
    }

    // Taken down in the reverse order of use: the flow works on the state, and the state on the
    // fixture's client.
    void cleanup()
    {
        m_flow.reset();
        m_state.reset();
        m_fixture.reset();
        m_desktop.reset();
        m_hotKey.reset();
        Preferences::useFile({});
    }

    // One press from each situation the flow tells apart, and how it ends.
    void pressEndsAsTheSituationWants_data()
    {
        // Names the change made to the desktop or the state before the press; an empty one leaves
        // what init() set up.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("error");
        // What the editor holds afterwards. The word "long" means the sixty-word text, which the
        // test builds itself.
        QTest::addColumn<QString>("input");
        // Path of the one POST expected, without the service's prefix; empty when nothing may be
        // sent.
        QTest::addColumn<QString>("submitted");
        // Whether the program the text came from is brought to the front again.
        QTest::addColumn<bool>("sourceActivated");

        const QStringList show{QStringLiteral("show")};
        const QStringList menuThenShow{QStringLiteral("menu"), QStringLiteral("show")};
        // The rows that end early still carry pick 0: should the menu open by mistake, it would
        // leave "menu" in the events and go on to submit.
        QTest::newRow("no application in front") << "no front"
                                                 << "menu" << 0 << QStringList{"reopen"} << ""
                                                 << ""
                                                 << "" << false;
        QTest::newRow("this application in front") << "self in front"
                                                   << "menu" << 0 << QStringList{"reopen"} << ""
                                                   << ""
                                                   << "" << false;
        QTest::newRow("job pending") << "pending"
                                     << "menu" << 0 << show << ""
                                     << ""
                                     << "" << false;
        QTest::newRow("request running") << "busy"
                                         << "menu" << 0 << show << ""
                                         << ""
                                         << "" << false;
        QTest::newRow("screen capture running") << "capturing"
                                                << "menu" << 0 << show << ""
                                                << ""
                                                << "" << false;
        QTest::newRow("signed out") << "signed out"
                                    << "menu" << 0 << show << ""
                                    << ""
                                    << "" << false;
        // The one row that asks for onboarding instead of showing the window; the error is set as
        // well.
        QTest::newRow("no permission") << "untrusted"
                                       << "menu" << 0 << QStringList{"onboarding"}
                                       << errorOf(SelectionError::Kind::permission) << ""
                                       << "" << false;
        // The selection is a blank, a line break and a blank. It is read, then counts as empty, so
        // no menu opens for it.
        QTest::newRow("empty selection") << "blank selection"
                                         << "menu" << 0 << show << errorOf(SelectionError::Kind::empty) << ""
                                         << "" << false;
        // Dismissing the menu returns the user to the program they came from: it is activated, and
        // neither window nor text appears.
        QTest::newRow("menu dismissed") << ""
                                        << "menu" << -1 << QStringList{"menu"} << ""
                                        << ""
                                        << "" << true;
        // The state turns busy during the read, after the first check has passed. The menu still
        // opens, but the picked command is not taken: no window, text or request follows.
        QTest::newRow("import refused") << "busy meanwhile"
                                        << "menu" << 1 << QStringList{"menu"} << ""
                                        << ""
                                        << "" << false;
        // Four words where at least 50 are needed. The text still lands in the editor with the
        // reason beside it, so the user can add to it, but nothing is posted.
        QTest::newRow("too short for the tool")
            << "short selection"
            << "menu" << 1 << menuThenShow
            << "Zezurezez accepts 50–2,000 words in English and up to 1,000 in other languages."
            << "Too short to humanize"
            << "" << false;
        QTest::newRow("analyze picked") << ""
                                        << "menu" << 0 << menuThenShow << "" << kSelection << "/analyze" << false;
        QTest::newRow("translation picked") << "long selection"
                                            << "menu" << 4 << menuThenShow << ""
                                            << "long"
                                            << "/rewrite/translated" << false;
        // With a preset command the menu stays closed. Pick -1 proves it, since an opened menu
        // would be dismissed and nothing would be submitted.
        QTest::newRow("preset check, no menu") << ""
                                               << "ravizezu" << -1 << show << "" << kSelection << "/analyze" << false;
        // A preference value that names no command is treated like "menu", so the user is asked.
        QTest::newRow("unknown preset asks")
            << ""
            << "sometimes" << 0 << menuThenShow << "" << kSelection << "/analyze" << false;
    }

    void pressEndsAsTheSituationWants()
    {
        QFETCH(QString, situation);
        QFETCH(QString, action);
        QFETCH(int, pick);
        QFETCH(QStringList, events);
        QFETCH(QString, error);
        QFETCH(QString, input);
        QFETCH(QString, submitted);
        QFETCH(bool, sourceActivated);

        // Sixty words, which clears the lower limit of 50. It ends in a blank, 300 characters in
        // all, so 299 are left after trimming.
        QString longText;
        for (int i = 0; i < 60; ++i)
            longText += QStringLiteral("word ");
        if (situation == QLatin1String("no front"))
            m_desktop->front.reset();
        else if (situation == QLatin1String("self in front"))
            m_desktop->front = RunningApplication{qint32(QCoreApplication::applicationPid()), QStringLiteral("Us")};
        else if (situation == QLatin1String("pending"))
            state().setPending(jobOf(state().mode(), kSelection));
        else if (situation == QLatin1String("busy"))
            state().setBusy(true);
        else if (situation == QLatin1String("capturing"))
            state().setCapturing(true);
        else if (situation == QLatin1String("signed out"))
            state().setAccount(std::nullopt);
        else if (situation == QLatin1String("untrusted"))
            m_desktop->isTrusted = false;
        else if (situation == QLatin1String("blank selection"))
            m_desktop->focused = FocusedElement{false, QStringLiteral(" \n ")};
        else if (situation == QLatin1String("short selection"))
            m_desktop->focused = FocusedElement{false, QStringLiteral("Too short to humanize")};
        else if (situation == QLatin1String("busy meanwhile"))
            m_desktop->script = [this](const QString& call) {
                // The desktop calls the script with the name of each query, so the state changes
                // exactly while the selection is read.
                if (call == QLatin1String("focused"))
                    state().setBusy(true);
            };
        else if (situation == QLatin1String("long selection"))
            m_desktop->focused = FocusedElement{false, longText};
        Preferences::setSelectionAction(action);
        m_pick = pick;
        // Taken after the situation is set up and before the press, so a difference later on comes
        // from the flow.
        const ToolMode modeBefore = state().mode();

        // The flow itself must finish without an error, even in the rows that expect one: a
        // refused selection is reported through state().error(), compared below.
        QVERIFY(!await(m_flow->checkSelectedText()).error);

        QCOMPARE(m_events, events);
        // However the press ended, the flag must be down again, or the next press would be
        // ignored.
        QVERIFY(!m_flow->selectingText());
        QCOMPARE(state().error().value_or(QString()), error);
        // The imported text has lost the blank at its end, hence the trimmed comparison.
        QCOMPARE(inputText(state()), input == QLatin1String("long") ? longText.trimmed() : input);
        const bool read = m_desktop->callCount(QStringLiteral("focused")) > 0;
        // These seven situations must stop the flow before it touches the selection. A blank
        // selection and "busy meanwhile" are not among them, because both show only through the
        // read.
        QCOMPARE(read, situation != QLatin1String("no front") && situation != QLatin1String("self in front") &&
                           situation != QLatin1String("pending") && situation != QLatin1String("busy") &&
                           situation != QLatin1String("capturing") && situation != QLatin1String("signed out") &&
                           situation != QLatin1String("untrusted"));
        QCOMPARE(m_desktop->callCount(QStringLiteral("activate")) > 0, sourceActivated);
        QStringList posts;
        std::optional<RecordedRequest> submission;
        for (const RecordedRequest& request : m_fixture->service->requests()) {
            // Other requests, such as reading the account, do not matter here; a POST is what
            // submits a text.
            if (request.method == "POST") {
                posts << QString::fromLatin1(request.path.mid(qstrlen(FakeService::kPrefix)));
                submission = request;
            }
        }
        QCOMPARE(posts, submitted.isEmpty() ? QStringList() : QStringList{submitted});
        if (situation == QLatin1String("signed out"))
            QVERIFY(state().expanded());
        // A pending job's tool comes on screen with its editor.
        if (situation == QLatin1String("pending"))
            QVERIFY(state().expanded());
        // Without an imported text the user's tool must not have been switched either.
        if (input.isEmpty())
            QCOMPARE(state().mode(), modeBefore);
        if (!submitted.isEmpty()) {
            // The text keeps a note of where it came from, for the paste back.
            QCOMPARE(state().selectionSource()->processIdentifier, kOther.processIdentifier);
            QCOMPARE(state().selectionSource()->applicationName, kOther.localizedName);
        }
        // The path is the same for both translations, so the body has to tell that Ukrainian was
        // asked for. The comparison of the posts has already returned if there was no submission.
        if (pick == 4)
            QVERIFY(submission->body.contains("\"uk\""));
    }

    // A press while the flow waits for the selection or for the job is noted and goes no further.
    void pressDuringTheFlowIsIgnored()
    {
        // A preset command keeps the menu out of it, so the read is the one point where the second
        // press comes in.
        Preferences::setSelectionAction(QStringLiteral("ravizezu"));
        bool nested = false;
        m_desktop->script = [this, &nested](const QString& call) {
            // The script also runs for desktop calls made by the inner press; the flag keeps it
            // from starting a third one.
            if (call != QLatin1String("focused") || nested)
                return;
            nested = true;
            QVERIFY(m_flow->selectingText());
            // Asking which program is in front belongs to a real run. If the count is unchanged
            // after the inner press, that press turned back before it.
            const int frontQueries = int(m_desktop->callCount(QStringLiteral("frontmost")));
            // An announced message that never arrives fails the test. Announcing it for the inner
            // press and for the outer one thus checks that both were logged.
            QTest::ignoreMessage(QtInfoMsg, "Selected-text shortcut invoked");
            QVERIFY(!await(m_flow->checkSelectedText()).error);
            QCOMPARE(int(m_desktop->callCount(QStringLiteral("frontmost"))), frontQueries);
        };
        QTest::ignoreMessage(QtInfoMsg, "Selected-text shortcut invoked");
        QVERIFY(!await(m_flow->checkSelectedText()).error);
        // Shows that the script ran at all; without this, the checks inside it could be skipped
        // unnoticed.
        QVERIFY(nested);
        QCOMPARE(m_fixture->service->requestsTo("POST", QStringLiteral("/analyze")).size(), 1);
        QVERIFY(!m_flow->selectingText());
    }

    // A read that takes the copy keystroke's wait shows that the program is at work until it ends; one
    // through accessibility is over before anything shows.
    void longReadShowsWork_data()
    {
        QTest::addColumn<bool>("accessible");
        // The values readingSelection sends, in order. The quick way sends just the closing false,
        // the slow one true and then false.
        QTest::addColumn<QList<bool>>("shown");
        QTest::newRow("through accessibility") << true << QList<bool>{false};
        QTest::newRow("copy keystroke, nothing copied") << false << QList<bool>{true, false};
    }

    void longReadShowsWork()
    {
        QFETCH(bool, accessible);
        QFETCH(QList<bool>, shown);
        Preferences::setSelectionAction(QStringLiteral("ravizezu"));
        // With no focused element to ask, the flow has to fall back on the copy keystroke.
        if (!accessible)
            m_desktop->focused.reset();
        QList<bool> reading;
        connect(m_flow.get(), &HotKeyFlow::readingSelection, this, [&reading](bool on) { reading << on; });
        QTest::ignoreMessage(QtInfoMsg, "Selected-text shortcut invoked");
        QVERIFY(!await(m_flow->checkSelectedText()).error);
        QCOMPARE(reading, shown);
    }

    void menuListsTheCommandsInOrder()
    {
        const std::vector<std::optional<SelectionCommand>> commands = HotKeyFlow::menuCommands();
        // The empty entry separates the checks from the translations. The picks in the rows above
        // are positions in this list, so a change of order must be carried over to them.
        const std::vector<std::optional<SelectionCommand>> expected{
            SelectionCommand::detect(), SelectionCommand::humanize(), std::nullopt,
            SelectionCommand::translate(TranslationLanguage::en), SelectionCommand::translate(TranslationLanguage::uk)};
        QCOMPARE(commands, expected);
    }

    // The combination follows the "hotkey" preference; a combination that cannot be grabbed, whether another
    // client holds it or the desktop refuses it, is reported once.
    void setupGrabsThePreferredCombination_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<GlobalHotKey::Result>("answer");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("error");
        // The combination for "t", and also what an unknown preference such as "f13" falls back
        // to.
        const QKeyCombination t = Qt::ControlModifier | Qt::AltModifier | Qt::Key_T;
        const QKeyCombination space = Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space;
        QTest::newRow("t") << "t" << GlobalHotKey::Result::registered << t << "";
        QTest::newRow("space") << "space" << GlobalHotKey::Result::registered << space << "";
        QTest::newRow("unknown value") << "f13" << GlobalHotKey::Result::registered << t << "";
        QTest::newRow("in use") << "t" << GlobalHotKey::Result::inUse << t
                                << "The global shortcut is already in use. Choose another in Settings.";
        // The user reads the same message as for a combination in use; only the log, checked in
        // the test below, tells the two apart.
        QTest::newRow("not possible here") << "space" << GlobalHotKey::Result::failed << space
                                           << "The global shortcut is already in use. Choose another in Settings.";
    }

    void setupGrabsThePreferredCombination()
    {
        QFETCH(QString, preference);
        QFETCH(GlobalHotKey::Result, answer);
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, error);
        Preferences::setHotkey(preference);
        m_hotKey->answer = answer;
        // Announced for this answer alone: in the other rows the warning does not come, and an
        // announced message that stays away is a failure.
        if (answer == GlobalHotKey::Result::failed)
            QTest::ignoreMessage(QtWarningMsg, "The global shortcut could not be registered on this desktop");
        m_flow->setup();
        // One setup makes exactly one attempt, and after a refusal no other combination is tried.
        QCOMPARE(m_hotKey->registered, QList<QKeyCombination>{keys});
        QCOMPARE(state().error().value_or(QString()), error);
    }

    // A shortcut that could not be grabbed at launch is still reported after the saved workspace, read back a
    // moment later, put its finished result (and with it that result's own empty error) on screen.
    void failureOutlastsTheSessionRestore()
    {
        const RichDocument text = RichDocument::fromText(QStringLiteral("A finished check of some words"));
        state().setInput(text);
        state().setFinished(FinishedWork{ToolMode::ravizezu, text, QStringLiteral("auto"), resultOf("completed")});
        // Saved before the grab fails, so the stored workspace is one without the shortcut's
        // message, and restoring it could wipe that message out.
        state().persist();

        m_hotKey->answer = GlobalHotKey::Result::inUse;
        m_flow->setup();
        QVERIFY(m_flow->registrationFailed());
        const std::optional<QString> message = QString::fromLatin1(HotKeyFlow::kInUseMessage);
        QCOMPARE(state().error(), message);
        test::await(state().restoreSession());
        // Proves that the finished result really came back; otherwise the message might have
        // survived only because nothing was restored.
        QVERIFY(state().result());
        QCOMPARE(state().error(), message);

        // Once a combination is grabbed, a restore has nothing to say about it.
        m_hotKey->answer = GlobalHotKey::Result::registered;
        m_flow->setup();
        QVERIFY(!m_flow->registrationFailed());
        // Cleared by hand, so that a message found after the second restore could only come from
        // the restore.
        state().setError(std::nullopt);
        test::await(state().restoreSession());
        QCOMPARE(state().error(), std::nullopt);
    }

    // Whatever the launch does after the grab failed, the person learns that the shortcut is dead: a job left
    // pending is taken up again (its run clears the error), or the stored session turns out to have ended.
    void launchSaysTheShortcutIsDead_data()
    {
        QTest::addColumn<QString>("launch");
        QTest::newRow("job pending at quit") << "pending";
        QTest::newRow("session ended") << "expired";
    }

    void launchSaysTheShortcutIsDead()
    {
        QFETCH(QString, launch);
        if (launch == QLatin1String("pending")) {
            PendingJob job = jobOf(ToolMode::ravizezu, QStringLiteral("Some words to look at again later on"));
            // The job is tied to the account that is signed in, as one left by this user would be.
            job.accountID = state().account()->id;
            state().setPending(job);
            state().persist();
        } else {
            // The first request for the account is answered with 401, which is how the service
            // says that the session has ended.
            m_fixture->service->script("GET", QStringLiteral("/account"),
                                       {FakeReply::detail(401, QStringLiteral("Session expired."))});
        }
        m_hotKey->answer = GlobalHotKey::Result::inUse;
        m_flow->setup();
        const std::optional<QString> message = QString::fromLatin1(HotKeyFlow::kInUseMessage);
        // Both spies are in place before the restore starts, so a signal sent early is not missed.
        QSignalSpy resumed(&state(), &AppState::jobResumed);
        QSignalSpy failed(&state(), &AppState::sessionRestoreFailed);
        state().restoreSession();
        // Each launch ends in one of the two signals, and waiting for either lets both rows share
        // this code. The message must be on screen at that moment.
        QTRY_VERIFY_WITH_TIMEOUT(resumed.count() + failed.count() > 0, 60000);
        QCOMPARE(state().error(), message);
    }

    // A shortcut grabbed after one that could not be (another chosen in the settings) takes back the message
    // that none works; any other message stays.
    void aWorkingShortcutEndsTheMessage_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");
        QTest::newRow("the shortcut's message") << QString::fromLatin1(HotKeyFlow::kInUseMessage) << QString();
        QTest::newRow("another message") << QStringLiteral("Server unavailable.")
                                         << QStringLiteral("Server unavailable.");
    }

    void aWorkingShortcutEndsTheMessage()
    {
        QFETCH(QString, shown);
        QFETCH(QString, after);
        m_hotKey->answer = GlobalHotKey::Result::inUse;
        m_flow->setup();
        // Puts the row's message in place of the one the failed setup left. In the second row this
        // is an unrelated error that came up in the meantime.
        state().setError(shown);
        Preferences::setHotkey(QStringLiteral("space"));
        m_hotKey->answer = GlobalHotKey::Result::registered;
        m_flow->setup();
        QVERIFY(!m_flow->registrationFailed());
        // The failure is over in both rows, but only the shortcut's own message goes; "Server
        // unavailable." has nothing to do with the grab and stays.
        QCOMPARE(state().error().value_or(QString()), after);
    }

    // Every grab answers the press once, however often the combination was grabbed anew.
    void pressStartsOneFlow()
    {
        m_flow->setup();
        Preferences::setHotkey(QStringLiteral("space"));
        // If each setup() added another connection to the key, the press below would start two
        // flows and leave two entries.
        m_flow->setup();
        QCOMPARE(m_hotKey->registered.size(), 2);
        // With no program in front the flow takes its shortest way, a single "reopen", which makes
        // the runs easy to count.
        m_desktop->front.reset();
        m_hotKey->press();
        // The press only starts the flow, so its end is waited for instead of being read at once.
        QTRY_COMPARE(m_events, QStringList{QStringLiteral("reopen")});
        m_flow->release();
        // Counted over the whole test: two grabs and one release come to a single unregisterKeys()
        // call.
        QCOMPARE(m_hotKey->released, 1);
    }
};

LORVANE_TEST_MAIN(TestHotKeyFlow)
#include "tst_hotkeyflow.moc"
