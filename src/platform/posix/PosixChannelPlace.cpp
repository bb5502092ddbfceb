// SPDX-License-Identifier: MIT
#include "../ChannelPlace.h"

#include "../SystemError.h"
#include "PosixChannelFolder.h"
#include "PosixPrivateFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// The longest path a local socket's address holds.
constexpr qsizetype kMaxSocketPath = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
// "/pinlet-" and 16 hexadecimal digits, ".socket": the name a channel takes in its folder.
constexpr qsizetype kSocketLeaf = 31;

// Where the user alone records which temporary folder the channel uses: the runtime folder, or
// else a folder in the user's cache folder.
QByteArray channelRecordFolder(const QByteArray &runtime, QString *why)
{
    if (!runtime.isEmpty())
        return runtime;
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/')) {
            *why = QStringLiteral("neither XDG_RUNTIME_DIR nor HOME is set");
            return {};
        }
        cache = home + "/.cache";
        if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST) {
            *why = QStringLiteral("cannot make %1: %2").arg(shownPath(cache), systemError(errno));
            return {};
        }
    }
    const QByteArray own = cache + "/pinlet";
    return makePrivateFolder(own, why) ? own : QByteArray();
}

// A short folder of the user's own in the temporary folder, for when there is no runtime folder
// or its path is too long for a socket's address. Made by mkdtemp, so that no one else can have
// taken its name first, and found again through a file in a place that is the user's alone.
QByteArray temporaryChannelFolder(const QByteArray &runtime, QString *why)
{
    const QByteArray records = channelRecordFolder(runtime, why);
    if (records.isEmpty())
        return {};
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // A cache folder may be shared by machines; each keeps its own.
    const QByteArray note = records + "/channel-folder-" + QByteArray(host).toHex();
    const QByteArray found = readSmallFile(note);
    QString notOurs;
    if (found.startsWith('/') && found.size() + kSocketLeaf <= kMaxSocketPath &&
        decodesExactly(found) && isPrivateFolder(found, &notOurs))
        return found;

    QByteArray base = QFile::encodeName(QDir::tempPath());
    if (!base.startsWith('/') || base.size() + 15 + kSocketLeaf > kMaxSocketPath ||
        !decodesExactly(base))
        base = "/tmp";
    QByteArray made = base + "/pinlet-XXXXXX";
    if (!::mkdtemp(made.data())) {
        *why = QStringLiteral("cannot make a folder in %1: %2")
                   .arg(shownPath(base), systemError(errno));
        return {};
    }
    QString notWritten;
    if (!replaceWithPrivateFile(note, made, &notWritten).isOpen()) {
        *why = QStringLiteral("cannot write %1: %2").arg(shownPath(note), notWritten);
        ::rmdir(made.constData());
        return {};
    }
    return made;
}

} // namespace

// A folder for the channel: the runtime folder where it suits, else a short one of our own.
QByteArray channelFolder(qsizetype leaf, QString *why)
{
    QString noRuntime;
    const QByteArray runtime = runtimeFolder(&noRuntime);
    if (!runtime.isEmpty() && runtime.size() + leaf <= kMaxSocketPath)
        return runtime;
    QString noOwn;
    const QByteArray own = temporaryChannelFolder(runtime, &noOwn);
    if (own.isEmpty())
        *why = runtime.isEmpty() ? noRuntime + QStringLiteral("; ") + noOwn : noOwn;
    return own;
}

QString channelServerName(const QString &name, QString &error)
{
    const QByteArray leaf = '/' + QFile::encodeName(name) + ".socket";
    const QByteArray folder = channelFolder(leaf.size(), &error);
    if (folder.isEmpty())
        return {};
    if (folder.size() + leaf.size() > kMaxSocketPath) {
        error = QStringLiteral("%1 is too long for a socket's address").arg(shownPath(folder));
        return {};
    }
    return QFile::decodeName(folder + leaf);
}

QString channelFolderProblem(const QString &serverName)
{
    const QByteArray path = QFile::encodeName(serverName);
    const QByteArray folder = path.left(qMax<qsizetype>(1, path.lastIndexOf('/')));
    struct statvfs space;
    if (::statvfs(folder.constData(), &space) != 0)
        return {};
    if (space.f_bavail == 0 || space.f_favail == 0)
        return QStringLiteral("the folder %1 is full").arg(shownPath(folder));
    return {};
}
