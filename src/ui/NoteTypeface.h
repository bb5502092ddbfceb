// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The typeface of the note and of every window: a Japanese UI font with Latin letters of its own,
// so that one CJK font is all the program loads.
inline QString noteTypeface()
{
    return QStringLiteral("BIZ UDPGothic");
}
