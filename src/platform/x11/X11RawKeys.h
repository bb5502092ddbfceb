// SPDX-License-Identifier: MIT
#pragma once

#include "X11Display.h"

#include <bitset>
#include <functional>
#include <memory>

class QSocketNotifier;

// The keys of the whole desktop as XInput 2 raw key events tell them, over a connection of its
// own: raw events of the master keyboards, selected on the root window. Nothing is grabbed, so
// every key still reaches the program that has the focus and every other copy of the note sees
// the same keys. Key repeats are not presses.
class X11RawKeys
{
public:
    // Null where the server has no XInput 2.1 (or the program was built without libXi).
    static std::unique_ptr<X11RawKeys> open(const char *displayName);
    ~X11RawKeys();
    X11RawKeys(const X11RawKeys &) = delete;
    X11RawKeys &operator=(const X11RawKeys &) = delete;

    // Calls `changed` after each key goes down or up, until stop(). The keys held when it starts
    // are read from the server.
    void start(std::function<void()> changed);
    void stop();

    bool isDown(unsigned keycode) const { return keycode < 256 && m_down[keycode]; }

private:
    X11RawKeys(X11Display display, int opcode);
    void select(bool on);
    void readEvents();

    X11Display m_display;
    int m_opcode; // the extension's major opcode, which its events carry
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_changed;
    bool m_listening = false;
    std::bitset<256> m_down;
};
