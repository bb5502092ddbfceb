// SPDX-License-Identifier: MIT
#include "../ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace
{

ProgramFolder findProgramFolder()
{
    // Found before the application exists too: --help shows where the settings file lies.
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer)) {
        // No /proc: the names Qt finds are all there is.
        const QString fallback = QCoreApplication::applicationDirPath();
        return {fallback, fallback};
    }
    const QByteArray executable(buffer, length);
    const qsizetype slash = executable.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? executable.left(slash) : QByteArrayLiteral("/");

    const QString decoded = QFile::decodeName(folder);
    if (QFile::encodeName(decoded) == folder)
        return {decoded, decoded};
    // The name does not survive decoding: every later open, save and rename goes through the
    // folder's descriptor, which names it byte for byte.
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {decoded, decoded};
    return {QStringLiteral("/proc/self/fd/%1").arg(descriptor), decoded};
}

} // namespace

// Found once: the folder's descriptor, where one is needed, is opened once for the whole run.
ProgramFolder programFolder()
{
    static const ProgramFolder folder = findProgramFolder();
    return folder;
}

bool programFolderWritable(const ProgramFolder &folder, QString *reason)
{
    // access(2) asks the kernel, which knows the mount, the mode and the access lists.
    if (QFileInfo(folder.path).isWritable())
        return true;
    if (reason)
        *reason = QStringLiteral("the user may not write there");
    return false;
}
