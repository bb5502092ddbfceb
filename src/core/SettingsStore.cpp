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
constexpr int kWrites = 64;
constexpr int kLastWrites = 8;

// Keeps the file as it stood beside it before the note's memo replaces someone else's: exactly
// the bytes the merge saw, made 0600 as the file holds the user's words.
bool writeConflictCopy(const QString &copyPath, const QByteArray &bytes, QString *error)
{
    QFile copy(copyPath);
    // The user's alone from the start, not only once its mode is set (see IniFile's new file).
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFile::ReadOwner | QFile::WriteOwner)) {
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
               loaded.document->originalSize() < qMax<qint64>(hold.sizeSeen, 1);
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

// What the file holds, as far as a save knows: the bytes it wrote or took, or the document it
// read, which holds them already. A UTF-16 file's bytes are made again from the document's text
// only where they are needed whole (a conflict copy, a merge of what a rename handed back), not
// held beside it for the whole save.
class KnownFile
{
public:
    KnownFile() = default;
    explicit KnownFile(const QByteArray &bytes) : m_bytes(bytes) {}
    // A document as it was read, not written to.
    explicit KnownFile(const IniDocument &read) : m_read(read) {}

    qsizetype size() const { return m_read ? m_read->originalSize() : m_bytes.size(); }
    QByteArray bytes() const { return m_read ? m_read->originalBytes() : m_bytes; }
    // What a rename is expected to hand back; lives no longer than this.
    IniFile::NewContent content() const
    {
        return m_read ? IniFile::NewContent(*m_read) : IniFile::NewContent(m_bytes);
    }

private:
    QByteArray m_bytes;
    std::optional<IniDocument> m_read;
};

// One save, step by step: what it read, what it wrote and what it took from the files its renames
// handed back. storeSettings() runs the steps; a step that returns false has ended the save, and
// result() says how (a file that already holds everything ends it well).
class SettingsSave
{
public:
    SettingsSave(const QString &path, const SettingsBase &base, const NoteSettings &mine,
                 const SettingsFolderMaker &folderMaker, const QDateTime &now,
                 const SettingsStoreHooks &hooks, const SettingsHold &hold)
        : m_path(path), m_target(IniFile::linkTarget(path)), m_base(base), m_mine(mine),
          m_own(base.own), m_makeFolder(folderMaker), m_now(now), m_hooks(hooks), m_hold(hold)
    {
        // What the note shows now is its own too, whatever a file handed back says of it.
        m_own.add(mine, NoteSettingsFile::allKeys);
    }

    // How a write ended.
    enum class Exchange {
        Failed,           // nothing written: the result says why
        ChangedMeanwhile, // the file changed since the last look: nothing written
        Stands,           // written over what the save read or wrote last, or over no file
        HandedBack,       // written, and the rename handed back a write of another program
        PutBack,          // what the rename handed back was put back: the note's write is gone
    };

    bool readFile(const CarriedValues &carried);
    bool merge();
    bool makeFolder();
    bool keepConflictCopy();
    Exchange writeAndExchange(int write);
    bool readAgain();
    void takeWhatWasHandedBack();
    void giveUpAndCarry();
    SettingsStored result() { return std::move(m_stored); }

private:
    bool unreadable(const IniFile::Loaded &loaded);

    const QString m_path;
    const QString m_target;
    const SettingsBase &m_base;
    const NoteSettings &m_mine;
    OwnValues m_own;
    const SettingsFolderMaker &m_makeFolder;
    const QDateTime &m_now;
    const SettingsStoreHooks &m_hooks;
    const SettingsHold m_hold;

    SettingsStored m_stored;
    // The file's stamp, taken before the read: a change between the two makes the save look
    // again, never less.
    QString m_readStamp;
    // The file to merge into: read, or what this save wrote with what a rename handed back.
    IniDocument m_disk;
    // Whether m_disk is the file as it stands (read, not a merge of what a rename handed back):
    // then a save that changes nothing in it is done.
    bool m_diskStands = true;
    // What the file holds, as far as this save knows: what it read, later what it wrote.
    KnownFile m_expected;
    // The file as another program left it, which a conflict copy keeps as it was.
    KnownFile m_standing;
    IniDocument m_document; // m_disk with the note's values merged in
    std::optional<QByteArray> m_handedBack;
    bool m_folderMade = false;
    QStringList m_keptMemos; // the other side's memos kept in conflict copies by this save
    int m_rereads = 0;
    int m_handBacks = 0;
};

// Reads the file and puts in what an earlier save carried. Everything else in the file is kept as
// it stands; the file is replaced whole or not at all.
bool SettingsSave::readFile(const CarriedValues &carried)
{
    m_stored.carried = carried; // until they are written, or the file has moved on
    bool caughtShort = false;
    IniFile::Loaded loaded =
        readSettled(m_path, m_target, m_hold, m_hooks, &m_readStamp, &caughtShort);
    if (!loaded.document || caughtShort) {
        // Nothing the user changed, nor carried: nothing to write, wherever the file lies.
        if (m_mine == m_base.note && carried.isEmpty()) {
            m_stored.fileHeld = m_base.file;
            return false;
        }
        // Still being written in place: the next try reads it whole.
        if (caughtShort) {
            giveUpAndCarry();
            return false;
        }
        // A file that cannot be read is never written over: what it holds would be lost.
        return unreadable(loaded);
    }
    m_disk = std::move(*loaded.document);
    m_expected = KnownFile(m_disk);
    m_standing = m_expected;
    // What an earlier save carried, and later what this save takes from files its renames hand
    // back: until a write of this save stands, written nowhere.
    m_stored.carried = putCarried(m_disk, carried);
    m_diskStands = m_stored.carried.isEmpty();
    if (!m_diskStands)
        m_disk = IniDocument::fromBytes(m_disk.toBytes());
    return true;
}

// Ends the save: a file that cannot be read is never written over.
bool SettingsSave::unreadable(const IniFile::Loaded &loaded)
{
    m_stored.error = SettingsStored::Error::Unreadable;
    m_stored.errorString = loaded.errorString;
    return false;
}

// Merges the note's values into the file; says whether there is anything to write.
bool SettingsSave::merge()
{
    m_document = m_disk;
    if (m_document.isEmpty()) {
        // No file, or an empty one: nobody else's values to keep.
        m_stored.merge = SettingsMerge();
        m_stored.merge.written = NoteSettingsFile::allKeys;
        m_stored.merge.result = m_mine;
    } else {
        m_stored.merge = mergeSettings(m_base, m_mine, NoteSettingsFile::read(m_document));
    }
    const SettingsKeys changed =
        NoteSettingsFile::write(m_document, m_mine, m_stored.merge.written);
    // A merge of what a rename handed back is written even where the note changes nothing of
    // it: the file holds this save's earlier write, not m_disk.
    if (!changed && m_diskStands) {
        m_stored.fileHeld = NoteSettingsFile::read(m_document);
        m_stored.carried.clear(); // the file holds them
        return false;
    }
    return true;
}

bool SettingsSave::makeFolder()
{
    if (!m_folderMade && m_makeFolder && !m_makeFolder(m_path, &m_stored.errorString)) {
        m_stored.error = SettingsStored::Error::Folder;
        return false;
    }
    m_folderMade = true;
    return true;
}

// Both sides changed the memo: the file as it stands is kept beside it first; once for each memo
// of the other side, however often this save finds it again.
bool SettingsSave::keepConflictCopy()
{
    if (!m_stored.merge.textConflict || m_disk.isEmpty())
        return true;
    const QString otherMemo = NoteSettingsFile::read(m_disk).text;
    if (m_keptMemos.contains(otherMemo))
        return true;
    m_keptMemos.append(otherMemo);
    const QByteArray standing = m_standing.bytes();
    m_stored.conflictCopy = conflictCopyHolding(m_target, standing);
    if (!m_stored.conflictCopy.isEmpty())
        return true;
    m_stored.conflictCopy = conflictCopyPath(m_target, m_now);
    if (!writeConflictCopy(m_stored.conflictCopy, standing, &m_stored.errorString)) {
        m_stored.error = SettingsStored::Error::ConflictCopy;
        return false;
    }
    qCInfo(lcSettings) << "both sides changed the memo; the file's one is kept in"
                       << m_stored.conflictCopy;
    return true;
}

// Writes the merge and renames it over the file, unless the file changed since it was read or
// written: then it is read and merged again rather than written over, a few times; after that
// what the rename hands back is merged in instead. Another program that merges what its own
// rename handed back has put the note's write into its file: read again, that file needs no more
// writing, and the two saves end.
SettingsSave::Exchange SettingsSave::writeAndExchange(int write)
{
    // Written from the document a piece at a time where it can be: the save then holds no second
    // copy of a file of many megabytes.
    std::optional<IniFile::NewContent> content;
    const bool last = write >= kWrites - 1;
    // Made whole only for the last writes, which put back anything else the rename hands back.
    QByteArray expectedBytes;
    try {
        content.emplace(m_document);
        if (last)
            expectedBytes = m_expected.bytes();
    } catch (const std::bad_alloc &) {
        m_stored.error = SettingsStored::Error::Save;
        m_stored.saved = {IniFile::SaveError::WriteFailed, QStringLiteral("out of memory")};
        m_stored.errorString = m_stored.saved.errorString;
        return Exchange::Failed;
    }
    const bool look = m_rereads < kRereads && !last;
    const IniFile::NewContent expected = m_expected.content();
    const IniFile::Replaced replaced = IniFile::replace(
        m_path, *content, m_hooks, look ? std::optional<QString>(m_readStamp) : std::nullopt,
        last ? &expectedBytes : nullptr, {m_expected.size(), m_hold.holdMs}, &expected);
    if (replaced.changedMeanwhile)
        return Exchange::ChangedMeanwhile;
    m_stored.saved = replaced.saved;
    if (!replaced.saved) {
        m_stored.error = SettingsStored::Error::Save;
        m_stored.errorString = m_stored.saved.errorString;
        return Exchange::Failed;
    }
    m_stored.putOnDisk |= m_stored.merge.written;
    // What the last rename handed back stands again rather than being dropped unmerged.
    if (replaced.putBack)
        return Exchange::PutBack;
    m_stored.written = true;
    m_stored.fileHeld = NoteSettingsFile::read(m_document);
    m_readStamp = IniFile::stamp(m_target);
    // What the rename replaced is what this save read or wrote last, or nothing stood there: no
    // write of another program came between.
    if (!replaced.previousKnown || !replaced.previous || replaced.previousAsLikely ||
        (replaced.previous->size() == m_expected.size() &&
         *replaced.previous == m_expected.bytes())) {
        m_stored.carried.clear(); // written
        return Exchange::Stands;
    }
    m_handedBack = replaced.previous;
    return Exchange::HandedBack;
}

// The file changed since the save read or wrote it: what it holds now is the file to merge into.
bool SettingsSave::readAgain()
{
    ++m_rereads;
    bool caughtShort = false;
    IniFile::Loaded again = readSettled(m_path, m_target, {m_expected.size(), m_hold.holdMs},
                                        m_hooks, &m_readStamp, &caughtShort);
    if (caughtShort) {
        giveUpAndCarry();
        return false;
    }
    if (!again.document)
        return unreadable(again);
    const KnownFile lastWritten = std::exchange(m_expected, KnownFile(*again.document));
    if (m_diskStands || holdsAll(*again.document, m_disk)) {
        m_disk = std::move(*again.document);
        m_diskStands = true;
    } else {
        // What an earlier rename handed back is not in the file yet, and the file was written on
        // top of this save's last write: its changes join the merge.
        takeChanges(m_disk, IniDocument::fromBytes(lastWritten.bytes()), *again.document, m_own);
        m_disk = IniDocument::fromBytes(m_disk.toBytes());
    }
    m_standing = m_expected;
    return true;
}

// What the other program changed in the file the rename replaced goes into what this save wrote,
// not its file whole: it may have read the note's file of a moment ago, which lacked an earlier
// write of its own that this save had merged in. Until a later write stands, it is carried.
void SettingsSave::takeWhatWasHandedBack()
{
    qCInfo(lcSettings) << "the file was written while the note saved it; merging that in";
    // What the write put on disk, made again whole: the document it was written from is unchanged.
    const QByteArray written = m_document.toBytes();
    IniDocument merged = IniDocument::fromBytes(written);
    takeChanges(merged, IniDocument::fromBytes(m_expected.bytes()),
                IniDocument::fromBytes(*m_handedBack), m_own, &m_stored.carried);
    m_disk = IniDocument::fromBytes(merged.toBytes());
    m_standing = KnownFile(*m_handedBack);
    m_expected = KnownFile(written);
    m_diskStands = false;
    // Another program that merges what its own rename hands back writes again at once too: the
    // two would swap each other's files for as long as both wrote at the same pace. A pause that
    // grows lets its write land first; the next look then finds the note's write in it and the
    // save ends without another.
    QThread::msleep(std::min(1UL << std::min(++m_handBacks, 5), 32UL));
}

// A save that gives up for the moment: the note keeps its changes unsaved and tries again after
// a rest, and what this save took from the files its renames replaced goes to that next save.
void SettingsSave::giveUpAndCarry()
{
    m_stored.error = SettingsStored::Error::Save;
    m_stored.errorString = QStringLiteral("the file kept changing while the note saved it");
    m_stored.saved = {IniFile::SaveError::CommitFailed, m_stored.errorString};
    m_stored.written = false;
}

} // namespace

SettingsStored storeSettings(const QString &path, const SettingsBase &base,
                             const NoteSettings &mine, const CarriedValues &carried,
                             const SettingsFolderMaker &makeFolder, const QDateTime &now,
                             const SettingsStoreHooks &hooks, const SettingsHold &hold)
{
    SettingsSave save(path, base, mine, makeFolder, now, hooks, hold);
    if (!save.readFile(carried))
        return save.result();
    for (int write = 0; write < kWrites + kLastWrites; ++write) {
        if (!save.merge() || !save.makeFolder() || !save.keepConflictCopy())
            return save.result();
        switch (save.writeAndExchange(write)) {
        case SettingsSave::Exchange::Failed:
        case SettingsSave::Exchange::Stands:
            return save.result();
        case SettingsSave::Exchange::ChangedMeanwhile:
            if (!save.readAgain())
                return save.result();
            break;
        case SettingsSave::Exchange::HandedBack:
            save.takeWhatWasHandedBack();
            break;
        case SettingsSave::Exchange::PutBack:
            save.giveUpAndCarry();
            return save.result();
        }
    }
    // Every last write found a newer one on top of it: those stand, and the note's changes are
    // written again after a rest, with what this save took from the files it replaced.
    save.giveUpAndCarry();
    return save.result();
}
