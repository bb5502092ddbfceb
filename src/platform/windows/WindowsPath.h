// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QString>

#include <string>

// A path as the Windows file functions take it. Past MAX_PATH they fail unless the program is
// long-path aware and the system allows it (a policy that is off by default), or the path has
// the "\\?\" prefix, which they then pass on as it is: the prefix is given to every absolute path
// too long for the old limit, with its separators made native and its "." and ".." taken out,
// since the system no longer does either for it.
inline std::wstring win32Path(const QString &path)
{
    // The limit counts the final NUL; a folder leaves room for a file name of 8.3 in it.
    constexpr qsizetype kOldLimit = 260 - 12;
    QString native = QDir::toNativeSeparators(path);
    const bool drive = native.size() > 2 && native.at(1) == u':' && native.at(2) == u'\\';
    const bool share = native.startsWith(QLatin1String("\\\\")) &&
                       !native.startsWith(QLatin1String("\\\\?\\")) &&
                       !native.startsWith(QLatin1String("\\\\.\\"));
    if (native.size() >= kOldLimit && (drive || share)) {
        native = QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(native)));
        native = drive ? QLatin1String("\\\\?\\") + native
                       : QLatin1String("\\\\?\\UNC\\") + native.mid(2);
    }
    return native.toStdWString();
}
