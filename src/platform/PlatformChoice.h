#pragma once

// Chooses Qt's platform before the application starts: under a Wayland session the note runs
// through XWayland, since Wayland offers no stay-on-top, no placement and no global key state.
// A platform the user chose (QT_QPA_PLATFORM) is kept.
void choosePlatformBeforeStart();
