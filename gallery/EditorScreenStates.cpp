// Gallery states of the editor column's signed-in screens: the editor screen of each tool before, during and after
// a job, with a short text, an error and a captured area's preview, and the review of a captured area.
#include "Gallery.h"

#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/state/StateTexts.h"
#include "text/capture/OCRError.h"
#include "views/Motion.h"
#include "views/editor/EditorColumn.h"
#include "views/panel/PanelColumn.h"

#include <QPainter>

namespace lorvane::gallery {

namespace {

// Registers whole editor screens under the prefix "editor-screen/", each described by a callback
// that fills an AppState with fixed data. Registration runs while the program's static objects are
// set up and only stores the callbacks; a screen is built when the gallery asks for it. The
// builder then sets the motion preference, signs a new state in, runs the callback, and puts the
// editor column into a panel made on that state. Small helpers supply the pending jobs, results
// and assessments, and the jobs and results share one id so that they belong together.
const QString kText = QStringLiteral(
    "The committee met on Thursday to review the draft budget for the coming year. Most members agreed that the "
    "library's opening hours should be extended in winter, when demand is highest, and that the cost could be met "
    "by postponing the planned renovation of the reading room. Two members asked for a survey of visitors before "
    "any decision is taken, so the vote was moved to the next meeting.");

// Eight words, well under the 50 that the error text of "zezurezez-error" gives as the minimum.
const QString kShortText = QStringLiteral("A short note about the meeting on Thursday.");

// Only the score varies. The label and the word count are fixed and are not worked out from the
// text on screen.
Assessment screenAssessmentOf(double score)
{
    Assessment assessment;
    assessment.score = score;
    assessment.label = QStringLiteral("AI signal");
    assessment.word_count = 68;
    return assessment;
}

PendingJob screenJobOf(ToolMode mode)
{
    PendingJob job = PendingJob::fromMode(mode, RichDocument::fromText(kText), QStringLiteral("auto"), std::nullopt,
                                          QStringLiteral("gallery"), std::nullopt);
    // The same id as in `screenResultOf`, so a state that holds both a pending job and a result
    // shows one job, not two.
    job.id = QStringLiteral("job-1");
    return job;
}

JobResult screenResultOf(const QString& status)
{
    JobResult result;
    result.id = QStringLiteral("job-1");
    result.status = status;
    // The metadata is optional and must exist before its timing is written. `screenRewritten`
    // relies on this too when it adds its drafts without a check.
    result.metadata = JobMetadata{};
    result.metadata->timing = Timing{12.345, std::nullopt, std::nullopt};
    return result;
}

/// A screen on a captured image: a few lines of dark text on a light window.
QImage capture()
{
    QImage image(520, 240, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the whole image is filled before anything is drawn
    // on it.
    image.fill(QColor(250, 250, 247));
    QPainter painter(&image);
    painter.setPen(QColor(40, 40, 48));
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    // The text is inset by 24 on each side: 520 - 48 = 472 wide and 240 - 48 = 192 high.
    painter.drawText(QRect(24, 24, 472, 192), Qt::TextWordWrap,
                     QStringLiteral("Quarterly report\n\nRevenue rose by four per cent while costs stayed flat. "
                                    "The new office opens in May."));
    return image;
}

/// The editor column of a signed-in state, as the editor window shows it.
QWidget* screenColumn(const std::function<void(AppState&)>& prepare, bool stillMotion = true, QSize size = {680, 620})
{
    // The step list's blur shows only where the desktop does not ask for less motion; the gauges rest either way
    // in a picture taken before the first frame of their sweep.
    Motion::setSystemReduced(stillMotion);
    auto* state = new AppState(false, false, &client());
    state->setEditorRevealed(true);
    state->setAccount(account());
    // Runs before the panel and the editor column are made, so they are built on the finished
    // state instead of following its changes.
    prepare(*state);
    auto* view = new PanelColumn(*state);
    // The panel takes over the state it refers to, so deleting the returned widget frees both.
    state->setParent(view);
    view->setReduceTransparency(true);
    EditorColumn::install(*view, *state);
    view->resize(size);
    return view;
}

// The callback is copied into the stored function, because it runs long after this call has
// returned. `stillMotion` goes along with it, as the motion setting is not part of the state and
// is set anew for each screen; otherwise a screen could inherit the one built before it.
void addScreen(const QString& name, std::function<void(AppState&)> prepare, bool stillMotion = true)
{
    add(QStringLiteral("editor-screen/") + name,
        [prepare, stillMotion](const Context&) { return screenColumn(prepare, stillMotion); });
}

void checking(AppState& s)
{
    s.setInput(RichDocument::fromText(kText));
    s.setPending(screenJobOf(ToolMode::ravizezu));
    s.setBusy(true);
    s.setStatus(QStringLiteral("Waiting for a free slot…"));
}

// A job under way with a partial result: the pending job and the running result carry the same id,
// and the result brings the progress and the stage. `checking` has no result yet and gives a
// status text instead.
void humanizing(AppState& s)
{
    s.setMode(ToolMode::zezurezez);
    s.setInput(RichDocument::fromText(kText));
    s.setPending(screenJobOf(ToolMode::zezurezez));
    s.setBusy(true);
    JobResult running = screenResultOf(QStringLiteral("running"));
    running.progress = 40;
    running.stage = QStringLiteral("rewrite");
    s.setResult(running);
}

void screenRewritten(AppState& s, bool assessed)
{
    s.setMode(ToolMode::zezurezez);
    s.setInput(RichDocument::fromText(kText));
    JobResult result = screenResultOf(QStringLiteral("completed"));
    result.output = QStringLiteral("The committee met on Thursday and looked at next year's draft budget.");
    Draft draft;
    draft.id = QStringLiteral("d1");
    // Reads the output just set above, so the order matters: the single draft has the same text as
    // the result.
    draft.text = *result.output;
    // Without an assessment the draft's `analysis` stays empty, which is the whole difference
    // between the two rewritten screens.
    if (assessed)
        draft.analysis = screenAssessmentOf(0.12);
    result.metadata->alternatives = std::vector<Draft>{draft};
    s.setResult(result);
    s.setShowOriginal(false);
}

// The lambda is called on the spot, and the constant exists to give these calls an initializer to
// run in; the 0 carries no meaning.
const int editorScreenStatesRegistered = [] {
    addScreen(QStringLiteral("ravizezu-empty"), [](AppState&) {});
    addScreen(QStringLiteral("ravizezu-text"), [](AppState& s) { s.setInput(RichDocument::fromText(kText)); });
    addScreen(QStringLiteral("ravizezu-short-text"),
              [](AppState& s) { s.setInput(RichDocument::fromText(kShortText)); });
    addScreen(QStringLiteral("ravizezu-running"), checking);
    addScreen(QStringLiteral("ravizezu-assessed"), [](AppState& s) {
        s.setInput(RichDocument::fromText(kText));
        JobResult result = screenResultOf(QStringLiteral("completed"));
        result.analysis = screenAssessmentOf(0.81);
        s.setResult(result);
    });
    addScreen(QStringLiteral("ravizezu-failed"), [](AppState& s) {
        s.setInput(RichDocument::fromText(kText));
        // A failed result and an error are set together here, while "ravizezu-error" has the error
        // with no result at all.
        s.setResult(screenResultOf(QStringLiteral("failed")));
        s.setError(QStringLiteral("The service could not finish this check. Try again in a few minutes; if it keeps "
                                  "failing, shorten the text or split it into parts."));
    });
    addScreen(QStringLiteral("ravizezu-error"), [](AppState& s) {
        s.setInput(RichDocument::fromText(kText));
        s.setError(QStringLiteral("Server unavailable."));
    });
    addScreen(QStringLiteral("ravizezu-capture-preview"), [](AppState& s) {
        s.setInput(RichDocument::fromText(kShortText));
        s.setCapturePreview(capture());
    });
    addScreen(QStringLiteral("zezurezez-text"), [](AppState& s) {
        s.setMode(ToolMode::zezurezez);
        s.setInput(RichDocument::fromText(kText));
    });
    addScreen(QStringLiteral("zezurezez-short-text"), [](AppState& s) {
        s.setMode(ToolMode::zezurezez);
        s.setInput(RichDocument::fromText(kShortText));
    });
    // The same job is registered twice and only the motion setting differs: `false` here lets the
    // blur of the step list show, `true` below leaves it out.
    addScreen(QStringLiteral("zezurezez-running"), humanizing, false);
    addScreen(QStringLiteral("zezurezez-running-reduced-motion"), humanizing, true);
    addScreen(QStringLiteral("zezurezez-rewritten"), [](AppState& s) { screenRewritten(s, true); });
    addScreen(QStringLiteral("zezurezez-rewritten-unassessed"), [](AppState& s) { screenRewritten(s, false); });
    addScreen(QStringLiteral("zezurezez-original"), [](AppState& s) {
        screenRewritten(s, true);
        // Must follow `screenRewritten`, which ends by turning the original off.
        s.setShowOriginal(true);
    });
    addScreen(QStringLiteral("zezurezez-error"), [](AppState& s) {
        s.setMode(ToolMode::zezurezez);
        s.setInput(RichDocument::fromText(kShortText));
        s.setError(QStringLiteral("Zezurezez accepts 50–2,000 words in English and up to 1,000 in other languages."));
    });

    // A job that stopped waiting: "Retry" and "Stop process".
    addScreen(QStringLiteral("ravizezu-waiting-retry"), [](AppState& s) {
        s.setInput(RichDocument::fromText(kText));
        s.setPending(screenJobOf(ToolMode::ravizezu));
        s.setStatus(QStringLiteral("Waiting for a free slot…"));
    });
    // A rewrite of text selected in another application: the replace row under the card.
    addScreen(QStringLiteral("zezurezez-rewritten-replace-row"), [](AppState& s) {
        screenRewritten(s, true);
        s.setSelectionSource(SelectionSource(7, QStringLiteral("Writer"), kText));
    });
    addScreen(QStringLiteral("ravizezu-error-with-assessment"), [](AppState& s) {
        s.setInput(RichDocument::fromText(kText));
        JobResult result = screenResultOf(QStringLiteral("completed"));
        result.analysis = screenAssessmentOf(0.81);
        s.setResult(result);
        s.setError(QStringLiteral("Server unavailable."));
    });
    // The reverse of the waiting state above: busy is on, but there is no pending job.
    addScreen(QStringLiteral("busy-without-job"), [](AppState& s) {
        s.setInput(RichDocument::fromText(kText));
        s.setBusy(true);
    });
    addScreen(QStringLiteral("zezurezez-over-word-limit"), [](AppState& s) {
        s.setMode(ToolMode::zezurezez);
        QStringList many;
        // The text has 69 words, so 30 copies make 2,070, over the 2,000 that the error text above
        // names for English.
        for (int i = 0; i < 30; ++i)
            many << kText;
        s.setInput(RichDocument::fromText(many.join(QStringLiteral("\n\n"))));
    });
    // A 1024 × 768 display at scale 2 is 512 × 384 points: under a 16-point tray, beside the panel at the
    // bottom and 16 points from the screen's edges, the editor window is given 480 × 289. At scale 1.5 it is
    // 683 × 512 points and the editor 651 × 413.
    add(QStringLiteral("editor-screen/ravizezu-text-smallest-screen"), [](const Context&) {
        // `addScreen` takes no size, so the two small screens call `add` themselves and write the
        // name's prefix out in full.
        return screenColumn([](AppState& s) { s.setInput(RichDocument::fromText(kText)); }, true, QSize(480, 289));
    });
    add(QStringLiteral("editor-screen/ravizezu-text-small-screen"), [](const Context&) {
        return screenColumn([](AppState& s) { s.setInput(RichDocument::fromText(kText)); }, true, QSize(651, 413));
    });
    addScreen(QStringLiteral("capture-review"), [](AppState& s) { s.setCaptureReview(CapturedImage{capture(), {}}); });
    addScreen(QStringLiteral("capture-review-tall"), [](AppState& s) {
        // A quarter turn makes the 520 × 240 image 240 × 520, higher than it is wide.
        s.setCaptureReview(CapturedImage{capture().transformed(QTransform().rotate(90)), {}});
    });
    addScreen(QStringLiteral("capture-review-recognizing"), [](AppState& s) {
        s.setCaptureReview(CapturedImage{capture(), {}});
        s.setRecognizing(true);
    });
    addScreen(QStringLiteral("capture-review-error"), [](AppState& s) {
        s.setCaptureReview(CapturedImage{capture(), {}});
        // What the program shows when recognition finds no text.
        s.setError(StateTexts::errorDisplay(OCRError::empty()).message);
    });
    return 0;
}();

} // namespace

} // namespace lorvane::gallery
