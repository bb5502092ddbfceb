// SPDX-License-Identifier: MIT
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

bool isHeldWhole(const QRect &note, const QList<QRect> &workAreas)
{
    // A place read from the file may lie anywhere in the 32-bit range: compared in 64 bits.
    const qint64 left = note.x(), top = note.y();
    const qint64 right = left + note.width(), bottom = top + note.height();
    for (const QRect &area : workAreas) {
        if (left >= area.x() && top >= area.y() && right <= qint64(area.x()) + area.width() &&
            bottom <= qint64(area.y()) + area.height())
            return true;
    }
    return false;
}

bool isSeen(const QRect &note, const QList<QRect> &workAreas)
{
    const qint64 kSeenWidth = 20;
    const qint64 kSeenHeight = 10;
    const qint64 left = note.x(), top = note.y();
    const qint64 right = left + note.width(), bottom = top + note.height();
    for (const QRect &area : workAreas) {
        const qint64 seenWidth = std::min<qint64>(right, qint64(area.x()) + area.width()) -
                                 std::max<qint64>(left, area.x());
        const qint64 seenHeight = std::min<qint64>(bottom, qint64(area.y()) + area.height()) -
                                  std::max<qint64>(top, area.y());
        if (seenWidth >= kSeenWidth && seenHeight >= kSeenHeight)
            return true;
    }
    return false;
}

QPoint bringIntoView(const QRect &note, const QList<QRect> &workAreas)
{
    if (workAreas.isEmpty() || isSeen(note, workAreas))
        return note.topLeft();
    return workAreas.first().topLeft() + QPoint(50, 50);
}

QPoint fitOnScreens(const QRect &note, const QList<QRect> &workAreas)
{
    if (workAreas.isEmpty() || isHeldWhole(note, workAreas))
        return note.topLeft();
    QRect checked = note;
    checked.moveTopLeft(keepOnScreen(note, workAreas));
    return bringIntoView(checked, workAreas);
}
