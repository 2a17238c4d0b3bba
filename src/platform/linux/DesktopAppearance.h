#pragma once

#include "platform/Appearance.h"

#include <functional>
#include <optional>

namespace lorvane {

/// The appearance on a Linux desktop. The "theme" preference comes first; "system" follows the lightness of
/// the desktop's palette (Qt 6.4 has no colour-scheme query). Motion is reduced when GNOME's
/// "enable-animations" is off or "disableAnimations" is on; transparency when no compositing manager runs,
/// since translucent windows then paint black. Emits `changed` when one of those preferences is written and
/// when the desktop's palette changes.
class DesktopAppearance final : public Appearance
{
public:
    /// What the rules read from the desktop; each empty function means the real reading.
    struct Probes
    {
        /// Whether the desktop's palette is a dark one.
        std::function<bool()> desktopDark;
        /// The desktop's wish about motion: true to reduce it; none where the desktop has no such setting.
        std::function<std::optional<bool>()> desktopReduceMotion;
        /// Whether a compositing manager runs.
        std::function<bool()> compositing;
    };

    explicit DesktopAppearance(Probes probes = {}, QObject* parent = nullptr);

    bool dark() const override;
    bool reduceMotion() const override;
    bool reduceTransparency() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Probes m_probes;
};

} // namespace lorvane
