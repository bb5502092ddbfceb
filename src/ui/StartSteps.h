// SPDX-License-Identifier: MIT
#pragma once

class QEvent;
class QObject;

// The steps of a start as they happen, told through the logging category pinlet.startup
// (QT_LOGGING_RULES="pinlet.startup.debug=true"; bench/start_steps.sh reads them): the application
// made, then the note window's first show, expose and paint, and the information box's first
// show. Each line holds the wall clock in microseconds since the epoch, which the bench sets
// against the moment it started the program, and the CPU time the process has taken. With the
// category off (as always but in the bench) it costs one test of a flag per event.
class StartSteps
{
public:
    StartSteps(); // tells the application's step
    // Called with every event the application delivers, before it is handled.
    void seen(const QObject *receiver, const QEvent *event)
    {
        if (m_watching)
            look(receiver, event);
    }

private:
    enum Step { NoteShown = 1, NoteExposed = 2, NotePainted = 4, BoxShown = 8, AllSteps = 15 };
    void look(const QObject *receiver, const QEvent *event);
    void tell(Step step, const char *what);
    static void say(const char *what);

    bool m_watching = false;
    int m_told = 0;
};
