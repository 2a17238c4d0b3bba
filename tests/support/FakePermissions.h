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

    bool windowManagerRunning() override { return windowManager; }
};

} // namespace lorvane
