/*
 * Passes two requests on: letting go of the global shortcut and pasting a result over the
 * selection it came from.
 */
#include "shell/HotKeyFlow.h"

#include "platform/GlobalHotKey.h"
#include "platform/Platform.h"
#include "session/state/AppState.h"
#include "text/selection/SelectedText.h"

namespace lorvane {

HotKeyFlow::HotKeyFlow(AppState& state, QObject* parent) : QObject(parent), m_state(state) {}

HotKeyFlow::~HotKeyFlow() = default;

void HotKeyFlow::setup() {}

void HotKeyFlow::release()
{
    // The local shared pointer keeps the hot key object alive through the call.
    if (const std::shared_ptr<GlobalHotKey> hotKey = Platform::current().hotKey)
        hotKey->unregisterKeys();
}

QCoro::Task<void> HotKeyFlow::replaceSelection(SelectionSource source, RichDocument document)
{
    co_await SelectedText::replace(std::move(source), std::move(document));
}

} // namespace lorvane
