// SPDX-License-Identifier: MIT
#pragma once

#include "NoteSettings.h"

#include <QList>

#include <array>
#include <optional>

// The rule by which a save shares the settings file with whoever else changes it (a text editor,
// a sync tool bringing another machine's copy): the note writes only what it changed since it
// last read or wrote the file, and everything else keeps what the file holds now.
struct SettingsMerge {
    // The keys the note writes; every other key keeps the file's value.
    SettingsKeys written;
    // The keys whose value in the file the note must take, since it did not change them.
    SettingsKeys taken;
    // Both sides changed the text to different memos: the file as it stands is copied aside
    // before the note's memo replaces it, so that neither is lost.
    bool textConflict = false;
    // What the file holds once the save is done.
    NoteSettings result;
};

// The values the note itself had in the file, key by key: the one it last took from the file (read
// at the start, or changed there by another program) and each one it has put on disk since,
// whether the save that wrote it ended well or gave up. A file another program built from an
// older copy of the note's file holds such values; they are the note's own, never that
// program's change, and a save writes over them. A key taken from the file again starts afresh,
// so that another machine that brings a value back to one it had before is still heard.
class OwnValues
{
public:
    // The file holds these values for `keys`, taken from it: each key's history starts with it.
    void restart(const NoteSettings &file, SettingsKeys keys);
    // The note put these values for `keys` on disk.
    void add(const NoteSettings &put, SettingsKeys keys);
    // The keys whose value in `file` is one of the note's own.
    SettingsKeys heldIn(const NoteSettings &file) const;

private:
    // How many values a key keeps: far more than one save ever meets, few enough that a memo of
    // many megabytes costs nothing (each is kept as a hash of its text).
    static constexpr qsizetype kKept = 64;
    std::array<QList<quint64>, 7> m_values; // per key, in the table's order; the newest last
};

struct SettingsBase {
    // What the file held when the note last read or wrote it; nothing when this run could not
    // read it (then only what the user changed is written).
    std::optional<NoteSettings> file;
    // What the note showed right after that read or write (the file's values put into range).
    NoteSettings note;
    // What the note itself had in the file: a value of these found there is not a change on
    // disk, however long ago the note had it.
    OwnValues own;
};

// mine: what the note shows now; disk: what the file holds now.
SettingsMerge mergeSettings(const SettingsBase &base, const NoteSettings &mine,
                            const NoteSettings &disk);
