#include "BringBack.h"

#include "platform/PlatformChoice.h"

#include <QWidget>

namespace
{
const char minimisedMark[] = "pinletMinimised";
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
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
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
