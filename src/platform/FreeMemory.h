// SPDX-License-Identifier: MIT
#pragma once

// Hands the free pages of the heap back to the system. The note waits for hours after a start-up
// (or a tool window) that allocated and freed a few megabytes; the C library keeps those pages
// unless asked (nothing is asked where it offers no such request). Empties Qt's pixmap cache
// first: what was drawn for a window now closed is not drawn again soon.
void returnFreeMemoryToSystem();
