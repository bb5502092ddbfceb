// SPDX-License-Identifier: MIT
#include "../Foreground.h"

// X11 hands the keys to a window that asks for them as it is activated; Wayland's compositor
// decides alone.
void takeForeground(quintptr) {}
