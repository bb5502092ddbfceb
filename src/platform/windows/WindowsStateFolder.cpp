// SPDX-License-Identifier: MIT
#include "../StateFolder.h"

#include <QDir>
#include <QStandardPaths>

#include <qt_windows.h>
#include <shlobj.h>

QString userStateFolder()
{
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    if (folder.isEmpty()) // a profile without one: Qt's choice is still the user's own
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return folder + QStringLiteral("/Pinlet");
}
