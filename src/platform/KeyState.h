#pragma once

#include <QtGlobal>

#include <memory>

// Whether a key is held down right now, anywhere on the desktop: also while another program
// has the focus and while the note is hidden. Keys are named by their Windows virtual-key codes:
// 0x11 either Ctrl, 0x12 either Alt, 0x30-0x39 the digits of the main row, 0x41-0x5A letters.
class KeyState
{
public:
    virtual ~KeyState() = default;
    virtual bool isDown(quint16 virtualKey) = 0;
};

// The backend for this platform (X11, Windows, or one that reports nothing down).
std::unique_ptr<KeyState> createKeyState();
