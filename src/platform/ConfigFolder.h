// SPDX-License-Identifier: MIT
#pragma once

#include "ProgramFolder.h"

#include <QString>

// The user's folder for programs' settings, without Pinlet's own folder in it: $XDG_CONFIG_HOME
// (~/.config) on Linux; on Windows %APPDATA%, the roaming one, which follows the user to every
// machine of a domain as the settings of other installed programs do.
QString userConfigFolder();

// Whether the program's folder was filled by the program's installer (the Windows setup program
// leaves a marker file beside the executable): such a copy keeps its settings in the user's
// configuration folder, as a build made for installing does. Always false where no installer of
// ours exists.
bool installedCopy(const ProgramFolder &folder);
