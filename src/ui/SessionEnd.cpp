// SPDX-License-Identifier: MIT
#include "SessionEnd.h"

#include "NoteWindow.h"

#include <QGuiApplication>
#include <QSessionManager>

void saveAtSessionEnd(QGuiApplication *app, NoteWindow *noteWindow)
{
    QObject::connect(app, &QGuiApplication::commitDataRequest, noteWindow,
                     [noteWindow](QSessionManager &) { noteWindow->saveIfChanged(); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, noteWindow,
                     [noteWindow] { noteWindow->saveIfChanged(); });
}
