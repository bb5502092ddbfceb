// SPDX-License-Identifier: MIT
#include "core/FileIdentity.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// On Unix, the inode number stat reports, in decimal; an empty string where stat fails, and on
// other platforms.
QString fileIdentityOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QString::number(quint64(st.st_ino));
#else
    Q_UNUSED(path);
#endif
    return QString();
}
