// SPDX-License-Identifier: MIT
#include "SettingsStore.h"

#include "FileExchange.h"
#include "SettingsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <utility>

namespace
{

// "Pinlet (conflict <tag>).ini" for the settings file "Pinlet.ini".
QString conflictCopyName(const QFileInfo &file, const QString &tag)
{
    return QStringLiteral("%1 (conflict %2).%3").arg(file.completeBaseName(), tag, file.suffix());
}

} // namespace

QString conflictCopyPath(const QString &file, const QDateTime &now)
{
    const QFileInfo info(file);
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    for (int n = 1;; ++n) {
        const QString tag = n == 1 ? stamp : stamp + QStringLiteral(" %1").arg(n);
        const QString path = info.dir().filePath(conflictCopyName(info, tag));
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

namespace
{

// A conflict copy beside `file` that holds exactly `bytes`, if any. A save that kept the other
// memo aside and then could not write the file (a full disk, a reader on Windows that keeps the
// file from being replaced) is tried again after a rest, and finds the same memo: it is kept
// already, and each try would otherwise leave one more copy of it.
QString conflictCopyHolding(const QString &file, const QByteArray &bytes)
{
    const QFileInfo info(file);
    const QDir folder = info.dir();
    const QStringList names = folder.entryList({conflictCopyName(info, QStringLiteral("*"))},
                                               QDir::Files | QDir::NoSymLinks);
    for (const QString &name : names) {
        QFile copy(folder.filePath(name));
        if (copy.size() == bytes.size() && copy.open(QIODevice::ReadOnly) &&
            copy.readAll() == bytes)
            return copy.fileName();
    }
    return {};
}

// How often a save looks again at a file that keeps changing under it, and how many writes it
// makes at most before it gives up for the moment (the keeper tries again after a rest). The
// last writes put back what their rename hands back; one that finds a newer write on top of its
// own leaves that standing and merges what was handed back, a few times at most.
constexpr int kRereads = 32;
constexpr int kSteps = 64;
constexpr int kLastSteps = 8;

// Keeps the file as it stood beside it before the note's memo replaces someone else's: exactly
// the bytes the merge saw, made 0600 as the file holds the user's words.
bool keepConflictCopy(const QString &copyPath, const QByteArray &bytes, QString *error)
{
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = copy.errorString();
        return false;
    }
    makeFilePrivate(copy);
    if (copy.write(bytes) != bytes.size() || !copy.flush()) {
        *error = copy.errorString();
        copy.close();
        copy.remove();
        return false;
    }
    return true;
}

// Which of the note's seven keys a line of the file is, if any.
std::optional<SettingsKey> noteKeyOf(const IniDocument::Entry &entry)
{
    static const QHash<QString, SettingsKey> keys = [] {
        QHash<QString, SettingsKey> found;
        for (unsigned bit = 1; SettingsKeys(SettingsKey(bit)) & NoteSettingsFile::allKeys;
             bit <<= 1) {
            IniDocument one;
            NoteSettingsFile::write(one, NoteSettings(), SettingsKey(bit));
            for (const IniDocument::Entry &line : one.entries())
                found.insert(iniEntryId(line.section, line.key), SettingsKey(bit));
        }
        return found;
    }();
    const auto key = keys.constFind(iniEntryId(entry.section, entry.key));
    return key == keys.cend() ? std::nullopt : std::optional(*key);
}

// Puts into `into` the keys `theirs` added or gave another value since `base`, and lists them in
// `taken` when given. A key it removed or a comment it changed is not carried over: an INI file
// says nothing of whose line it was. Nor is a value the note itself had (`own`): the other
// program built its file from an older copy of the note's, and that value is the note's past.
void takeChanges(IniDocument &into, const IniDocument &base, const IniDocument &theirs,
                 const OwnValues &own, CarriedValues *taken = nullptr)
{
    QHash<QString, QString> before;
    for (const IniDocument::Entry &entry : base.entries())
        before.insert(iniEntryId(entry.section, entry.key), entry.value);
    const SettingsKeys notes = own.heldIn(NoteSettingsFile::read(theirs));
    for (const IniDocument::Entry &entry : theirs.entries()) {
        const auto was = before.constFind(iniEntryId(entry.section, entry.key));
        if (was != before.cend() && *was == entry.value)
            continue;
        const std::optional<SettingsKey> noteKey = noteKeyOf(entry);
        if (noteKey && notes.testFlag(*noteKey))
            continue;
        into.setValue(entry.section, entry.key, entry.value);
        if (taken)
            taken->append({entry.section, entry.key,
                           was == before.cend() ? std::nullopt : std::optional<QString>(*was),
                           entry.value});
    }
}

// Reads the file, and again after a hold while it is caught short: empty, or shorter than it was
// a moment ago (`sizeSeen`), as a file another program writes in place is between its truncation
// and its write. Taken for no file, or for one without the other's keys, it would be replaced by
// the note's seven keys, and the other's write would land in the file the rename took away. A
// file that holds still through a hold is taken as it stands; one still short and changing after
// the last hold sets `caughtShort`. `stamp` is the stamp taken before the read that counts.
IniFile::Loaded readSettled(const QString &path, const QString &target, const SettingsHold &hold,
                            const SettingsStoreHooks &hooks, QString *stamp, bool *caughtShort)
{
    const auto isShort = [&target, &hold](const IniFile::Loaded &loaded) {
        return hold.holdMs > 0 && loaded.document && QFileInfo::exists(target) &&
               loaded.document->originalBytes().size() < qMax<qint64>(hold.sizeSeen, 1);
    };
    *stamp = IniFile::stamp(target);
    IniFile::Loaded loaded = IniFile::read(path);
    *caughtShort = false;
    for (int held = 0; isShort(loaded); ++held) {
        if (held == IniFile::kSettlingHolds) {
            *caughtShort = true;
            break;
        }
        QThread::msleep(ulong(hold.holdMs));
        if (hooks.whileHeld)
            hooks.whileHeld();
        if (IniFile::stamp(target) == *stamp)
            break;
        *stamp = IniFile::stamp(target);
        loaded = IniFile::read(path);
    }
    return loaded;
}

// Writes into `document` the values an earlier save carried, each where the document still holds
// the value it replaced; says which it wrote.
CarriedValues putCarried(IniDocument &document, const CarriedValues &carried)
{
    CarriedValues written;
    for (const CarriedValue &value : carried) {
        if (document.value(value.section, value.key) != value.before)
            continue; // already there, or the file has moved on
        document.setValue(value.section, value.key, value.after);
        written.append(value);
    }
    return written;
}

// Whether `file` holds every key of `document` with the same value.
bool holdsAll(const IniDocument &file, const IniDocument &document)
{
    const auto entries = document.entries();
    return std::all_of(entries.begin(), entries.end(), [&file](const IniDocument::Entry &entry) {
        return file.value(entry.section, entry.key) == entry.value;
    });
}

// A save that gives up for the moment: the note keeps its changes unsaved.
SettingsStored keptChanging(SettingsStored stored)
{
    stored.error = SettingsStored::Error::Save;
    stored.errorString = QStringLiteral("the file kept changing while the note saved it");
    stored.saved = {IniFile::SaveError::CommitFailed, stored.errorString};
    stored.written = false;
    return stored;
}

} // namespace

SettingsStored storeSettings(const QString &path, const SettingsBase &base,
                             const NoteSettings &mine, const CarriedValues &carried,
                             const SettingsFolderMaker &makeFolder, const QDateTime &now,
                             const SettingsStoreHooks &hooks, const SettingsHold &hold)
{
    SettingsStored stored;
    stored.carried = carried; // until they are written, or the file has moved on
    // What the note shows now is its own too, whatever a file handed back says of it.
    OwnValues own = base.own;
    own.add(mine, NoteSettingsFile::allKeys);
    const QString target = IniFile::linkTarget(path);
    // Taken before the read: a change between the two makes the save look again, never less.
    QString readStamp;
    // Everything else in the file is kept as it stands; the file is replaced whole or not at all.
    bool caughtShort = false;
    IniFile::Loaded loaded = readSettled(path, target, hold, hooks, &readStamp, &caughtShort);
    if (!loaded.document || caughtShort) {
        // Nothing the user changed, nor carried: nothing to write, wherever the file lies.
        if (mine == base.note && carried.isEmpty()) {
            stored.fileHeld = base.file;
            return stored;
        }
        // Still being written in place: the next try reads it whole.
        if (caughtShort)
            return keptChanging(std::move(stored));
        // A file that cannot be read is never written over: what it holds would be lost.
        stored.error = SettingsStored::Error::Unreadable;
        stored.errorString = loaded.errorString;
        return stored;
    }
    IniDocument disk = std::move(*loaded.document);
    // What the file holds, as far as this save knows: what it read, later what it wrote.
    QByteArray expected = disk.originalBytes();
    // The file as another program left it, which a conflict copy keeps as it was.
    QByteArray standing = expected;
    // What an earlier save carried, and later what this save takes from files its renames hand
    // back: until a write of this save stands, written nowhere.
    stored.carried = putCarried(disk, carried);
    // Whether `disk` is the file as it stands (read, not a merge of what a rename handed back):
    // then a save that changes nothing in it is done.
    bool diskStands = stored.carried.isEmpty();
    if (!diskStands)
        disk = IniDocument::fromBytes(disk.toBytes());
    bool folderMade = false;
    QStringList keptMemos; // the other side's memos kept in conflict copies by this save
    int rereads = 0;
    int handBacks = 0;
    for (int step = 0; step < kSteps + kLastSteps; ++step) {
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
        // A merge of what a rename handed back is written even where the note changes nothing of
        // it: the file holds this save's earlier write, not `disk`.
        if (!changed && diskStands) {
            stored.fileHeld = NoteSettingsFile::read(document);
            stored.carried.clear(); // the file holds them
            return stored;
        }
        if (!folderMade && makeFolder && !makeFolder(path, &stored.errorString)) {
            stored.error = SettingsStored::Error::Folder;
            return stored;
        }
        folderMade = true;
        // Both sides changed the memo: the file as it stands is kept beside it first; once for
        // each memo of the other side, however often this save finds it again.
        const QString otherMemo = stored.merge.textConflict && !disk.isEmpty()
                                      ? NoteSettingsFile::read(disk).text
                                      : QString();
        if (stored.merge.textConflict && !disk.isEmpty() && !keptMemos.contains(otherMemo)) {
            keptMemos.append(otherMemo);
            stored.conflictCopy = conflictCopyHolding(target, standing);
            if (stored.conflictCopy.isEmpty()) {
                stored.conflictCopy = conflictCopyPath(target, now);
                if (!keepConflictCopy(stored.conflictCopy, standing, &stored.errorString)) {
                    stored.error = SettingsStored::Error::ConflictCopy;
                    return stored;
                }
                qCInfo(lcSettings) << "both sides changed the memo; the file's one is kept in"
                                   << stored.conflictCopy;
            }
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
        // Changed since it was read or written: read and merged again rather than written over,
        // a few times; then what the rename hands back is merged in instead. Another program
        // that merges what its own rename handed back has put the note's write into its file:
        // read again, that file needs no more writing, and the two saves end.
        const bool last = step >= kSteps - 1;
        const bool look = rereads < kRereads && !last;
        const IniFile::Replaced replaced = IniFile::replace(
            path, bytes, hooks, look ? std::optional<QString>(readStamp) : std::nullopt,
            last ? &expected : nullptr, {expected.size(), hold.holdMs});
        if (replaced.changedMeanwhile) {
            ++rereads;
            IniFile::Loaded again = readSettled(path, target, {expected.size(), hold.holdMs}, hooks,
                                                &readStamp, &caughtShort);
            if (caughtShort)
                return keptChanging(std::move(stored));
            if (!again.document) {
                stored.error = SettingsStored::Error::Unreadable;
                stored.errorString = again.errorString;
                return stored;
            }
            const QByteArray lastWritten = std::exchange(expected, again.document->originalBytes());
            if (diskStands || holdsAll(*again.document, disk)) {
                disk = std::move(*again.document);
                diskStands = true;
            } else {
                // What an earlier rename handed back is not in the file yet, and the file was
                // written on top of this save's last write: its changes join the merge.
                takeChanges(disk, IniDocument::fromBytes(lastWritten), *again.document, own);
                disk = IniDocument::fromBytes(disk.toBytes());
            }
            standing = expected;
            continue;
        }
        stored.saved = replaced.saved;
        if (replaced.saved)
            stored.putOnDisk |= stored.merge.written;
        if (!replaced.saved) {
            stored.error = SettingsStored::Error::Save;
            stored.errorString = stored.saved.errorString;
            return stored;
        }
        if (replaced.putBack) {
            // What the last rename handed back stands again rather than being dropped unmerged;
            // the note keeps its changes unsaved and tries again after a rest, and what this
            // save took from earlier renames goes to that next save.
            return keptChanging(std::move(stored));
        }
        stored.written = true;
        stored.fileHeld = NoteSettingsFile::read(document);
        readStamp = IniFile::stamp(target);
        // What the rename replaced is what this save read or wrote last, or nothing stood there:
        // no write of another program came between.
        if (!replaced.previousKnown || !replaced.previous || *replaced.previous == expected) {
            stored.carried.clear(); // written
            return stored;
        }
        qCInfo(lcSettings) << "the file was written while the note saved it; merging that in";
        // What the other program changed in the file it replaced goes into what this save wrote,
        // not its file whole: it may have read the note's file of a moment ago, which lacked an
        // earlier write of its own that this save had merged in.
        IniDocument merged = IniDocument::fromBytes(bytes);
        takeChanges(merged, IniDocument::fromBytes(expected),
                    IniDocument::fromBytes(*replaced.previous), own, &stored.carried);
        disk = IniDocument::fromBytes(merged.toBytes());
        standing = *replaced.previous;
        expected = bytes;
        diskStands = false;
        // Another program that merges what its own rename hands back writes again at once too:
        // the two would swap each other's files for as long as both wrote at the same pace. A
        // pause that grows lets its write land first; the next look then finds the note's
        // write in it and the save ends without another.
        QThread::msleep(std::min(1UL << std::min(++handBacks, 5), 32UL));
    }
    // Every last write found a newer one on top of it: those stand, and the note's changes are
    // written again after a rest, with what this save took from the files it replaced.
    return keptChanging(std::move(stored));
}
