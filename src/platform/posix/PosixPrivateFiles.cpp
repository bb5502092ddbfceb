// SPDX-License-Identifier: MIT
#include "PosixPrivateFiles.h"

#include "../SystemError.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString shownPath(const QByteArray &path)
{
    return QFile::decodeName(path);
}

// Compares the bytes after a round trip through Qt's local file-name codec: a sequence the codec
// cannot hold comes back different, and the path is then refused by runtimeFolder.
bool decodesExactly(const QByteArray &path)
{
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

bool isPrivateFolder(const QByteArray &path, QString *why)
{
    struct stat info;
    // lstat rather than stat: a link to a folder is seen as a link and fails the folder test
    // below.
    if (::lstat(path.constData(), &info) != 0) {
        *why = QStringLiteral("%1: %2").arg(shownPath(path), systemError(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        *why = QStringLiteral("%1 is not a folder").arg(shownPath(path));
    else if (info.st_uid != ::geteuid())
        *why = QStringLiteral("%1 belongs to another user").arg(shownPath(path));
    else if ((info.st_mode & 077) != 0)
        *why = QStringLiteral("%1 is open to other users").arg(shownPath(path));
    else
        return true;
    return false;
}

QByteArray runtimeFolder(QString *why)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        *why = QStringLiteral("XDG_RUNTIME_DIR is not set");
        return {};
    }
    // A relative path, or one whose bytes a QString cannot name, is refused before the folder is
    // looked at.
    if (!runtime.startsWith('/') || !decodesExactly(runtime)) {
        *why = QStringLiteral("XDG_RUNTIME_DIR is not a usable path");
        return {};
    }
    return isPrivateFolder(runtime, why) ? runtime : QByteArray();
}

bool makePrivateFolder(const QByteArray &path, QString *why)
{
    // An entry already there is no error here: isPrivateFolder then decides whether it is a folder
    // the user alone can reach.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *why = QStringLiteral("cannot make %1: %2").arg(shownPath(path), systemError(errno));
        return false;
    }
    return isPrivateFolder(path, why);
}

QByteArray readSmallFile(const QByteArray &path)
{
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.isOpen())
        return {};
    char buffer[PATH_MAX];
    // A single read of at most PATH_MAX bytes: longer content is cut there, and an empty file or a
    // failed read gives an empty result.
    const ssize_t length = ::read(file.get(), buffer, sizeof buffer);
    return length > 0 ? QByteArray(buffer, qsizetype(length)) : QByteArray();
}

FileDescriptor replaceWithPrivateFile(const QByteArray &path, const QByteArray &content,
                                      QString *why)
{
    // The process id keeps two programs apart: with id 1234 the file is made as "<path>.new-1234"
    // beside the target.
    const QByteArray temporary = path + ".new-" + QByteArray::number(::getpid());
    ::unlink(temporary.constData()); // left by a program of this id that ended before its rename
    FileDescriptor file(::open(temporary.constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
                               0600));
    if (!file.isOpen()) {
        *why = systemError(errno);
        return {};
    }
    if (::write(file.get(), content.constData(), size_t(content.size())) != content.size()) {
        *why = systemError(errno);
    } else if (::rename(temporary.constData(), path.constData()) != 0) {
        *why = systemError(errno);
    } else {
        // The descriptor stays open on the same file, now found at `path`.
        return file;
    }
    ::unlink(temporary.constData());
    // The temporary name is removed on every failure after the open, so a failed replacement
    // leaves the old file alone at `path`.
    return {};
}
