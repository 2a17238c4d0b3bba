// The global hot key and the selected text it brings in; pasting a result back over that selection.
#include "shell/AppDelegate.h"

#include "text/SelectedText.h"

namespace lorvane {

void AppDelegate::setupHotkey() {}

void AppDelegate::releaseHotkey() {}

QCoro::Task<void> AppDelegate::replaceSelection(SelectionSource source, RichDocument document)
{
    co_await SelectedText::replace(std::move(source), std::move(document));
}

} // namespace lorvane
