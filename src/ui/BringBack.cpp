#include "BringBack.h"

#include "core/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QList<QRect> displayWorkAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

namespace
{
void bringIntoReach(QWidget *window)
{
    const QList<QRect> workAreas = displayWorkAreas();
    // The frame counts: it is what the user takes hold of.
    const QRect frame = window->frameGeometry();
    if (workAreas.isEmpty() || isSeen(frame, workAreas))
        return;
    window->move(fitOnScreens(frame, workAreas));
}
} // namespace

void bringBack(QWidget *window)
{
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    bringIntoReach(window);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
}
