// SPDX-License-Identifier: MIT
#include "../ConfigFolder.h"

#include "WindowsInstalledMarker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <qt_windows.h>
#include <shlobj.h>

QString userConfigFolder()
{
    // Qt's configuration locations on Windows are the local (not roaming) application data.
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    if (folder.isEmpty()) // a profile without one: Qt's choice is still the user's own
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder;
}

bool installedCopy(const ProgramFolder &folder)
{
    return QFileInfo::exists(folder.path + u'/' + QLatin1String(kInstalledMarker));
}
