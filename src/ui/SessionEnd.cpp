// SPDX-License-Identifier: MIT
#include "SessionEnd.h"

#include "TForm1.h"

#include <QGuiApplication>
#include <QSessionManager>

void saveAtSessionEnd(QGuiApplication *app, TForm1 *noteWindow)
{
    QObject::connect(app, &QGuiApplication::commitDataRequest, noteWindow,
                     [noteWindow](QSessionManager &) { noteWindow->saveIfChanged(); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, noteWindow,
                     [noteWindow] { noteWindow->saveIfChanged(); });
}
