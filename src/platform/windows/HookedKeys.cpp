// SPDX-License-Identifier: MIT
#include "HookedKeys.h"

namespace
{
// The left Ctrl that Windows sends with AltGr carries this bit in its scan code; a Ctrl key
// never does.
constexpr quint32 kAltGrControlMark = 0x200;

bool hotKeyCandidate(quint32 key)
{
    return (key >= VirtualKey::digit0 && key < VirtualKey::digit0 + 10) ||
           (key >= VirtualKey::letterA && key < VirtualKey::end);
}
} // namespace

bool HookedKeys::record(quint32 virtualKey, quint32 scanCode, bool down)
{
    if (virtualKey == leftControl && (scanCode & kAltGrControlMark))
        return false;
    // A program that sends keys may name Ctrl or Alt without a side.
    if (virtualKey == VirtualKey::control)
        virtualKey = leftControl;
    else if (virtualKey == VirtualKey::alt)
        virtualKey = leftAlt;
    if (virtualKey >= m_down.size())
        return false;
    const bool modifier = virtualKey >= leftControl && virtualKey <= rightAlt;
    if (!modifier && !hotKeyCandidate(virtualKey))
        return false;
    const bool chordBefore = controlDown() && altDown();
    const bool was = m_down[virtualKey].exchange(down);
    if (modifier) {
        // A new Ctrl+Alt begins: what a former one left unlooked at (a key that is no hot key
        // now, and may be one after the user picks another digit) goes.
        if (!chordBefore && controlDown() && altDown()) {
            for (auto &pressed : m_pressed)
                pressed = false;
        }
        return was != down;
    }
    if (!controlDown() || !altDown())
        return false;
    if (down && !was) {
        // Ctrl and Alt count as pressed with it: a tap of all three that is over before the note
        // looks still acts once.
        m_pressed[virtualKey] = true;
        m_pressed[VirtualKey::control] = true;
        m_pressed[VirtualKey::alt] = true;
    }
    return was != down;
}

KeyLook HookedKeys::look(quint16 virtualKey)
{
    KeyLook key;
    if (virtualKey >= m_down.size())
        return key;
    if (virtualKey == VirtualKey::control)
        key.down = controlDown();
    else if (virtualKey == VirtualKey::alt)
        key.down = altDown();
    else
        key.down = m_down[virtualKey];
    key.pressed = m_pressed[virtualKey].exchange(false);
    return key;
}

void HookedKeys::clear()
{
    for (auto &down : m_down)
        down = false;
    for (auto &pressed : m_pressed)
        pressed = false;
}
