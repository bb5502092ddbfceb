#pragma once

#include <QtGlobal>

// The Windows virtual-key codes the hot keys are polled with.
namespace VirtualKey
{
constexpr quint16 control = 0x11; // either Ctrl key
constexpr quint16 alt = 0x12;     // either Alt key
} // namespace VirtualKey

// What one tick of the key polling does.
struct HotKeyTick {
    bool toggle = false; // show or hide the note
    bool close = false;  // then close it

    bool operator==(const HotKeyTick &) const = default;
};

// Nothing is remembered between ticks: a combination held down acts at every tick. While
// Ctrl is up, exactly one key is asked about.
template <typename IsDown>
HotKeyTick decideHotKeyTick(IsDown &&isDown, quint16 toggleKey, quint16 closeKey)
{
    HotKeyTick tick;
    if (!isDown(VirtualKey::control))
        return tick;
    if (!isDown(VirtualKey::alt))
        return tick;
    tick.toggle = isDown(toggleKey);
    tick.close = isDown(closeKey);
    return tick;
}
