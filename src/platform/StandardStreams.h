// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdio>

// Whether the program's error stream is a terminal (a console on Windows), which someone reads: a
// start typed in a shell says there why it cannot go on, while one from the desktop's menu, from
// Explorer or from a script has nobody reading it.
bool errorStreamIsTerminal();

// Writes text to stdout or stderr, flushed: into a Windows console as its characters, whatever
// the console's code page; anywhere else in the locale's encoding.
void writeToStream(std::FILE *stream, const QString &text);

// Keeps this program's own standard streams from the programs it starts, which get only the
// streams they are given: a script that reads this command's output is not kept waiting until
// the note it started ends.
void keepStandardStreamsFromChildren();
