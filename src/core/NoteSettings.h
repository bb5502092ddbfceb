// SPDX-License-Identifier: MIT
#pragma once

#include "IniDocument.h"

#include <QFlags>
#include <QString>
#include <QtGlobal>

// The seven values the settings file keeps, with the defaults a missing file gives. Where each
// lies in the file and how it is read and written is one row of NoteSettings.cpp's table.
struct NoteSettings {
    int top = 100;
    int left = 100;
    int width = 200;
    QString text = QStringLiteral("文字テスト");
    qint32 colorF = qint32(0xFFFFFF00); // opaque yellow, -256
    qint32 colorM = qint32(0xFF000000); // opaque black, -16777216
    qint32 height = 15;                 // text size, stored as read (not clamped)

    bool operator==(const NoteSettings &) const = default;
};

// Each of the seven values, in the order they are written: one flag per row of the table.
enum class SettingsKey {
    Top = 0x01,
    Left = 0x02,
    Text = 0x04,
    Width = 0x08,
    ColorF = 0x10,
    ColorM = 0x20,
    Height = 0x40,
};
Q_DECLARE_FLAGS(SettingsKeys, SettingsKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(SettingsKeys)

namespace NoteSettingsFile
{
inline const QString fileName = QStringLiteral("Pinlet.ini");
// Every key of the table.
extern const SettingsKeys allKeys;

// Each key on its own: a missing or malformed value gives that key's default.
NoteSettings read(const IniDocument &document);
// Writes the keys given (all seven unless told), in the order top, left, text, width, colorF,
// colorM, height. A key whose line already says that value, as the note would write it, is left
// alone; the result is the keys whose lines changed.
SettingsKeys write(IniDocument &document, const NoteSettings &settings,
                   SettingsKeys keys = allKeys);
// The keys whose values differ.
SettingsKeys differences(const NoteSettings &a, const NoteSettings &b);
// a with the keys given taken from b.
NoteSettings withKeys(NoteSettings a, const NoteSettings &b, SettingsKeys keys);
} // namespace NoteSettingsFile
