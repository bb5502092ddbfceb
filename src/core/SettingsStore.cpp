#include "SettingsStore.h"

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

SettingsStored storeSettings(const QString &path, const SettingsBase &base,
                             const NoteSettings &mine, const SettingsFolderMaker &makeFolder,
                             const QDateTime &now)
{
    SettingsStored stored;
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
    IniDocument &document = *loaded.document;
    if (document.isEmpty()) {
        // No file, or an empty one: nobody else's values to keep.
        stored.merge.written = NoteSettingsFile::allKeys;
        stored.merge.result = mine;
    } else {
        stored.merge = mergeSettings(base, mine, NoteSettingsFile::read(document));
    }

    const SettingsKeys changed = NoteSettingsFile::write(document, mine, stored.merge.written);
    if (changed) {
        if (makeFolder && !makeFolder(path, &stored.errorString)) {
            stored.error = SettingsStored::Error::Folder;
            return stored;
        }
        // Both sides changed the memo: the file as it stands is kept beside it first.
        if (stored.merge.textConflict && !document.isEmpty()) {
            const QString target = IniFile::linkTarget(path);
            stored.conflictCopy = conflictCopyPath(target, now);
            QFile file(target);
            if (!file.copy(stored.conflictCopy)) {
                qCWarning(lcSettings) << "cannot keep the other memo in" << stored.conflictCopy
                                      << ":" << file.errorString();
                stored.error = SettingsStored::Error::ConflictCopy;
                stored.errorString = file.errorString();
                return stored;
            }
            qCInfo(lcSettings) << "both sides changed the memo; the file's one is kept in"
                               << stored.conflictCopy;
        }
        stored.saved = IniFile::save(path, document);
        if (!stored.saved) {
            stored.error = SettingsStored::Error::Save;
            stored.errorString = stored.saved.errorString;
            return stored;
        }
        stored.written = true;
    }
    stored.fileHeld = NoteSettingsFile::read(document);
    return stored;
}
