// SPDX-License-Identifier: MIT
#include "SettingsStore.h"

#include "SettingsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString conflictCopyPath(const QString &file, const QDateTime &now)
{
    const QFileInfo info(file);
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    for (int n = 1;; ++n) {
        const QString tag = n == 1 ? stamp : stamp + QStringLiteral(" %1").arg(n);
        const QString path = info.dir().filePath(
            QStringLiteral("%1 (conflict %2).%3").arg(info.completeBaseName(), tag, info.suffix()));
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

namespace
{

// How often a save looks again at a file that keeps changing under it, and how often it merges
// in what its rename handed back, before it lets what it wrote stand.
constexpr int kRereads = 5;
constexpr int kRounds = 4;

// Keeps the file as it stood beside it before the note's memo replaces someone else's: exactly
// the bytes the merge saw, made 0600 as the file holds the user's words.
bool keepConflictCopy(const QString &copyPath, const QByteArray &bytes, QString *error)
{
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = copy.errorString();
        return false;
    }
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (copy.write(bytes) != bytes.size() || !copy.flush()) {
        *error = copy.errorString();
        copy.close();
        copy.remove();
        return false;
    }
    return true;
}

} // namespace

SettingsStored storeSettings(const QString &path, const SettingsBase &base,
                             const NoteSettings &mine, const SettingsFolderMaker &makeFolder,
                             const QDateTime &now, const SettingsStoreHooks &hooks)
{
    SettingsStored stored;
    const QString target = IniFile::linkTarget(path);
    // Taken before the read: a change between the two makes the save look again, never less.
    QString readStamp = IniFile::stamp(target);
    // Everything else in the file is kept as it stands; the file is replaced whole or not at all.
    IniFile::Loaded loaded = IniFile::read(path);
    if (!loaded.document) {
        // Nothing the user changed: nothing to write, wherever the file lies.
        if (mine == base.note) {
            stored.fileHeld = base.file;
            return stored;
        }
        // A file that cannot be read is never written over: what it holds would be lost.
        stored.error = SettingsStored::Error::Unreadable;
        stored.errorString = loaded.errorString;
        return stored;
    }
    IniDocument disk = std::move(*loaded.document);
    // What the file holds, as far as this save knows: what it read, later what it wrote.
    QByteArray expected = disk.originalBytes();
    int rereads = 0;
    for (int round = 0; round < kRounds; ++round) {
        IniDocument document = disk;
        if (document.isEmpty()) {
            // No file, or an empty one: nobody else's values to keep.
            stored.merge = SettingsMerge();
            stored.merge.written = NoteSettingsFile::allKeys;
            stored.merge.result = mine;
        } else {
            stored.merge = mergeSettings(base, mine, NoteSettingsFile::read(document));
        }
        const SettingsKeys changed = NoteSettingsFile::write(document, mine, stored.merge.written);
        // After the first round the file holds this save's earlier write, not `disk`: what the
        // other program wrote is written back even where the note changes nothing of it.
        if (!changed && round == 0) {
            stored.fileHeld = NoteSettingsFile::read(document);
            return stored;
        }
        if (round == 0 && makeFolder && !makeFolder(path, &stored.errorString)) {
            stored.error = SettingsStored::Error::Folder;
            return stored;
        }
        // Both sides changed the memo: the file as it stands is kept beside it first.
        if (stored.merge.textConflict && !disk.isEmpty()) {
            stored.conflictCopy = conflictCopyPath(target, now);
            if (!keepConflictCopy(stored.conflictCopy, disk.originalBytes(), &stored.errorString)) {
                stored.error = SettingsStored::Error::ConflictCopy;
                return stored;
            }
            qCInfo(lcSettings) << "both sides changed the memo; the file's one is kept in"
                               << stored.conflictCopy;
        }
        QByteArray bytes;
        try {
            bytes = document.toBytes();
        } catch (const std::bad_alloc &) {
            stored.error = SettingsStored::Error::Save;
            stored.saved = {IniFile::SaveError::WriteFailed, QStringLiteral("out of memory")};
            stored.errorString = stored.saved.errorString;
            return stored;
        }
        // Changed since it was read: read and merged again rather than written over, a few
        // times; then what the rename hands back is merged in instead.
        const bool look = round == 0 && rereads < kRereads;
        const IniFile::Replaced replaced =
            IniFile::replace(path, bytes, hooks.filter, hooks.beforeReplace,
                             look ? std::optional<QString>(readStamp) : std::nullopt);
        if (replaced.changedMeanwhile) {
            ++rereads;
            --round;
            readStamp = IniFile::stamp(target);
            IniFile::Loaded again = IniFile::read(path);
            if (!again.document) {
                stored.error = SettingsStored::Error::Unreadable;
                stored.errorString = again.errorString;
                return stored;
            }
            disk = std::move(*again.document);
            expected = disk.originalBytes();
            stored.conflictCopy.clear();
            continue;
        }
        stored.saved = replaced.saved;
        if (!replaced.saved) {
            stored.error = SettingsStored::Error::Save;
            stored.errorString = stored.saved.errorString;
            return stored;
        }
        stored.written = true;
        stored.fileHeld = NoteSettingsFile::read(document);
        // What the rename replaced is what this save read or wrote last, or nothing stood there:
        // no write of another program came between.
        if (!replaced.previousKnown || !replaced.previous || *replaced.previous == expected)
            return stored;
        qCInfo(lcSettings) << "the file was written while the note saved it; merging that in";
        disk = IniDocument::fromBytes(*replaced.previous);
        expected = bytes;
    }
    qCWarning(lcSettings) << "the file kept changing while the note saved it; the note's last "
                             "write stands";
    return stored;
}
