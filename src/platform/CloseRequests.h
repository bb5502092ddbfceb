// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QObject;

// Requests from outside to end the program that do not come as a window's close: on Unix the
// signals SIGTERM, SIGHUP, SIGINT and SIGQUIT. Each one calls closeNote on the event loop, never
// inside the signal handler. Called once in a run (a second call is refused with a warning).
// Elsewhere this does nothing.
// (SIGPIPE is ignored from the program's start, see main.cpp: a peer gone from a pipe or socket
// is an error to handle where it happens, never a reason to end the note unsaved.)
void watchCloseRequests(QObject *owner, std::function<void()> closeNote);
