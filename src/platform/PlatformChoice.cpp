// SPDX-License-Identifier: MIT
#include "PlatformChoice.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

void choosePlatformBeforeStart()
{
#ifdef Q_OS_WIN
    // Windows has one platform, Qt's own default; naming another leaves the note none to start on.
    return;
#endif
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // Qt tries each in turn: without a reachable X server (no XWayland) the note still starts.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

bool inWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool windowPlacesKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
