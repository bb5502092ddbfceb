#pragma once

#include <functional>

class QObject;

// Requests from outside to end the program that do not come as a window's close: on Unix the
// signals SIGTERM, SIGHUP and SIGINT. Each one calls closeNote on the event loop, never inside
// the signal handler. Elsewhere this does nothing.
void watchCloseRequests(QObject *owner, std::function<void()> closeNote);
