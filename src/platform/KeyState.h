// SPDX-License-Identifier: MIT
#pragma once

#include "core/HotKeyTick.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// The keys anywhere on the desktop: also while another program has the focus and while the note
// is hidden. Nothing is grabbed: every key still reaches the program that has the focus. Keys
// are named by their Windows virtual-key codes: 0x11 either Ctrl, 0x12 either Alt, 0x30-0x39
// the digits of the main row, 0x41-0x5A letters.
class KeyState
{
public:
    virtual ~KeyState() = default;

    // Whether the key is down now, and whether it went down since it was last looked at, where
    // the platform can tell (a tap between two polls). Lookers ask Ctrl and Alt before the other
    // keys.
    virtual KeyLook look(quint16 virtualKey) = 0;

    // Where the platform reports every key going down or up, calls `changed` after each such
    // change until stopListening() and returns true: nobody needs to poll. Returns false where the
    // keys can only be polled.
    virtual bool startListening(std::function<void()> changed)
    {
        Q_UNUSED(changed);
        return false;
    }
    virtual void stopListening() {}
};

// The backend for this platform (X11, Windows, or one that reports nothing down).
std::unique_ptr<KeyState> createKeyState();
