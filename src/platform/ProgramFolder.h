// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The folder of the running executable, where the settings file lies.
struct ProgramFolder {
    // A path that reaches the folder, whatever bytes its name is made of.
    QString path;
    // The folder's name as the user is shown it in messages.
    QString shownAs;
};

// Taken from the executable's real path. On Linux a folder whose name is not valid in the
// locale's encoding (an archive from Windows unpacked here) has no QString that names it exactly;
// it is then reached through a descriptor of the folder that stays open for the whole run.
ProgramFolder programFolder();
