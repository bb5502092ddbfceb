#include "../ChannelPlace.h"

#include <QDir>

// The temporary folder is the user's own on Windows. The local socket is a named pipe whose
// name is global; the server restricts who may open it (QLocalServer::UserAccessOption).
std::optional<ChannelPlace> channelPlace(const QString &name)
{
    return ChannelPlace{QDir::tempPath() + u'/' + name + QStringLiteral(".lock"), name};
}
