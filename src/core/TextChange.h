// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The part of a text that one edit replaced: at position, removedLength code units of the old
// text gave way to insertedLength code units of the new one. Found from the two texts alone, by
// the longest common start and end, so that it holds for every kind of edit (typing, undo, a
// paste, an input method's commit) and never splits a surrogate pair.
struct TextChange {
    qsizetype position = 0;
    qsizetype removedLength = 0;
    qsizetype insertedLength = 0;

    bool isEmpty() const { return removedLength == 0 && insertedLength == 0; }
    bool operator==(const TextChange &) const = default;
};

TextChange textChange(const QString &before, const QString &after);
