// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

#include <memory>

// Where the key state says why the hot keys are polled, or see nothing.
Q_DECLARE_LOGGING_CATEGORY(lcKeys)

struct _XDisplay;

// A connection to the X server of our own, closed when its owner goes, on every path.
struct X11DisplayCloser {
    void operator()(_XDisplay *display) const;
};
using X11Display = std::unique_ptr<_XDisplay, X11DisplayCloser>;

// Null where the server cannot be reached.
X11Display openX11Display(const char *displayName);

// Whether key `keycode` is down in a keymap as XQueryKeymap fills it: one bit a key.
inline bool keymapHolds(const char (&keymap)[32], unsigned keycode)
{
    return keycode < 256 && (keymap[keycode / 8] & (1 << (keycode % 8))) != 0;
}
