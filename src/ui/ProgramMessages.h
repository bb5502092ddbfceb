// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <mutex>
#include <optional>

// The program's messages (warnings, Qt's own included), while an object of this class lives: at
// most a megabyte in a run, since a note started by a command writes them into a file that lasts;
// and a fatal one while the display is being opened ends the start with the reason and an exit
// code, not with an abort. One object at a time, owned where the program starts.
class ProgramMessages
{
public:
    ProgramMessages();
    ~ProgramMessages();
    ProgramMessages(const ProgramMessages &) = delete;
    ProgramMessages &operator=(const ProgramMessages &) = delete;

    // While the application is being made: a display that cannot be opened ends the program with
    // this exit code; nothing afterwards.
    void endOnFatal(std::optional<int> exitCode);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void take(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex; // messages come from every thread
    qint64 m_written = 0;
    std::optional<int> m_fatalExitCode;
};
