// SPDX-License-Identifier: MIT
#pragma once

#include "core/HotKeyTick.h"

#include <QtGlobal>

#include <array>
#include <atomic>

// The keys as a low-level keyboard hook tells of them, one change at a time, kept for the hot
// keys to look at: written by the hook's thread, read by the note's. Pure bookkeeping, no system
// call, so that its rules are tested without a keyboard.
//
// A digit or a letter counts as pressed only when it goes down while Ctrl and Alt are held: a key
// typed into another program before is never taken for half of a hot key (Windows' own "pressed
// since the last call" bit is kept from any time before, and taken by whichever program asks
// first). AltGr is no Ctrl+Alt: Windows reports it as the right Alt with a left Ctrl of its own
// making, marked by the 0x200 in that Ctrl's scan code, which is left out here; a "²" typed with
// AltGr+2 on a German layout is no hot key.
class HookedKeys
{
public:
    // Windows' codes for the keys of either side, as the hook reports them.
    static constexpr quint16 leftControl = 0xA2, rightControl = 0xA3;
    static constexpr quint16 leftAlt = 0xA4, rightAlt = 0xA5;

    // One key going down or up (a repeat is a down of a key already down). Returns whether the
    // hot keys should look now: a change of Ctrl or Alt, or of a digit or letter while both are
    // held. Keys typed without them never wake the note.
    bool record(quint32 virtualKey, quint32 scanCode, bool down);

    // For the hot keys: whether the key (VirtualKey's codes: either Ctrl, either Alt, a digit or
    // a letter) is down, and whether it was pressed as part of a Ctrl+Alt combination since the
    // last look, which this look takes.
    KeyLook look(quint16 virtualKey);

    // Nothing is down or pressed: for a hook set anew, which knows nothing of the keys before.
    void clear();

private:
    bool controlDown() const { return m_down[leftControl] || m_down[rightControl]; }
    bool altDown() const { return m_down[leftAlt] || m_down[rightAlt]; }

    std::array<std::atomic<bool>, 256> m_down{};
    std::array<std::atomic<bool>, 256> m_pressed{};
};
