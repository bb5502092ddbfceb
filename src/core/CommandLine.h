// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What a running note can be asked to do from outside: by a second start from its folder or by
// the command line.
enum class NoteCommand { Show, Hide, Toggle, Close };

// The words of the channel between a start and the running note, one a line.
QByteArray noteCommandWord(NoteCommand command);
std::optional<NoteCommand> noteCommandFromWord(const QByteArray &word);
// Asks only whether the note answers: a note just started is up once it does.
QByteArray notePingWord();

// The running note's answer, one line: done, a word it does not know, or a failure and its reason.
// A close is first answered "closing" at once, then with its outcome once the note has saved: a
// start tells a note that is saving from one that does not answer at all.
struct NoteAnswer {
    enum class Kind { Done, Unknown, Failed, Closing };
    Kind kind = Kind::Done;
    QString reason; // for Failed
};
QByteArray noteAnswerLine(const NoteAnswer &answer); // with its line feed
std::optional<NoteAnswer> noteAnswerFromLine(const QByteArray &line);

// The program's command line.
struct CommandLine {
    enum class Kind {
        Start,   // no arguments: run the note, or bring up the one running from this folder
        Command, // --show, --hide, --toggle or --close
        Help,    // --help
        Error,   // anything else: `error` says what
    };
    Kind kind = Kind::Start;
    NoteCommand command = NoteCommand::Show;
    QString error;
    // Qt's own options with their values (-session ID from a session manager, -display, …), in
    // their order: left on the command line for Qt to read.
    QStringList qtOptions;
};

// The program's exit codes on the command line.
namespace ExitCode
{
constexpr int done = 0;         // the running note did it, or a started note answers
constexpr int noNote = 1;       // --hide or --close with no note running on that settings file
constexpr int badArguments = 2; // an unknown or second argument
constexpr int unreachable = 3;  // a note runs on that settings file but cannot be reached
constexpr int closeFailed = 4;  // --close: the note could not save and stays open
constexpr int notStarted = 5;   // the note could not start (no display, folder or lock)
} // namespace ExitCode

// The arguments after the program's name.
CommandLine parseCommandLine(const QStringList &arguments);

// What --help prints.
QString commandLineHelp();
// The line --help ends with: where the note's settings file lies.
QString settingsFileHelp(const QString &shownPath);
