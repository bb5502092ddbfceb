// SPDX-License-Identifier: MIT
#include "../CloseRequests.h"

// On Windows every ending reaches the note as a window close or the end of the session, which
// Qt delivers to the application itself.
void watchCloseRequests(QObject *, std::function<void()>) {}
