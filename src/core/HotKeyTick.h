// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The Windows virtual-key codes the hot keys are watched with.
namespace VirtualKey
{
constexpr quint16 shift = 0x10;       // either Shift key
constexpr quint16 control = 0x11;     // either Ctrl key
constexpr quint16 alt = 0x12;         // either Alt key
constexpr quint16 digit0 = 0x30;      // "0", with "1" to "9" after it
constexpr quint16 letterA = 0x41;     // "A", with "B" to "Z" after it
constexpr quint16 end = letterA + 26; // one past the last code the platforms map
} // namespace VirtualKey

// What the platform tells of one key at one look.
struct KeyLook {
    bool down = false;    // held down now
    bool pressed = false; // went down since the previous look (a tap between two looks); never
                          // a key repeat

    bool on() const { return down || pressed; }
    bool operator==(const KeyLook &) const = default;
};

// What one look at the hot keys does.
struct HotKeyTick {
    bool toggle = false; // show or hide the note
    bool close = false;  // then close it

    bool operator==(const HotKeyTick &) const = default;
};

// Once per press: a combination (Ctrl, Alt and its key) acts once, at the look where it goes
// down, that is where its last key is pressed while the others are held, and not again until one
// of its keys has been released. Held keys and key repeats never act again, however long they
// are held or however often they are looked at. A combination pressed and released between two
// looks still acts once, when the platform reports the presses it missed.
//
// Looks are cheap while Ctrl is up: Ctrl is asked about first, and then nothing else.
class HotKeyPresses
{
public:
    template <typename Look> HotKeyTick decide(Look &&look, quint16 toggleKey, quint16 closeKey)
    {
        HotKeyTick tick;
        const KeyLook ctrl = look(VirtualKey::control);
        if (!ctrl.on()) {
            forget();
            return tick;
        }
        const KeyLook alt = look(VirtualKey::alt);
        if (!alt.on()) {
            forget();
            return tick;
        }
        tick.toggle = step(m_toggleHeld, ctrl, alt, look(toggleKey));
        tick.close = step(m_closeHeld, ctrl, alt, look(closeKey));
        return tick;
    }

    // Nothing is taken as held any more: a combination found down at the next look acts.
    void forget() { m_toggleHeld = m_closeHeld = false; }

private:
    static bool step(bool &held, KeyLook ctrl, KeyLook alt, KeyLook key)
    {
        const bool allDown = ctrl.down && alt.down && key.down;
        const bool act = key.on() && !(held && allDown);
        held = allDown;
        return act;
    }

    bool m_toggleHeld = false; // Ctrl, Alt and the toggle key were all down at the last look
    bool m_closeHeld = false;
};
