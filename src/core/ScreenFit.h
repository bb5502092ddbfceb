// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Whether one display's work area holds the whole note.
bool isHeldWhole(const QRect &note, const QList<QRect> &workAreas);

// Whether a display shows enough of the note to see it and take it with the mouse: at least
// 20 x 10 pixels of it on one work area.
bool isSeen(const QRect &note, const QList<QRect> &workAreas);

// Where the note goes so that it is not lost off the screen after its place was read back.
// Only a note whose right edge passes the right edge of the last display in the list, or whose
// bottom passes the smallest work-area height, is moved: to 50 on that axis. A note above or
// left of the screen stays where it is.
QPoint keepOnScreen(const QRect &note, const QList<QRect> &workAreas);

// Where a note goes that no display shows after keepOnScreen (a display that is gone, a place far
// off to the left or above): one that no display sees (isSeen) moves to 50, 50 of the first
// display's work area; any other stays where it is.
QPoint bringIntoView(const QRect &note, const QList<QRect> &workAreas);

// Where the note goes when its place was read back or the displays changed. A note that one
// display holds whole stays where the user put it, whatever the layout: keepOnScreen knows only
// one display and would move it off a display that is there (a primary display on the right,
// displays stacked, displays of unequal heights). Any other note goes through keepOnScreen, then
// bringIntoView.
QPoint fitOnScreens(const QRect &note, const QList<QRect> &workAreas);
