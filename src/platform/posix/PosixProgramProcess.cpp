// SPDX-License-Identifier: MIT
#include "../ProgramProcess.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

bool programRuns(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString startableProgramPath()
{
    const QString path = QCoreApplication::applicationFilePath();
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer) ||
        QFile::encodeName(path) == QByteArray(buffer, qsizetype(length)))
        return path;
    // Its name has no QString: the kernel's own link to it names it exactly.
    return QStringLiteral("/proc/self/exe");
}
