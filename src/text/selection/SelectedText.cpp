#include "text/selection/SelectedText.h"

#include "core/jobs/CancellationError.h"
#include "core/document/Unicode.h"
#include "platform/Clipboard.h"
#include "platform/OtherApplications.h"
#include "platform/Platform.h"
#include "text/Pasteboard.h"

#include <qcoro/qcorotimer.h>

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoreApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>

namespace lorvane::SelectedText {

namespace {

std::shared_ptr<OtherApplications> applications()
{
    return Platform::object(&Platform::otherApplications);
}

std::shared_ptr<Clipboard> pasteboard()
{
    return Platform::object(&Platform::clipboard);
}

// A precise single-shot wait: the default coarse timers may stretch a 20 ms step by a few milliseconds,
// and the step counts are the operation's only clock. A stop request ends the wait early.
QCoro::Task<> wait(std::chrono::milliseconds duration, std::stop_token stop)
{
    if (stop.stop_requested())
        throw CancellationError();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    std::stop_callback wakeUp(stop, [&timer] {
        QMetaObject::invokeMethod(
            &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    });
    timer.start(duration);
    co_await timer;
    if (stop.stop_requested())
        throw CancellationError();
}

bool inFront(OtherApplications& applications, qint32 processIdentifier)
{
    const auto front = applications.frontmostApplication();
    return front && front->processIdentifier == processIdentifier;
}

// The copy keystroke can land after the copy wait gave up on it, and the user's clipboard would then
// hold the other application's selection instead of what they copied. Watch a little longer and put it
// back if that happens. The watch goes on by itself while the capture ends, and ends with the next capture:
// that capture's own copy changes the clipboard too, and must not be taken for this one's late copy. It is a
// timer owned by the application, so a watch still running at quit goes with it.
std::atomic<quint64> capturesStarted{0};

void watchForLateCopy(std::shared_ptr<Clipboard> board, qint64 recorded, SavedClipboard saved)
{
    if (board->changeCount() != recorded) {
        board->restore(saved);
        return;
    }
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kStep);
    auto kept = std::make_shared<SavedClipboard>(std::move(saved));
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, board = std::move(board), recorded, kept, capture = capturesStarted.load(), steps = 0]()
                         mutable {
                             if (capturesStarted.load() != capture) {
                                 timer->deleteLater();
                             } else if (board->changeCount() != recorded) {
                                 board->restore(*kept);
                                 timer->deleteLater();
                             } else if (++steps >= kLateCopySteps) {
                                 timer->deleteLater();
                             }
                         });
    timer->start();
}

// A selection's owner may offer any amount of text, or never answer: the reading has a size cap and
// deadlines of its own, and runs on another thread while the event loop goes on.
QCoro::Task<SelectionText> readSelection(std::function<SelectionText()> reader)
{
    co_return co_await QtConcurrent::run(std::move(reader));
}

// The user's clipboard is copied with the bounds of a reading, and away from the event loop: a slow owner
// may take seconds to hand over everything it offers. Whoever writes to the clipboard meanwhile makes the
// copy stale, and it is taken again.
QCoro::Task<SavedClipboard> saveClipboard(std::shared_ptr<Clipboard> board)
{
    SavedClipboard saved;
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        const qint64 before = board->changeCount();
        // Named, not a temporary of the co_await expression: g++ 12 may destroy such temporaries twice.
        QFuture<SavedClipboard> saving = QtConcurrent::run(board->saver());
        saved = co_await saving;
        if (board->changeCount() == before)
            break;
    }
    co_return saved;
}

} // namespace

QString validate(const QString& text)
{
    const QString trimmed = Unicode::trimmed(text);
    if (trimmed.isEmpty())
        throw SelectionError(SelectionError::Kind::empty);
    if (trimmed.toUtf8().size() > kMaxSelectionBytes)
        throw SelectionError(SelectionError::Kind::tooLarge);
    return trimmed;
}

namespace {

/// The selection as the application holds it, once it is known to be one that can be sent: the white space
/// and line breaks around it are still there.
QString checked(const QString& text)
{
    validate(text);
    return text;
}

/// `capture` without the trimming: what the paste back will stand in place of.
QCoro::Task<QString> selectionText(RunningApplication application, std::stop_token stop)
{
    const auto apps = applications();
    const auto board = pasteboard();
    const qint32 pid = application.processIdentifier;
    ++capturesStarted;

    if (!apps->trusted())
        throw SelectionError(SelectionError::Kind::permission);
    // Reading our own selection would wait on our own event loop, and a keystroke would land in our panel.
    if (pid == QCoreApplication::applicationPid())
        throw SelectionError(SelectionError::Kind::empty);

    bool toldNothingSelected = false;
    if (const auto focused = apps->focusedElement(pid)) {
        // Nothing is read from a password field, and no keystroke is sent to it.
        if (focused->secure)
            throw SelectionError(SelectionError::Kind::empty);
        if (focused->selectedText && !focused->selectedText->isEmpty())
            co_return checked(*focused->selectedText);
        toldNothingSelected = focused->selectedText.has_value();
    }

    // A terminal's selection is the primary selection; most take no copy keystroke, and those that do
    // would copy the same text.
    const EditingWindow kind = apps->windowKind(pid);
    if (kind != EditingWindow::application) {
        const SelectionText selected =
            co_await readSelection(board->textReader(Selection::primary, kMaxReadBytes, pid));
        if (selected.tooLarge)
            throw SelectionError(SelectionError::Kind::tooLarge);
        if (selected.text && !Unicode::trimmed(*selected.text).isEmpty())
            co_return checked(*selected.text);
        if (kind == EditingWindow::terminalWithoutShortcuts)
            throw SelectionError(SelectionError::Kind::empty);
    }

    // The shortcut's own modifiers would turn the copy keystroke into another shortcut.
    for (int step = 0; step < kModifierReleaseSteps && apps->modifiersHeld(); ++step)
        co_await wait(kStep, stop);

    if (!inFront(*apps, pid))
        throw SelectionError(SelectionError::Kind::changedApplication);
    const SavedClipboard saved = co_await saveClipboard(board);
    // The person may have moved on while a slow owner handed the clipboard over.
    if (stop.stop_requested())
        throw CancellationError();
    if (!inFront(*apps, pid))
        throw SelectionError(SelectionError::Kind::changedApplication);

    const qint64 recorded = board->changeCount();
    if (!apps->sendKeystroke(EditKey::copy, pid))
        throw SelectionError(SelectionError::Kind::empty);
    // An application that cannot tell through accessibility may still show that it has handled the keystroke.
    const std::function<bool()> handled = toldNothingSelected ? nullptr : apps->inputHandled(pid);
    int handledAt = 0;

    for (int step = 1;; ++step) {
        try {
            co_await wait(kStep, stop);
        } catch (const CancellationError&) {
            if (board->changeCount() != recorded)
                board->restore(saved);
            throw;
        }
        if (!inFront(*apps, pid)) {
            watchForLateCopy(board, recorded, saved);
            throw SelectionError(SelectionError::Kind::changedApplication);
        }
        if (board->changeCount() != recorded) {
            const qint64 landed = board->changeCount();
            const SelectionText copied = co_await readSelection(board->textReader(Selection::clipboard, kMaxReadBytes));
            // Someone else wrote while the text was read: theirs is now the clipboard the user expects.
            if (board->changeCount() == landed)
                board->restore(saved);
            if (copied.tooLarge)
                throw SelectionError(SelectionError::Kind::tooLarge);
            co_return checked(copied.text.value_or(QString()));
        }
        if (handled && !handledAt && handled())
            handledAt = step;
        // An application that told it has nothing selected, or that has handled the keystroke, and copies
        // nothing at once had nothing to copy: the whole copy wait is for those that can tell neither.
        const bool told = toldNothingSelected && step == kNothingSelectedCopySteps;
        const bool shown = handledAt && step >= std::max(kNothingSelectedCopySteps, handledAt + kHandledCopySteps);
        if (step == kCopySteps || told || shown) {
            // The message need not wait for the watch: it goes on by itself.
            watchForLateCopy(board, recorded, saved);
            throw SelectionError(SelectionError::Kind::empty);
        }
    }
}

} // namespace

QString framed(const QString& selection, const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = selection.size();
    while (begin < end && Unicode::isWhiteSpaceOrNewline(selection.at(begin).unicode()))
        ++begin;
    while (end > begin && Unicode::isWhiteSpaceOrNewline(selection.at(end - 1).unicode()))
        --end;
    if (begin == end)
        return text;
    return selection.left(begin) + text + selection.mid(end);
}

QCoro::Task<QString> capture(RunningApplication application, std::stop_token stop)
{
    const QString selected = co_await selectionText(std::move(application), std::move(stop));
    co_return Unicode::trimmed(selected);
}

QCoro::Task<> replace(SelectionSource source, RichDocument document, std::stop_token stop)
{
    const auto apps = applications();
    const auto board = pasteboard();
    const qint32 pid = source.processIdentifier;

    if (!apps->trusted())
        throw SelectionError(SelectionError::Kind::permission);
    const auto application = apps->runningApplication(pid);
    if (!application)
        throw SelectionError(SelectionError::Kind::applicationClosed);

    apps->activate(pid);
    for (int step = 0; !inFront(*apps, pid); ++step) {
        if (step == kActivationSteps)
            throw SelectionError(SelectionError::Kind::changedApplication);
        co_await wait(kStep, stop);
    }
    co_await wait(kSettleTime, stop);
    // Nothing is ever pasted into a terminal, whatever was in front when the selection was taken.
    if (apps->windowKind(pid) != EditingWindow::application)
        throw SelectionError(SelectionError::Kind::selectionChanged);

    QString selected;
    try {
        selected = co_await selectionText(*application, stop);
    } catch (const SelectionError& error) {
        if (error.kind() == SelectionError::Kind::empty)
            throw SelectionError(SelectionError::Kind::selectionChanged);
        throw;
    }
    if (!source.matches(selected))
        throw SelectionError(SelectionError::Kind::selectionChanged);

    const SavedClipboard saved = co_await saveClipboard(board);
    if (stop.stop_requested())
        throw CancellationError();
    if (!inFront(*apps, pid))
        throw SelectionError(SelectionError::Kind::changedApplication);
    // What was sent had the white space around the selection trimmed off; the paste puts it back, so a
    // selection of whole lines still ends in its line break and the next line is not joined to the result.
    std::unique_ptr<QMimeData> pasted = Pasteboard::mimeData(document);
    pasted->setText(framed(selected, document.text()));
    board->write(std::move(pasted));
    const qint64 written = board->changeCount();
    if (!apps->sendKeystroke(EditKey::paste, pid)) {
        // The result must not stay on the clipboard in place of what the user had copied.
        if (board->changeCount() == written)
            board->restore(saved);
        throw SelectionError(SelectionError::Kind::selectionChanged);
    }

    // The other application reads the clipboard when it handles the keystroke; a stop request now would
    // only leave the result on the clipboard, so this wait runs to its end. An application that handles
    // the keystroke late would paste the user's own clipboard over the selection once it is back, so the
    // wait goes on while nobody has read the result (and nobody else has written).
    co_await wait(kPasteTime, {});
    for (int step = 0; step < kLatePasteSteps && !board->writeRead() && board->changeCount() == written; ++step)
        co_await wait(kStep, {});
    if (board->changeCount() == written)
        board->restore(saved);
}

std::optional<RunningApplication> frontmostApplication()
{
    return applications()->frontmostApplication();
}

bool pastesBack(qint32 processIdentifier)
{
    // A terminal's selection is output, not a field: a paste would go into the shell's input line, where a
    // line break runs it as a command.
    return applications()->windowKind(processIdentifier) == EditingWindow::application;
}

} // namespace lorvane::SelectedText
