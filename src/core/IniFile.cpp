#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace IniFile
{

IniDocument load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniDocument::fromBytes({});
    return IniDocument::fromBytes(file.readAll());
}

bool save(const QString &path, const IniDocument &document)
{
    // Replace the file a link points to, not the link itself.
    const QFileInfo info(path);
    QString target = path;
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath(); // empty when the link dangles
        target = resolved.isEmpty() ? info.symLinkTarget() : resolved;
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = document.toBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit(); // flushes to disk before the rename
}

} // namespace IniFile
