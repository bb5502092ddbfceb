// SPDX-License-Identifier: MIT
#include "SettingsMerge.h"

#include <QHashFunctions>

#include <bit>
#include <cstddef>

using NoteSettingsFile::differences;

namespace
{

constexpr SettingsKey kKeys[] = {SettingsKey::Top,   SettingsKey::Left,   SettingsKey::Text,
                                 SettingsKey::Width, SettingsKey::ColorF, SettingsKey::ColorM,
                                 SettingsKey::Height};

// One value of `key` as the history keeps it: a number as it is, the text as a hash with its
// length.
quint64 valueOf(SettingsKey key, const NoteSettings &settings)
{
    switch (key) {
    case SettingsKey::Top:
        return quint32(settings.top);
    case SettingsKey::Left:
        return quint32(settings.left);
    case SettingsKey::Width:
        return quint32(settings.width);
    case SettingsKey::ColorF:
        return quint32(settings.colorF);
    case SettingsKey::ColorM:
        return quint32(settings.colorM);
    case SettingsKey::Height:
        return quint32(settings.height);
    case SettingsKey::Text:
        break;
    }
    return quint64(qHash(settings.text, 0)) ^ (quint64(settings.text.size()) << 32);
}

std::size_t indexOf(SettingsKey key)
{
    return std::size_t(std::countr_zero(unsigned(key)));
}

} // namespace

void OwnValues::restart(const NoteSettings &file, SettingsKeys keys)
{
    for (const SettingsKey key : kKeys) {
        if (keys.testFlag(key))
            m_values[indexOf(key)] = {valueOf(key, file)};
    }
}

void OwnValues::add(const NoteSettings &put, SettingsKeys keys)
{
    for (const SettingsKey key : kKeys) {
        if (!keys.testFlag(key))
            continue;
        QList<quint64> &values = m_values[indexOf(key)];
        const quint64 value = valueOf(key, put);
        values.removeOne(value);
        values.append(value);
        if (values.size() > kKept)
            values.removeFirst();
    }
}

SettingsKeys OwnValues::heldIn(const NoteSettings &file) const
{
    SettingsKeys keys;
    for (const SettingsKey key : kKeys) {
        if (m_values[indexOf(key)].contains(valueOf(key, file)))
            keys |= key;
    }
    return keys;
}

SettingsMerge mergeSettings(const SettingsBase &base, const NoteSettings &mine,
                            const NoteSettings &disk)
{
    const SettingsKeys userChanged = differences(mine, base.note);
    // With the file unread, whatever it holds now may be someone else's. A value the note itself
    // had there is no change of another program's: a copy of the note's older file, brought back.
    const SettingsKeys diskChanged = base.file
                                         ? differences(disk, *base.file) & ~base.own.heldIn(disk)
                                         : NoteSettingsFile::allKeys;
    // Where the file holds the note's own value, the note writes what it shows: that covers a
    // value it put into range (a width of 5000 shown as 1000, a text size of 5 as 10) and an
    // older value of its own, unless another program changed the key meanwhile.
    const SettingsKeys notChangedOnDisk = NoteSettingsFile::allKeys & ~diskChanged;

    SettingsMerge merge;
    merge.written = (userChanged | notChangedOnDisk) & differences(mine, disk);
    merge.taken = differences(mine, disk) & ~merge.written;
    merge.textConflict =
        merge.written.testFlag(SettingsKey::Text) && diskChanged.testFlag(SettingsKey::Text);
    merge.result = NoteSettingsFile::withKeys(disk, mine, merge.written);
    return merge;
}
