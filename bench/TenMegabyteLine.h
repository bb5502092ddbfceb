// SPDX-License-Identifier: MIT
#pragma once

// What the long-line benchmarks type into: ten megabytes of ordinary words in one line, as a
// log or a document pasted by mistake, and the note's edit showing it as the note does.

#include "noteedit/NoteEdit.h"

#include <QFont>
#include <QString>

inline QString tenMegabyteLine()
{
    QString line;
    const QString words = QStringLiteral("the quick brown fox 文字テスト jumps over the lazy dog ");
    while (line.size() < 10'000'000 / 2) // UTF-16: two bytes a character
        line += words;
    line.truncate(10'000'000 / 2);
    return line;
}

// The note's edit in the note's typeface and size, shown and with the keyboard.
inline void showAsTheNote(NoteEdit &note)
{
    QFont font(QStringLiteral("BIZ UDPGothic"));
    font.setPixelSize(15);
    note.setFont(font);
    note.resize(200, 25);
    note.show();
    note.setFocus();
}
