/*
 * Answers come from plain fields that a test sets, and the calls that act on the desktop change
 * those same fields, so a later query sees their effect. Calls pass through `record` before they
 * read state, which lets a script change the very answer about to be given. The clipboard is a
 * list of items plus a count that rises with each change.
 */
#include "FakeDesktop.h"

#include <QMimeData>

namespace lorvane {

void FakeDesktop::record(const QString& call)
{
    calls.append(call);
    // The call is already in the list here, so a script that counts calls includes the current
    // one.
    if (script)
        script(call);
}

void FakeDesktop::foreignWrite(SavedClipboard newItems)
{
    // Not recorded, so a script can call this without setting itself off again.
    items = std::move(newItems);
    ++count;
}

bool FakeDesktop::trusted()
{
    record(QStringLiteral("trusted"));
    return isTrusted;
}

std::optional<RunningApplication> FakeDesktop::frontmostApplication()
{
    record(QStringLiteral("frontmost"));
    return front;
}

std::optional<RunningApplication> FakeDesktop::runningApplication(qint32 processIdentifier)
{
    record(QStringLiteral("running"));
    for (const RunningApplication& application : running) {
        if (application.processIdentifier == processIdentifier)
            return application;
    }
    return std::nullopt;
}

void FakeDesktop::activate(qint32 processIdentifier)
{
    record(QStringLiteral("activate"));
    if (!activationWorks)
        return;
    // A process that is not in `running` leaves the front application as it was.
    for (const RunningApplication& application : running) {
        if (application.processIdentifier == processIdentifier)
            front = application;
    }
}

std::optional<FocusedElement> FakeDesktop::focusedElement(qint32)
{
    record(QStringLiteral("focused"));
    return focused;
}

bool FakeDesktop::modifiersHeld()
{
    record(QStringLiteral("modifiers"));
    if (heldModifierQueries <= 0)
        return false;
    --heldModifierQueries;
    return true;
}

bool FakeDesktop::sendKeystroke(EditKey key, qint32)
{
    record(key == EditKey::copy ? QStringLiteral("keystroke:copy") : QStringLiteral("keystroke:paste"));
    return keystrokesWork;
}

std::function<bool()> FakeDesktop::inputHandled(qint32 processIdentifier)
{
    if (!handlesInputAfter)
        return OtherApplications::inputHandled(processIdentifier);
    // The call is recorded when the probe runs, not when it is handed out. With
    // `handlesInputAfter` at 2, the probe answers false, false, then true.
    return [this, asked = 0]() mutable {
        record(QStringLiteral("inputHandled"));
        return ++asked > *handlesInputAfter;
    };
}

EditingWindow FakeDesktop::windowKind(qint32)
{
    record(QStringLiteral("windowKind"));
    return kind;
}

std::function<SelectionText()> FakeDesktop::textReader(Selection selection, qsizetype maxBytes, qint32 ownerProcess)
{
    if (selection == Selection::clipboard)
        return Clipboard::textReader(selection, maxBytes, ownerProcess);
    record(QStringLiteral("primary"));
    SelectionText now;
    // The limit counts UTF-8 bytes, not characters, and text of exactly `maxBytes` still fits. The
    // reader returns this snapshot, whatever `primary` becomes later.
    if (primary && primary->toUtf8().size() > maxBytes)
        now.tooLarge = true;
    else
        now.text = primary;
    return [now] { return now; };
}

qint64 FakeDesktop::changeCount()
{
    record(QStringLiteral("changeCount"));
    return count;
}

SavedClipboard FakeDesktop::save()
{
    record(QStringLiteral("save"));
    return items;
}

void FakeDesktop::restore(const SavedClipboard& saved)
{
    record(QStringLiteral("restore"));
    items.clear();
    ++count;
    // Clearing and refilling count separately: from 5, a restore ends at 7, or at 6 when nothing
    // was saved.
    if (!saved.empty()) {
        items = saved;
        ++count;
    }
}

std::optional<QString> FakeDesktop::plainText()
{
    record(QStringLiteral("plainText"));
    if (items.empty())
        return std::nullopt;
    for (const auto& [type, bytes] : items.front()) {
        if (type == QLatin1String("text/plain"))
            return QString::fromUtf8(bytes);
    }
    return std::nullopt;
}

void FakeDesktop::write(std::unique_ptr<QMimeData> data)
{
    record(QStringLiteral("write"));
    std::vector<std::pair<QString, QByteArray>> item;
    for (const QString& type : data->formats())
        item.emplace_back(type, data->data(type));
    // All formats become one item, replacing the earlier ones in a single change.
    items = {item};
    ++count;
}

} // namespace lorvane
