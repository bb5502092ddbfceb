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

// Whether a new file can be made in the program's folder now, tried for real where the system's
// answer to a look is not to be trusted (on Windows an access list, a read-only medium or a
// policy decides, and Qt's look at the folder sees none of them): a file is made and removed.
// False with the reason in `reason`.
bool programFolderWritable(const ProgramFolder &folder, QString *reason);
