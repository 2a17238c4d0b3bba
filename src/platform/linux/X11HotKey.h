#pragma once

#include "platform/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <vector>

namespace lorvane {

/// The global hot key on X11: a passive grab of the key on the root window, through the application's own X
/// connection, found by keysym so it works in any keyboard layout. The grab is made for every keycode of
/// the keysym and with the four combinations of CapsLock and NumLock, which X would otherwise count as
/// different modifiers. Another client's grab of the same key makes X answer BadAccess: "in use".
class X11HotKey final : public GlobalHotKey, public QAbstractNativeEventFilter
{
public:
    explicit X11HotKey(QObject* parent = nullptr);
    ~X11HotKey() override;

    Result registerKeys(QKeyCombination keys) override;
    void unregisterKeys() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::vector<std::uint8_t> m_keycodes;
    std::uint16_t m_modifiers = 0;
    /// The grabbed key held down: presses until its release are the keyboard's auto-repeat.
    std::uint8_t m_heldKeycode = 0;
    /// The last release of a grabbed key. Without detectable auto-repeat X sends each repeat as a release
    /// and a press with the same time stamp.
    std::uint8_t m_releasedKeycode = 0;
    std::uint32_t m_releaseTime = 0;
};

} // namespace lorvane
