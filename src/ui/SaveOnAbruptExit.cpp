// SPDX-License-Identifier: MIT
#include "SaveOnAbruptExit.h"

#include "NoteWindow.h"

#include <QLoggingCategory>
#include <QThread>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcAbruptExit, "pinlet.exit")

namespace
{

// Set while the note lives; read by the exit handler, on the note's thread only.
NoteWindow *g_note = nullptr;

void saveBeforeTheEnd()
{
    NoteWindow *noteWindow = g_note;
    g_note = nullptr; // once: a second exit() from inside the save must not save again
    if (!noteWindow || QThread::currentThread() != noteWindow->thread())
        return;
    qCInfo(lcAbruptExit, "The program is ending without a close; saving the note first");
    // The settings come from the widgets' own records (text, place, width, colours); nothing
    // here talks to the display, which may be gone: what the file held is not taken back into
    // the note, whose moves would reach it.
    noteWindow->saveBeforeTheEnd();
}

} // namespace

void saveOnAbruptExit(NoteWindow *noteWindow)
{
    static const bool registered = std::atexit(saveBeforeTheEnd) == 0;
    if (!registered) {
        qCWarning(lcAbruptExit, "No exit handler could be registered: an abrupt end will not save");
        return;
    }
    g_note = noteWindow;
    QObject::connect(noteWindow, &QObject::destroyed, [noteWindow] {
        if (g_note == noteWindow)
            g_note = nullptr;
    });
}
