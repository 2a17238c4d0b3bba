// The operations of the state that move text into and out of the editor without the service: choosing a
// tool, the rewrite options, handing text to the other tool, clearing, copying, importing a selection or a
// file, exporting, pasting back into the source application, reopening finished work, and capturing and
// recognising a screen region.

#include "session/state/AppState.h"
#include "session/state/ImportThread.h"
#include "session/state/StateTexts.h"

#include "core/document/Unicode.h"
#include "core/document/WordCount.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/RichBridge.h"
#include "text/Pasteboard.h"
#include "text/capture/ScreenOCR.h"
#include "text/selection/SelectedText.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace lorvane {

using namespace StateTexts;

Q_DECLARE_LOGGING_CATEGORY(lcState)

namespace {

const QString kCopied = QStringLiteral("Copied with formatting.");
const QString kReplaced = QStringLiteral("Replaced in the other app.");
const QString kExported = QStringLiteral("Exported.");
const QString kNotSaved = QStringLiteral("The file could not be saved.");
const QString kRecognized = QStringLiteral("Recognized locally. Review and correct the text before running a tool.");
const QString kEditorScreen = QStringLiteral("editor");

RichDocument emptyDocument()
{
    return RichDocument::fromText(QString());
}

/// What reading a file on the import thread gives: the file, with an image already decoded, or the failure.
/// Plain values only: nothing made on that thread is used on another.
struct ReadFile
{
    std::optional<ImportedFile> file;
    QImage image;
    std::exception_ptr failure;
};

ReadFile readFile(const QUrl& url, const std::stop_token& stop)
{
    ReadFile read;
    try {
        read.file = DocumentFile::read(url, stop);
        if (read.file->kind() == ImportedFile::Kind::image && !read.image.loadFromData(read.file->image()))
            throw DocumentFileError(DocumentFileError::Kind::unreadable);
    } catch (...) {
        read.file.reset();
        read.failure = std::current_exception();
    }
    return read;
}

/// Whether the document's text holds more than white space: whether `text()` has anything, without joining it.
bool hasText(const RichDocument& document)
{
    return std::any_of(document.blocks.begin(), document.blocks.end(), [](const RichBlock& block) {
        return std::any_of(block.runs.begin(), block.runs.end(), [](const RichRun& run) {
            return std::any_of(run.text.begin(), run.text.end(),
                               [](QChar c) { return !Unicode::isWhiteSpaceOrNewline(c.unicode()); });
        });
    });
}

/// The document as the editor holds it, so that two documents compare by what the editor would show.
RichDocument editorForm(const RichDocument& document)
{
    return RichBridge::document(*RichBridge::attributed(document));
}

} // namespace

bool AppState::isFree() const
{
    return m_account && !m_pending && !m_busy && !m_capturing;
}

RichDocument AppState::resultDocument() const
{
    if (!m_result)
        return emptyDocument();
    if (const std::optional<Draft> best = m_result->bestDraft())
        return best->document ? *best->document : RichDocument::fromText(best->text);
    return RichDocument::fromText(m_result->output.value_or(QString()));
}

std::optional<SelectionSource> AppState::replaceableSelection() const
{
    if (!hasRewrite() || m_replacing || !m_selectionSource)
        return std::nullopt;
    if (!m_selectionSource->matches(inputDocument().text()))
        return std::nullopt;
    return m_selectionSource;
}

bool AppState::holdsInput(const RichDocument& document) const
{
    // A document taken from the editor is compared as it is; only another needs the editor's form of it.
    const RichDocument& current = inputDocument();
    return current == document || current == editorForm(document);
}

void AppState::choose(ToolMode mode)
{
    if (willShowEditor)
        willShowEditor();
    const auto showEditor = [this] {
        setExpanded(true);
        if (resize)
            resize();
    };
    if (!m_account) {
        showEditor();
        return;
    }
    if (m_pending) {
        // A running job keeps its tool on screen.
        if (m_pending->mode == mode)
            showEditor();
        return;
    }
    if (mode == m_mode) {
        showEditor();
        return;
    }

    // The text leaving is at least as new as what the last save took of it: that capture need not be converted.
    if (m_savedInput && m_savedInput->first == documentKey())
        m_savedInput.reset();
    const RichDocument& leaving = inputDocument();
    documents().insert(documentKey(), leaving);
    // Recognised text goes along to the new tool with its preview.
    const std::optional<RichDocument> carried = m_capturePreview ? std::optional(leaving) : std::nullopt;

    setMode(mode);
    setScreen(kEditorScreen);
    setExpanded(true);
    setResult(std::nullopt);
    setShowOriginal(true);
    setError(std::nullopt);
    if (!carried)
        setStatus(QString());

    RichDocument shown = carried ? *carried : documents().value(documentKey(), emptyDocument());
    // The tool's own view usually still holds its text, unchanged since it was taken from there; writing it
    // again would only add an undo step. A view never given a text holds none: comparing a long text with it
    // would only convert the text twice more.
    const bool emptyView = editorHistory().textView()->document()->isEmpty() && hasText(shown);
    if (emptyView || !holdsInput(shown)) {
        const bool firstText = !editorHistory().initialized();
        m_restoring = true;
        // Written whole, a long text held the window for as long as it took to go in.
        if (firstText && emptyView)
            writeFirstInput(std::move(shown));
        else
            setInput(shown);
        m_restoring = false;
        // A tool's text brought into its editor for the first time opens at its start, as a restored draft does.
        // Left after its last character, the caret pulled the view to the end of the text when it first showed,
        // which laid out all of a long text at once.
        if (firstText)
            editorHistory().textView()->showStart();
    }

    if (!carried)
        showFinishedResultIfShown();
    if (resize)
        resize();
    saveSoon();
}

void AppState::showFinishedResultIfShown()
{
    if (!m_finished || m_finished->mode != m_mode)
        return;
    if (!holdsInput(m_finished->document))
        return;
    setResult(m_finished->result);
    setShowOriginal(showsOriginal(m_mode, m_finished->result));
    // The result is on screen again, and so is what the status line says of it, as when the work is reopened.
    setStatus(finishedStatus(m_finished->result));
}

void AppState::setTranslation(bool enabled, std::optional<TranslationLanguage> target)
{
    if (m_pending)
        return;
    if (target)
        setTranslationTarget(*target);
    setTranslationEnabled(enabled);
    if (!usesOwnStyle())
        setStyleRevision(QString());
    saveSoon();
}

void AppState::setOwnStyle(bool on)
{
    if (m_pending)
        return;
    if (!on) {
        setStyleRevision(QString());
        return;
    }
    const std::vector<StyleProfile> ready = readyStyles();
    if (ready.empty()) {
        setStyleRevision(QString());
        setSettingsPane(SettingsPane::style);
        if (openSettings)
            openSettings();
        return;
    }
    const auto current = std::find_if(ready.begin(), ready.end(), [this](const StyleProfile& profile) {
        return profile.revision == m_styleRevision;
    });
    setStyleRevision(current != ready.end() ? current->revision : ready.front().revision);
}

bool AppState::prepareTransfer(ToolMode target)
{
    if (!isFree())
        return false;
    const RichDocument document = displayedDocument();
    const QString text = document.text();
    if (target == ToolMode::ravizezu) {
        if (WordCount::ravizezu(text) < kRavizezuMinimum) {
            setError(kTooFewWords);
            return false;
        }
    } else if (!ZezurezezLimits::accepts(WordCount::zezurezez(text), m_language)) {
        setError(kZezurezezLimits);
        return false;
    }

    // A rewrite on screen is in the language it was written in.
    QString language = m_language;
    if (!m_showOriginal && m_mode == ToolMode::zezurezez && m_result && m_result->metadata) {
        const JobMetadata& metadata = *m_result->metadata;
        if (metadata.language)
            language = *metadata.language;
        else if (metadata.translation_target)
            language = *metadata.translation_target;
    }

    choose(target);
    setInput(document);
    setLanguage(language);
    setResult(std::nullopt);
    setShowOriginal(true);
    setCapturePreview(std::nullopt);
    setStatus(QString());
    setError(std::nullopt);
    return true;
}

void AppState::collapse()
{
    setExpanded(false);
    if (resize)
        resize();
    if (showTaskTip)
        showTaskTip();
}

void AppState::clearText()
{
    if (m_pending)
        return;
    setInput(emptyDocument());
    setResult(std::nullopt);
    setCapturePreview(std::nullopt);
    setShowOriginal(true);
    setStatus(QString());
    setError(std::nullopt);
}

void AppState::clearSavedWork()
{
    if (!m_account || m_pending || m_capturing)
        return;
    m_storage->cancelScheduled();
    m_storage->remove(m_account->id);
    m_documents.clear();
    m_savedInput.reset();
    m_storage->forgetEncodedHistory();
    setFinished(std::nullopt);
    setHistory({});
    setCaptureReview(std::nullopt);
    setCapturePreview(std::nullopt);
    clearText();
    clearUndo(*m_ravizezuHistory);
    clearUndo(*m_zezurezezHistory);
}

void AppState::copyResult()
{
    if (!hasRewrite())
        return;
    Pasteboard::copy(resultDocument());
    setStatus(kCopied);
}

bool AppState::importSelection(const QString& text, const SelectionCommand& command,
                               std::optional<SelectionSource> source)
{
    if (!isFree())
        return false;
    QString taken;
    try {
        taken = SelectedText::validate(text);
    } catch (const SelectionError&) {
        return false;
    }

    choose(command.kind() == SelectionCommand::Kind::detect ? ToolMode::ravizezu : ToolMode::zezurezez);
    setInput(RichDocument::fromText(taken));
    setLanguage(QStringLiteral("auto"));
    setCapturePreview(std::nullopt);
    setCaptureReview(std::nullopt);
    setError(std::nullopt);
    setStatus(QString());
    setShowOriginal(true);
    switch (command.kind()) {
    case SelectionCommand::Kind::translate:
        setTranslation(true, command.language());
        break;
    case SelectionCommand::Kind::humanize:
        setTranslation(false, std::nullopt);
        break;
    case SelectionCommand::Kind::detect:
        break;
    }
    setSelectionSource(std::move(source));
    return true;
}

QCoro::Task<void> AppState::replaceInSource()
{
    const std::optional<SelectionSource> source = replaceableSelection();
    if (!source || !source->pastesBack || !replaceSelection)
        co_return;
    const RichDocument document = resultDocument();
    setReplacing(true);
    setError(std::nullopt);

    QPointer<AppState> self(this);
    std::exception_ptr failure;
    try {
        co_await replaceSelection(*source, document);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        setSelectionSource(std::nullopt);
        setStatus(kReplaced);
        setReplacing(false);
        co_return;
    }
    handle(failure);
    setExpanded(true);
    if (resize)
        resize();
    setReplacing(false);
}

QCoro::Task<bool> AppState::importFile(QUrl url)
{
    if (!isFree())
        co_return false;
    // The file the user opened last is the one wanted: one still being read is dropped.
    stopImport();
    std::stop_source import;
    m_import = import;
    const ToolMode mode = m_mode;
    const QString accountID = m_account->id;

    // A PDF of thousands of pages or a text of megabytes takes its time; the windows go on meanwhile.
    QFuture<ReadFile> reading =
        QtConcurrent::run(&importThread(), [url, stop = import.get_token()] { return readFile(url, stop); });
    const QPointer<AppState> self(this);
    // A cancelled import ends here, without touching the state: the state may be going.
    if (!co_await untilDone(QFuture<void>(reading), import.get_token()) || !self)
        co_return false;
    m_import.reset();
    // The text goes to the editor it was opened into, and only while nothing else has claimed it.
    if (!isFree() || m_mode != mode || m_account->id != accountID)
        co_return false;

    try {
        ReadFile read = reading.takeResult();
        if (read.failure)
            std::rethrow_exception(read.failure);
        const ImportedFile& file = *read.file;
        if (file.kind() == ImportedFile::Kind::image) {
            setError(std::nullopt);
            setCaptureReview(CapturedImage{std::move(read.image), file.image()});
            setExpanded(true);
            if (resize)
                resize();
            co_return true;
        }
        // The file's text replaces the editor's as one step: Undo brings back what was there.
        writeInput(*RichBridge::attributed(file.document()), InputStep::undoable);
        inputDidChange();
        setLanguage(QStringLiteral("auto"));
        setCapturePreview(std::nullopt);
        setCaptureReview(std::nullopt);
        setSelectionSource(std::nullopt);
        setResult(std::nullopt);
        setShowOriginal(true);
        setError(std::nullopt);
        setStatus(QString());
        setExpanded(true);
        if (resize)
            resize();
        co_return true;
    } catch (...) {
        handle(std::current_exception());
    }
    setExpanded(true);
    if (resize)
        resize();
    co_return false;
}

void AppState::stopImport()
{
    // Taken out first: a stop during the state's end resumes the import inside this call.
    if (std::optional<std::stop_source> import = std::exchange(m_import, std::nullopt))
        import->request_stop();
}

void AppState::exportDocument(ExportFormat format, const QUrl& url)
{
    exportDocument(format, url, displayedDocument());
}

void AppState::exportDocument(ExportFormat format, const QUrl& url, const RichDocument& document)
{
    try {
        const QByteArray bytes = DocumentFile::data(document, format);
        if (!url.isLocalFile())
            throw std::runtime_error("export location is not a local file");
        QSaveFile file(url.toLocalFile());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        setError(std::nullopt);
        setStatus(kExported);
    } catch (const DocumentFileError& error) {
        setError(error.message());
    } catch (const std::exception& error) {
        qCWarning(lcState) << "export failed:" << error.what();
        setError(kNotSaved);
    } catch (...) {
        setError(kNotSaved);
    }
}

void AppState::openFinishedWork()
{
    if (m_pending) {
        choose(m_pending->mode);
        return;
    }
    if (!m_finished) {
        setExpanded(true);
        if (resize)
            resize();
        return;
    }
    if (willShowEditor)
        willShowEditor();
    documents().insert(documentKey(), inputDocument());

    // A copy: the hooks above and the writes below may replace the finished work.
    const FinishedWork work = *m_finished;
    setMode(work.mode);
    setLanguage(work.language);
    setCapturePreview(std::nullopt);
    m_restoring = true;
    setInput(work.document);
    m_restoring = false;

    const JobResult& result = work.result;
    setResult(result);
    setShowOriginal(showsOriginal(work.mode, result));
    if (work.mode == ToolMode::zezurezez) {
        const std::optional<QString> target = result.metadata ? result.metadata->translation_target : std::nullopt;
        const std::optional<TranslationLanguage> language =
            target ? fromRaw<TranslationLanguage>(*target) : std::nullopt;
        setTranslationEnabled(language.has_value());
        setTranslationTarget(language.value_or(TranslationLanguage::en));
    }
    setSelectedDraft(0);
    setStatus(finishedStatus(result));
    setError(result.error);
    setExpanded(true);
    if (resize)
        resize();
    saveSoon();
}

void AppState::setScreenCapture(ScreenCapture capture)
{
    m_screenCapture = std::move(capture);
}

QCoro::Task<void> AppState::capture()
{
    if (!m_account || m_pending || m_capturing)
        co_return;
    setCapturing(true);
    setError(std::nullopt);
    if (captureVisibility)
        captureVisibility(false);

    QPointer<AppState> self(this);
    const ScreenCapture pick = m_screenCapture ? m_screenCapture : ScreenCapture(&ScreenOCR::capture);
    std::optional<CapturedImage> image;
    std::exception_ptr failure;
    try {
        co_await sleep(kCaptureHideDelay, {});
        image = co_await pick();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure) {
        if (captureVisibility)
            captureVisibility(true);
        handle(failure);
        setExpanded(true);
        if (resize)
            resize();
    } else {
        if (image) {
            setCaptureReview(std::move(*image));
            setExpanded(true);
            if (resize)
                resize();
        }
        if (captureVisibility)
            captureVisibility(true);
    }
    setRecognizing(false);
    setCapturing(false);
}

QCoro::Task<void> AppState::recognizeCapture(Recognizer recognizer)
{
    if (!m_captureReview || m_pending || m_recognizing)
        co_return;
    if (!recognizer)
        recognizer = &ScreenOCR::recognize;
    setRecognizing(true);
    setCapturing(true);
    setError(std::nullopt);

    QPointer<AppState> self(this);
    const QByteArray data = m_captureReview->data;
    std::optional<OCRResult> recognized;
    std::exception_ptr failure;
    try {
        recognized = co_await recognizer(data);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure) {
        handle(failure);
    } else if (m_pending) {
        // A job was started meanwhile: its text stays on screen and the image stays in review.
        qCInfo(lcState) << "recognition ended while a job is pending; its text is not used";
    } else {
        setCapturePreview(recognized->image);
        setInput(RichDocument::fromText(recognized->text));
        // Undo must not bring back the text from before the recognition.
        clearUndo(editorHistory());
        setCaptureReview(std::nullopt);
        setExpanded(true);
        setScreen(kEditorScreen);
        setResult(std::nullopt);
        setShowOriginal(true);
        setStatus(kRecognized);
        if (resize)
            resize();
    }
    setRecognizing(false);
    setCapturing(false);
}

} // namespace lorvane
