// SPDX-License-Identifier: MIT
#pragma once

// Hands the free pages of the heap back to the system. The note waits for hours after a start-up
// (or a tool window) that allocated and freed a few megabytes; the C library keeps those pages
// unless asked. Does nothing where the C library offers no such request.
void returnFreeMemoryToSystem();
