#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where the note goes so that it is not lost off the screen after its place was read back.
// Only a note whose right edge passes the right edge of the last display in the list, or whose
// bottom passes the smallest work-area height, is moved: to 50 on that axis. A note above or
// left of the screen stays where it is.
QPoint keepOnScreen(const QRect &note, const QList<QRect> &workAreas);
