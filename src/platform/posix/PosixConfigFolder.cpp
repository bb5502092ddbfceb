// SPDX-License-Identifier: MIT
#include "../ConfigFolder.h"
#include "../SettingsLocation.h"

QString userConfigFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

bool installedCopy(const ProgramFolder &)
{
    // The Debian package says so at build time (PINLET_SETTINGS_IN_CONFIG).
    return false;
}
