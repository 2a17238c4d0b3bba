// The editor's action row: its rules as a table over readings of the state, then the widget over a real
// application state (no service is reached: nothing here starts a job), and the export menu.
#include "views/editor/EditorActions.h"
#include "views/brand/controls/FocusRing.h"
#include "views/editor/ExportButton.h"
#include "views/editor/StatusLabel.h"
#include "views/editor/SymbolActionButton.h"
#include "views/options/ZezurezezOptions.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/TypeScale.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "support/StateFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/TextSamples.h"
#include "support/MetaTypes.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QAccessible>
#include <QtTest>

#include <functional>
#include <memory>

using namespace lorvane;
using namespace lorvane::test;
using namespace lorvane::EditorActionsRules;

// Checks the row of action buttons on two levels: the pure functions primaryEnabled() and layout()
// are fed hand-built Snapshot values, and live widgets are driven through an AppState. Before a
// test function or data row runs, init() gives it a fresh state. The widget tests usually fill
// that state first, then build the row, then change the state again and wait with QTRY macros,
// because the row may follow a turn of the event loop later. Hooks such as requestStop and
// exportFile are replaced by local lambdas, so a click can be counted without real work. The last
// tests look at rendered pixels and keyboard focus, which need a shown window.
Q_DECLARE_METATYPE(lorvane::EditorActionsRules::Snapshot)
Q_DECLARE_METATYPE(lorvane::EditorActionsRules::Layout)

namespace {
using test::words;

// Short names for the two modes, so that the data rows below stay on one line.
constexpr auto ravizezu = ToolMode::ravizezu;
constexpr auto zezurezez = ToolMode::zezurezez;

/// Whether the control's left edge, half way down, is painted in the focus ring's colour of its scheme.
bool ringOnEdge(QWidget* control)
{
    // grab() renders the widget into a pixmap, so the pixels do not depend on what covers the
    // window on screen. Both coordinates are image pixels: the height comes from the image and not
    // from the widget, which keeps the sample half way down on a scaled display too.
    const QImage image = control->grab().toImage();
    const QColor edge = image.pixelColor(1, image.height() / 2);
    const QColor accent = FocusRing::colour(Brand::schemeOf(control));
    // The three channels may each differ by up to 8, which leaves room for blending at the edge.
    // With an accent red of 100, for example, 92 to 108 passes and 109 does not.
    return std::abs(edge.red() - accent.red()) <= 8 && std::abs(edge.green() - accent.green()) <= 8 &&
           std::abs(edge.blue() - accent.blue()) <= 8;
}

/// Where a control sits for a focus test: the widget that has the focus before it, and the control
/// that a Tab from there reaches.
struct FocusStop
{
    // For a row inside a menu this is the popup itself, since the open menu holds the focus.
    QWidget* before = nullptr;
    // Null when a factory's findChild() finds no such object, so the test checks it before use.
    QWidget* control = nullptr;
    /// The menu the control sits in, opened once the window shows.
    ExportButton* menu = nullptr;
};

/// Builds a control into `window` (beneath a plain button that holds the focus first) and says where it sits.
using FocusStopFactory = std::function<FocusStop(QWidget& window, QPushButton& before, AppState& state)>;

} // namespace

// Lets the factories travel through a column of test data. The macro belongs at global scope,
// which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(FocusStopFactory)

class EditorActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void primaryEnabling_data();
    void primaryEnabling();
    void primaryWaitsForATextThatFits();
    void layoutRules_data();
    void layoutRules();

    void idleRowFollowsTheState();
    void pendingJobShowsRetryAndStop();
    void statusIsPlainTextOnTwoLines();
    void squeezedStatusKeepsWholeWords_data();
    void squeezedStatusKeepsWholeWords();
    void runShortcutObeysTheEnablingRules();
    void acceptedTransferSwitchesAndRuns();
    void refusedTransferStaysPut();
    void replaceRowNamesTheOtherApplication();

    void exportMenuListsTheFormats();
    void exportChoiceReachesTheState_data();
    void exportChoiceReachesTheState();
    void exportWithoutHookOnlyCloses();
    void exportRowChosenByKey_data();
    void exportRowChosenByKey();

    void focusRingOnlyFromTheKeyboard_data();
    void focusRingOnlyFromTheKeyboard();
    void confirmedStopGivesTheKeyboardBackToTheText();

private:
    EditorActions& actions();
    void signIn();

    // The members stand in order of dependence: the state takes a raw pointer to the fixture's
    // client, and the row takes a reference to the state. Members are destroyed in reverse, so the
    // order here must stay in step with cleanup().
    QTemporaryDir m_home;
    std::unique_ptr<StateFixture> m_fixture;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorActions> m_actions;
};

// Runs once, before the first init(). The directory is checked first because the preferences path
// is built from it, and the preferences are redirected before init() sets a language in them.
void EditorActionsTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    Platform::install(testPlatform());
}

void EditorActionsTest::init()
{
    // Several tests switch to German or Ukrainian and do not switch back, while others compare
    // with English literals. Setting the language here keeps the tests independent of their order.
    Preferences::setUiLanguage(QStringLiteral("en"));
    // The state's client talks to a closed loopback port: a job that starts fails at once, and nothing
    // reaches a real service.
    m_fixture = std::make_unique<StateFixture>();
    // The state receives a bare pointer to the client, so the fixture must exist first and outlive
    // the state.
    m_state = std::make_unique<AppState>(false, false, m_fixture->client.get());
}

// Qt Test also calls this after a failed test, so whatever a test left half done is torn down
// here. The order is the reverse of construction: the row refers to the state, and the state to
// the fixture's client.
void EditorActionsTest::cleanup()
{
    m_actions.reset();
    m_state.reset();
    m_fixture.reset();
}

// Builds and shows a new row over the current state and keeps it in m_actions. A second call in
// the same test destroys the first row, so references from the earlier call would dangle. Showing
// matters because isVisible() is false for the children of a window that is not shown. What a test
// sets on the state beforehand is already there when the row is built, so the first checks can do
// without waiting.
EditorActions& EditorActionsTest::actions()
{
    m_actions = std::make_unique<EditorActions>(*m_state);
    m_actions->resize(640, m_actions->sizeHint().height());
    m_actions->show();
    return *m_actions;
}

void EditorActionsTest::signIn()
{
    m_state->setAccount(accountOf(QStringLiteral("a1")));
}

// The rows sit on both sides of each limit. One tool starts at 5 words and has no upper limit,
// even for "uk" with 10000 words. The other starts at 50 and ends at 2000 for "en" and "auto", but
// at 1000 for "uk" and "de". The busy and capturing rows use 100 words, a count that suits both
// tools, so the flag alone must disable the button.
void EditorActionsTest::primaryEnabling_data()
{
    QTest::addColumn<ToolMode>("mode");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("capturing");
    QTest::addColumn<int>("words");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("ravizezu 4 words") << ravizezu << false << false << 4 << "auto" << false;
    QTest::newRow("ravizezu 5 words") << ravizezu << false << false << 5 << "auto" << true;
    QTest::newRow("ravizezu 10000 words, no upper limit") << ravizezu << false << false << 10000 << "uk" << true;
    QTest::newRow("ravizezu busy") << ravizezu << true << false << 100 << "auto" << false;
    QTest::newRow("ravizezu capturing") << ravizezu << false << true << 100 << "auto" << false;
    QTest::newRow("zezurezez 49 words") << zezurezez << false << false << 49 << "en" << false;
    QTest::newRow("zezurezez 50 words") << zezurezez << false << false << 50 << "en" << true;
    QTest::newRow("zezurezez en 2000") << zezurezez << false << false << 2000 << "en" << true;
    QTest::newRow("zezurezez en 2001") << zezurezez << false << false << 2001 << "en" << false;
    QTest::newRow("zezurezez auto 2000") << zezurezez << false << false << 2000 << "auto" << true;
    QTest::newRow("zezurezez auto 2001") << zezurezez << false << false << 2001 << "auto" << false;
    QTest::newRow("zezurezez uk 1000") << zezurezez << false << false << 1000 << "uk" << true;
    QTest::newRow("zezurezez uk 1001") << zezurezez << false << false << 1001 << "uk" << false;
    QTest::newRow("zezurezez de 1001") << zezurezez << false << false << 1001 << "de" << false;
    QTest::newRow("zezurezez busy") << zezurezez << true << false << 100 << "en" << false;
    QTest::newRow("zezurezez capturing") << zezurezez << false << true << 100 << "en" << false;
}

// A count of 100 words suits both tools, so overLength alone decides here. The second check, with
// nothing but that flag cleared, proves that no other field was holding the button back.
void EditorActionsTest::primaryWaitsForATextThatFits()
{
    for (const ToolMode mode : {ravizezu, zezurezez}) {
        Snapshot state;
        state.mode = mode;
        state.wordCount = 100;
        state.displayedEmpty = false;
        state.overLength = true;
        QVERIFY(!primaryEnabled(state));
        state.overLength = false;
        QVERIFY(primaryEnabled(state));
    }
}

void EditorActionsTest::primaryEnabling()
{
    QFETCH(ToolMode, mode);
    QFETCH(bool, busy);
    QFETCH(bool, capturing);
    QFETCH(int, words);
    QFETCH(QString, language);
    Snapshot state;
    state.mode = mode;
    state.busy = busy;
    state.capturing = capturing;
    state.wordCount = words;
    state.language = language;
    // False in each present row, as the smallest count is 4. It is derived so that a row with 0
    // words would describe a consistent state.
    state.displayedEmpty = words == 0;
    QTEST(primaryEnabled(state), "enabled");
    // The same expectation is put to layout(), so the flag the widget shows cannot drift from the
    // rule itself. For "zezurezez uk 1001", both calls must answer false.
    QTEST(layout(state).primaryEnabled, "enabled");
}

// A case copies an earlier snapshot with its expected layout and changes only what differs, so an
// edit to one case reaches those copied from it. The tree is: idle leads to blank, rewriting and
// busyIdle; rewriting leads to rewritten and running; running leads to waiting and cancelling. The
// mode is not set in idle, and the expected titles show that the default is the analyzing tool.
void EditorActionsTest::layoutRules_data()
{
    QTest::addColumn<Snapshot>("state");
    QTest::addColumn<Layout>("expected");

    Snapshot idle;
    idle.wordCount = 10;
    idle.displayedEmpty = false;
    Layout idleShown;
    idleShown.optionsEnabled = true;
    idleShown.exportButton = true;
    idleShown.transfer = true;
    idleShown.transferEnabled = true;
    idleShown.transferTitle = QStringLiteral("Humanize");
    idleShown.primary = true;
    idleShown.primaryEnabled = true;
    idleShown.primaryTitle = QStringLiteral("Analyze");
    QTest::newRow("ravizezu idle: no copy, no options") << idle << idleShown;

    Snapshot blank = idle;
    // The word count stays at 10 while the text counts as empty. Export and transfer must
    // therefore follow displayedEmpty, whereas the primary button follows the count and stays
    // enabled.
    blank.displayedEmpty = true;
    Layout blankShown = idleShown;
    blankShown.exportButton = false;
    blankShown.transferEnabled = false;
    QTest::newRow("white space only: no export, no transfer") << blank << blankShown;

    Snapshot rewriting = idle;
    rewriting.mode = zezurezez;
    // The 10 words copied from idle would be below this tool's minimum of 50 and would disable the
    // primary button; 60 keeps it enabled as in idleShown.
    rewriting.wordCount = 60;
    Layout rewritingShown = idleShown;
    rewritingShown.options = true;
    rewritingShown.transferTitle = QStringLiteral("Analyze");
    rewritingShown.primaryTitle = QStringLiteral("Humanize");
    QTest::newRow("zezurezez without rewrite") << rewriting << rewritingShown;

    Snapshot rewritten = rewriting;
    // A rewrite brings the copy button and changes the primary title to "Humanize again". The
    // status is shown because the state is not busy.
    rewritten.hasRewrite = true;
    rewritten.status = QStringLiteral("Copied with formatting.");
    Layout rewrittenShown = rewritingShown;
    rewrittenShown.copy = true;
    rewrittenShown.statusShown = true;
    rewrittenShown.primaryTitle = QStringLiteral("Humanize again");
    QTest::newRow("zezurezez after a rewrite, with a status") << rewritten << rewrittenShown;

    Snapshot running = rewriting;
    running.pending = true;
    running.busy = true;
    running.status = QStringLiteral("Humanizing…");
    // Starts from a fresh Layout and not from a copy, so whatever is not set below is expected at
    // its default. That covers the hidden export, transfer and primary buttons, the options that
    // are shown but not enabled, and the status text that is set yet not shown.
    Layout runningShown;
    runningShown.options = true;
    runningShown.stop = true;
    runningShown.stopEnabled = true;
    QTest::newRow("job running: only Stop, no status, options off") << running << runningShown;

    Snapshot waiting = running;
    // The job is still pending but no longer runs. This one change brings Retry and lets the
    // status show, while the options stay disabled because of the pending job.
    waiting.busy = false;
    waiting.status = QStringLiteral("Server unavailable.");
    Layout waitingShown = runningShown;
    waitingShown.retry = true;
    waitingShown.statusShown = true;
    QTest::newRow("job pending, not running: Retry and Stop") << waiting << waitingShown;

    Snapshot cancelling = running;
    // Nothing but the status text differs from the running case, so the text itself is what
    // disables Stop. A change to this wording has to be made in the rule and in the tests
    // together.
    cancelling.status = QStringLiteral("Cancelling…");
    Layout cancellingShown = runningShown;
    cancellingShown.stopEnabled = false;
    QTest::newRow("cancelling: Stop disabled") << cancelling << cancellingShown;

    Snapshot busyIdle = idle;
    // Busy without a pending job keeps the buttons of the idle row in place and disables transfer
    // and primary. The status is set but expected hidden, as in the running case. The replaceable
    // flag is set in the same case and adds the replace row, which being busy does not hide.
    busyIdle.busy = true;
    busyIdle.status = QStringLiteral("Signing in…");
    busyIdle.replaceable = true;
    Layout busyIdleShown = idleShown;
    busyIdleShown.replaceRow = true;
    busyIdleShown.transferEnabled = false;
    busyIdleShown.primaryEnabled = false;
    QTest::newRow("busy without a job: buttons stay, disabled") << busyIdle << busyIdleShown;
}

// Compares field by field, so a failure names the field that differs. A field added to Layout goes
// unchecked until it gets its own line here.
void EditorActionsTest::layoutRules()
{
    QFETCH(Snapshot, state);
    QFETCH(Layout, expected);
    const Layout shown = layout(state);
    QCOMPARE(shown.replaceRow, expected.replaceRow);
    QCOMPARE(shown.options, expected.options);
    QCOMPARE(shown.optionsEnabled, expected.optionsEnabled);
    QCOMPARE(shown.statusShown, expected.statusShown);
    QCOMPARE(shown.copy, expected.copy);
    QCOMPARE(shown.exportButton, expected.exportButton);
    QCOMPARE(shown.retry, expected.retry);
    QCOMPARE(shown.stop, expected.stop);
    QCOMPARE(shown.stopEnabled, expected.stopEnabled);
    QCOMPARE(shown.transfer, expected.transfer);
    QCOMPARE(shown.transferEnabled, expected.transferEnabled);
    QCOMPARE(shown.transferTitle, expected.transferTitle);
    QCOMPARE(shown.primary, expected.primary);
    QCOMPARE(shown.primaryEnabled, expected.primaryEnabled);
    QCOMPARE(shown.primaryTitle, expected.primaryTitle);
}

void EditorActionsTest::idleRowFollowsTheState()
{
    signIn();
    // Three words are below the minimum of 5, so the primary button must be disabled. Transfer is
    // enabled all the same, because it asks only whether there is text to show.
    m_state->setInput(RichDocument::fromText(words(3)));
    auto& row = actions();
    QVERIFY(!row.primaryButton()->isEnabled());
    QCOMPARE(row.primaryButton()->text(), QStringLiteral("Analyze"));
    QCOMPARE(row.transferButton()->text(), QStringLiteral("Humanize"));
    QVERIFY(row.transferButton()->isEnabled());
    QVERIFY(row.exportButton()->isVisible());
    QVERIFY(!row.options()->isVisible());
    QVERIFY(!row.replaceRow()->isVisible());

    m_state->setInput(RichDocument::fromText(words(5)));
    QTRY_VERIFY(row.primaryButton()->isEnabled());

    // Switching tools: the Zezurezez needs 50 words and offers its options.
    m_state->setMode(zezurezez);
    m_state->setInput(RichDocument::fromText(words(60)));
    QTRY_COMPARE(row.primaryButton()->text(), QStringLiteral("Humanize"));
    QVERIFY(row.options()->isVisible());
    QVERIFY(row.options()->isEnabled());
    QVERIFY(!row.copyButton()->isVisible());

    // The result is set first and then shown in place of the original. The copy button and the
    // "again" title are checked after both steps.
    m_state->setResult(resultOf(QStringLiteral("completed"), words(55)));
    m_state->setShowOriginal(false);
    QTRY_COMPARE(row.primaryButton()->text(), QStringLiteral("Humanize again"));
    QVERIFY(row.copyButton()->isVisible());
    QCOMPARE(row.copyButton()->accessibleName(), QStringLiteral("Copy result"));
    QCOMPARE(row.exportButton()->accessibleName(), QStringLiteral("Export"));

    // The titles follow the interface language.
    Preferences::setUiLanguage(QStringLiteral("de"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the new title can be compared without
    // waiting. The row is told by hand that the language changed; the test does not count on the
    // preference alone to reach it.
    QApplication::sendEvent(&row, &change);
    QCOMPARE(row.primaryButton()->text(), lorvane::tr(QStringLiteral("Humanize again")));
    // Without this check a missing German translation would go unnoticed, since the comparison
    // above would then hold English against English.
    QVERIFY(row.primaryButton()->text() != QStringLiteral("Humanize again"));
}

void EditorActionsTest::pendingJobShowsRetryAndStop()
{
    signIn();
    m_state->setInput(RichDocument::fromText(words(10)));
    int stops = 0;
    // The counter shows whether a click got through. The first click raises it to 1, and the click
    // on the disabled button further down must leave it there.
    m_state->requestStop = [&stops] { ++stops; };
    m_state->setPending(jobOf(ravizezu, words(10)));
    m_state->setBusy(true);
    auto& row = actions();
    QVERIFY(row.stopButton()->isVisible());
    QVERIFY(row.stopButton()->isEnabled());
    QVERIFY(!row.retryButton()->isVisible());
    QVERIFY(!row.primaryButton()->isVisible());
    QVERIFY(!row.transferButton()->isVisible());
    QVERIFY(!row.exportButton()->isVisible());
    QTest::mouseClick(row.stopButton(), Qt::LeftButton);
    QCOMPARE(stops, 1);

    m_state->setStatus(QStringLiteral("Cancelling…"));
    QTRY_VERIFY(!row.stopButton()->isEnabled());
    QCOMPARE(row.stopButton()->text(), QStringLiteral("Stop process"));
    QTest::mouseClick(row.stopButton(), Qt::LeftButton);
    QCOMPARE(stops, 1);

    // The status still reads "Cancelling…" at this point. Retry must appear and be enabled once
    // the state stops being busy, whatever the text says about Stop.
    m_state->setBusy(false);
    QTRY_VERIFY(row.retryButton()->isVisible());
    QVERIFY(row.retryButton()->primary());
    QVERIFY(row.retryButton()->isEnabled());
    // Retry stands before Stop.
    QVERIFY(row.retryButton()->geometry().right() < row.stopButton()->geometry().left());

    // Without a stop hook the button does nothing.
    m_state->setStatus(QString());
    // The status was cleared just before, because Stop stays disabled while it reads "Cancelling…"
    // and a click on a disabled button would prove nothing. With the button enabled again, the
    // click really meets the empty hook.
    m_state->requestStop = nullptr;
    QTRY_VERIFY(row.stopButton()->isEnabled());
    QTest::mouseClick(row.stopButton(), Qt::LeftButton);
}

// The stop button goes away as the stop takes effect: the keyboard goes back to the text, not on to the control
// that follows the button (the language menu, in the editor).
void EditorActionsTest::confirmedStopGivesTheKeyboardBackToTheText()
{
    signIn();
    m_state->setInput(RichDocument::fromText(words(10)));
    m_state->setPending(jobOf(ravizezu, words(10)));
    m_state->setBusy(true);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* row = new EditorActions(*m_state, &window);
    layout->addWidget(row);
    auto* next = new QPushButton(QStringLiteral("Language"), &window);
    layout->addWidget(next);
    // The layout makes this view a child of the window, whose destructor would then delete it. The
    // guard below is declared after the window, so it runs before that destructor, also when a
    // failed check returns early.
    QWidget* text = m_state->editorHistory().textView();
    layout->addWidget(text);
    // The text belongs to the state, which outlives this window.
    const auto giveBack = qScopeGuard([text] { text->setParent(nullptr); });
    // Puts the language button directly after Stop and the text after that. A plain step along the
    // tab order would land on the language button, so finding the focus in the text shows that it
    // was sent there on purpose.
    QWidget::setTabOrder(row->stopButton(), next);
    QWidget::setTabOrder(next, text);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    row->stopButton()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(row->stopButton()->hasFocus());

    m_state->setStatus(QStringLiteral("Cancelling…"));
    // The focus has to move as soon as Stop is disabled, not when it is hidden. The second half of
    // the test ends the job and checks that hiding the button does not move the focus again.
    QTRY_VERIFY(!row->stopButton()->isEnabled());
    QVERIFY(text->hasFocus());

    m_state->setPending(std::nullopt);
    m_state->setBusy(false);
    m_state->setStatus(QStringLiteral("Cancelled"));
    QTRY_VERIFY(!row->stopButton()->isVisible());
    QVERIFY(text->hasFocus());
}

void EditorActionsTest::statusIsPlainTextOnTwoLines()
{
    signIn();
    auto& row = actions();
    QVERIFY(!row.statusLabel()->isVisible());
    // Tags such as these would make an ordinary QLabel switch to rich text by itself. Here they
    // must come out as typed, and the 80 words after them make the text too long for two lines,
    // which forces the ellipsis checked below.
    const QString markup = QStringLiteral("<b>Server</b> said <img src=\"http://example.invalid/x.png\"> ") +
                           words(80) + QStringLiteral(" and then some more words at the end.");
    m_state->setStatus(markup);
    QTRY_VERIFY(row.statusLabel()->isVisible());
    QCOMPARE(row.statusLabel()->text(), markup);
    QCOMPARE(row.statusLabel()->toolTip(), markup);
    // The row lays itself out at the next turn of the event loop.
    QTRY_VERIFY(row.statusLabel()->width() > 100);
    const QStringList lines = row.statusLabel()->shownLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().startsWith(QStringLiteral("<b>Server</b>")), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines.last().endsWith(QStringLiteral("…")));

    // A known status is shown translated; a busy state hides it.
    Preferences::setUiLanguage(QStringLiteral("de"));
    m_state->setStatus(QStringLiteral("Copied with formatting."));
    QTRY_COMPARE(row.statusLabel()->text(), lorvane::tr(QStringLiteral("Copied with formatting.")));
    QVERIFY(row.statusLabel()->text() != QStringLiteral("Copied with formatting."));
    // The status text is left as it is, so the label disappears because of the busy state and not
    // for want of something to say.
    m_state->setBusy(true);
    QTRY_VERIFY(!row.statusLabel()->isVisible());
}

void EditorActionsTest::squeezedStatusKeepsWholeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("de") << QStringLiteral("Mit Formatierung kopiert.");
    QTest::newRow("uk") << QStringLiteral("Скопійовано з форматуванням.");
    QTest::newRow("en") << QStringLiteral("Copied with formatting.");
}

// A row with little room left wraps the status between its words; it never breaks a word into a column of
// letters.
void EditorActionsTest::squeezedStatusKeepsWholeWords()
{
    QFETCH(QString, text);
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* status = new StatusLabel(EditorActions::kStatusLines, &host);
    status->setFont(Brand::font(TypeScale::kCaption));
    status->setText(text);
    // This neighbour wants all the spare width, and the host is only as wide as its minimum size
    // hint. The label is thus left with about the least width it accepts, where a bad minimum
    // would show as broken words.
    auto* greedy = new QWidget(&host);
    greedy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    greedy->setMinimumWidth(10);
    row->addWidget(status);
    row->addWidget(greedy, 1);
    host.resize(host.minimumSizeHint().width(), 80);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_VERIFY(status->width() > 0);
    const QStringList lines = status->shownLines();
    QVERIFY(!lines.isEmpty());
    // Joining the lines with spaces must give back the whole text, so nothing was cut off or
    // replaced by an ellipsis. "Copied with" and "formatting." pass, for example, while "format"
    // and "ting." would bring in a space that the text does not have.
    QCOMPARE(lines.join(QLatin1Char(' ')), text);
    // Hides the words() helper for the rest of this function. On failure the message shows the
    // lines separated by bars, so the wrong break can be seen.
    const QStringList words = text.split(QLatin1Char(' '));
    for (const QString& line : lines)
        for (const QString& part : line.split(QLatin1Char(' ')))
            QVERIFY2(words.contains(part), qPrintable(lines.join(QLatin1Char('|'))));
}

void EditorActionsTest::runShortcutObeysTheEnablingRules()
{
    // Too few words: Ctrl+Return must not start a job (which would set `pending` or `busy`).
    signIn();
    m_state->setInput(RichDocument::fromText(words(2)));
    auto& row = actions();
    row.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&row));
    // The spies are created after the text is set and the row is built, so they count only what
    // the key presses cause. Return and the keypad's Enter are distinct keys in Qt, and both are
    // tried.
    QSignalSpy busy(m_state.get(), &AppState::busyChanged);
    QSignalSpy error(m_state.get(), &AppState::errorChanged);
    QTest::keyClick(&row, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&row, Qt::Key_Enter, Qt::ControlModifier);
    QCOMPARE(busy.count(), 0);
    QCOMPARE(error.count(), 0);
    QVERIFY(!m_state->pending());

    // Enough words: the same keys start a job (here it fails at once, as the service is unreachable).
    m_state->setInput(RichDocument::fromText(words(5)));
    QTRY_VERIFY(row.primaryButton()->isEnabled());
    QTest::keyClick(&row, Qt::Key_Return, Qt::ControlModifier);
    // The error is the proof that a job began: with 2 words the same keys left no error, and with
    // 5 words they do.
    QTRY_VERIFY(m_state->error().has_value());
}

void EditorActionsTest::acceptedTransferSwitchesAndRuns()
{
    signIn();
    // Sixty words satisfy the other tool's minimum of 50, so the transfer is accepted. The mode
    // and the text are compared right after the click, as the switch happens during it; only the
    // outcome of the job has to be awaited.
    m_state->setInput(RichDocument::fromText(words(60)));
    auto& row = actions();
    QTest::mouseClick(row.transferButton(), Qt::LeftButton);
    QCOMPARE(m_state->mode(), zezurezez);
    QCOMPARE(inputText(*m_state), words(60));
    // The job started for the new tool; it fails at once against the unreachable service.
    QTRY_VERIFY(m_state->error().has_value());
}

void EditorActionsTest::refusedTransferStaysPut()
{
    signIn();
    m_state->setInput(RichDocument::fromText(words(10)));
    auto& row = actions();
    // The button is enabled although the transfer will be refused. It is disabled for blank or
    // busy states, while the other tool's word limits are checked when it is clicked.
    QVERIFY(row.transferButton()->isEnabled());
    QTest::mouseClick(row.transferButton(), Qt::LeftButton);
    // Ten words are too few for the Zezurezez: the refusal is the state's error and the tool stays.
    QCOMPARE(m_state->error().value_or(QString()),
             QStringLiteral("Zezurezez accepts 50–2,000 words in English and up to 1,000 in other languages."));
    QCOMPARE(m_state->mode(), ravizezu);
    QVERIFY(!m_state->pending());
}

void EditorActionsTest::replaceRowNamesTheOtherApplication()
{
    signIn();
    const QString text = words(60);
    m_state->setMode(zezurezez);
    m_state->setInput(RichDocument::fromText(text));
    auto& row = actions();
    // Before there is anything to replace the button is away, yet named: screen readers list hidden controls.
    QVERIFY(!row.replaceRow()->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(row.replaceButton())->text(QAccessible::Name),
             QStringLiteral("Replace in"));
    // The source carries the same text as the input. The source alone is not waited on: the row is
    // expected after the result has been set and shown too.
    m_state->setSelectionSource(SelectionSource(42, QStringLiteral("Writer"), text));
    m_state->setResult(resultOf(QStringLiteral("completed"), words(58)));
    m_state->setShowOriginal(false);
    QTRY_VERIFY(row.replaceRow()->isVisible());
    QCOMPARE(row.replaceButton()->text(), QStringLiteral("Replace in Writer"));
    QCOMPARE(row.replaceButton()->toolTip(), QStringLiteral("Paste the result over the selected text."));
    // The replace row stands above the action row.
    QVERIFY(row.replaceRow()->geometry().bottom() < row.primaryButton()->mapTo(&row, QPoint(0, 0)).y());

    // A terminal that takes no paste keystroke: the row says so, and offers no paste.
    m_state->setSelectionSource(SelectionSource(42, QStringLiteral("XTerm"), text, false));
    // isHidden() asks about the button itself, whereas isVisible() would also be false if its
    // whole row were gone. The next check needs that row still visible, with its note in place of
    // the button.
    QTRY_VERIFY(row.replaceButton()->isHidden());
    QVERIFY(row.replaceRow()->isVisible());
    const auto* note = row.replaceRow()->findChild<QLabel*>();
    QVERIFY(note);
    QCOMPARE(note->text(), QStringLiteral("Nothing can be pasted into this terminal. Copy the result instead."));

    // The result stays on the state, so taking the source away must be enough to hide the row.
    m_state->setSelectionSource(std::nullopt);
    QTRY_VERIFY(!row.replaceRow()->isVisible());
}

// A new button is built for each language, after the language is set, and its menu is read without
// being opened. The format names are expected to be the same in the three languages, and the list
// comparison fixes their order as well.
void EditorActionsTest::exportMenuListsTheFormats()
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("uk")}) {
        Preferences::setUiLanguage(language);
        ExportButton button(*m_state);
        const auto rows = button.popup()->findChildren<QAbstractButton*>();
        QStringList titles;
        for (QAbstractButton* row : rows)
            titles << row->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("Word (.docx)"), QStringLiteral("PDF")}));
        // The open menu takes the keyboard focus itself: its name is what a screen reader says.
        QCOMPARE(button.popup()->accessibleName(), button.findChild<QLabel*>(QStringLiteral("exportHeading"))->text());
        QVERIFY(!button.popup()->accessibleName().isEmpty());
    }
}

void EditorActionsTest::exportChoiceReachesTheState_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("format");
    QTest::newRow("word") << "exportRow-docx" << int(ExportFormat::docx);
    QTest::newRow("pdf") << "exportRow-pdf" << int(ExportFormat::pdf);
}

void EditorActionsTest::exportChoiceReachesTheState()
{
    QFETCH(QString, row);
    QFETCH(int, format);
    signIn();
    m_state->setInput(RichDocument::fromText(words(10)));
    QList<ExportFormat> exported;
    // Starts as true, so the later check fails both when the hook is not called and when it is
    // called while the menu is still open. The hook is installed before the row exists, which is
    // why it captures the button pointer by reference and the pointer is filled in afterwards.
    bool openWhenCalled = true;
    ExportButton* button = nullptr;
    m_state->exportFile = [&](ExportFormat chosen) {
        exported << chosen;
        openWhenCalled = button->presented();
    };
    auto& actionRow = actions();
    button = actionRow.exportButton();
    QSignalSpy presented(button, &ExportButton::presentedChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->presented());
    QTest::mouseClick(button->popup()->findChild<QAbstractButton*>(row), Qt::LeftButton);
    QCOMPARE(exported, QList<ExportFormat>{ExportFormat(format)});
    QVERIFY(!openWhenCalled);
    QVERIFY(!button->presented());
    // One change for opening and one for closing. A third would mean that the menu flickered or
    // closed twice.
    QCOMPARE(presented.count(), 2);
}

// The exportFile hook is left unset on purpose. Choosing a format must then close the menu and
// leave no error on the state.
void EditorActionsTest::exportWithoutHookOnlyCloses()
{
    signIn();
    m_state->setInput(RichDocument::fromText(words(10)));
    auto& row = actions();
    row.exportButton()->setPresented(true);
    QTRY_VERIFY(row.exportButton()->presented());
    QTest::mouseClick(row.exportButton()->popup()->findChild<QAbstractButton*>(QStringLiteral("exportRow-pdf")),
                      Qt::LeftButton);
    QVERIFY(!row.exportButton()->presented());
    QVERIFY(!m_state->error());
}

// Covers the three keys that can choose a row. They are kept as int in the table and turned back
// into Qt::Key when the key is sent.
void EditorActionsTest::exportRowChosenByKey_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("format");
    QTest::newRow("word by return") << "exportRow-docx" << int(Qt::Key_Return) << int(ExportFormat::docx);
    QTest::newRow("pdf by enter") << "exportRow-pdf" << int(Qt::Key_Enter) << int(ExportFormat::pdf);
    QTest::newRow("pdf by space") << "exportRow-pdf" << int(Qt::Key_Space) << int(ExportFormat::pdf);
}

void EditorActionsTest::exportRowChosenByKey()
{
    QFETCH(QString, row);
    QFETCH(int, key);
    QFETCH(int, format);
    signIn();
    m_state->setInput(RichDocument::fromText(words(10)));
    QList<ExportFormat> exported;
    m_state->exportFile = [&](ExportFormat chosen) { exported << chosen; };
    // The row is owned by m_actions, so the button pointer remains valid after this expression.
    ExportButton* button = actions().exportButton();
    button->setPresented(true);
    QTRY_VERIFY(button->presented());
    auto* formatRow = button->popup()->findChild<QAbstractButton*>(row);
    // The format row gets the focus directly, so the test does not depend on how many Tab presses
    // lead to it.
    formatRow->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(formatRow->hasFocus());
    QTest::keyClick(formatRow, Qt::Key(key));
    QCOMPARE(exported, QList<ExportFormat>{ExportFormat(format)});
    QVERIFY(!button->presented());
}

// Each factory builds its control as a child of the window, which owns it from then on. The
// lambdas capture nothing, so their copies in the table remain usable after this function returns.
// Seven controls in two schemes make 14 rows.
void EditorActionsTest::focusRingOnlyFromTheKeyboard_data()
{
    QTest::addColumn<FocusStopFactory>("make");
    QTest::addColumn<bool>("dark");
    const FocusStopFactory primary = [](QWidget& window, QPushButton& before, AppState&) {
        return FocusStop{&before, new BrandActionButton(QStringLiteral("Analyze"), true, &window)};
    };
    const FocusStopFactory secondary = [](QWidget& window, QPushButton& before, AppState&) {
        return FocusStop{&before, new BrandActionButton(QStringLiteral("Humanize again"), false, &window)};
    };
    const FocusStopFactory symbol = [](QWidget& window, QPushButton& before, AppState&) {
        return FocusStop{&before, new SymbolActionButton(QStringLiteral("doc.on.doc"), false, &window)};
    };
    const FocusStopFactory exportButton = [](QWidget& window, QPushButton& before, AppState& state) {
        return FocusStop{&before, new ExportButton(state, &window)};
    };
    // The focus stop is a button inside the options widget. The outer widget is what the test
    // later places in the layout.
    const FocusStopFactory options = [](QWidget& window, QPushButton& before, AppState& state) {
        auto* options = new ZezurezezOptions(state, &window);
        return FocusStop{&before, options->findChild<QWidget*>(QStringLiteral("zezurezezOptionsButton"))};
    };
    const FocusStopFactory segment = [](QWidget& window, QPushButton& before, AppState&) {
        auto* bar = new BrandSegments<QString>(QStringLiteral("Page"), QStringLiteral("original"),
                                               {{QStringLiteral("original"), QStringLiteral("Original"), std::nullopt},
                                                {QStringLiteral("result"), QStringLiteral("Result"), std::nullopt}},
                                               &window);
        return FocusStop{&before, bar->findChildren<QAbstractButton*>().constFirst()};
    };
    // The plain button goes unused here. The Tab starts from the popup, and the third field tells
    // the test which menu to open first.
    const FocusStopFactory exportRow = [](QWidget& window, QPushButton&, AppState& state) {
        auto* button = new ExportButton(state, &window);
        return FocusStop{button->popup(), button->popup()->findChild<QWidget*>(QStringLiteral("exportRow-docx")),
                         button};
    };
    for (const bool dark : {false, true}) {
        const char* scheme = dark ? " dark" : " light";
        QTest::addRow("primary push button%s", scheme) << primary << dark;
        QTest::addRow("secondary push button%s", scheme) << secondary << dark;
        QTest::addRow("symbol button%s", scheme) << symbol << dark;
        QTest::addRow("export%s", scheme) << exportButton << dark;
        QTest::addRow("option%s", scheme) << options << dark;
        QTest::addRow("segment%s", scheme) << segment << dark;
        QTest::addRow("export row%s", scheme) << exportRow << dark;
    }
}

void EditorActionsTest::focusRingOnlyFromTheKeyboard()
{
    QFETCH(FocusStopFactory, make);
    QFETCH(bool, dark);
    QWidget window;
    // The scheme is pinned before the factory runs, so the control is built under it. ringOnEdge()
    // asks for the control's scheme as well and so compares with the matching accent colour.
    Brand::pinScheme(&window, dark ? ColorScheme::dark : ColorScheme::light);
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    layout->addWidget(before);
    const FocusStop stop = make(window, *before, *m_state);
    QVERIFY(stop.control);
    // The factories give their widgets a parent but no place, so the direct children are added to
    // the layout here. Looking deeper would pull inner buttons, such as a single segment, out of
    // their own containers.
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != before)
            layout->addWidget(child);
    }
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The menu opens after the window is shown and before the focus is placed, because for a menu
    // row the popup itself is the widget that takes the focus.
    if (stop.menu) {
        stop.menu->setPresented(true);
        QTRY_VERIFY(stop.menu->presented());
    }
    stop.before->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(stop.before->hasFocus());
    const QImage plain = stop.control->grab().toImage();
    // Makes sure that the edge does not have the accent colour without focus. Otherwise the later
    // checks could mistake the control's own fill for a ring.
    QVERIFY(!ringOnEdge(stop.control));

    QTest::keyClick(stop.before, Qt::Key_Tab);
    QTRY_VERIFY(stop.control->hasFocus());
    QVERIFY(ringOnEdge(stop.control));
    QVERIFY(stop.control->grab().toImage() != plain);

    // Leaving takes the ring away.
    QTest::keyClick(stop.control, Qt::Key_Backtab);
    QTRY_VERIFY(stop.before->hasFocus());
    QVERIFY(!ringOnEdge(stop.control));
    // Compares the entire image and not just the sampled edge, so the control must look exactly as
    // it did before it had the focus.
    QCOMPARE(stop.control->grab().toImage(), plain);

    // A click gives the focus without a ring; the release lands outside, so nothing is pressed.
    QTest::mousePress(stop.control, Qt::LeftButton, {}, stop.control->rect().center());
    QTest::mouseRelease(stop.control, Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(stop.control->hasFocus());
    QVERIFY(!ringOnEdge(stop.control));
}

// The class with Q_OBJECT is defined in a source file, so the output of moc is included below,
// where the class is complete.
LORVANE_TEST_MAIN(EditorActionsTest)
#include "tst_editoractions.moc"
