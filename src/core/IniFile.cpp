#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{

// What a path stands for once symbolic links are followed: the file a save writes.
QString linkTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString resolved = info.canonicalFilePath(); // empty when the link dangles
    return resolved.isEmpty() ? info.symLinkTarget() : resolved;
}

// Nothing stands at the path, not even a link: there is nothing to lose. A link that loops or
// leads through something unreadable is there and counts as unreadable.
bool isMissing(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return false;
    if (!info.isSymLink())
        return true;
    const QFileInfo target(info.symLinkTarget());
    return !target.exists() && !target.isSymLink();
}

// Writes over the file itself. Unlike QSaveFile's own fallback, which empties the file first, it
// puts the old content back when the new one cannot be written whole: on a full disk the old
// content still fits where it stood.
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Unbuffered: each write reports its own error, and nothing is left to flush after one failed.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const QByteArray old = file.read(IniFile::kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError || old.size() > IniFile::kMaxBytes)
        return false;
    const auto replaceWith = [&file](const QByteArray &content) {
        return file.seek(0) && file.write(content) == content.size() && file.resize(content.size());
    };
    if (replaceWith(bytes))
        return true;
    file.unsetError();
    replaceWith(old);
    return false;
}

} // namespace

namespace IniFile
{

std::optional<IniDocument> load(const QString &path)
{
    if (isMissing(path))
        return IniDocument();
    // Only a regular file is opened: a FIFO would block the start for ever and a device such as
    // /dev/zero would never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return std::nullopt;
    // The size is read again from what was opened: the file may have grown since.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxBytes)
        return std::nullopt;
    return IniDocument::fromBytes(bytes);
}

bool save(const QString &path, const IniDocument &document)
{
    // Replace the file a link points to, not the link itself; and never a device, a FIFO or a
    // folder, which renaming a file over would destroy.
    const QString target = linkTarget(path);
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isFile())
        return false;

    const QByteArray bytes = document.toBytes();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        // A folder that takes no new file (read-only, another user's) while the file itself can
        // be written: the only save possible is into the file itself. It is not atomic, but
        // refusing it would leave the note no way to close without losing what it holds.
        return targetInfo.exists() && writeInPlace(target, bytes);
    }
    // Writes are buffered: a full disk, a quota or a file-size limit shows only at the flush, and
    // a commit after an unseen failure would rename an empty file over the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit(); // flushes to disk before the rename
}

} // namespace IniFile
