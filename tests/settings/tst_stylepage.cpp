// The "My style" page against the fake service: the refresh when shown, the poll while a guide is being
// built (its waits stepped by the test, its end, never two at once, stopped while hidden), approving and
// deleting with their requests, notices and the confirmation, cards updated in place, the sample builder's
// refusals and the build request, and replies that arrive after the page went.
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsView.h"
#include "settings/style/StyleBuilder.h"
#include "settings/style/StyleCard.h"
#include "settings/style/StylePage.h"
#include "settings/style/StyleSampleFiles.h"

#include "core/Preferences.h"
#include "core/account/TokenSet.h"
#include "session/state/AppState.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/menus/BrandConfirmation.h"
#include "views/brand/menus/BrandPopup.h"

#include "support/FakeLaunchAtLogin.h"
#include "support/StateFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

// This path with its query is both counted by pageRequests() and scripted by tests, so it has to
// match the page's own request exactly.
const QString kPage = QStringLiteral("/style?view=page");
const QString kApproved = QStringLiteral("Your style is ready. Select it in the Zezurezez.");
const QString kDeleted = QStringLiteral("Style deleted.");
const QString kNotReady = QStringLiteral("Add at least 1,200 words across 3 texts, with 100 words or more in each.");

// Joins the words with single spaces and adds none at the ends, so the length is known:
// wordsText(100) is 100 × 4 letters plus 99 spaces, 499 characters. A count of zero gives an empty
// string.
QString wordsText(int count, const QString& word = QStringLiteral("word"))
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << word;
    return words.join(QLatin1Char(' '));
}

// Makes one entry of the service's list of guides. The description goes in under "profile" only
// when it is not empty, so a guide made without one has no such key at all. The word and sample
// counts are fixed, as no test here depends on them.
QJsonObject guide(const QString& revision, const QString& language, const QString& state,
                  const QJsonObject& description = {})
{
    QJsonObject profile{{QStringLiteral("language"), language},
                        {QStringLiteral("revision"), revision},
                        {QStringLiteral("state"), state},
                        {QStringLiteral("word_count"), 4800},
                        {QStringLiteral("sample_count"), 12}};
    if (!description.isEmpty())
        profile.insert(QStringLiteral("profile"), description);
    return profile;
}

// The one quote in the evidence matters to cardsUpdateInPlace(), which opens the card's quotes.
QJsonObject describedAs(const QString& summary)
{
    return QJsonObject{
        {QStringLiteral("summary"), summary},
        {QStringLiteral("evidence"), QJsonArray{QJsonObject{{QStringLiteral("quote"), "I write short."}}}}};
}

/// A wait of the poll that ends when the test steps it, or when the poll stops it.
struct PendingWait
{
    // The length the poll asked for. It is recorded to be compared and is not slept through.
    double seconds = 0;
    // Ends the wait, whoever asks for it: step() from the test, or the relay in pendingWait() when
    // the poll stops. It is shared because the list and the suspended coroutine both use it.
    std::shared_ptr<std::stop_source> gate;
    // The poll's own token, kept apart from the gate so that a test can tell a wait the page
    // stopped from one the test stepped.
    std::stop_token stop;
};

} // namespace

// Most tests set what the fake service lists, call showPage(), and then wait with QTRY macros for
// replies and deferred layouts. A plain QVERIFY or QCOMPARE right after a press therefore checks
// something that must already hold when the call returns. Tests about scrolling build a whole
// SettingsView instead, since the scroll area belongs to it.
class TestStylePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The file is chosen before the language is set, so the setting goes into the temporary
        // directory. The English texts compared throughout depend on that language.
        Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
        Preferences::setUiLanguage(QStringLiteral("en"));
    }

    // Qt Test runs this before each test function and again for each data row, so requests, drafts
    // and waits are counted from zero every time.
    void init()
    {
        m_fixture = std::make_unique<StateFixture>(StateFixture::Service::fake);
        // The client has its tokens before the state is built on it and given an account, so the
        // page starts out signed in on both sides.
        m_fixture->client->store(TokenSet::fromJson(service().issueTokens()));
        m_state = std::make_unique<AppState>(false, false, m_fixture->client.get());
        m_state->setAccount(accountOf(QStringLiteral("writer")));
        m_chosen.clear();
        SettingsModel::Readings readings;
        readings.screenPermission = [] { return true; };
        readings.selectionPermission = [] { return true; };
        readings.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        // Takes the place of the file chooser. It reads m_chosen when it is called, not now, so a
        // test may fill the list at any time before it presses the upload area.
        readings.chooseSamples = [this](QWidget*) { return m_chosen; };
        m_model = std::make_unique<SettingsModel>(std::move(readings));
        m_waits.clear();
        m_files = std::make_unique<QTemporaryDir>();
    }

    // The order matters: the page refers to the state and the model, and the state holds a plain
    // pointer to the fixture's client. Each one goes before what it uses.
    void cleanup()
    {
        m_page.reset();
        m_model.reset();
        m_state.reset();
        m_fixture.reset();
    }

    void paneFollowsTheSignIn()
    {
        SettingsModel::Readings readings;
        readings.screenPermission = [] { return true; };
        readings.selectionPermission = [] { return true; };
        readings.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        // Chosen before the view is built, so the view opens with the style page at once and the
        // check below needs no waiting.
        m_state->selectSettingsPane(SettingsPane::style);
        SettingsView view(*m_state, new SettingsModel(std::move(readings)));
        QVERIFY(qobject_cast<StylePage*>(view.page()));
        // Signed out, the pane offers the sign-in, as the Account pane does.
        m_state->setAccount(std::nullopt);
        // The test for a null page is needed: the cast of a null pointer is null as well, so a
        // moment with no page would otherwise pass for the change to the sign-in.
        QTRY_VERIFY(view.page() && !qobject_cast<StylePage*>(view.page()));
        auto* signIn = view.page()->findChild<QAbstractButton*>(QStringLiteral("signInButton"));
        QVERIFY(signIn);
        // The view is never shown in this test, so isVisible() would be false. isVisibleTo() asks
        // whether the button would show if the page did.
        QVERIFY(signIn->isVisibleTo(view.page()) && signIn->isEnabled());
        QCOMPARE(signIn->text(), QStringLiteral("Sign in with browser"));
        m_state->setAccount(accountOf(QStringLiteral("writer")));
        QTRY_VERIFY(qobject_cast<StylePage*>(view.page()));
        // Signing out and in again swaps the page but leaves the selected pane as it was.
        QCOMPARE(view.currentPane(), SettingsPane::style);
    }

    void emptyPageShowsOnlyTheBuilder()
    {
        showPage();
        QTRY_COMPARE(pageRequests(), 1);
        QTRY_COMPARE(service().requestsTo("GET", QStringLiteral("/style")).size(), 2);
        QVERIFY(m_page->cards().isEmpty());
        QVERIFY(m_page->builder()->isVisibleTo(m_page.get()));
        QVERIFY(!m_page->findChild<QWidget*>(QStringLiteral("styleNotice"))->isVisibleTo(m_page.get()));
        QVERIFY(!m_page->polling());
        // Every wait of the poll passes through pendingWait() and is listed there, so an empty
        // list means that no poll has begun to wait.
        QVERIFY(m_waits.isEmpty());
    }

    // Follows the poll through two rounds. Each step() ends one wait, which sends one request, and
    // the reply decides whether another wait begins.
    void pollRunsWhileAGuideIsBuilt()
    {
        service().styleProfiles = {guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("building"))};
        showPage();
        QTRY_COMPARE(m_waits.size(), 1);
        QCOMPARE(m_waits.at(0).seconds, 2.2);
        QCOMPARE(pageRequests(), 1);
        QVERIFY(!m_page->builder()->isEnabled());

        // The service still lists the guide as building, so this round ends in a second wait.
        step();
        QTRY_COMPARE(m_waits.size(), 2);
        QCOMPARE(pageRequests(), 2);

        // The guide is done: the reply that shows it ends the poll.
        service().styleProfiles = {guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("review"))};
        // The list was changed before this step because the request leaves as soon as the wait
        // ends.
        step();
        QTRY_COMPARE(pageRequests(), 3);
        QTRY_VERIFY(!m_page->polling());
        QTRY_VERIFY(m_page->builder()->isEnabled());
        // Still two waits: the poll ended on the reply itself, without beginning a third.
        QCOMPARE(m_waits.size(), 2);
        QCOMPARE(m_page->cards().size(), 1);
    }

    void pollNeverOverlapsItself()
    {
        service().styleProfiles = {guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("building"))};
        showPage();
        QTRY_COMPARE(m_waits.size(), 1);
        // The scripted reply lists the same building guide but is held back, which keeps the poll
        // in the middle of its request for as long as the test needs.
        service().script("GET", kPage, {FakeReply::json(QJsonObject{{"profiles", service().styleProfiles}}).held()});
        step();
        QTRY_COMPARE(service().heldCount(), 1);
        // The guides change twice while the poll's request is out: it neither waits nor asks again meanwhile.
        m_state->setStylePage({});
        QTRY_VERIFY(m_page->cards().isEmpty());
        // A building guide appears anew, which is what would start a poll if none were running.
        m_state->setStylePage({profileOf(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("building"))});
        QTRY_COMPARE(m_page->cards().size(), 1);
        QCOMPARE(m_waits.size(), 1);
        QCOMPARE(pageRequests(), 2);
        // Only now does the poll get its answer. The guide is still being built, so exactly one
        // new wait follows and no further request.
        service().releaseHeld();
        QTRY_COMPARE(m_waits.size(), 2);
        QCOMPARE(pageRequests(), 2);
        QVERIFY(m_page->polling());
    }

    void pollStopsWhileHidden()
    {
        service().styleProfiles = {guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("building"))};
        showPage();
        QTRY_COMPARE(m_waits.size(), 1);
        m_page->hide();
        // The stop is asked for within hide() itself, so it is checked without waiting. The poll's
        // coroutine still has to wake and finish, hence the QTRY on the next line.
        QVERIFY(m_waits.at(0).stop.stop_requested());
        QTRY_VERIFY(!m_page->polling());
        // pendingWait() answers false when the poll was stopped, so the interrupted wait leads to
        // no request.
        QCOMPARE(pageRequests(), 1);

        // Shown again, the page refreshes once and waits afresh.
        m_page->show();
        QTRY_COMPARE(pageRequests(), 2);
        // Earlier waits stay in the list, so the fresh one is the second entry. It has to carry a
        // new stop token, as a stopped one cannot be used again.
        QTRY_COMPARE(m_waits.size(), 2);
        QVERIFY(!m_waits.at(1).stop.stop_requested());
    }

    // The state is compared with its case: "Building" still gets a card, but it neither starts the
    // poll nor closes the builder.
    void otherCaseIsNotBuilding()
    {
        service().styleProfiles = {guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("Building"))};
        showPage();
        QTRY_COMPARE(m_page->cards().size(), 1);
        QVERIFY(!m_page->polling());
        QVERIFY(m_waits.isEmpty());
        QVERIFY(m_page->builder()->isEnabled());
    }

    void approveSendsTheRevision()
    {
        service().styleProfiles = {
            guide(QStringLiteral("rev-7"), QStringLiteral("uk"), QStringLiteral("review"), describedAs("Calm."))};
        showPage();
        QTRY_COMPARE(m_page->cards().size(), 1);
        // Scripted only after the first list has arrived, so it answers the refresh that follows
        // the approval. Holding it opens a gap in which the notice can be seen before that refresh
        // is done.
        service().script("GET", kPage, {FakeReply::json(QJsonObject{{"profiles", QJsonArray()}}).held()});
        auto* approve = m_page->cards().at(0)->findChild<QPushButton*>(QStringLiteral("styleApprove"));
        QVERIFY(approve);
        // A card laid into the shown page shows a turn of the event loop later.
        QTRY_VERIFY(approve->isVisibleTo(m_page.get()));
        QTest::mouseClick(approve, Qt::LeftButton);

        QTRY_COMPARE(m_page->notice(), kApproved);
        // The message shows before the refresh that follows has its reply.
        QTRY_COMPARE(service().heldCount(), 1);
        // Compares the text in the label as well as the page's own value, so a notice that is set
        // but not drawn would fail.
        QCOMPARE(noticeText(), kApproved);
        const QList<RecordedRequest> sent = service().requestsTo("POST", QStringLiteral("/style/*/approve"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).path, QByteArray("/api/desktop/v1/style/uk/approve"));
        // The language stands in the path and the revision in the body, so the service can tell
        // which version of the guide was approved.
        QCOMPARE(sent.at(0).json(), QJsonObject({{QStringLiteral("revision"), QStringLiteral("rev-7")}}));
        // The released reply lists no guides for the page. The state checked below comes from the
        // state's own list, which firstProfileState() reads.
        service().releaseHeld();

        // The approved guide is offered by the rewrite options at once: the state's own list has it ready.
        QTRY_COMPARE(firstProfileState(), QStringLiteral("ready"));
    }

    void failuresShowTheirMessage_data()
    {
        QTest::addColumn<QList<FakeReply>>("replies");
        QTest::addColumn<QString>("notice");
        // A refusal that carries a detail shows the service's own words.
        QTest::newRow("refused") << QList<FakeReply>{FakeReply::detail(409, QStringLiteral("This guide has changed."))}
                                 << QStringLiteral("This guide has changed.");
        // Three drops are scripted so that a second or third attempt at the request is dropped as
        // well, and does not reach the fake's ordinary approval.
        QTest::newRow("unreachable") << QList<FakeReply>{FakeReply::dropped(), FakeReply::dropped(),
                                                         FakeReply::dropped()}
                                     << QStringLiteral("Server unavailable.");
        // Status 200 alone is not enough: a body that is not JSON counts as a failure.
        QTest::newRow("not JSON") << QList<FakeReply>{FakeReply::raw(200, "done", "text/plain")}
                                  << QStringLiteral("The request could not be completed.");
    }

    // Deletes the English guide first, so that a notice is already standing when the approval of
    // the Ukrainian one fails. The failure has to replace that notice and leave the guide, the
    // account and the tokens as they were.
    void failuresShowTheirMessage()
    {
        QFETCH(QList<FakeReply>, replies);
        QFETCH(QString, notice);
        service().styleProfiles = {
            guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("ready"), describedAs("Brisk.")),
            guide(QStringLiteral("rev-2"), QStringLiteral("uk"), QStringLiteral("review"), describedAs("Calm."))};
        showPage();
        QTRY_COMPARE(m_page->cards().size(), 2);

        // An earlier outcome stays until the next one replaces it.
        waitFor(m_page->remove(m_page->cards().at(0)->profile()));
        QCOMPARE(m_page->notice(), kDeleted);
        QTRY_COMPARE(m_page->cards().size(), 1);
        // Taken after the deleted card has gone, which means the refresh that followed the
        // deletion is already counted. Any later request would then belong to the failed approval.
        const int before = pageRequests();

        // Removing the English card has made the Ukrainian guide the first, so its language is the
        // one in this path.
        service().script("POST", QStringLiteral("/style/uk/approve"), replies);
        waitFor(m_page->approve(m_page->cards().at(0)->profile()));
        QCOMPARE(m_page->notice(), notice);
        QCOMPARE(m_page->cards().at(0)->profile().state, QStringLiteral("review"));
        // No refresh after a failure, and no sign-out for it.
        QCOMPARE(pageRequests(), before);
        QVERIFY(m_state->account());
        QVERIFY(m_fixture->client->tokens());
        QVERIFY(!m_state->error());
    }

    void signedOutOnTheServiceShowsTheMessage()
    {
        service().styleProfiles = {
            guide(QStringLiteral("rev-2"), QStringLiteral("uk"), QStringLiteral("review"), describedAs("Calm."))};
        showPage();
        QTRY_COMPARE(m_page->cards().size(), 1);
        // The refresh on showing asks for the state's own list once the page's has come: revoked before that
        // request, the session would be ended by the state, not by the approval.
        QTRY_COMPARE(service().requestsTo("GET", QStringLiteral("/style")).size(), 2);
        service().revokeAllTokens();
        // The approval is the first request to meet the revoked tokens. It ends with a notice on
        // the page and with the client's tokens gone.
        waitFor(m_page->approve(m_page->cards().at(0)->profile()));
        QVERIFY(!m_page->notice().isEmpty());
        QVERIFY(!m_fixture->client->tokens());
        // The page leaves the account to the state.
        QVERIFY(m_state->account());
    }

    void deleteAsksFirst()
    {
        // While a guide is built again, two guides of one language are listed.
        service().styleProfiles = {
            guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("ready"), describedAs("Brisk.")),
            guide(QStringLiteral("rev-2"), QStringLiteral("en"), QStringLiteral("building"))};
        showPage();
        QTRY_COMPARE(m_page->cards().size(), 2);
        // Both guides are in English, so the cards are looked up by revision; the language would
        // not tell them apart.
        StyleCard* ready = m_page->card(QStringLiteral("rev-1"));
        StyleCard* rebuilt = m_page->card(QStringLiteral("rev-2"));

        rebuilt->deleteButton()->click();
        // deleting() names the guide whose confirmation is open. No request has been sent at this
        // point.
        QCOMPARE(m_page->deleting(), std::optional<QString>(QStringLiteral("rev-2")));
        QVERIFY(m_page->confirmation());
        QCOMPARE(m_page->confirmation()->anchor(), rebuilt->deleteButton());
        QTest::keyClick(m_page->confirmation(), Qt::Key_Escape);
        QVERIFY(!m_page->deleting());
        // The guide is forgotten at once on Escape, while the popover itself may take a turn of
        // the event loop to go, so this check waits.
        QTRY_VERIFY(!m_page->confirmation());

        // Dismissed by a click outside, it opens again on the next press. Each step follows the last at once:
        // the offscreen platform leaves no window active once a popover closes, and the application then
        // closes its popovers at the next turn of the event loop.
        ready->deleteButton()->click();
        QVERIFY(m_page->confirmation());
        // The point is negative in the popover's own coordinates, so the press is delivered to it
        // but lies outside its rectangle.
        QTest::mouseClick(m_page->confirmation(), Qt::LeftButton, {}, QPoint(-30, -30));
        QVERIFY(!m_page->deleting());
        ready->deleteButton()->click();
        QCOMPARE(m_page->deleting(), std::optional<QString>(QStringLiteral("rev-1")));
        // The confirmation has been opened three times by now, and opening or dismissing it has
        // sent nothing.
        QVERIFY(service().requestsTo("DELETE", QStringLiteral("/style/*")).isEmpty());

        auto* confirmation = qobject_cast<BrandConfirmation*>(m_page->confirmation()->content());
        QCOMPARE(confirmation->messageKey(), QStringLiteral("Delete this style guide and its evidence excerpts?"));
        QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
        // The popover closes before the request leaves.
        QVERIFY(!m_page->deleting());
        QVERIFY(!m_page->confirmation());
        QTRY_COMPARE(m_page->notice(), kDeleted);
        const QList<RecordedRequest> sent = service().requestsTo("DELETE", QStringLiteral("/style/*"));
        QCOMPARE(sent.size(), 1);
        // The request names the language alone, with no revision and no body. Both guides listed
        // here have this same path.
        QCOMPARE(sent.at(0).path, QByteArray("/api/desktop/v1/style/en"));
        QVERIFY(sent.at(0).body.isEmpty());
    }

    // The new list has a guide of the same language but another revision. Cards are kept by
    // revision, so the old card goes, and the confirmation anchored to its button has to go with
    // it.
    void confirmationClosesWithItsGuide()
    {
        service().styleProfiles = {
            guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("ready"), describedAs("Brisk."))};
        showPage();
        QTRY_COMPARE(m_page->cards().size(), 1);
        m_page->card(QStringLiteral("rev-1"))->deleteButton()->click();
        QVERIFY(m_page->confirmation());
        m_state->setStylePage({profileOf(QStringLiteral("rev-9"), QStringLiteral("en"))});
        QTRY_VERIFY(!m_page->card(QStringLiteral("rev-1")));
        QVERIFY(!m_page->deleting());
        QVERIFY(!m_page->confirmation());
    }

    // The first guide is being built so that the poll is waiting and step() can bring in a new
    // list. That list changes the guide and also swaps the order of the two.
    void cardsUpdateInPlace()
    {
        service().styleProfiles = {
            guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("building"), describedAs("First.")),
            guide(QStringLiteral("rev-2"), QStringLiteral("uk"), QStringLiteral("ready"), describedAs("Second."))};
        showPage();
        QTRY_COMPARE(m_page->cards().size(), 2);
        // Kept to compare pointers later: the same widget has to move from the first place to the
        // second. A new card in its place would lose the opened quotes.
        StyleCard* first = m_page->cards().at(0);
        auto* disclosure = first->findChild<QAbstractButton*>(QStringLiteral("styleQuotesDisclosure"));
        QVERIFY(disclosure);
        QTest::mouseClick(disclosure, Qt::LeftButton);
        QVERIFY(first->quotesOpen());

        service().styleProfiles = {
            guide(QStringLiteral("rev-2"), QStringLiteral("uk"), QStringLiteral("ready"), describedAs("Second.")),
            guide(QStringLiteral("rev-1"), QStringLiteral("en"), QStringLiteral("review"), describedAs("Changed."))};
        step();
        QTRY_COMPARE(m_page->cards().at(1)->profile().state, QStringLiteral("review"));
        // Compares the widget itself, not what it shows, so a card that was built again with the
        // same contents would fail.
        QCOMPARE(m_page->cards().at(1), first);
        QVERIFY(first->quotesOpen());
        // The card lays itself out again on the next turn of the event loop.
        QTRY_VERIFY(first->findChild<QWidget*>(QStringLiteral("styleQuotes"))->isVisibleTo(first));
        QTRY_COMPARE(first->findChild<QLabel*>(QStringLiteral("styleSummary"))->text(), QStringLiteral("Changed."));
    }

    void addingSamples_data()
    {
        // How many samples are in the draft before the paste. An accepted paste is numbered after
        // them, so with two listed the new one is "Pasted text 3".
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("paste");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("name");
        QTest::newRow("100 words") << 0 << wordsText(100) << QString() << QStringLiteral("Pasted text 1");
        QTest::newRow("trimmed") << 2 << QStringLiteral("\n  ") + wordsText(100) + QStringLiteral("  \n") << QString()
                                 << QStringLiteral("Pasted text 3");
        // One word under the limit, against the row of exactly 100 words that is accepted.
        QTest::newRow("99 words") << 0 << wordsText(99) << QStringLiteral("At least 100 words per example.")
                                  << QString();
        QTest::newRow("empty") << 0 << QString() << QStringLiteral("At least 100 words per example.") << QString();
        // Twenty samples are already listed, so the paste is refused for their number although it
        // is long enough by itself.
        QTest::newRow("a twenty-first") << 20 << wordsText(100)
                                        << QStringLiteral("Add 3–20 texts in one supported language.") << QString();
        // The paste is 100 × 495 letters and 99 spaces, 49,599 characters, which would fit alone.
        // The listed sample adds 499, which makes 50,098 and passes the limit of 50,000.
        QTest::newRow("too many characters") << 1 << wordsText(100, QStringLiteral("a").repeated(495))
                                             << QStringLiteral("Use up to 50,000 characters in total.") << QString();
    }

    void addingSamples()
    {
        QFETCH(int, listed);
        QFETCH(QString, paste);
        QFETCH(QString, notice);
        QFETCH(QString, name);
        // A reference into the model, not a copy: the samples pushed here are the ones the page
        // shows, and what the page adds can be read back through it.
        StyleDraft& draft = m_model->styleDraft();
        for (int i = 0; i < listed; ++i)
            draft.samples.push_back({QUuid::createUuid(), QStringLiteral("s"), wordsText(100)});
        showPage();
        QPlainTextEdit* field = m_page->builder()->pasteField();
        field->setPlainText(paste);
        QTest::mouseClick(m_page->builder()->addExampleButton(), Qt::LeftButton);
        QCOMPARE(m_page->notice(), notice);
        // An accepted paste is stored without its outer white space and the field is emptied. A
        // refused one stays in the field exactly as typed, so the user can mend it.
        if (notice.isEmpty()) {
            QCOMPARE(int(draft.samples.size()), listed + 1);
            QCOMPARE(draft.samples.back().name, name);
            QCOMPARE(draft.samples.back().text, paste.trimmed());
            QCOMPARE(field->toPlainText(), QString());
        } else {
            QCOMPARE(int(draft.samples.size()), listed);
            QCOMPARE(field->toPlainText(), paste);
        }
    }

    // Both samples have the same name, so a removal that went by name could take the wrong one or
    // both. Their lengths of 100 and 120 words show which one is left.
    void removingASampleRemovesOnlyIt()
    {
        StyleDraft& draft = m_model->styleDraft();
        draft.samples.push_back({QUuid::createUuid(), QStringLiteral("Pasted text 2"), wordsText(100)});
        draft.samples.push_back({QUuid::createUuid(), QStringLiteral("Pasted text 2"), wordsText(120)});
        showPage();
        const QList<QAbstractButton*> removes =
            m_page->builder()->findChildren<QAbstractButton*>(QStringLiteral("styleSampleRemove"));
        QCOMPARE(removes.size(), 2);
        // The accessible name goes by the position in the list, not by the sample's name, which is
        // the same for both.
        QCOMPARE(removes.at(1)->accessibleName(), QStringLiteral("Remove example 2"));
        QTest::mouseClick(removes.at(0), Qt::LeftButton);
        QCOMPARE(int(draft.samples.size()), 1);
        QCOMPARE(draft.samples.at(0).text, wordsText(120));
    }

    // The rows with a refused file in the middle or at the front also hold a good file after it,
    // which must not be added: files from the chooser stop at the first refusal.
    void filesAreAddedUpToTheFirstRefusal_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("notice");
        const QString wrong = QString::fromLatin1(StyleSampleFiles::kWrongFile);
        const QString notUtf8 = QString::fromLatin1(StyleSampleFiles::kNotUtf8);
        // The upper-case ending shows that the case of an ending does not matter, while "two.text"
        // in the next row is refused.
        QTest::newRow("all good") << QStringList{"one.txt", "two.MD", "three.markdown"}
                                  << QStringList{"one.txt", "two.MD", "three.markdown"} << QString();
        QTest::newRow("other ending in the middle")
            << QStringList{"one.txt", "two.text", "three.md"} << QStringList{"one.txt"} << wrong;
        QTest::newRow("too large") << QStringList{"one.txt", "large.txt"} << QStringList{"one.txt"} << wrong;
        // The name ends in .txt but belongs to a directory, so the ending alone does not let it
        // in.
        QTest::newRow("a folder") << QStringList{"folder.txt", "one.txt"} << QStringList() << wrong;
        QTest::newRow("not UTF-8") << QStringList{"latin.txt", "one.txt"} << QStringList() << notUtf8;
        QTest::newRow("too short") << QStringList{"one.txt", "short.txt"} << QStringList{"one.txt"}
                                   << QStringLiteral("At least 100 words per example.");
        QTest::newRow("not a local file") << QStringList{"remote"} << QStringList() << wrong;
    }

    void filesAreAddedUpToTheFirstRefusal()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, added);
        QFETCH(QString, notice);
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << fileOf(name);
        // The chooser set up in init() returns this list when the upload area is pressed, so no
        // dialog opens.
        m_chosen = urls;
        showPage();
        QTest::mouseClick(m_page->builder()->uploadArea(), Qt::LeftButton);
        QCOMPARE(m_page->notice(), notice);
        QStringList listed;
        for (const StyleSample& sample : m_model->styleDraft().samples)
            listed << sample.name;
        QCOMPARE(listed, added);
    }

    // Unlike files from the chooser, a drop goes on past a refused file: "two.text" is left out
    // and "three.md" is still added.
    void droppedFilesAreTriedOneByOne()
    {
        showPage();
        // The drop events only point to this data and do not own it, so it has to outlive both and
        // is deleted by hand afterwards.
        auto* data = new QMimeData;
        data->setUrls({fileOf(QStringLiteral("one.txt")), fileOf(QStringLiteral("two.text")),
                       fileOf(QStringLiteral("three.md"))});
        QAbstractButton* area = m_page->builder()->uploadArea();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // The events are sent straight to the upload area, as no real drag takes place. The
        // entering one has to be accepted, or a real drag would never go on to a drop.
        QCoreApplication::sendEvent(area, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &drop);
        delete data;
        QStringList listed;
        for (const StyleSample& sample : m_model->styleDraft().samples)
            listed << sample.name;
        QCOMPARE(listed, (QStringList{"one.txt", "three.md"}));
        // The notice tells the outcome of the last file tried.
        QCOMPARE(m_page->notice(), QString());
    }

    // Goes through a whole build at the exact minimum, 3 × 400 = 1,200 words, from adding the
    // samples to the poll for the new guide.
    void buildSendsTheSamples()
    {
        StyleDraft& draft = m_model->styleDraft();
        showPage();
        QTRY_COMPARE(pageRequests(), 1);
        // Set in the draft behind the builder's back, as are the samples below, which is why
        // refresh() is called before the counters are read.
        draft.language = QStringLiteral("uk");
        for (int i = 0; i < 3; ++i)
            m_page->add(QStringLiteral("  ") + wordsText(400, QStringLiteral("слово")) + QStringLiteral("\n"),
                        QStringLiteral("file.txt"));
        m_page->builder()->refresh();
        QCOMPARE(m_page->builder()->wordCounter(), QStringLiteral("1,200 / 1,200 words"));
        QCOMPARE(m_page->builder()->sampleCounter(), QStringLiteral("3 / 3 examples"));
        // The words and the number of samples are enough, so the missing consent is the one thing
        // that keeps the button disabled.
        QVERIFY(!m_page->builder()->createButton()->isEnabled());
        m_page->builder()->consentBox()->setChecked(true);
        QVERIFY(draft.consent);
        QVERIFY(m_page->builder()->createButton()->isEnabled());

        QTest::mouseClick(m_page->builder()->createButton(), Qt::LeftButton);
        // Already true when the click returns: the builder closes before the reply comes, so a
        // second press cannot send the samples again.
        QVERIFY(m_page->submitting());
        QVERIFY(!m_page->builder()->isEnabled());
        QTRY_VERIFY(!m_page->submitting());
        const QList<RecordedRequest> sent = service().requestsTo("POST", QStringLiteral("/style"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.at(0).json();
        // QJsonObject returns its keys sorted, so this compares the whole set of fields whatever
        // order they were inserted in.
        QCOMPARE(body.keys(), (QStringList{"consent", "language", "samples"}));
        QCOMPARE(body.value("language").toString(), QStringLiteral("uk"));
        QCOMPARE(body.value("consent"), QJsonValue(true));
        const QJsonArray samples = body.value("samples").toArray();
        QCOMPARE(samples.size(), 3);
        // The samples were added with spaces before and a line break after, so this also shows
        // that they are sent trimmed.
        for (const QJsonValue& sample : samples)
            QCOMPARE(sample.toString(), wordsText(400, QStringLiteral("слово")));
        QVERIFY(sent.at(0).header("Idempotency-Key").isEmpty());

        // Success empties the draft and withdraws the consent, so the next guide needs both again.
        QVERIFY(draft.samples.empty());
        QVERIFY(!draft.consent);
        QVERIFY(!m_page->builder()->consentBox()->isChecked());
        QCOMPARE(m_page->builder()->wordCounter(), QStringLiteral("0 / 1,200 words"));
        QCOMPARE(m_page->builder()->sampleCounter(), QStringLiteral("0 / 3 examples"));
        QCOMPARE(m_page->notice(), QString());
        // The new guide is being built: the page shows it and keeps the builder closed meanwhile.
        QTRY_COMPARE(m_page->cards().size(), 1);
        QVERIFY(!m_page->builder()->isEnabled());
        // The new guide is listed as building, and that starts the poll.
        QTRY_COMPARE(m_waits.size(), 1);
    }

    void buildAddsThePasteFirst()
    {
        StyleDraft& draft = m_model->styleDraft();
        // Consent is given beforehand, so the shortage of words is the only ground left for
        // refusing.
        draft.consent = true;
        showPage();
        m_page->builder()->pasteField()->setPlainText(wordsText(150));
        // The 150 words in the field become a sample before the draft is checked. They are kept
        // although the build is then refused for having too few words, and nothing is sent.
        waitFor(m_page->build());
        QCOMPARE(m_page->notice(), kNotReady);
        QCOMPARE(int(draft.samples.size()), 1);
        QCOMPARE(draft.paste, QString());
        QVERIFY(service().requestsTo("POST", QStringLiteral("/style")).isEmpty());

        // A paste field of spaces is neither added nor cleared.
        m_page->builder()->pasteField()->setPlainText(QStringLiteral("  \n "));
        waitFor(m_page->build());
        QCOMPARE(int(draft.samples.size()), 1);
        QCOMPARE(draft.paste, QStringLiteral("  \n "));
        QCOMPARE(m_page->notice(), kNotReady);
    }

    // The three samples of 400 words and the consent pass the page's own checks, so the refusal
    // comes from the service. The draft has to stay whole for another try.
    void refusedBuildKeepsTheSamples()
    {
        StyleDraft& draft = m_model->styleDraft();
        draft.consent = true;
        for (int i = 0; i < 3; ++i)
            draft.samples.push_back({QUuid::createUuid(), QStringLiteral("s"), wordsText(400)});
        showPage();
        service().script("POST", QStringLiteral("/style"), {FakeReply::detail(429, QStringLiteral("Try tomorrow."))});
        waitFor(m_page->build());
        QCOMPARE(m_page->notice(), QStringLiteral("Try tomorrow."));
        QCOMPARE(int(draft.samples.size()), 3);
        QVERIFY(draft.consent);
        QVERIFY(!m_page->submitting());
        QVERIFY(m_page->builder()->isEnabled());
    }

    // The notice box is at the top of the page, the builder's buttons at its foot: whatever a press answers is
    // scrolled into view, in a window too short for the whole page.
    void answersAreScrolledIntoView_data()
    {
        // The object name of the button to press, which the test looks up in the page.
        QTest::addColumn<QString>("press");
        // Each sample has 400 words: one falls short of the 1,200 and is refused by the page,
        // three are enough and reach the service.
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("paste");
        QTest::addColumn<QString>("notice");
        QTest::newRow("create, too few words") << QStringLiteral("styleCreate") << 1 << QString() << kNotReady;
        QTest::newRow("create, refused by the service")
            << QStringLiteral("styleCreate") << 3 << QString() << QStringLiteral("Try tomorrow.");
        QTest::newRow("example too short") << QStringLiteral("styleAddExample") << 0 << wordsText(99)
                                           << QStringLiteral("At least 100 words per example.");
        QTest::newRow("file refused") << QStringLiteral("styleUploadArea") << 0 << QString()
                                      << QString::fromLatin1(StyleSampleFiles::kWrongFile);
    }

    void answersAreScrolledIntoView()
    {
        QFETCH(QString, press);
        QFETCH(int, samples);
        QFETCH(QString, paste);
        QFETCH(QString, notice);
        // The file is one byte over the limit. It matters only to the row that presses the upload
        // area.
        m_chosen = {fileOf(QStringLiteral("large.txt"))};
        // Scripted for every row but used by one: the others are refused before a request is made.
        service().script("POST", QStringLiteral("/style"), {FakeReply::detail(429, QStringLiteral("Try tomorrow."))});
        SettingsModel::Readings readings;
        readings.screenPermission = [] { return true; };
        readings.selectionPermission = [] { return true; };
        readings.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        readings.chooseSamples = [this](QWidget*) { return m_chosen; };
        // The view gets a model of its own, with its own draft, and the one made in init() stays
        // unused here.
        auto* model = new SettingsModel(std::move(readings));
        StyleDraft& draft = model->styleDraft();
        draft.consent = true;
        for (int i = 0; i < samples; ++i)
            draft.samples.push_back({QUuid::createUuid(), QStringLiteral("s"), wordsText(400)});
        m_state->selectSettingsPane(SettingsPane::style);
        SettingsView view(*m_state, model);
        view.resize(SettingsView::kMinimumSize);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* page = qobject_cast<StylePage*>(view.page());
        QVERIFY(page);
        page->builder()->pasteField()->setPlainText(paste);
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("paneScroll"));
        auto* box = page->findChild<QWidget*>(QStringLiteral("styleNotice"));
        QScrollBar* bar = scroll->verticalScrollBar();
        // The bar has a range only after the page has been laid out. Before that, scrolling to the
        // end would do nothing and the test would not start from the foot of the page.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // Scrolled to the builder, the top of the page, where the box appears, is out of view.
        QVERIFY(page->mapTo(scroll->viewport(), QPoint(0, 0)).y() + box->sizeHint().height() < 0);

        auto* button = page->findChild<QAbstractButton*>(press);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits because the service's refusal arrives later, while the page's own refusals are
        // there at once.
        QTRY_COMPARE(page->notice(), notice);
        QVERIFY(box->isVisible());
        // Both rectangles have to be in the viewport's coordinates to be compared. The whole box
        // must lie inside, not just a part of it.
        const QRect shown(box->mapTo(scroll->viewport(), QPoint(0, 0)), box->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("notice at %1, %2 tall, viewport %3 tall")
                                .arg(shown.top())
                                .arg(shown.height())
                                .arg(scroll->viewport()->height())));
    }

    // "Create my style" is pressed at the foot of the builder, which then greys out and empties; the guide being
    // built appears as a card at the top of the page: the card is brought into view, in a window too short for
    // the whole page.
    void createdGuideIsScrolledIntoView()
    {
        // A guide that is already there puts a card on the page before the build, so the test has
        // to pick out the new one and not just any card.
        service().styleProfiles = {guide(QStringLiteral("r0"), QStringLiteral("uk"), QStringLiteral("ready"),
                                         describedAs(QStringLiteral("Older guide.")))};
        SettingsModel::Readings readings;
        readings.screenPermission = [] { return true; };
        readings.selectionPermission = [] { return true; };
        readings.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        auto* model = new SettingsModel(std::move(readings));
        StyleDraft& draft = model->styleDraft();
        draft.language = QStringLiteral("en");
        draft.consent = true;
        for (int i = 0; i < 3; ++i)
            draft.samples.push_back({QUuid::createUuid(), QStringLiteral("s"), wordsText(400)});
        m_state->selectSettingsPane(SettingsPane::style);
        SettingsView view(*m_state, model);
        view.resize(SettingsView::kMinimumSize);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* page = qobject_cast<StylePage*>(view.page());
        QVERIFY(page);
        // The older card has to be in place before the view is scrolled, since a card arriving
        // later would change the height of the page.
        QTRY_COMPARE_WITH_TIMEOUT(page->cards().size(), 1, 60000);
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("paneScroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 60000);
        bar->setValue(bar->maximum());

        QTest::mouseClick(page->builder()->createButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->cards().size(), 2, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->submitting(), 60000);
        // Found by its state, so the test does not depend on where the page places the new card.
        StyleCard* built = nullptr;
        for (StyleCard* card : page->cards())
            if (card->profile().state == QLatin1String("building"))
                built = card;
        QVERIFY(built);
        // Works out the card's place anew on each call, as the layout and the scrolling may still
        // be going on while the QTRY below repeats it.
        const auto shown = [&] {
            return scroll->viewport()->rect().contains(QRect(built->mapTo(scroll->viewport(), QPoint(0, 0)),
                                                             built->size()));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(shown(), qPrintable(QStringLiteral("card at %1, %2 tall, viewport %3 tall")
                                             .arg(built->mapTo(scroll->viewport(), QPoint(0, 0)).y())
                                             .arg(built->height())
                                             .arg(scroll->viewport()->height())),
                                 60000);
    }

    // The answer to a press of the builder stands below the control pressed: nothing above that control moves,
    // so it stays under the pointer, and the answer is in view beside it.
    void answersLeaveThePressedControlInPlace_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("paste");
        QTest::addColumn<QString>("notice");
        QTest::newRow("example too short") << QStringLiteral("styleAddExample") << 0 << wordsText(99)
                                           << QStringLiteral("At least 100 words per example.");
        QTest::newRow("create, too few words") << QStringLiteral("styleCreate") << 1 << QString() << kNotReady;
        QTest::newRow("file refused") << QStringLiteral("styleUploadArea") << 0 << QString()
                                      << QString::fromLatin1(StyleSampleFiles::kWrongFile);
    }

    void answersLeaveThePressedControlInPlace()
    {
        QFETCH(QString, press);
        // Sets up where the control stands before the press; the test then demands exactly the
        // same place afterwards.
        QFETCH(int, samples);
        QFETCH(QString, paste);
        QFETCH(QString, notice);
        // Refused for its size, which gives the upload area an answer to show.
        m_chosen = {fileOf(QStringLiteral("large.txt"))};
        SettingsModel::Readings readings;
        readings.screenPermission = [] { return true; };
        readings.selectionPermission = [] { return true; };
        readings.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
        readings.chooseSamples = [this](QWidget*) { return m_chosen; };
        auto* model = new SettingsModel(std::move(readings));
        StyleDraft& draft = model->styleDraft();
        draft.consent = true;
        for (int i = 0; i < samples; ++i)
            draft.samples.push_back({QUuid::createUuid(), QStringLiteral("s"), wordsText(400)});
        m_state->selectSettingsPane(SettingsPane::style);
        SettingsView view(*m_state, model);
        view.resize(SettingsView::kMinimumSize);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* page = qobject_cast<StylePage*>(view.page());
        QVERIFY(page);
        page->builder()->pasteField()->setPlainText(paste);
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("paneScroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 60000);
        auto* button = page->findChild<QAbstractButton*>(press);
        QVERIFY(button && button->isEnabled());
        // The control a little below the top of the view; the page's top, where the page's own messages stand,
        // is above it, out of view.
        bar->setValue(button->mapTo(scroll->widget(), QPoint(0, 0)).y() - 120);
        // Measured against the viewport and not the page, so a shift of the layout and a movement
        // of the scroll bar both show up as a difference.
        const QPoint before = button->mapTo(scroll->viewport(), QPoint(0, 0));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->notice(), notice, 60000);
        // Carries out any layout still pending. Without it the comparison below could pass on the
        // old positions, before the notice has taken its room.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(button->mapTo(scroll->viewport(), QPoint(0, 0)), before);
        auto* box = page->findChild<QWidget*>(QStringLiteral("styleNotice"));
        QVERIFY(box->isVisible());
        const QRect shown(box->mapTo(scroll->viewport(), QPoint(0, 0)), box->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(QString::number(shown.top())));
        // Beside the control pressed, among the builder's rows.
        QVERIFY(page->builder()->isAncestorOf(box));
        // The middle of the notice has to be within three of its own heights from the top of the
        // control: a notice 40 pixels tall may be less than 120 pixels away, above or below.
        QVERIFY(std::abs(shown.center().y() - before.y()) < 3 * shown.height());
    }

    // Leaves a build and an approval unanswered, destroys the page, and then lets both replies
    // come. The draft belongs to the model, so it outlives the page and is emptied by the build's
    // success all the same.
    void repliesAfterThePageWentChangeNothing()
    {
        StyleDraft& draft = m_model->styleDraft();
        draft.consent = true;
        for (int i = 0; i < 3; ++i)
            draft.samples.push_back({QUuid::createUuid(), QStringLiteral("s"), wordsText(400)});
        service().styleProfiles = {
            guide(QStringLiteral("rev-2"), QStringLiteral("uk"), QStringLiteral("review"), describedAs("Calm."))};
        showPage();
        QTRY_COMPARE(m_page->cards().size(), 1);
        service().script("POST", QStringLiteral("/style"), {FakeReply::json(QJsonObject{}).held()});
        service().script("POST", QStringLiteral("/style/uk/approve"), {FakeReply::json(QJsonObject{}).held()});
        // The tasks are not awaited, as their replies are held and waitFor() would run into its
        // time limit. Both requests have to be on their way at the same time.
        m_page->build();
        m_page->approve(m_page->cards().at(0)->profile());
        QTRY_COMPARE(service().heldCount(), 2);

        // The user moves to another pane: the page goes, and a new one is built on the next visit.
        m_page.reset();
        // Each change that succeeds asks for the list again. With the request made on showing,
        // that gives the three counted below.
        service().releaseHeld();
        // The guides were changed on the service, so the lists follow; nothing else is touched.
        QTRY_COMPARE(service().requestsTo("GET", kPage).size(), 3);
        QTRY_VERIFY(draft.samples.empty());
        QVERIFY(!draft.consent);
        // A new page on the same state and model starts without a notice and with no build under
        // way, so nothing of the old page's requests is carried over.
        showPage();
        QCOMPARE(m_page->notice(), QString());
        QVERIFY(!m_page->submitting());
    }

private:
    FakeService& service() { return *m_fixture->service; }

    // Reads the state's own list, not the page's cards, and gives an empty string when there is
    // none, so it can be polled with QTRY_COMPARE.
    QString firstProfileState() const
    {
        return m_state->profiles().empty() ? QString() : m_state->profiles().front().state;
    }

    // Counts from the start of the test, not from the last showing, because the fixture is new for
    // each test.
    int pageRequests() const { return int(m_fixture->service->requestsTo("GET", kPage).size()); }

    QString noticeText() const { return m_page->findChild<BrandLabel*>(QStringLiteral("styleNoticeText"))->text(); }

    // Does not wait for the list of guides: a test that needs the cards waits for them itself. A
    // failed QVERIFY in here leaves only this helper, and the calling test goes on with the
    // failure recorded.
    void showPage()
    {
        m_page = std::make_unique<StylePage>(*m_state, *m_model);
        // Set before the page is shown, since showing it starts the refresh that may begin a poll.
        // Otherwise the first wait could run in real time.
        m_page->setWait([this](double seconds, std::stop_token stop) { return pendingWait(seconds, stop); });
        m_page->resize(600, 900);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    /// Lets the oldest wait of the poll end.
    void step()
    {
        for (const PendingWait& wait : m_waits) {
            // A gate already stopped belongs to a wait that was stepped before or stopped by the
            // poll. Skipping those leaves the oldest one still waiting.
            if (!wait.gate->stop_requested()) {
                wait.gate->request_stop();
                return;
            }
        }
        QFAIL("The poll is not waiting.");
    }

    // The wait handed to the page in place of a real one. It answers true when the test ended it,
    // so the poll asks again, and false when the poll itself was stopped. The token is taken by
    // value because the coroutine uses it after the caller has gone on.
    QCoro::Task<bool> pendingWait(double seconds, std::stop_token stop)
    {
        auto gate = std::make_shared<std::stop_source>();
        // Listed before the coroutine suspends, so a test that sees the new entry can step it at
        // once.
        m_waits.append({seconds, gate, stop});
        // Passes the poll's stop on to the gate, so a single token can end the sleep in both
        // cases. If the stop was asked for already, the callback runs right here and the sleep has
        // nothing to wait for.
        std::stop_callback relay(stop, [gate] { gate->request_stop(); });
        // The hour is only an upper bound far beyond the length of a test; the gate is what ends
        // the sleep.
        co_await AppState::sleep(std::chrono::hours(1), gate->get_token());
        co_return !stop.stop_requested();
    }

    // Runs the event loop until the task is done and drops its result, so tests read the outcome
    // from the page.
    template <typename T> void waitFor(QCoro::Task<T> task)
    {
        bool done = false;
        // The task and the flag are passed as arguments, not captured: the lambda object is gone
        // after this statement, while its coroutine may still be suspended. Arguments live in the
        // coroutine's own frame.
        [](QCoro::Task<T> running, bool& finished) -> QCoro::Task<void> {
            co_await std::move(running);
            finished = true;
        }(std::move(task), done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    }

    // The beginning of the name decides what is made, so a data row can ask for a file by its name
    // alone. A name with none of the special beginnings gets 120 plain words, which is enough to
    // be accepted.
    QUrl fileOf(const QString& name)
    {
        // Nothing is written or fetched for this one: the address only has to be something other
        // than a local file.
        if (name == QLatin1String("remote"))
            return QUrl(QStringLiteral("https://example.com/notes.txt"));
        const QString path = m_files->filePath(name);
        // A directory is made in place of a file, whatever ending the name has.
        if (name.startsWith(QLatin1String("folder"))) {
            QDir().mkpath(path);
            return QUrl::fromLocalFile(path);
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            // One byte over the limit. It is also a single word with no spaces, yet the test
            // expects the answer for a wrong file, so the size has to be judged before the words.
            if (name.startsWith(QLatin1String("large")))
                file.write(QByteArray(StyleSampleFiles::kMaximumBytes + 1, 'a'));
            else if (name.startsWith(QLatin1String("latin")))
                file.write("Caf\xe9 " + wordsText(120).toLatin1());
            else if (name.startsWith(QLatin1String("short")))
                file.write(wordsText(99).toUtf8());
            else
                file.write(wordsText(120).toUtf8());
        }
        return QUrl::fromLocalFile(path);
    }

    // Lives as long as the test object, unlike m_files, because the preferences file in it serves
    // all the tests.
    QTemporaryDir m_home;
    // Declared before the state, the model and the page, so that it is destroyed after them even
    // when cleanup() has not run.
    std::unique_ptr<StateFixture> m_fixture;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<SettingsModel> m_model;
    std::unique_ptr<StylePage> m_page;
    std::unique_ptr<QTemporaryDir> m_files;
    // What the file chooser returns, in this order. Empty unless the test fills it.
    QList<QUrl> m_chosen;
    // Entries are not taken out when a wait ends, so the size tells how many waits have begun
    // since init().
    QList<PendingWait> m_waits;
};

// The .moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
LORVANE_TEST_MAIN(TestStylePage)
#include "tst_stylepage.moc"
