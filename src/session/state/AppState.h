#pragma once

#include "core/account/Account.h"
#include "core/jobs/JobResult.h"
#include "core/jobs/PendingJob.h"
#include "core/jobs/ProcessingActivity.h"
#include "core/document/RichDocument.h"
#include "core/SettingsPane.h"
#include "core/style/StyleProfile.h"
#include "core/jobs/ToolMode.h"
#include "core/jobs/TranslationLanguage.h"
#include "session/state/FinishedWork.h"
#include "session/state/History.h"
#include "session/update/ReleaseInfo.h"
#include "session/storage/StoredWorkspace.h"
#include "session/storage/WorkspaceStorage.h"
#include "session/update/UpdateLookup.h"
#include "session/update/UpdatePhase.h"
#include "text/capture/CapturedImage.h"
#include "text/documents/DocumentFile.h"
#include "text/capture/OCRResult.h"
#include "text/selection/SelectionCommand.h"
#include "text/selection/SelectionSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

class QTextDocument;

namespace lorvane {

class APIClient;
class BrowserAuthentication;
class EditorHistory;
class WordTally;

/// The one observable state of the application. Every window observes its values through their change
/// signals and calls its operations; the shell installs the hooks through which the state asks for
/// windows to be shown or hidden. Lives on the GUI thread for the life of the process.
///
/// The operations of the job, the editor and the session live in further source files of this class
/// (AppStateJobs.cpp and the like); this file and AppState.cpp hold the values, their change rules, the
/// computed values, what a save of the workspace takes from them and the error handler they all share.
/// Writing, reading and removing the saved workspace is `WorkspaceStorage`'s.
class AppState : public QObject
{
    Q_OBJECT

public:
    /// `restoreSession` removes expired workspace files and restores the session; `persistence` lets the
    /// workspace be written to and removed from disk. `client` is the service client, the shared one when
    /// none is given.
    explicit AppState(bool restoreSession, bool persistence, APIClient* client = nullptr, QObject* parent = nullptr);
    ~AppState() override;

    // Published values, in declaration order.
    const std::optional<Account>& account() const { return m_account; }
    void setAccount(std::optional<Account> account);
    ToolMode mode() const { return m_mode; }
    void setMode(ToolMode mode);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool editorRevealed() const { return m_editorRevealed; }
    void setEditorRevealed(bool revealed);
    bool editorFrontmost() const { return m_editorFrontmost; }
    void setEditorFrontmost(bool frontmost);
    bool settingsPresented() const { return m_settingsPresented; }
    void setSettingsPresented(bool presented);
    bool historyPresented() const { return m_historyPresented; }
    void setHistoryPresented(bool presented);
    const std::vector<HistoryEntry>& history() const { return *m_history; }
    void setHistory(std::vector<HistoryEntry> history);
    SettingsPane settingsPane() const { return m_settingsPane; }
    /// "editor" or "completed".
    const QString& screen() const { return m_screen; }
    /// The editor text of the current tool: the live document of that tool's text view. An editor built on
    /// that view binds to this document and need not write edits back: the state sees every change of the
    /// view itself, and each one, typed or assigned, runs the change rule once. A text still being written into
    /// the view is written whole first.
    const QTextDocument& input() const;
    /// The length of the editor text in UTF-16 units, as its document counts them. A text still being written
    /// into its view counts what is written so far, never nothing for a text that is not empty.
    qsizetype inputLength() const;
    /// Replaces the current tool's editor text and runs the change rule (unless `restoring` is set).
    void setInput(const QTextDocument& text);
    void setInput(const RichDocument& document);
    const std::optional<JobResult>& result() const { return m_result; }
    void setResult(std::optional<JobResult> result);
    int selectedDraft() const { return m_selectedDraft; }
    void setSelectedDraft(int index);
    bool showOriginal() const { return m_showOriginal; }
    void setShowOriginal(bool showOriginal);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    /// The progress or end text of the current job, in English.
    const QString& status() const { return m_status; }
    void setStatus(QString status);
    /// The message shown to the user, in English; translated when shown.
    const std::optional<QString>& error() const { return m_error; }
    void setError(std::optional<QString> error);
    const std::optional<PendingJob>& pending() const { return m_pending; }
    void setPending(std::optional<PendingJob> pending);
    const std::vector<StyleProfile>& profiles() const { return m_profiles; }
    void setProfiles(std::vector<StyleProfile> profiles);
    const QString& styleRevision() const { return m_styleRevision; }
    void setStyleRevision(QString revision);
    const std::vector<StyleProfile>& stylePage() const { return m_stylePage; }
    void setStylePage(std::vector<StyleProfile> profiles);
    /// The newest release a lookup has found.
    const std::optional<ReleaseInfo>& update() const { return m_update; }
    void setUpdate(std::optional<ReleaseInfo> release);
    const UpdatePhase& updatePhase() const { return m_updatePhase; }
    /// The outcome of the last lookup the user asked for.
    const std::optional<UpdateLookup>& updateLookup() const { return m_updateLookup; }
    bool checkingUpdate() const { return m_checkingUpdate; }
    /// "auto" or a language code.
    const QString& language() const { return m_language; }
    void setLanguage(QString language);
    bool translationEnabled() const { return m_translationEnabled; }
    void setTranslationEnabled(bool enabled);
    TranslationLanguage translationTarget() const { return m_translationTarget; }
    void setTranslationTarget(TranslationLanguage target);
    /// The image whose text was recognised last.
    const std::optional<QImage>& capturePreview() const { return m_capturePreview; }
    void setCapturePreview(std::optional<QImage> preview);
    /// A captured or imported image waiting for the user to confirm recognition.
    const std::optional<CapturedImage>& captureReview() const { return m_captureReview; }
    void setCaptureReview(std::optional<CapturedImage> review);
    bool capturing() const { return m_capturing; }
    void setCapturing(bool capturing);
    bool recognizing() const { return m_recognizing; }
    void setRecognizing(bool recognizing);
    const std::optional<FinishedWork>& finished() const { return m_finished; }
    void setFinished(std::optional<FinishedWork> finished);
    /// The other application whose selection is in the editor, so the result can be pasted back.
    const std::optional<SelectionSource>& selectionSource() const { return m_selectionSource; }
    void setSelectionSource(std::optional<SelectionSource> source);
    bool replacing() const { return m_replacing; }

    // Computed values, derived on every read.
    /// The words of the editor text by the current tool's rule.
    qint64 wordCount() const;
    /// What keeps the editor text from being sent for its length, in English, as soon as it is too long:
    /// over the characters a document may hold, or over the Zezurezez's words for the language. Nothing
    /// while it fits.
    std::optional<QString> lengthNotice() const;
    /// The best draft of the result, alone, or nothing.
    std::vector<Draft> drafts() const;
    /// A completed rewrite with text is shown and no job is pending.
    bool hasRewrite() const;
    /// The ready style profiles of the language the next rewrite is written in.
    std::vector<StyleProfile> readyStyles() const;
    bool usesOwnStyle() const;
    /// What copying, exporting and transferring use: the submitted text or the shown draft.
    RichDocument displayedDocument() const;
    /// The pending job as the windows show it: none while signed out, when the job only waits for its
    /// account's next sign-in to be resumed.
    const std::optional<PendingJob>& shownJob() const;
    /// What runs, as the windows show it: a job only while its account is signed in.
    std::optional<ProcessingActivity> activity() const;
    /// The undo state of the current tool's editor.
    EditorHistory& editorHistory() const;
    EditorHistory& ravizezuHistory() const { return *m_ravizezuHistory; }
    EditorHistory& zezurezezHistory() const { return *m_zezurezezHistory; }

    // Hooks the shell installs once at launch; whoever calls one does nothing while it is empty.
    std::function<void()> resize;
    std::function<void()> openSettings;
    std::function<void()> settingsClick;
    std::function<void()> historyClick;
    std::function<void(ToolMode)> toolClick;
    std::function<void()> hidePanel;
    std::function<void(bool visible)> captureVisibility;
    std::function<void()> requestStop;
    std::function<void()> openFile;
    std::function<void(ExportFormat)> exportFile;
    /// Pastes the document over the remembered selection; throws what the paste throws.
    std::function<QCoro::Task<void>(SelectionSource, RichDocument)> replaceSelection;
    std::function<void()> showTaskTip;
    std::function<void()> willShowEditor;
    std::function<void(const FinishedWork&)> didFinish;

    /// Fetches the account again; a null reply signs out without an error text. Never fails; ends, changing
    /// nothing, within the destruction of the state.
    QCoro::Task<void> refreshAccount();
    /// The same, telling whether the service answered with the account.
    QCoro::Task<bool> fetchAccount();

    /// A click on a row of the settings sidebar: that pane is shown, and again when the window next opens.
    void selectSettingsPane(SettingsPane pane);

    /// Shows an error: its description when it has one, else "The request could not be completed."; a
    /// service error with status 401 also signs out and expands the editor.
    void handle(std::exception_ptr error);

    /// What a failure passed to `handle` was, as far as a later success can end it.
    enum class Failure {
        /// Anything else, and every message set otherwise: only its own next step takes it away.
        other,
        /// The service gave no reply, or said it is unavailable (502, 503, 504).
        unreachable,
        /// The desktop refused to add or remove the login item.
        loginItem,
    };
    /// Takes the error away when it shows a failure of `kind`; a message of any other kind stays. A reply of
    /// the service with success ends an `unreachable` failure by itself.
    void clearFailure(Failure kind);

    /// Saves the signed-in account's workspace at once. Throws what the store throws; does nothing while
    /// signed out or without persistence. Callers that only need the failure shown use `workspace().save()`.
    void persist();
    /// Schedules a save in 0.5 seconds, replacing a save already scheduled.
    void saveSoon();
    /// The saved workspace: its saves report a failure as this state's `error`.
    WorkspaceStorage& workspace() const { return *m_storage; }
    /// Applies a saved workspace of the signed-in account; one of another account is ignored.
    void restoreWorkspace(const StoredWorkspace& workspace);

    /// The clock every rule of the state reads; tests replace it.
    void setClock(std::function<QDateTime()> clock);

Q_SIGNALS:
    void accountChanged();
    void modeChanged();
    void expandedChanged();
    void editorRevealedChanged();
    void editorFrontmostChanged();
    void settingsPresentedChanged();
    void historyPresentedChanged();
    void historyChanged();
    void settingsPaneChanged();
    void screenChanged();
    void inputChanged();
    void resultChanged();
    void selectedDraftChanged();
    void showOriginalChanged();
    void busyChanged();
    void statusChanged();
    void errorChanged();
    void pendingChanged();
    void profilesChanged();
    void styleRevisionChanged();
    void stylePageChanged();
    void updateChanged();
    void updatePhaseChanged();
    void updateLookupChanged();
    void checkingUpdateChanged();
    void languageChanged();
    void translationEnabledChanged();
    void translationTargetChanged();
    void capturePreviewChanged();
    void captureReviewChanged();
    void capturingChanged();
    void recognizingChanged();
    void finishedChanged();
    void selectionSourceChanged();
    void replacingChanged();
    /// The signed-in account's saved workspace was read back (at start-up and after a sign-in); what it put on
    /// screen replaced what was there.
    void sessionRestored();
    /// Reading the stored session back failed (at start-up or after a sign-in); the failure's message is on screen.
    void sessionRestoreFailed();
    /// A job left pending by the previous run was taken up again after the session was restored: its run has
    /// begun, and cleared the error as every run does.
    void jobResumed();

private:
    void setSettingsPane(SettingsPane pane);
    void setScreen(QString screen);
    void setUpdatePhase(UpdatePhase phase);
    void setUpdateLookup(std::optional<UpdateLookup> lookup);
    void setCheckingUpdate(bool checking);
    void setReplacing(bool replacing);

    template <typename T> void assign(T& field, T value, void (AppState::*changed)());
    QDateTime now() const;
    QString documentKey() const;
    /// How a text put into the editor from outside stands in its undo history.
    enum class InputStep {
        /// One step the user can undo once an editor shows the text, else the history's first text.
        asShown,
        /// Always one step the user can undo: the text it replaces is never lost.
        undoable,
        /// Where the history starts: nothing before it can be brought back.
        start,
    };
    /// Puts a text into the current tool's editor without running the change rule.
    void writeInput(const QTextDocument& text, InputStep step = InputStep::asShown);
    /// Gives the current tool's editor, which holds no text and no history yet, its first text, written in steps
    /// across turns of the event loop, and runs the change rule; the counts are those of the whole text at once.
    void writeFirstInput(RichDocument document);
    void inputDidChange();
    void showError(bool signOut, const QString& message);
    /// Steps 3 to 5 of a save: the editor text is captured for the saved documents, the history is pruned, and the
    /// record is taken from the state. Nothing while signed out.
    std::optional<WorkspaceStorage::Snapshot> workspaceSnapshot();
    /// Drops the editor texts, job, result and finished work of an account that is no longer signed in,
    /// so that the next account starts from its own saved workspace or from nothing.
    void releaseWorkspace();
    static void clearUndo(EditorHistory& history);

    std::optional<Account> m_account;
    ToolMode m_mode = ToolMode::ravizezu;
    bool m_expanded = true;
    bool m_editorRevealed = false;
    bool m_editorFrontmost = false;
    bool m_settingsPresented = false;
    bool m_historyPresented = false;
    // Replaced whole, never changed in place: a save shares it with the saving thread.
    std::shared_ptr<const std::vector<HistoryEntry>> m_history = std::make_shared<const std::vector<HistoryEntry>>();
    SettingsPane m_settingsPane = SettingsPane::general;
    QString m_screen = QStringLiteral("editor");
    std::optional<JobResult> m_result;
    int m_selectedDraft = 0;
    bool m_showOriginal = true;
    bool m_busy = false;
    QString m_status;
    std::optional<QString> m_error;
    /// What `m_error` reports.
    Failure m_failure = Failure::other;
    std::optional<PendingJob> m_pending;
    std::vector<StyleProfile> m_profiles;
    QString m_styleRevision;
    std::vector<StyleProfile> m_stylePage;
    std::optional<ReleaseInfo> m_update;
    UpdatePhase m_updatePhase;
    std::optional<UpdateLookup> m_updateLookup;
    bool m_checkingUpdate = false;
    QString m_language = QStringLiteral("auto");
    bool m_translationEnabled = false;
    TranslationLanguage m_translationTarget = TranslationLanguage::en;
    std::optional<QImage> m_capturePreview;
    std::optional<CapturedImage> m_captureReview;
    bool m_capturing = false;
    bool m_recognizing = false;
    std::optional<FinishedWork> m_finished;
    std::optional<SelectionSource> m_selectionSource;
    bool m_replacing = false;

    APIClient* m_client = nullptr;
    /// The browser sign-in driver of `login()`.
    BrowserAuthentication* m_auth = nullptr;
    EditorHistory* m_ravizezuHistory = nullptr;
    EditorHistory* m_zezurezezHistory = nullptr;
    // The words of each tool's text, counted its tool's way as the text changes.
    WordTally* m_ravizezuWords = nullptr;
    WordTally* m_zezurezezWords = nullptr;
    /// The editor document of each tool, keyed by the tool's raw value.
    QMap<QString, RichDocument> m_documents;
    /// The current tool's text as the last save took it, not yet converted: it goes into `m_documents` when
    /// something reads them, so that a save converts the text only on the saving thread.
    std::optional<std::pair<QString, std::shared_ptr<const RichBridge::TextCapture>>> m_savedInput;
    /// `m_documents`, with the text the last save took in them.
    QMap<QString, RichDocument>& documents();
    /// A tool's text as a document, and how many changes of the text it follows.
    struct ConvertedText
    {
        quint64 changes = 0;
        std::optional<quint64> convertedAt;
        RichDocument document;
    };
    mutable ConvertedText m_ravizezuConverted;
    mutable ConvertedText m_zezurezezConverted;
    /// The current tool's text as a document, converted again only once the text has changed: a tool switch
    /// and the rules around it read it several times, and each conversion of a long text takes a while.
    const RichDocument& inputDocument() const;
    /// The current tool's text is `document` as the editor would hold it.
    bool holdsInput(const RichDocument& document) const;
    /// Stops the polling of the running job.
    std::optional<std::stop_source> m_polling;
    /// Requested as the state goes: ends the account refresh that runs then.
    std::stop_source m_lifetime;
    WorkspaceStorage* m_storage = nullptr;
    /// A saved or reset text is being put into the editor; the change rule of the text does nothing.
    bool m_restoring = false;

    std::function<QDateTime()> m_clock;
    /// The account the editor texts, job and finished work in memory belong to; kept through a sign-out so
    /// that signing in to the same account again loses nothing.
    std::optional<QString> m_workspaceOwner;
    /// A text is being written into an editor by the state itself, not typed.
    bool m_writingInput = false;

    // ---- Job lifecycle and session operations (AppStateJobs.cpp, AppStateSession.cpp) ----
public:
    /// Waits `seconds` unless `stop` is requested first; true when the whole time passed.
    using Wait = std::function<QCoro::Task<bool>(double seconds, std::stop_token stop)>;

    /// Starts a job of the editor text, or resumes the pending one. Never fails: errors become `error`.
    QCoro::Task<void> run();
    /// Stops the pending job on the service and follows it to its end. When the service cannot be reached
    /// or is failing, the job ends here at once ("Cancelled") and its stop is sent again until the service
    /// answers. Never fails.
    QCoro::Task<void> cancel();

    /// Restores the signed-in account, its saved workspace and style profiles, then resumes a pending job.
    QCoro::Task<void> restoreSession();
    /// What a state made with `restoreSession` does as it starts, for a state made without it: removes the
    /// expired workspace files, then restores the session.
    void beginSession();
    /// Signs in through the browser and restores the account's session.
    QCoro::Task<void> login();
    /// Signs out on the service, saves the workspace, forgets the tokens and empties the state.
    QCoro::Task<void> logout();
    /// Fetches the style guides of the style page, then the style profiles.
    QCoro::Task<void> refreshStylePage();
    /// Looks the newest release up; `manual` when the user asked, which shows the outcome. A request of
    /// `stop` while it waits ends it at once: the release found before stays, and no outcome is shown.
    QCoro::Task<void> checkForUpdate(bool manual, std::stop_token stop = {});
    /// Downloads and installs the found release, then relaunches.
    QCoro::Task<void> installUpdate();

    /// The browser sign-in driver; the shell keeps its anchor current.
    BrowserAuthentication& authentication() const { return *m_auth; }
    /// The service client every request of this state goes through; panes send their own requests with it.
    APIClient& client() const { return *m_client; }
    /// Replaces how the job's polling waits; tests shorten the waits and record them.
    void setWait(Wait wait);
    /// A monotonic wait of `duration` that ends early, with false, when `stop` is requested.
    static QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop);
    /// Waits until the work of `future` has ended: true then, false as soon as `stop` is requested first.
    static QCoro::Task<bool> untilDone(QFuture<void> future, std::stop_token stop);

private:
    /// Fetches the style profiles that the rewrite options offer.
    QCoro::Task<void> refreshProfiles();
    /// Follows job `id` until it ends, is replaced or its polling is stopped.
    QCoro::Task<void> poll(QString id, ToolMode kind, std::stop_token stop);
    /// Applies a terminal result; does nothing for one that is not terminal.
    void finish(const JobResult& result, ToolMode kind);
    /// Stops the running polling task, if any, and starts one for job `id`.
    void startPolling(const QString& id, ToolMode kind);
    /// Whether `stop` belongs to the polling task the state runs now.
    bool isCurrentPolling(const std::stop_token& stop) const;
    /// Sends the stop of a job that already ended on screen again, with back-off, until the service answers.
    /// The job stays among the saved workspace's stops until then.
    QCoro::Task<void> retryStop(PendingJob job);
    /// Sends again every confirmed stop of the signed-in account that nothing is sending yet.
    void resumeStops();
    /// Forgets a confirmed stop the service has answered, and saves.
    void stopDelivered(const QString& key);
    /// Fetches a style list; a failure is handled here and gives nothing.
    QCoro::Task<std::optional<StyleList>> fetchStyles(QString path);
    /// Reads the signed-in account's saved workspace and applies it.
    void restoreDrafts();
    QCoro::Task<bool> waitFor(double seconds, std::stop_token stop);

    Wait m_wait;
    /// Jobs whose stop the person confirmed and the service has not received yet, kept with the workspace so
    /// that a quit or a sign-out does not lose them.
    std::vector<PendingJob> m_stopping;
    /// The keys of the stops being sent now, so that one is never sent by two loops.
    QSet<QString> m_stopsUnderWay;
    /// Counts `login()` calls, so that only the newest one changes the state when its sign-in ends.
    quint64 m_signInAttempt = 0;
    // ---- end of job lifecycle and session operations ----

    // ---- Editor, capture and selection operations (AppStateEditing.cpp) ----
public:
    /// Recognises the text in PNG or JPEG data.
    using Recognizer = std::function<QCoro::Task<OCRResult>(QByteArray data)>;
    /// Lets the user pick a screen region and captures it; nothing when the pick was cancelled.
    using ScreenCapture = std::function<QCoro::Task<std::optional<CapturedImage>>()>;

    /// The source application the result can be pasted back into: set while a rewrite is shown and the
    /// source's selection is still the editor text.
    std::optional<SelectionSource> replaceableSelection() const;

    /// Shows the editor with `mode`'s text; a pending job keeps its own tool on screen.
    void choose(ToolMode mode);
    /// Sets the rewrite's translation; `target` none keeps the current target.
    void setTranslation(bool enabled, std::optional<TranslationLanguage> target);
    /// Turns the own style on (the current or first ready style) or off; with no ready style it opens the
    /// style settings instead.
    void setOwnStyle(bool on);
    /// Hands the shown text to the other tool; true when it was taken and the job may run.
    bool prepareTransfer(ToolMode target);
    void collapse();
    /// Empties the editor and clears the result; does nothing while a job is pending.
    void clearText();
    /// Removes the saved workspace, the finished work, the history and both editors' undo histories.
    void clearSavedWork();
    /// Copies the best draft of the rewrite with its formatting.
    void copyResult();
    /// Takes another application's selection into the editor; true when it was taken and the job may run.
    bool importSelection(const QString& text, const SelectionCommand& command, std::optional<SelectionSource> source);
    /// Pastes the result over the source application's selection.
    QCoro::Task<void> replaceInSource();
    /// Whether an account is signed in and no job, polling or capture runs: text can come into the editor.
    bool isFree() const;
    /// Takes a document into the editor, or an image into review; resumes with true when the file was taken.
    /// The file is read on a thread of its own while the windows go on. Another import, closing the
    /// editor, another text coming into the editor and the end of the state cancel the import still being
    /// read, as does a job, a capture, a change of tool or of account before the file's text arrives: a
    /// cancelled import changes nothing and resumes with false.
    QCoro::Task<bool> importFile(QUrl url);
    /// Writes the shown document to a local file in `format`. (`export` itself is a keyword.)
    void exportDocument(ExportFormat format, const QUrl& url);
    /// Writes `document`, the one shown when the export was asked for, to a local file in `format`.
    void exportDocument(ExportFormat format, const QUrl& url, const RichDocument& document);
    /// Shows the running job's tool, or the last finished work with its result.
    void openFinishedWork();
    /// Hides the windows, lets the user pick a screen region and puts its image into review.
    QCoro::Task<void> capture();
    /// Recognises the image in review and puts its text into the editor; `recognizer` defaults to the
    /// on-device recogniser.
    QCoro::Task<void> recognizeCapture(Recognizer recognizer = {});

    /// Replaces the region picker and capture of `capture()`; an empty function restores the real one.
    void setScreenCapture(ScreenCapture capture);

private:
    /// The pause between hiding the windows and showing the region picker.
    static constexpr std::chrono::milliseconds kCaptureHideDelay{180};

    /// The document of the result's best draft, else of its output text.
    RichDocument resultDocument() const;
    /// Shows the finished work's result again when its tool and text are on screen.
    void showFinishedResultIfShown();

    /// Cancels the import being read, if any.
    void stopImport();

    ScreenCapture m_screenCapture;
    /// Stops the import being read.
    std::optional<std::stop_source> m_import;
    // ---- end of editor, capture and selection operations ----
};

} // namespace lorvane
