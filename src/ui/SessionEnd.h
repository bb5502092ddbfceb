// SPDX-License-Identifier: MIT
#pragma once

class QGuiApplication;
class NoteWindow;
class RescueFiles;

// The end of the desktop session. The session manager asks for the data to be saved also for
// session saves that are not a log-out, and a modal box inside that request would hold up the
// whole desktop: the note saves there without closing and without a box, and what it cannot save
// goes to its rescue file. It ends when the application is told to quit, saving once more if
// anything changed since, with the same rescue.
void saveAtSessionEnd(QGuiApplication *app, NoteWindow *noteWindow, RescueFiles *rescueFiles);
