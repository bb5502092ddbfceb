// SPDX-License-Identifier: MIT
#include "core/FolderHandle.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// On Linux, keeps a folder open as an O_PATH descriptor, so that its files are reached as
// /proc/self/fd/N/name by the folder itself rather than by its path; pathOf is meaningful only
// after hold returned true.
FolderHandle::~FolderHandle()
{
    release();
}

bool FolderHandle::hold(const QString &folder)
{
    release();
#ifdef Q_OS_LINUX
    // The descriptor is of no use without /proc (a chroot, a container without it).
    if (!QFileInfo(QStringLiteral("/proc/self/fd")).isDir())
        return false;
    m_fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return m_fd >= 0;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

void FolderHandle::release()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
}

QString FolderHandle::pathOf(const QString &fileName) const
{
    return QStringLiteral("/proc/self/fd/%1/%2").arg(m_fd).arg(fileName);
}

bool FolderHandle::isGone() const
{
#ifdef Q_OS_LINUX
    struct stat st {
    };
    // A link count of zero means the folder was removed while this descriptor still holds it.
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink == 0;
#else
    return false;
#endif
}
