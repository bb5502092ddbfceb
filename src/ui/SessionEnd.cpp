// SPDX-License-Identifier: MIT
#include "SessionEnd.h"

#include "NoteRescue.h"
#include "NoteWindow.h"

#include <QGuiApplication>
#include <QSessionManager>

void saveAtSessionEnd(QGuiApplication *app, NoteWindow *noteWindow, RescueFiles *rescueFiles)
{
    const auto saveOrRescue = [noteWindow, rescueFiles] {
        noteWindow->saveIfChanged();
        rescueWhatIsUnsaved(*noteWindow, *rescueFiles);
    };
    // With the note window as context, both connections end when it is destroyed; the session
    // manager argument goes unused.
    QObject::connect(app, &QGuiApplication::commitDataRequest, noteWindow,
                     [saveOrRescue](QSessionManager &) { saveOrRescue(); });
    // Quitting runs the same save again, writing only what changed since.
    QObject::connect(app, &QCoreApplication::aboutToQuit, noteWindow, saveOrRescue);
}
