#pragma once

#include "platform/Appearance.h"

namespace lorvane {

/// An appearance whose answers a test sets; `set` announces the change as the real one would.
class FakeAppearance final : public Appearance
{
public:
    bool isDark = false;
    bool motionReduced = false;
    bool transparencyReduced = true;

    bool dark() const override { return isDark; }
    bool reduceMotion() const override { return motionReduced; }
    bool reduceTransparency() const override { return transparencyReduced; }

    void set(bool dark, bool reduceMotion, bool reduceTransparency)
    {
        isDark = dark;
        motionReduced = reduceMotion;
        transparencyReduced = reduceTransparency;
        Q_EMIT changed();
    }
};

} // namespace lorvane
