// SPDX-License-Identifier: MIT
#include "SaveOnAbruptExit.h"

#include "NoteRescue.h"
#include "NoteWindow.h"

#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcAbruptExit, "pinlet.exit")

namespace
{
// exit() hands its handlers nothing, so the one handler finds the object that main owns here:
// set while that object lives, taken once by the handler (a second exit() from inside the save
// must not save again).
std::atomic<SaveOnAbruptExit *> armed{nullptr};
} // namespace

SaveOnAbruptExit::SaveOnAbruptExit(NoteWindow &noteWindow, RescueFiles &rescueFiles)
    : m_noteWindow(noteWindow), m_rescueFiles(rescueFiles)
{
    static const bool registered = std::atexit(saveBeforeTheEnd) == 0;
    if (!registered) {
        qCWarning(lcAbruptExit, "No exit handler could be registered: an abrupt end will not save");
        return;
    }
    armed.store(this);
}

SaveOnAbruptExit::~SaveOnAbruptExit()
{
    SaveOnAbruptExit *self = this;
    armed.compare_exchange_strong(self, nullptr);
}

void SaveOnAbruptExit::saveBeforeTheEnd()
{
    if (SaveOnAbruptExit *owner = armed.exchange(nullptr))
        owner->save();
}

void SaveOnAbruptExit::save()
{
    if (QThread::currentThread() != m_noteWindow.thread())
        return;
    qCInfo(lcAbruptExit, "The program is ending without a close; saving the note first");
    // The settings come from the widgets' own records (text, place, width, colours); nothing
    // here talks to the display, which may be gone: what the file held is not taken back into
    // the note, whose moves would reach it.
    m_noteWindow.saveBeforeTheEnd();
    rescueWhatIsUnsaved(m_noteWindow, m_rescueFiles);
}
