// SPDX-License-Identifier: MIT
#pragma once

// Chooses Qt's platform before the application starts: X11 first (through XWayland under a
// Wayland session), since Wayland offers no stay-on-top, no placement and no global key state;
// native Wayland next, where no X server can be reached. A platform the user chose
// (QT_QPA_PLATFORM) is kept. On Windows nothing is chosen: Qt's own "windows" is the only one.
void choosePlatformBeforeStart();

// Whether the desktop session is a Wayland one, whichever platform the note runs on: there no
// program may watch the keys of another, also not through XWayland.
bool inWaylandSession();

// Whether the windowing system lets the program place its windows and tells it where they are:
// false on native Wayland, where the compositor alone places them. Call once the application
// exists.
bool windowPlacesKnown();
