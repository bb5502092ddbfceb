// SPDX-License-Identifier: MIT
#include "../ProgramFolder.h"

#include <QCoreApplication>

ProgramFolder programFolder()
{
    // Windows names files in UTF-16, which a QString holds exactly.
    const QString folder = QCoreApplication::applicationDirPath();
    return {folder, folder};
}
