// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

// The running program and the others: what a start needs to hand over to a note or start one.

// Whether the program with the id `pid` still runs (a note just started, not yet up).
bool programRuns(qint64 pid);

// The running program's file, as a path a new program can be started from, also where its
// folder's name does not decode.
QString startableProgramPath();
