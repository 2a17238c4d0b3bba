// The global hot key and the selected text it brings in; pasting a result back over that selection.
#include "shell/AppDelegate.h"

#include "platform/GlobalHotKey.h"
#include "platform/Platform.h"
#include "text/selection/SelectedText.h"

namespace lorvane {

void AppDelegate::setupHotkey() {}

void AppDelegate::releaseHotkey()
{
    if (const std::shared_ptr<GlobalHotKey> hotKey = Platform::current().hotKey)
        hotKey->unregisterKeys();
}

QCoro::Task<void> AppDelegate::replaceSelection(SelectionSource source, RichDocument document)
{
    co_await SelectedText::replace(std::move(source), std::move(document));
}

} // namespace lorvane
