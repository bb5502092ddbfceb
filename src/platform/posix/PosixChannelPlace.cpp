#include "../ChannelPlace.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A folder that is the user's alone: a real folder (not a link), owned by the user, that no one
// else can enter, list or write.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The session's runtime folder (XDG_RUNTIME_DIR) where it is set and private. Else a folder of
// our own in the temporary folder, created user-only; one found there already must be the user's
// and private, since anyone may create a name in the temporary folder before us. One that is not
// is never used: the note then runs without a channel.
std::optional<QString> privateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QByteArray own =
        QFile::encodeName(QDir::tempPath()) + "/pinlet-runtime-" + QByteArray::number(::geteuid());
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateFolder(own))
        return std::nullopt;
    return QFile::decodeName(own);
}

} // namespace

std::optional<ChannelPlace> channelPlace(const QString &name)
{
    const auto folder = privateFolder();
    if (!folder)
        return std::nullopt;
    return ChannelPlace{*folder + u'/' + name + QStringLiteral(".lock"),
                        *folder + u'/' + name + QStringLiteral(".socket")};
}
