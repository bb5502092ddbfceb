#include "SessionEnd.h"

#include "TForm1.h"

#include <QGuiApplication>
#include <QSessionManager>

void saveAtSessionEnd(QGuiApplication *app, TForm1 *note)
{
    QObject::connect(app, &QGuiApplication::commitDataRequest, note,
                     [note](QSessionManager &) { note->saveIfChanged(); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, note, [note] { note->saveIfChanged(); });
}
