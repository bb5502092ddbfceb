// SPDX-License-Identifier: MIT
#include "SaveOnAbruptExit.h"

#include "TForm1.h"

#include <QLoggingCategory>
#include <QThread>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcAbruptExit, "pinlet.exit")

namespace
{

// Set while the note lives; read by the exit handler, on the note's thread only.
TForm1 *g_note = nullptr;

void saveBeforeTheEnd()
{
    TForm1 *form = g_note;
    g_note = nullptr; // once: a second exit() from inside the save must not save again
    if (!form || QThread::currentThread() != form->thread())
        return;
    qCInfo(lcAbruptExit, "The program is ending without a close; saving the note first");
    // The settings come from the widgets' own records (text, place, width, colours); nothing
    // here talks to the display, which may be gone: what the file held is not taken back into
    // the note, whose moves would reach it.
    form->saveBeforeTheEnd();
}

} // namespace

void saveOnAbruptExit(TForm1 *form)
{
    static const bool registered = std::atexit(saveBeforeTheEnd) == 0;
    if (!registered) {
        qCWarning(lcAbruptExit, "No exit handler could be registered: an abrupt end will not save");
        return;
    }
    g_note = form;
    QObject::connect(form, &QObject::destroyed, [form] {
        if (g_note == form)
            g_note = nullptr;
    });
}
