// SPDX-License-Identifier: MIT
#pragma once

#include "NoteSettings.h"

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

struct SettingsBase {
    // What the file held when the note last read or wrote it; nothing when this run could not
    // read it (then only what the user changed is written).
    std::optional<NoteSettings> file;
    // What the note showed right after that read or write (the file's values put into range).
    NoteSettings note;
};

// mine: what the note shows now; disk: what the file holds now.
SettingsMerge mergeSettings(const SettingsBase &base, const NoteSettings &mine,
                            const NoteSettings &disk);
