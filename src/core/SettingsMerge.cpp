// SPDX-License-Identifier: MIT
#include "SettingsMerge.h"

using NoteSettingsFile::differences;

SettingsMerge mergeSettings(const SettingsBase &base, const NoteSettings &mine,
                            const NoteSettings &disk)
{
    const SettingsKeys userChanged = differences(mine, base.note);
    // With the file unread, whatever it holds now may be someone else's.
    const SettingsKeys diskChanged =
        base.file ? differences(disk, *base.file) : NoteSettingsFile::allKeys;
    // A value the note put into range (a width of 5000 shown as 1000, a text size of 5 as 10) is
    // written back too, unless the file's value was changed meanwhile.
    const SettingsKeys putInRange =
        base.file ? differences(mine, *base.file) & ~diskChanged : SettingsKeys();

    SettingsMerge merge;
    merge.written = (userChanged | putInRange) & differences(mine, disk);
    merge.taken = differences(mine, disk) & ~merge.written;
    merge.textConflict =
        merge.written.testFlag(SettingsKey::Text) && diskChanged.testFlag(SettingsKey::Text);
    merge.result = NoteSettingsFile::withKeys(disk, mine, merge.written);
    return merge;
}
