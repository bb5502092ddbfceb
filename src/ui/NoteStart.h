// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

class NoteChannel;
class ProgramMessages;

// How a start or a command ended: its exit code and, where it could not do what it was asked, why
// (already said on the error stream; empty where nothing is to be shown).
struct StartEnd {
    int exitCode = 0;
    QString failure;
};

// The command line: --show, --hide, --toggle and --close act on the note running on this
// program's settings file, --help prints what they do. Returns how it ended, or nothing for a
// plain start. Needs no display: only --show and --toggle with no note running start one, as a
// program of its own.
std::optional<StartEnd> runCommandLine(int argc, char **argv);

// A plain start, before the application (and its display) exists: nothing when this program is
// to be the note of its settings file, holding its lock; else how it ended, the note of that
// file already running and brought up (shown, raised, activated) instead, or the reason this
// start cannot be the note.
std::optional<StartEnd> handOverToRunningNote(NoteChannel &channel);

// A start that could not go on says why in the general error box as well, unless its error
// stream is a terminal, where the user has read it already, or PINLET_NO_START_BOX is set in its
// environment, as scripts and tests that read the stream set it. Then it returns the exit code.
// A note started by a command has it set: the command is the one to say why.
bool startFailureBoxWanted();
int endStart(int argc, char **argv, const StartEnd &end, ProgramMessages &messages);

// Once the application exists: the note listens for later starts (it says why where it cannot).
void listenForStarts(NoteChannel &channel);

// The settings file of this program's note (see platform/SettingsLocation.h for where it lies).
QString noteSettingsPath();
