// Gallery states of the task progress views: the inline card, the rewrite's step view and the task popover.
#include "Gallery.h"

#include "views/Motion.h"
#include "views/progress/HumanizationProgress.h"
#include "views/progress/InlineTaskProgress.h"
#include "views/progress/TaskPopoverView.h"

#include "session/state/AppState.h"

#include <QBoxLayout>
#include <QLayout>

namespace lorvane::gallery {

namespace {

PendingJob progressJobOf(ToolMode mode, std::optional<QString> id)
{
    PendingJob job = PendingJob::fromMode(mode, RichDocument::fromText(QStringLiteral("Text")), QStringLiteral("auto"),
                                          std::nullopt, QStringLiteral("account"), std::nullopt);
    job.id = id;
    return job;
}

JobResult progressResultOf(const QString& id, const QString& status, std::optional<double> progress = std::nullopt)
{
    JobResult result;
    result.id = id;
    result.status = status;
    result.progress = progress;
    return result;
}

FinishedWork finishedOf(ToolMode mode, const QString& status)
{
    return FinishedWork{mode, RichDocument::fromText(QStringLiteral("Text")), QStringLiteral("auto"),
                        progressResultOf(QStringLiteral("job-1"), status)};
}

// A view over a state of its own, on the gallery's backdrop with some room around it, so the scheme the view keeps
// to shows against the window it stands in. The frame owns the state: it holds widgets of its own, which must go
// while the application still runs.
template <typename View> QWidget* framed(const std::function<void(AppState&)>& setUp, int width = -1)
{
    Motion::setSystemReduced(true);
    auto* frame = new QWidget;
    auto* state = new AppState(false, false, nullptr, frame);
    // Jobs run for a signed-in account.
    state->setAccount(account());
    setUp(*state);
    auto* view = new View(state, frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(view);
    if (width > 0)
        frame->resize(width, layout->totalHeightForWidth(width));
    return frame;
}

void addInline(const QString& name, std::function<void(AppState&)> setUp)
{
    add(QStringLiteral("progress/inline-") + name,
        [setUp](const Context&) { return framed<InlineTaskProgress>(setUp, 560); });
}

void addSteps(const QString& name, std::function<void(AppState&)> setUp)
{
    add(QStringLiteral("progress/humanization-") + name, [setUp](const Context&) {
        // The step list always keeps its light colours: it stands on the white page of the editor card, in
        // the dark scheme too, and is shown on that page here.
        QWidget* frame = framed<HumanizationProgress>(setUp, 400);
        frame->setAutoFillBackground(true);
        QPalette page = frame->palette();
        page.setColor(QPalette::Window, Qt::white);
        frame->setPalette(page);
        return frame;
    });
}

void addPopover(const QString& name, std::function<void(AppState&)> setUp)
{
    add(QStringLiteral("progress/task-popover-") + name,
        [setUp](const Context&) { return framed<TaskPopoverView>(setUp); });
}

const int progressStatesRegistered = [] {
    const QString waiting = QStringLiteral("Waiting for a free slot…");
    addInline(QStringLiteral("checking"), [=](AppState& s) {
        s.setPending(progressJobOf(ToolMode::ravizezu, QStringLiteral("job-1")));
        s.setBusy(true);
        s.setStatus(waiting);
    });
    addInline(QStringLiteral("recognizing"), [](AppState& s) { s.setRecognizing(true); });
    addInline(QStringLiteral("idle"), [](AppState&) {});

    addSteps(QStringLiteral("submitting"), [=](AppState& s) {
        s.setPending(progressJobOf(ToolMode::zezurezez, std::nullopt));
        s.setBusy(true);
        s.setStatus(QStringLiteral("Connecting…"));
    });
    addSteps(QStringLiteral("running-with-progress"), [=](AppState& s) {
        s.setPending(progressJobOf(ToolMode::zezurezez, QStringLiteral("job-1")));
        s.setResult(progressResultOf(QStringLiteral("job-1"), QStringLiteral("running"), 42));
        s.setBusy(true);
        s.setStatus(waiting);
    });
    addSteps(QStringLiteral("complete"), [](AppState& s) {
        s.setResult(progressResultOf(QStringLiteral("job-1"), QStringLiteral("completed"), 100));
    });

    addPopover(QStringLiteral("running-check"), [=](AppState& s) {
        s.setPending(progressJobOf(ToolMode::ravizezu, QStringLiteral("job-1")));
        s.setBusy(true);
        s.setStatus(waiting);
    });
    addPopover(QStringLiteral("running-humanize-not-busy"), [=](AppState& s) {
        s.setPending(progressJobOf(ToolMode::zezurezez, QStringLiteral("job-1")));
        s.setStatus(waiting);
    });
    addPopover(QStringLiteral("running-error"), [=](AppState& s) {
        s.setPending(progressJobOf(ToolMode::zezurezez, QStringLiteral("job-1")));
        s.setBusy(true);
        s.setStatus(waiting);
        s.setError(QStringLiteral("The request could not be completed."));
    });
    addPopover(QStringLiteral("cancelling"), [](AppState& s) {
        s.setPending(progressJobOf(ToolMode::zezurezez, QStringLiteral("job-1")));
        s.setBusy(true);
        s.setStatus(QStringLiteral("Cancelling…"));
    });
    addPopover(QStringLiteral("finished-check"),
               [](AppState& s) { s.setFinished(finishedOf(ToolMode::ravizezu, QStringLiteral("completed"))); });
    addPopover(QStringLiteral("finished-humanize"),
               [](AppState& s) { s.setFinished(finishedOf(ToolMode::zezurezez, QStringLiteral("completed"))); });
    addPopover(QStringLiteral("finished-stopped"),
               [](AppState& s) { s.setFinished(finishedOf(ToolMode::zezurezez, QStringLiteral("cancelled"))); });
    addPopover(QStringLiteral("finished-failed"),
               [](AppState& s) { s.setFinished(finishedOf(ToolMode::ravizezu, QStringLiteral("failed"))); });
    addPopover(QStringLiteral("empty"), [](AppState&) {});
    return 0;
}();

} // namespace

} // namespace lorvane::gallery
