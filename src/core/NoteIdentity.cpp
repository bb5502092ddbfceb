#include "NoteIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace
{
QString realPath(const QString &path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not there yet: the folder's real path and the file's name.
    const QString folder = file.absoluteDir().canonicalPath();
    return (folder.isEmpty() ? file.absolutePath() : folder) + u'/' + file.fileName();
}
} // namespace

QString noteChannelName(const QString &settingsPath)
{
    const QByteArray hash =
        QCryptographicHash::hash(realPath(settingsPath).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("pinlet-") + QString::fromLatin1(hash.toHex().left(32));
}
