// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

class NoteChannel;

// The command line: --show, --hide, --toggle and --close act on the note running on this
// program's settings file, --help prints what they do. Returns the exit code, or nothing for a
// plain start. Needs no display: only --show and --toggle with no note running start one, as a
// program of its own.
std::optional<int> runCommandLine(int argc, char **argv);

// A plain start, before the application (and its display) exists: nothing when this program is
// to be the note of its settings file, holding its lock; else the exit code, the note of that
// file already running and brought up (shown, raised, activated) instead, or the reason this
// start cannot be the note printed.
std::optional<int> handOverToRunningNote(NoteChannel &channel);

// Once the application exists: the note listens for later starts (it says why where it cannot).
void listenForStarts(NoteChannel &channel);

// While the application is being made: a display that cannot be opened ends the start with the
// reason and the exit code of a note that did not come up, not with an abort.
void exitWhenTheDisplayFails(bool on);

// The note's warnings, at most a megabyte in a run: a note started by a command writes them into
// a file that lasts.
void capWarnings();

// The settings file of this program's note (see platform/SettingsLocation.h for where it lies).
QString noteSettingsPath();
