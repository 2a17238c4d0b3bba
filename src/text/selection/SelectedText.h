#pragma once

#include "core/document/RichDocument.h"
#include "platform/OtherApplications.h"
#include "text/selection/SelectionError.h"
#include "text/selection/SelectionSource.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

// The text selected in another application: read through accessibility, else with the copy keystroke
// and the clipboard, and replaced by pasting. Every step re-checks that the same application is still in
// front, and the user's clipboard is put back unless someone else has written to it since. Runs on the
// GUI thread; its waits suspend the coroutine and never block the event loop, and the clipboard and the
// selections are read on other threads. The desktop and the clipboard are the installed platform's; an
// operation keeps the ones it started with.
namespace lorvane::SelectedText {

/// The largest selection accepted, in UTF-8 bytes after trimming.
constexpr qsizetype kMaxSelectionBytes = 1'000'000;
/// One wait step, and how many of them each wait may take.
constexpr std::chrono::milliseconds kStep{20};
constexpr int kModifierReleaseSteps = 30;
constexpr int kCopySteps = 40;
constexpr int kActivationSteps = 50;
/// Once the application has told through accessibility that nothing is selected, a copy that has not
/// landed this many steps after the keystroke is not coming. Applications that copy only a little after
/// handling the key (a browser's page in a process of its own) land well within this.
constexpr int kNothingSelectedCopySteps = 10;
/// The same holds for an application that cannot tell but shows that it has handled the keystroke: its copy
/// is waited for this many steps after that, and at least as long as after being told.
constexpr int kHandledCopySteps = 3;
/// What a reading of the selected text takes at most, in UTF-8 bytes: white space at either end is
/// trimmed before the limit applies. A selection offered bigger than this is too large without a transfer.
constexpr qsizetype kMaxReadBytes = 2 * kMaxSelectionBytes;
/// How long a copy that arrives after the copy wait is still watched for, so that it cannot replace the
/// user's clipboard once the operation has given up on it.
constexpr int kLateCopySteps = 25;
/// How often the user's clipboard is copied at most while others keep writing to it.
constexpr int kSaveAttempts = 3;
/// The pause after the other application came to the front, before its selection is read again.
constexpr std::chrono::milliseconds kSettleTime{120};
/// How long the other application has to read the clipboard after the paste keystroke.
constexpr std::chrono::milliseconds kPasteTime{500};
/// How long the paste keystroke's wait goes on after `kPasteTime` while nobody has read the result yet,
/// in steps: a busy application handles the keystroke late.
constexpr int kLatePasteSteps = 225;

/// The text without white space and line breaks at either end. Throws `SelectionError` `empty` when
/// nothing is left and `tooLarge` above `kMaxSelectionBytes`.
QString validate(const QString& text);

/// The application's selected text, trimmed and validated: through accessibility, from a terminal's
/// primary selection, else with the copy keystroke. Selections are read with a size cap and deadlines on
/// another thread. Throws `SelectionError`, or `CancellationError` when `stop` is requested during a wait.
QCoro::Task<QString> capture(RunningApplication application, std::stop_token stop = {});

/// Pastes the document over the selection that `source` remembers, after checking that the same text
/// is still selected there. Throws `SelectionError`, or `CancellationError` when `stop` is requested
/// before the paste keystroke; once the keystroke is sent, the operation always runs to its end.
QCoro::Task<> replace(SelectionSource source, RichDocument document, std::stop_token stop = {});

/// The plain text pasted in place of `selection`: `text` framed by the white space and line breaks that
/// framed the selection (they were trimmed before it was sent). `text` alone when the selection is blank.
QString framed(const QString& selection, const QString& text);

/// The application in front, as the shortcut hands it to `capture`.
std::optional<RunningApplication> frontmostApplication();

/// Whether a result can be pasted over the application's selection: never into a terminal, whose
/// selection is its output and whose paste goes to the command line.
bool pastesBack(qint32 processIdentifier);

} // namespace lorvane::SelectedText
