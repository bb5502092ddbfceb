#pragma once

#include <QString>

#include <optional>

class NoteChannel;

// The command line: --show, --hide, --toggle and --close act on the note running from this
// program's folder, --help prints what they do. Returns the exit code, or nothing for a plain
// start. Needs no display: only --show and --toggle with no note running start one, as a program
// of its own.
std::optional<int> runCommandLine(int argc, char **argv);

// A plain start, once the application exists: nothing when this program is to be the note of
// its folder; else the exit code, the note of this folder already running and brought up (shown,
// raised, activated) instead.
std::optional<int> handOverToRunningNote(NoteChannel &channel);

// The settings file of this program's note (see platform/SettingsLocation.h for where it lies).
QString noteSettingsPath();
