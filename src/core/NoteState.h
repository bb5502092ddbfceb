// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The state the note window, the settings window and the hot keys share, for the whole run.
// It starts zeroed, as the program does when it loads; the note window's creation fills in the
// keys and arms the first show.
struct NoteState {
    qint32 colorF = 0;     // background colour, ARGB bit for bit
    qint32 colorM = 0;     // text colour, ARGB bit for bit
    qint32 fontHeight = 0; // text size
    QString toggleNum;     // digit of the show/hide key, "1" to "5"
    std::array<QString, 5> keyStrs;
    std::array<quint16, 5> keyCodes{};
    bool firstShow = false; // the first-show sequence has not run yet
    bool widthDrag = false; // a Shift+middle-button width drag is under way
    float dragStartX = 0;
    float dragStartWidth = 0;
};
