// SPDX-License-Identifier: MIT
#include "core/FileExchange.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h> // fsync

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h> // RENAME_EXCHANGE, RENAME_NOREPLACE
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

#ifdef Q_OS_LINUX
int renameWith(const QByteArray &from, const QByteArray &to, unsigned flags)
{
    // Through the system call itself: older C libraries have no wrapper.
    return int(
        ::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags));
}
#endif

} // namespace

FileExchanged exchangeFile(const QString &from, const QString &to)
{
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray toName = QFile::encodeName(to);
#ifdef Q_OS_LINUX
    // Twice at most: a file made at `to` between the two calls is swapped on the second.
    for (int round = 0; round < 2; ++round) {
        if (renameWith(fromName, toName, RENAME_EXCHANGE) == 0)
            return {FileExchanged::Outcome::Exchanged, {}};
        const int exchangeError = errno;
        if (exchangeError == ENOENT) {
            if (renameWith(fromName, toName, RENAME_NOREPLACE) == 0)
                return {FileExchanged::Outcome::Created, {}};
            if (errno == EEXIST)
                continue;
            return {FileExchanged::Outcome::Failed, errnoText(errno)};
        }
        // A file system or kernel that cannot swap: a plain rename, as everywhere else.
        if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != EOPNOTSUPP)
            return {FileExchanged::Outcome::Failed, errnoText(exchangeError)};
        break;
    }
#endif
    const bool existed = QFile::exists(to);
    if (std::rename(fromName.constData(), toName.constData()) != 0)
        return {FileExchanged::Outcome::Failed, errnoText(errno)};
    return {existed ? FileExchanged::Outcome::Replaced : FileExchanged::Outcome::Created, {}};
}

bool flushToDisk(QFile &file)
{
    return ::fsync(file.handle()) == 0;
}
