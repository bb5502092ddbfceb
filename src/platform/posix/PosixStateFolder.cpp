// SPDX-License-Identifier: MIT
#include "../SettingsLocation.h"
#include "../StateFolder.h"

QString userStateFolder()
{
    // A Pinlet folder inside the XDG state folder, with .local/state passed as the fallback.
    return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/Pinlet");
}
