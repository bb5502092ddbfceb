// SPDX-License-Identifier: MIT
#include "X11Display.h"

#include <X11/Xlib.h>

Q_LOGGING_CATEGORY(lcKeys, "pinlet.keys")

void X11DisplayCloser::operator()(_XDisplay *display) const
{
    if (display)
        XCloseDisplay(display);
}

X11Display openX11Display(const char *displayName)
{
    // A null name makes Xlib use DISPLAY; an unreachable server gives an empty owner.
    return X11Display(XOpenDisplay(displayName));
}
