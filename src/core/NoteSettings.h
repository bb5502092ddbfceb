#pragma once

#include "IniDocument.h"

#include <QString>
#include <QtGlobal>

// The seven values the settings file keeps, with the defaults a missing file gives.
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

namespace NoteSettingsFile
{
inline const QString fileName = QStringLiteral("Pinlet.ini");

// Each key on its own: a missing or malformed value gives that key's default.
NoteSettings read(const IniDocument &document);
// Writes the seven keys, in the order top, left, text, width, colorF, colorM, height.
void write(IniDocument &document, const NoteSettings &settings);
} // namespace NoteSettingsFile
