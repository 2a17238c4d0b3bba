#pragma once

#include "platform/Permissions.h"

namespace lorvane {

/// Permissions whose answers a test sets; both granted unless it says otherwise. Counts the probes, so a
/// test can tell that an answer was asked for afresh.
class FakePermissions final : public Permissions
{
public:
    bool screen = true;
    bool selection = true;
    bool windowManager = true;
    /// What keeps the selection out of reach while `selection` is false.
    SelectionShortfall shortfall = SelectionShortfall::session;
    int screenProbes = 0;
    int selectionProbes = 0;

    bool screenCaptureAllowed() override
    {
        ++screenProbes;
        return screen;
    }

    bool selectionAccessAllowed() override
    {
        ++selectionProbes;
        return selection;
    }

    SelectionShortfall selectionShortfall() override
    {
        return selectionAccessAllowed() ? SelectionShortfall::none : shortfall;
    }

    bool windowManagerRunning() override { return windowManager; }
};

} // namespace lorvane
