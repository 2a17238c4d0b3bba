#include "session/state/AppState.h"
#include "session/state/StateTexts.h"

#include "core/json/Json.h"
#include "core/Teardown.h"
#include "core/document/Unicode.h"
#include "core/document/WordCount.h"
#include "platform/LaunchAtLogin.h"
#include "session/service/APIClient.h"
#include "session/service/APIError.h"
#include "session/signin/BrowserAuthentication.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/WordTally.h"
#include "text/RichBridge.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace lorvane {

using namespace StateTexts;

Q_LOGGING_CATEGORY(lcState, "app.lorvane.desktop.state")

namespace {

bool sameIdentity(const std::optional<Account>& a, const std::optional<Account>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->id == b->id;
}

/// How far a later success ends the failure `error` reports.
AppState::Failure failureOf(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TransportError&) {
        return AppState::Failure::unreachable;
    } catch (const APIError& service) {
        const bool unavailable =
            service.status == 0 || service.status == 502 || service.status == 503 || service.status == 504;
        if (unavailable)
            return AppState::Failure::unreachable;
    } catch (const LaunchAtLoginError&) {
        return AppState::Failure::loginItem;
    } catch (...) {
    }
    return AppState::Failure::other;
}

} // namespace

AppState::AppState(bool restoreSession, bool persistence, APIClient* client, QObject* parent)
    : QObject(parent), m_client(client ? client : &APIClient::shared()),
      m_auth(new BrowserAuthentication(m_client, this)), m_ravizezuHistory(new EditorHistory(this)),
      m_zezurezezHistory(new EditorHistory(this)), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    const auto snapshot = [this] { return workspaceSnapshot(); };
    m_storage = new WorkspaceStorage(persistence, snapshot, this);
    connect(m_storage, &WorkspaceStorage::saveFailed, this, [this] { setError(kSaveFailed); });
    // "Server unavailable." is no longer true once the service answers: the message goes with the outage.
    connect(m_client, &APIClient::answered, this, [this] { clearFailure(Failure::unreachable); });

    // Each tool's text view is made when it is first needed; its words are counted from then on, and typing
    // reaches the state through the view itself. Writes of the state are told apart so that each change runs
    // the rule once.
    for (EditorHistory* history : {m_ravizezuHistory, m_zezurezezHistory}) {
        connect(history, &EditorHistory::textViewMade, this, [this, history](DocumentTextView* view) {
            const bool ravizezu = history == m_ravizezuHistory;
            (ravizezu ? m_ravizezuWords : m_zezurezezWords) =
                new WordTally(view->document(), ravizezu ? &WordCount::ravizezu : &WordCount::zezurezez, this);
            // Every change of the text, formats included, is told here once it is complete.
            connect(view->document(), &QTextDocument::contentsChange, this,
                    [this, ravizezu] { ++(ravizezu ? m_ravizezuConverted : m_zezurezezConverted).changes; });
            connect(view->document(), &QTextDocument::contentsChanged, this, [this, history, view] {
                // The parts of a text written in steps are one change, told when the writing began.
                if (!m_writingInput && !view->writing() && history == &editorHistory())
                    inputDidChange();
            });
            connect(view, &DocumentTextView::written, this,
                    [this, ravizezu] { (ravizezu ? m_ravizezuWords : m_zezurezezWords)->settle(); });
        });
    }

    // Expired workspaces go before anything can read one.
    if (restoreSession) {
        WorkspaceStorage::removeExpired(now());
        // From the event loop, so that whoever creates the state has installed its hooks by then.
        QTimer::singleShot(0, this, [this] { this->restoreSession(); });
    }
}

AppState::~AppState()
{
    // The polling task and an account refresh end here, inside the destruction: the program destroys the
    // state after the event loop has ended, and a task left to go on from a later turn of it would stay
    // suspended for good. The polling source is taken out first, so the ending task finds itself no longer
    // current and leaves alone the source whose stop is running.
    const Teardown teardown;
    if (m_polling) {
        std::stop_source polling = std::move(*m_polling);
        m_polling.reset();
        polling.request_stop();
    }
    m_lifetime.request_stop();
    stopImport();
}

template <typename T> void AppState::assign(T& field, T value, void (AppState::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

QDateTime AppState::now() const
{
    return m_clock();
}

void AppState::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QString AppState::documentKey() const
{
    return toRaw(m_mode == ToolMode::zezurezez ? ToolMode::zezurezez : ToolMode::ravizezu);
}

// Published values

void AppState::setAccount(std::optional<Account> account)
{
    const std::optional<Account> previous = m_account;
    const bool changed = !sameIdentity(previous, account);
    if (changed && previous) {
        // Whatever the pending save would have written is written now, under the account it belongs to,
        // which is still the signed-in one.
        m_storage->cancelScheduled();
        m_storage->save();
    }
    if (changed && account && m_workspaceOwner && *m_workspaceOwner != account->id)
        releaseWorkspace();
    if (account)
        m_workspaceOwner = account->id;

    const bool different = previous != account;
    m_account = std::move(account);
    if (different)
        Q_EMIT accountChanged();
    if (!changed)
        return;
    setHistory({});
    setTranslationEnabled(false);
    setTranslationTarget(TranslationLanguage::en);
    setStyleRevision(QString());
    setProfiles({});
    setStylePage({});
    setSelectionSource(std::nullopt);
}

void AppState::setMode(ToolMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
    // The editor text is the current tool's, so it changes with the tool.
    Q_EMIT inputChanged();
}

void AppState::setExpanded(bool expanded)
{
    // Closing the editor drops the file being read into it.
    if (m_expanded && !expanded)
        stopImport();
    assign(m_expanded, expanded, &AppState::expandedChanged);
}

void AppState::setEditorRevealed(bool revealed)
{
    assign(m_editorRevealed, revealed, &AppState::editorRevealedChanged);
}

void AppState::setEditorFrontmost(bool frontmost)
{
    assign(m_editorFrontmost, frontmost, &AppState::editorFrontmostChanged);
}

void AppState::setSettingsPresented(bool presented)
{
    assign(m_settingsPresented, presented, &AppState::settingsPresentedChanged);
}

void AppState::setHistoryPresented(bool presented)
{
    assign(m_historyPresented, presented, &AppState::historyPresentedChanged);
}

void AppState::setHistory(std::vector<HistoryEntry> history)
{
    // Comparing two histories costs more than telling the observers: every entry holds whole documents.
    m_history = std::make_shared<const std::vector<HistoryEntry>>(std::move(history));
    Q_EMIT historyChanged();
}

void AppState::setSettingsPane(SettingsPane pane)
{
    assign(m_settingsPane, pane, &AppState::settingsPaneChanged);
}

void AppState::selectSettingsPane(SettingsPane pane)
{
    setSettingsPane(pane);
}

void AppState::setScreen(QString screen)
{
    assign(m_screen, std::move(screen), &AppState::screenChanged);
}

const QTextDocument& AppState::input() const
{
    DocumentTextView* view = editorHistory().textView();
    view->finishWriting();
    return *view->document();
}

qsizetype AppState::inputLength() const
{
    return editorHistory().textView()->document()->characterCount() - 1;
}

const RichDocument& AppState::inputDocument() const
{
    const QTextDocument& text = input();
    ConvertedText& converted = m_mode == ToolMode::zezurezez ? m_zezurezezConverted : m_ravizezuConverted;
    if (converted.convertedAt != converted.changes) {
        // The word count has taken every paragraph already, as it was counted.
        const WordTally* tally = m_mode == ToolMode::zezurezez ? m_zezurezezWords : m_ravizezuWords;
        converted.document = RichBridge::document(tally ? tally->capture() : RichBridge::capture(text));
        converted.convertedAt = converted.changes;
    }
    return converted.document;
}

void AppState::setInput(const QTextDocument& text)
{
    writeInput(text);
    inputDidChange();
}

void AppState::setInput(const RichDocument& document)
{
    setInput(*RichBridge::attributed(document));
}

void AppState::writeInput(const QTextDocument& text, InputStep step)
{
    // Another text coming in replaces whatever a file being read would have brought.
    stopImport();
    EditorHistory& history = editorHistory();
    DocumentTextView& view = *history.textView();
    // The text replaced, and the caret's place in it, are the whole of a text still being written.
    view.finishWriting();
    const bool writing = m_writingInput;
    m_writingInput = true;
    if (step == InputStep::undoable || (step == InputStep::asShown && history.initialized())) {
        // The replacement is one step the user can undo. A text that replaces the editor's from a file
        // shows its start; otherwise the caret keeps its place where it can.
        const int caret =
            step == InputStep::undoable ? 0 : std::min(text.characterCount() - 1, view.selectedRange().start);
        view.replaceWithUndo({0, view.document()->characterCount() - 1}, text, DocumentTextView::TextRange{caret, 0});
    } else {
        view.replaceContent(text);
        view.removeAllUndoActions();
        if (step == InputStep::start) {
            // A restored draft is where the history starts: any later change of it is a step of its own.
            history.setInitialized(true);
            view.showStart();
        }
    }
    m_writingInput = writing;
    history.refresh();
}

void AppState::writeFirstInput(RichDocument document)
{
    stopImport();
    EditorHistory& history = editorHistory();
    DocumentTextView& view = *history.textView();
    const auto text = std::make_shared<const RichDocument>(std::move(document));
    // Asked for on the next turn already, the counts cannot wait for the last part of a long text.
    WordTally* tally = m_mode == ToolMode::zezurezez ? m_zezurezezWords : m_ravizezuWords;
    tally->countAhead(text);
    const bool writing = m_writingInput;
    m_writingInput = true;
    view.writeInSteps(text);
    m_writingInput = writing;
    history.refresh();
    inputDidChange();
}

void AppState::inputDidChange()
{
    Q_EMIT inputChanged();
    if (m_restoring)
        return;
    if (!m_pending) {
        // The end of the job goes with its result: the status line does not say "Complete" of a result that is
        // no longer on screen.
        if (m_result && (m_status == StateTexts::kComplete || m_status == StateTexts::kCancelled))
            setStatus(QString());
        setResult(std::nullopt);
        setShowOriginal(true);
    }
    // A refusal for the text's length goes as soon as the text fits.
    if (m_error == StateTexts::kTextTooLong && lengthNotice() != StateTexts::kTextTooLong)
        setError(std::nullopt);
    else if (m_error == StateTexts::kZezurezezLimits &&
             (m_mode != ToolMode::zezurezez || ZezurezezLimits::accepts(wordCount(), m_language)))
        setError(std::nullopt);
    saveSoon();
}

void AppState::setResult(std::optional<JobResult> result)
{
    assign(m_result, std::move(result), &AppState::resultChanged);
}

void AppState::setSelectedDraft(int index)
{
    assign(m_selectedDraft, index, &AppState::selectedDraftChanged);
}

void AppState::setShowOriginal(bool showOriginal)
{
    assign(m_showOriginal, showOriginal, &AppState::showOriginalChanged);
}

void AppState::setBusy(bool busy)
{
    assign(m_busy, busy, &AppState::busyChanged);
}

void AppState::setStatus(QString status)
{
    assign(m_status, std::move(status), &AppState::statusChanged);
}

void AppState::setError(std::optional<QString> error)
{
    m_failure = Failure::other;
    assign(m_error, std::move(error), &AppState::errorChanged);
}

void AppState::setPending(std::optional<PendingJob> pending)
{
    assign(m_pending, std::move(pending), &AppState::pendingChanged);
}

void AppState::setProfiles(std::vector<StyleProfile> profiles)
{
    assign(m_profiles, std::move(profiles), &AppState::profilesChanged);
}

void AppState::setStyleRevision(QString revision)
{
    assign(m_styleRevision, std::move(revision), &AppState::styleRevisionChanged);
}

void AppState::setStylePage(std::vector<StyleProfile> profiles)
{
    assign(m_stylePage, std::move(profiles), &AppState::stylePageChanged);
}

void AppState::setUpdate(std::optional<ReleaseInfo> release)
{
    assign(m_update, std::move(release), &AppState::updateChanged);
}

void AppState::setUpdatePhase(UpdatePhase phase)
{
    assign(m_updatePhase, std::move(phase), &AppState::updatePhaseChanged);
}

void AppState::setUpdateLookup(std::optional<UpdateLookup> lookup)
{
    assign(m_updateLookup, std::move(lookup), &AppState::updateLookupChanged);
}

void AppState::setCheckingUpdate(bool checking)
{
    assign(m_checkingUpdate, checking, &AppState::checkingUpdateChanged);
}

void AppState::setLanguage(QString language)
{
    assign(m_language, std::move(language), &AppState::languageChanged);
}

void AppState::setTranslationEnabled(bool enabled)
{
    assign(m_translationEnabled, enabled, &AppState::translationEnabledChanged);
}

void AppState::setTranslationTarget(TranslationLanguage target)
{
    assign(m_translationTarget, target, &AppState::translationTargetChanged);
}

void AppState::setCapturePreview(std::optional<QImage> preview)
{
    assign(m_capturePreview, std::move(preview), &AppState::capturePreviewChanged);
}

void AppState::setCaptureReview(std::optional<CapturedImage> review)
{
    const bool same =
        (!m_captureReview && !review) ||
        (m_captureReview && review && m_captureReview->data == review->data && m_captureReview->image == review->image);
    m_captureReview = std::move(review);
    if (!same)
        Q_EMIT captureReviewChanged();
}

void AppState::setCapturing(bool capturing)
{
    assign(m_capturing, capturing, &AppState::capturingChanged);
}

void AppState::setRecognizing(bool recognizing)
{
    assign(m_recognizing, recognizing, &AppState::recognizingChanged);
}

void AppState::setFinished(std::optional<FinishedWork> finished)
{
    assign(m_finished, std::move(finished), &AppState::finishedChanged);
}

void AppState::setSelectionSource(std::optional<SelectionSource> source)
{
    assign(m_selectionSource, std::move(source), &AppState::selectionSourceChanged);
}

void AppState::setReplacing(bool replacing)
{
    assign(m_replacing, replacing, &AppState::replacingChanged);
}

// Computed values

qint64 AppState::wordCount() const
{
    // Counted as the text changes: views ask after every keystroke, and a count of the whole text each
    // time made typing in a long text slow.
    const WordTally* tally = m_mode == ToolMode::zezurezez ? m_zezurezezWords : m_ravizezuWords;
    // A tool whose text view was never made has no text yet.
    return tally ? tally->words() : 0;
}

std::optional<QString> AppState::lengthNotice() const
{
    // The characters are kept as the text changes (counting the whole text here made each keystroke in a long
    // text slow), and known for the whole of a text still being written. A tool whose text view was never made
    // has no text yet.
    const WordTally* tally = m_mode == ToolMode::zezurezez ? m_zezurezezWords : m_ravizezuWords;
    if (tally && tally->characters() > DocumentLimits::characters)
        return StateTexts::kTextTooLong;
    if (m_mode == ToolMode::zezurezez && wordCount() > ZezurezezLimits::maximum(m_language))
        return StateTexts::kZezurezezLimits;
    return std::nullopt;
}

std::vector<Draft> AppState::drafts() const
{
    if (!m_result)
        return {};
    if (std::optional<Draft> best = m_result->bestDraft())
        return {std::move(*best)};
    return {};
}

bool AppState::hasRewrite() const
{
    if (m_pending || m_mode != ToolMode::zezurezez || !m_result || m_result->status != QLatin1String("completed"))
        return false;
    if (const std::optional<Draft> best = m_result->bestDraft())
        return !best->text.isEmpty();
    return m_result->output && !m_result->output->isEmpty();
}

std::vector<StyleProfile> AppState::readyStyles() const
{
    const QString wanted = m_translationEnabled ? toRaw(m_translationTarget) : m_language;
    std::vector<StyleProfile> ready;
    for (const StyleProfile& profile : m_profiles) {
        if (profile.state == QLatin1String("ready") && (wanted == QLatin1String("auto") || profile.language == wanted))
            ready.push_back(profile);
    }
    return ready;
}

bool AppState::usesOwnStyle() const
{
    const std::vector<StyleProfile> ready = readyStyles();
    return std::any_of(ready.begin(), ready.end(),
                       [this](const StyleProfile& profile) { return profile.revision == m_styleRevision; });
}

RichDocument AppState::displayedDocument() const
{
    if (m_showOriginal)
        return inputDocument();
    const std::vector<Draft> shown = drafts();
    if (m_selectedDraft >= 0 && static_cast<size_t>(m_selectedDraft) < shown.size()) {
        const Draft& draft = shown[static_cast<size_t>(m_selectedDraft)];
        return draft.document ? *draft.document : RichDocument::fromText(draft.text);
    }
    return RichDocument::fromText(m_result && m_result->output ? *m_result->output : QString());
}

const std::optional<PendingJob>& AppState::shownJob() const
{
    static const std::optional<PendingJob> none;
    return m_account ? m_pending : none;
}

std::optional<ProcessingActivity> AppState::activity() const
{
    // Signed out, nothing of the job runs: a sign-in under way is not the job working.
    const std::optional<PendingJob>& job = shownJob();
    return currentProcessingActivity(m_busy, job ? std::optional(job->mode) : std::nullopt, m_recognizing);
}

EditorHistory& AppState::editorHistory() const
{
    return m_mode == ToolMode::zezurezez ? *m_zezurezezHistory : *m_ravizezuHistory;
}

// Account refresh and errors

QCoro::Task<void> AppState::refreshAccount()
{
    QCoro::Task<bool> fetch = fetchAccount();
    co_await fetch;
}

QCoro::Task<bool> AppState::fetchAccount()
{
    QPointer<AppState> self(this);
    APIClient* client = m_client;
    // Stopped while the state is being destroyed, when it is still there but must not be touched.
    const std::stop_token lifetime = m_lifetime.get_token();
    try {
        std::optional<Account> account = co_await client->request<std::optional<Account>>(
            QStringLiteral("/account"), QStringLiteral("GET"), std::nullopt, std::nullopt, true, lifetime);
        if (self)
            self->setAccount(std::move(account));
        co_return true;
    } catch (...) {
        if (self && !lifetime.stop_requested())
            self->handle(std::current_exception());
    }
    co_return false;
}

void AppState::handle(std::exception_ptr error)
{
    const ErrorDisplay display = errorDisplay(error);
    showError(display.signsOut, display.message);
    m_failure = display.signsOut ? Failure::other : failureOf(error);
}

void AppState::clearFailure(Failure kind)
{
    if (m_error && m_failure == kind)
        setError(std::nullopt);
}

void AppState::showError(bool signOut, const QString& message)
{
    if (signOut) {
        setAccount(std::nullopt);
        setExpanded(true);
        if (resize)
            resize();
    }
    setError(message);
}

// Workspace

void AppState::persist()
{
    m_storage->write();
}

void AppState::saveSoon()
{
    m_storage->saveSoon();
}

std::optional<WorkspaceStorage::Snapshot> AppState::workspaceSnapshot()
{
    if (!m_account)
        return std::nullopt;
    const QDateTime savedAt = now();
    if (!HistoryArchive::isRetained(*m_history, savedAt))
        setHistory(HistoryArchive::retained(*m_history, savedAt));

    // The text a save took before goes with this one only when it is another tool's: this one's text is taken
    // afresh.
    if (m_savedInput && m_savedInput->first == documentKey())
        m_savedInput.reset();
    WorkspaceStorage::Snapshot snapshot;
    StoredWorkspace& record = snapshot.record;
    record.accountID = m_account->id;
    record.documents = documents();
    record.pending = m_pending;
    record.savedAt = savedAt;
    record.mode = m_mode;
    record.language = m_language;
    record.finished = m_finished;
    record.translationEnabled = m_translationEnabled;
    record.translationTarget = m_translationTarget;
    if (!m_stopping.empty())
        record.stopping = m_stopping;
    snapshot.history = m_history;
    // The text is converted only for a save, never per keystroke, and then on the saving thread: here it is
    // only gathered from the paragraphs' captures, which the word count keeps up to date as the text changes,
    // so a save after a keystroke in a long text copies one paragraph, not the whole text. The documents kept
    // here take it in when they are next read.
    snapshot.editorKey = documentKey();
    const QTextDocument& text = input();
    const WordTally* tally = m_mode == ToolMode::zezurezez ? m_zezurezezWords : m_ravizezuWords;
    snapshot.editor =
        std::make_shared<const RichBridge::TextCapture>(tally ? tally->capture() : RichBridge::capture(text));
    m_savedInput.emplace(snapshot.editorKey, snapshot.editor);
    return snapshot;
}

QMap<QString, RichDocument>& AppState::documents()
{
    if (m_savedInput) {
        m_documents.insert(m_savedInput->first, RichBridge::document(*m_savedInput->second));
        m_savedInput.reset();
    }
    return m_documents;
}

void AppState::releaseWorkspace()
{
    m_storage->forgetEncodedHistory();
    m_storage->cancelScheduled();
    if (m_polling) {
        m_polling->request_stop();
        m_polling.reset();
    }
    const bool jobWasRunning = m_pending.has_value();
    // Their stops stay in the account's own saved workspace and go again at its next sign-in.
    m_stopping.clear();
    m_documents.clear();
    m_savedInput.reset();
    setPending(std::nullopt);
    setResult(std::nullopt);
    setFinished(std::nullopt);
    setSelectedDraft(0);
    setShowOriginal(true);
    setStatus(QString());
    setScreen(QStringLiteral("editor"));
    setCapturePreview(std::nullopt);
    setCaptureReview(std::nullopt);
    if (jobWasRunning)
        setBusy(false);

    const std::unique_ptr<QTextDocument> empty = RichBridge::attributed(RichDocument::fromText(QString()));
    const bool writing = m_writingInput;
    m_writingInput = true;
    for (EditorHistory* history : {m_ravizezuHistory, m_zezurezezHistory}) {
        history->textView()->replaceContent(*empty);
        clearUndo(*history);
    }
    m_writingInput = writing;
    Q_EMIT inputChanged();
}

void AppState::clearUndo(EditorHistory& history)
{
    history.textView()->removeAllUndoActions();
    history.setInitialized(false);
    history.refresh();
}

void AppState::restoreWorkspace(const StoredWorkspace& workspace)
{
    if (!m_account || m_account->id != workspace.accountID)
        return;
    m_documents = workspace.documents;
    m_savedInput.reset();
    for (const PendingJob& stopped : workspace.stopping.value_or(std::vector<PendingJob>())) {
        const bool known = std::any_of(m_stopping.begin(), m_stopping.end(),
                                       [&stopped](const PendingJob& job) { return job.key == stopped.key; });
        if (!known && stopped.accountID == workspace.accountID)
            m_stopping.push_back(stopped);
    }
    setPending(workspace.pending);
    setFinished(workspace.finished);
    const std::optional<TranslationLanguage> jobTarget =
        m_pending ? m_pending->translationTarget : std::optional<TranslationLanguage>();
    setTranslationEnabled(jobTarget ? true : workspace.translationEnabled.value_or(false));
    setTranslationTarget(jobTarget ? *jobTarget : workspace.translationTarget.value_or(TranslationLanguage::en));

    std::vector<HistoryEntry> history;
    if (workspace.history)
        history = *workspace.history;
    else if (workspace.finished)
        history.push_back(HistoryEntry::fromWork(*workspace.finished, workspace.savedAt));
    setHistory(HistoryArchive::retained(history, now()));

    setMode(m_pending ? m_pending->mode : ToolMode::ravizezu);
    setLanguage(workspace.language.value_or(QStringLiteral("auto")));
    if (m_pending) {
        setMode(m_pending->mode);
        setExpanded(true);
        if (resize)
            resize();
    }

    RichDocument shown = RichDocument::fromText(QString());
    if (m_pending)
        shown = m_pending->document;
    else if (const auto stored = documents().constFind(documentKey()); stored != m_documents.constEnd())
        shown = *stored;
    // The restored draft is where the editor's history starts: Undo cannot empty it, nor bring back the
    // text of whoever was signed in before.
    m_restoring = true;
    writeInput(*RichBridge::attributed(shown), InputStep::start);
    inputDidChange();
    m_restoring = false;

    if (m_pending || !m_finished || m_finished->mode != m_mode)
        return;
    if (!Unicode::canonicallyEqual(m_finished->document.text(), inputDocument().text()))
        return;
    const JobResult& result = m_finished->result;
    setResult(result);
    setShowOriginal(showsOriginal(m_mode, result));
    setStatus(finishedStatus(result));
    setError(result.error);
}

} // namespace lorvane

#include "moc_AppState.cpp"
