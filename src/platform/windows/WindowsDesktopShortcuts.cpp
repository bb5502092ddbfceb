// SPDX-License-Identifier: MIT
#include "../DesktopShortcuts.h"

// The note watches the keys itself on Windows: no desktop service is asked.
std::unique_ptr<DesktopShortcuts> createDesktopShortcuts()
{
    return nullptr;
}
