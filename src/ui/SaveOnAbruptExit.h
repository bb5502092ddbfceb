// SPDX-License-Identifier: MIT
#pragma once

class NoteWindow;

// An ending that takes neither the close nor the quit: when the X server goes away (a crashed
// session, a killed display), Qt's xcb plugin, and Xlib for the key-state connection, end the
// program at once with exit(1). A handler run by exit() saves what changed since the last save
// then: the file alone, nothing that would reach the display. It does nothing once the note is
// gone (a normal end has saved through the close), nor on another thread than the note's.
void saveOnAbruptExit(NoteWindow *noteWindow);
