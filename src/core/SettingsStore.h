// SPDX-License-Identifier: MIT
#pragma once

#include "IniFile.h"
#include "SettingsMerge.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A value another program wrote that a save took from the file its own rename replaced: it is
// in no file on disk until the note writes it. A save that gives up hands these on to the next,
// which writes each where the file still holds the value it replaced (`before`, nothing for a
// key the file lacked) and drops it where the file has moved on.
struct CarriedValue {
    QString section;
    QString key;
    std::optional<QString> before;
    QString after;
};
using CarriedValues = QList<CarriedValue>;

// One save of the note's values into the settings file as it is on disk now: read it again,
// merge (see SettingsMerge), keep the other memo aside on a conflict, write what changed. A
// value the note itself had in the file (base.own, and `mine`) is never taken as another
// program's, from the file it reads or from one a rename hands back. It
// touches nothing but the file, so it may run off the event loop.
struct SettingsStored {
    enum class Error {
        None,
        Folder,       // the file's folder could not be made: nothing written
        FolderGone,   // the folder the note followed was deleted: nothing written
        Unreadable,   // the file is there but cannot be read: it is never written over
        ConflictCopy, // the other memo could not be kept aside: nothing written
        Save,         // see saved
    };
    Error error = Error::None;
    QString errorString;
    IniFile::Saved saved;
    SettingsMerge merge;
    bool written = false; // the file was written (a save that changes nothing writes nothing)
    std::optional<NoteSettings> fileHeld; // what the file holds now, as far as known
    QString conflictCopy;                 // where the other memo was kept, if anywhere
    CarriedValues carried;                // for the next save: written by none yet
    // The keys whose value in `mine` this save put on disk, even for a moment (a save that gave
    // up did too): another program may have copied them, and they are the note's own.
    SettingsKeys putOnDisk;

    explicit operator bool() const { return error == Error::None; }
};

// Makes the folder a settings file at `path` goes into, or says which folder it could not make.
using SettingsFolderMaker = std::function<bool(const QString &path, QString *error)>;

// What tests put between a save and the disk.
using SettingsStoreHooks = IniFile::ReplaceHooks;

// How a save tells a file another program is writing in place (truncated, then written) from one
// that holds still: a file that reads empty, or shorter than `sizeSeen` (its size when the note
// last read or wrote it), is read again after `holdMs`, the idle read's gathering time.
struct SettingsHold {
    qint64 sizeSeen = 0;
    int holdMs = 200;
};

// makeFolder, when given, runs before anything is written.
//
// Another program may write the file while the save runs. A file whose stamp changed since it was
// read or written is read and merged again before it is replaced; a write that lands after that
// last look is handed back by the rename (see IniFile::replace), and the keys it added or changed
// are put into a second write. A save whose every write meets another gives up for the moment and
// puts the other's last file back; what it took from the files its renames handed back and
// wrote nowhere yet is carried to the next save. Where the system cannot hand a file back, that
// last moment remains a window (the user guide's "Editing or syncing the file" says which).
SettingsStored storeSettings(const QString &path, const SettingsBase &base,
                             const NoteSettings &mine, const CarriedValues &carried = {},
                             const SettingsFolderMaker &makeFolder = {},
                             const QDateTime &now = QDateTime::currentDateTime(),
                             const SettingsStoreHooks &hooks = {}, const SettingsHold &hold = {});

// Where the file as it stood goes before the note's memo replaces someone else's: beside it,
// under a name that says what it is, "Pinlet (conflict 2026-12-13 101500).ini".
QString conflictCopyPath(const QString &file, const QDateTime &now);
