#include "NoteStart.h"

#include "core/CommandLine.h"
#include "platform/ChannelPlace.h"
#include "platform/NoteChannel.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsLocation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <cstdio>

namespace
{
// How long a note started from the command line may take to answer: a start on a busy machine,
// or under a sanitizer, takes seconds.
constexpr int kStartTimeout = 10000;

void say(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

QString noteSettingsShownAs()
{
    return settingsLocation().shownAs;
}

// The first line with something on it, of what a program wrote to its error stream.
QString firstErrorLine(QFile &errors)
{
    errors.seek(0);
    while (!errors.atEnd()) {
        const QString line = QString::fromLocal8Bit(errors.readLine(4096)).trimmed();
        if (!line.isEmpty())
            return line;
    }
    return QStringLiteral("it wrote nothing");
}

// Starts the note of this folder, as a program of its own, and waits until it answers.
int startNote(NoteChannel &channel, const QString &folder, const QStringList &qtOptions)
{
    // The note outlives this command: it holds none of the caller's streams, so that a caller
    // waiting for the command's output is not kept waiting for the note's end. Its error stream
    // goes to a file of ours, to tell why when it does not come up.
    QTemporaryFile errors(QDir::tempPath() + QStringLiteral("/pinlet-start-errors-XXXXXX"));
    if (!errors.open()) {
        say(stderr, QStringLiteral("Pinlet: cannot make a file for the note's errors: %1\n")
                        .arg(errors.errorString()));
        return ExitCode::notStarted;
    }
    QProcess note;
    note.setProgram(startableProgramPath());
    note.setArguments(qtOptions); // -display and the like are meant for the note
    // The note finds its folder from its own program file, not from where it is started; the
    // root is a folder every start can change into, whatever bytes the note's folder is named in.
    note.setWorkingDirectory(QDir::rootPath());
    note.setStandardInputFile(QProcess::nullDevice());
    note.setStandardOutputFile(QProcess::nullDevice());
    note.setStandardErrorFile(errors.fileName());
    qint64 pid = 0;
    if (!note.startDetached(&pid)) {
        say(stderr, QStringLiteral("Pinlet: could not start the note of %1: %2\n")
                        .arg(folder, note.errorString()));
        return ExitCode::notStarted;
    }
    const QDeadlineTimer deadline(kStartTimeout);
    for (;;) {
        switch (channel.ping()) {
        case NoteChannel::Sent::Done:
            return ExitCode::done;
        case NoteChannel::Sent::NoChannel:
            // It is up all the same; only later starts cannot reach it.
            say(stderr, QStringLiteral("Pinlet: %1\n").arg(channel.errorString()));
            return ExitCode::done;
        case NoteChannel::Sent::Unreachable:
        case NoteChannel::Sent::NoNote:
        case NoteChannel::Sent::Failed:
            break;
        }
        if (!programRuns(pid)) {
            say(stderr, QStringLiteral("Pinlet: the note of %1 ended at its start: %2\n")
                            .arg(folder, firstErrorLine(errors)));
            return ExitCode::notStarted;
        }
        if (deadline.hasExpired()) {
            say(stderr, QStringLiteral("Pinlet: the note of %1 did not answer within %2 s: %3\n")
                            .arg(folder)
                            .arg(kStartTimeout / 1000)
                            .arg(firstErrorLine(errors)));
            return ExitCode::notStarted;
        }
        QThread::msleep(50);
    }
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
    case NoteChannel::Sent::Failed:
        say(stderr, QStringLiteral("Pinlet: the note of %1 did not close: %2\n")
                        .arg(folder, channel.errorString()));
        return ExitCode::closeFailed;
    case NoteChannel::Sent::Unreachable:
    case NoteChannel::Sent::NoChannel:
        say(stderr, QStringLiteral("Pinlet: the note of %1 cannot be reached: %2\n")
                        .arg(folder, channel.errorString()));
        return ExitCode::unreachable;
    case NoteChannel::Sent::NoNote:
        break;
    }
    if (line.command == NoteCommand::Hide || line.command == NoteCommand::Close) {
        say(stderr,
            QStringLiteral("Pinlet: no note is running from %1; nothing done\n").arg(folder));
        return ExitCode::noNote;
    }
    return startNote(channel, folder, line.qtOptions);
}

std::optional<int> handOverToRunningNote(NoteChannel &channel)
{
    // The note's lock lies beside its settings file from the start, so an installed program's
    // settings folder, else made at the first save, is made now: a lock taken elsewhere for want
    // of it would not be the one the next start finds.
    QString unmade;
    if (!makeSettingsFolder(noteSettingsPath(), &unmade))
        say(stderr, QStringLiteral("Pinlet: cannot make the settings folder %1\n").arg(unmade));
    // The note may end between the two looks: look again, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (channel.claim()) {
        case NoteChannel::Claim::Ours:
            return std::nullopt;
        case NoteChannel::Claim::Alone:
            say(stderr, QStringLiteral("Pinlet: starts and the command line cannot reach this "
                                       "note: %1\n")
                            .arg(channel.errorString()));
            return std::nullopt;
        case NoteChannel::Claim::Unavailable:
            say(stderr, QStringLiteral("Pinlet: no lock keeps a second note off this note's "
                                       "settings file: %1\n")
                            .arg(channel.errorString()));
            return std::nullopt;
        case NoteChannel::Claim::Running:
            switch (channel.send(NoteCommand::Show)) {
            case NoteChannel::Sent::Done:
                return ExitCode::done;
            case NoteChannel::Sent::NoNote:
                continue; // it ended meanwhile: this start may be the note
            case NoteChannel::Sent::Unreachable:
            case NoteChannel::Sent::NoChannel:
            case NoteChannel::Sent::Failed:
                // Two notes on one file would write over each other's memo.
                say(stderr, QStringLiteral("Pinlet: a note runs on %1 but cannot be reached (%2); "
                                           "no second note is started\n")
                                .arg(noteSettingsShownAs(), channel.errorString()));
                return ExitCode::unreachable;
            }
        }
    }
    say(stderr, QStringLiteral("Pinlet: the note of %1 keeps starting and ending\n")
                    .arg(noteSettingsShownAs()));
    return ExitCode::unreachable;
}
