#include "NoteStart.h"

#include "core/CommandLine.h"
#include "platform/NoteChannel.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsLocation.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace
{
void say(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}
} // namespace

QString noteSettingsPath()
{
    // The same path the note reads and writes, so that the note's identity follows its file.
    return settingsLocation().path;
}

std::optional<int> runCommandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.kind) {
    case CommandLine::Kind::Start:
        return std::nullopt;
    case CommandLine::Kind::Help:
        say(stdout, commandLineHelp() + settingsFileHelp(settingsLocation().shownAs));
        return ExitCode::done;
    case CommandLine::Kind::Error:
        say(stderr, QStringLiteral("Pinlet: %1\n\n").arg(line.error) + commandLineHelp());
        return ExitCode::badArguments;
    case CommandLine::Kind::Command:
        break;
    }

    int noArguments = 1;
    QCoreApplication app(noArguments, argv);
    NoteChannel channel(noteSettingsPath());
    const QString folder = programFolder().shownAs;
    switch (channel.send(line.command)) {
    case NoteChannel::Sent::Done:
        return ExitCode::done;
    case NoteChannel::Sent::Unreachable:
        say(stderr, QStringLiteral("Pinlet: the note of %1 did not answer\n").arg(folder));
        return ExitCode::unreachable;
    case NoteChannel::Sent::NoNote:
        break;
    }
    if (line.command == NoteCommand::Hide || line.command == NoteCommand::Close) {
        say(stderr,
            QStringLiteral("Pinlet: no note is running from %1; nothing done\n").arg(folder));
        return ExitCode::noNote;
    }
    // The note outlives this command: it holds none of the caller's streams, so that a caller
    // waiting for the command's output is not kept waiting for the note's end.
    QProcess note;
    note.setProgram(QCoreApplication::applicationFilePath());
    note.setArguments(line.qtOptions); // -display and the like are meant for the note
    note.setWorkingDirectory(folder);
    note.setStandardInputFile(QProcess::nullDevice());
    note.setStandardOutputFile(QProcess::nullDevice());
    note.setStandardErrorFile(QProcess::nullDevice());
    if (!note.startDetached()) {
        say(stderr, QStringLiteral("Pinlet: could not start the note of %1\n").arg(folder));
        return ExitCode::unreachable;
    }
    return ExitCode::done;
}

std::optional<int> handOverToRunningNote(NoteChannel &channel)
{
    // The note may end between the two looks: look again, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (channel.claim()) {
        case NoteChannel::Claim::Ours:
            return std::nullopt;
        case NoteChannel::Claim::Unavailable:
            say(stderr, QStringLiteral("Pinlet: the user's runtime folder is not private; "
                                       "starts and the command line cannot reach this note\n"));
            return std::nullopt;
        case NoteChannel::Claim::Running:
            if (channel.send(NoteCommand::Show) == NoteChannel::Sent::Done)
                return ExitCode::done;
            break;
        }
    }
    say(stderr, QStringLiteral("Pinlet: the note of this folder runs but does not answer\n"));
    return ExitCode::unreachable;
}
