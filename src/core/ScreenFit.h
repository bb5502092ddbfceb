#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where the note goes so that it is not lost off the screen after its place was read back.
// Only a note whose right edge passes the right edge of the last display in the list, or whose
// bottom passes the smallest work-area height, is moved: to 50 on that axis. A note above or
// left of the screen stays where it is.
QPoint keepOnScreen(const QRect &note, const QList<QRect> &workAreas);

// Where a note goes that no display shows after keepOnScreen (a display that is gone, a place far
// off to the left or above): one whose rectangle overlaps no work area by at least 20 x 10 pixels
// moves to 50, 50 of the first display's work area; any other stays where it is.
QPoint bringIntoView(const QRect &note, const QList<QRect> &workAreas);
