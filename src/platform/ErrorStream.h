// SPDX-License-Identifier: MIT
#pragma once

// Whether the program's error stream is a terminal (a console on Windows), which someone reads: a
// start typed in a shell says there why it cannot go on, while one from the desktop's menu, from
// Explorer or from a script has nobody reading it.
bool errorStreamIsTerminal();
