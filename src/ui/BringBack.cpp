// SPDX-License-Identifier: MIT
#include "BringBack.h"

#include "core/ScreenFit.h"
#include "platform/Foreground.h"
#include "platform/PlatformChoice.h"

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
const char minimisedMark[] = "pinletMinimised";

void bringIntoReach(QWidget *window)
{
    // Where the platform neither says nor sets where a window is (Wayland), the compositor
    // places it.
    if (!windowPlacesKnown())
        return;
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
    // Wayland has no way back from minimised and no raise: a window that is not active is
    // mapped anew, which the compositor shows restored and in front.
    if (!windowPlacesKnown() && window->isVisible() && !window->isActiveWindow())
        window->hide();
    window->setProperty(minimisedMark, QVariant());
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    bringIntoReach(window);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    // Where the system keeps the keys with the program the user works in, they are asked for.
    takeForeground(window->winId());
}

void minimise(QWidget *window)
{
    if (!windowPlacesKnown())
        window->setProperty(minimisedMark, true);
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

bool isMinimised(const QWidget *window)
{
    return window->isMinimized() ||
           (window->property(minimisedMark).toBool() && !window->isActiveWindow());
}
