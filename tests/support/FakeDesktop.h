#pragma once

#include "platform/OtherApplications.h"
#include "platform/Clipboard.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lorvane {

/// The other applications and the clipboard in memory, for the selected-text flow. It records every
/// call by name ("trusted", "frontmost", "running", "activate", "focused", "modifiers", "keystroke:copy",
/// "keystroke:paste", "inputHandled", "windowKind", "changeCount", "save", "restore", "plainText",
/// "primary", "write"), and runs `script` before
/// answering each one, so a test can make things happen at a given point of the flow.
class FakeDesktop final : public OtherApplications, public Clipboard
{
public:
    bool isTrusted = true;
    std::optional<RunningApplication> front;
    std::vector<RunningApplication> running;
    /// Whether `activate` brings a running application to the front.
    bool activationWorks = true;
    std::optional<FocusedElement> focused;
    /// How many times `modifiersHeld` still answers true.
    int heldModifierQueries = 0;
    bool keystrokesWork = true;
    /// How many times the application is asked whether it has handled its input before it says it has; none:
    /// it cannot be asked.
    std::optional<int> handlesInputAfter;
    EditingWindow kind = EditingWindow::application;
    /// The primary selection's text, when the front application holds it.
    std::optional<QString> primary;

    /// The clipboard's items and change count.
    SavedClipboard items;
    qint64 count = 0;

    QStringList calls;
    std::function<void(const QString& call)> script;

    /// Another application writes the clipboard.
    void foreignWrite(SavedClipboard newItems);
    /// How many times the call was made.
    qsizetype callCount(const QString& call) const { return calls.count(call); }

    bool trusted() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> runningApplication(qint32 processIdentifier) override;
    void activate(qint32 processIdentifier) override;
    std::optional<FocusedElement> focusedElement(qint32 processIdentifier) override;
    bool modifiersHeld() override;
    bool sendKeystroke(EditKey key, qint32 processIdentifier) override;
    std::function<bool()> inputHandled(qint32 processIdentifier) override;
    EditingWindow windowKind(qint32 processIdentifier) override;

    qint64 changeCount() override;
    SavedClipboard save() override;
    void restore(const SavedClipboard& saved) override;
    std::optional<QString> plainText() override;
    void write(std::unique_ptr<QMimeData> data) override;
    std::function<SelectionText()> textReader(Selection selection, qsizetype maxBytes,
                                              qint32 ownerProcess = 0) override;

private:
    void record(const QString& call);
};

} // namespace lorvane
