// SPDX-License-Identifier: MIT
#pragma once

class NoteWindow;
class RescueFiles;

// An ending that takes neither the close nor the quit: when the X server goes away (a crashed
// session, a killed display), Qt's xcb plugin, and Xlib for the key-state connection, end the
// program at once with exit(1). While an object of this class lives, a handler run by exit()
// saves what changed since the last save then, the file alone, nothing that would reach the
// display; what it cannot save goes to the note's rescue file. It does nothing once the object is
// gone (a normal end has saved through the close), nor on another thread than the note's.
// One object at a time, owned where the program starts.
class SaveOnAbruptExit
{
public:
    SaveOnAbruptExit(NoteWindow &noteWindow, RescueFiles &rescueFiles);
    ~SaveOnAbruptExit();
    SaveOnAbruptExit(const SaveOnAbruptExit &) = delete;
    SaveOnAbruptExit &operator=(const SaveOnAbruptExit &) = delete;

private:
    static void saveBeforeTheEnd();
    void save();

    NoteWindow &m_noteWindow;
    RescueFiles &m_rescueFiles;
};
