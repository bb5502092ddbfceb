#include "ScreenFit.h"

#include <algorithm>

QPoint keepOnScreen(const QRect &note, const QList<QRect> &workAreas)
{
    QPoint place = note.topLeft();
    if (workAreas.isEmpty())
        return place;

    // The right edge of the last display in the list, not the largest: with a display left of
    // the first one listed last, a note on the first display is pulled back to 50.
    const QRect &last = workAreas.last();
    const qint64 rightEdge = qint64(last.x()) + last.width();
    int minHeight = workAreas.first().height();
    for (const QRect &area : workAreas)
        minHeight = std::min(minHeight, area.height());

    if (qint64(note.x()) + note.width() > rightEdge)
        place.setX(50);
    // The bottom is compared with a height, not with a work area's bottom coordinate.
    if (qint64(note.y()) + note.height() > minHeight)
        place.setY(50);
    return place;
}
