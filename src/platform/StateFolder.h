// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Pinlet's folder in the user's own state folder, for what lasts from one run to the next but is
// neither settings nor the user's document: the warnings of a note started by a command, and the
// rescue files (core/RescueFiles.h). It stays on this machine and is readable by the user alone:
// $XDG_STATE_HOME/Pinlet (~/.local/state/Pinlet) on Linux, %LOCALAPPDATA%\Pinlet on Windows, whose
// access list gives the user, SYSTEM and Administrators alone, and which does not roam.
QString userStateFolder();
