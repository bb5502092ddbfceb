// SPDX-License-Identifier: MIT
#include "NoteStart.h"

#include "ErrorBox.h"
#include "ProgramMessages.h"
#include "Translation.h"
#include "core/CommandLine.h"
#include "core/UiLanguage.h"
#include "platform/NoteChannel.h"
#include "platform/ProgramProcess.h"
#include "platform/SettingsLocation.h"
#include "platform/StandardStreams.h"
#include "platform/StateFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace
{
// How long a note started from the command line may take to answer: a start on a busy machine,
// or under a sanitizer, takes seconds.
constexpr int kStartTimeout = 10000;
// A started note's warnings are kept in the user's state folder, in a file that starts over
// once it is this large (at the next start); the note writes at most about as much in a run (see
// ProgramMessages.h).
constexpr qint64 kMaxWarnings = 1 << 20;
// Set in the environment of a start that must say why it failed on its error stream alone.
constexpr char kNoStartBox[] = "PINLET_NO_START_BOX";

void say(std::FILE *to, const QString &text)
{
    writeToStream(to, text);
}

// A start or command that cannot do what it was asked: why, on the error stream, and for a box.
StartEnd refused(int exitCode, const QString &reason)
{
    say(stderr, QStringLiteral("Pinlet: %1\n").arg(reason));
    return StartEnd{exitCode, reason};
}

// The settings file, as the user is shown it: it is what tells one note from another.
QString shownSettings()
{
    return settingsLocation().shownAs;
}

// Where a note started by a command writes its warnings: it outlives the command, so the
// command's own streams are not the place.
QString warningsFile()
{
    return userStateFolder() + QStringLiteral("/note-warnings.log");
}

// The first line with something on it, of what a program wrote to its error stream from `from`.
QString firstErrorLine(QFile &errors, qint64 from)
{
    errors.seek(from);
    while (!errors.atEnd()) {
        const QString line = QString::fromLocal8Bit(errors.readLine(4096)).trimmed();
        if (!line.isEmpty())
            return line;
    }
    return QStringLiteral("it wrote nothing");
}

// Starts the note of this settings file, as a program of its own, and waits until it answers.
StartEnd startNote(NoteChannel &channel, const QStringList &qtOptions)
{
    // The note outlives this command: it holds none of the caller's streams, so that a caller
    // waiting for the command's output is not kept waiting for the note's end. Its error stream
    // goes to a file in the user's state folder, which also tells why when it does not come up.
    QFile errors(warningsFile());
    QDir().mkpath(QFileInfo(errors).absolutePath());
    if (errors.size() > kMaxWarnings)
        errors.resize(0);
    if (!errors.open(QIODevice::ReadWrite | QIODevice::Append))
        return refused(ExitCode::notStarted,
                       QStringLiteral("cannot open %1 for the note's warnings: %2")
                           .arg(QDir::toNativeSeparators(errors.fileName()), errors.errorString()));
    errors.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const qint64 from = errors.size();
    QProcess note;
    note.setProgram(startableProgramPath());
    note.setArguments(qtOptions); // -display and the like are meant for the note
    // The note finds its folder from its own program file, not from where it is started; the
    // root is a folder every start can change into, whatever bytes the note's folder is named in.
    note.setWorkingDirectory(QDir::rootPath());
    note.setStandardInputFile(QProcess::nullDevice());
    note.setStandardOutputFile(QProcess::nullDevice());
    note.setStandardErrorFile(errors.fileName(), QIODevice::Append);
    // Why it could not start is this command's to say, in its own box where that is needed: the
    // note shows none, which would also hold up this wait.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kNoStartBox), QStringLiteral("1"));
    note.setProcessEnvironment(environment);
    keepStandardStreamsFromChildren();
    qint64 pid = 0;
    if (!note.startDetached(&pid))
        return refused(ExitCode::notStarted, QStringLiteral("could not start the note of %1: %2")
                                                 .arg(shownSettings(), note.errorString()));
    const QDeadlineTimer deadline(kStartTimeout);
    for (;;) {
        switch (channel.ping()) {
        case NoteChannel::Outcome::Done:
            return StartEnd{};
        case NoteChannel::Outcome::NoChannel:
            // It is up all the same; only later starts cannot reach it.
            say(stderr, QStringLiteral("Pinlet: %1\n").arg(channel.errorString()));
            return StartEnd{};
        case NoteChannel::Outcome::Unreachable:
        case NoteChannel::Outcome::NoNote:
        case NoteChannel::Outcome::Failed:
            break;
        }
        if (!programRuns(pid))
            return refused(ExitCode::notStarted,
                           QStringLiteral("the note of %1 ended at its start: %2")
                               .arg(shownSettings(), firstErrorLine(errors, from)));
        if (deadline.hasExpired())
            return refused(ExitCode::notStarted,
                           QStringLiteral("the note of %1 did not answer within %2 s: %3")
                               .arg(shownSettings())
                               .arg(kStartTimeout / 1000)
                               .arg(firstErrorLine(errors, from)));
        QThread::msleep(50);
    }
}

} // namespace

QString noteSettingsPath()
{
    // The same path the note reads and writes, so that the note's identity follows its file.
    return settingsLocation().path;
}

std::optional<StartEnd> runCommandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.kind) {
    case CommandLine::Kind::Start:
        return std::nullopt;
    case CommandLine::Kind::Help:
        say(stdout, commandLineHelp() + settingsFileHelp(shownSettings()));
        return StartEnd{};
    case CommandLine::Kind::Error:
        // A file dropped on the program, or a menu entry gone wrong: said in a box too.
        say(stderr, QStringLiteral("Pinlet: %1\n\n").arg(line.error) + commandLineHelp());
        return StartEnd{ExitCode::badArguments, line.error};
    case CommandLine::Kind::Command:
        break;
    }

    int noArguments = 1;
    QCoreApplication app(noArguments, argv);
    NoteChannel channel(noteSettingsPath());
    switch (channel.send(line.command)) {
    case NoteChannel::Outcome::Done:
        return StartEnd{};
    case NoteChannel::Outcome::Failed:
        say(stderr, QStringLiteral("Pinlet: the note of %1 did not close: %2\n")
                        .arg(shownSettings(), channel.errorString()));
        return StartEnd{ExitCode::closeFailed, {}};
    case NoteChannel::Outcome::Unreachable:
    case NoteChannel::Outcome::NoChannel:
        say(stderr, QStringLiteral("Pinlet: the note of %1 cannot be reached: %2\n")
                        .arg(shownSettings(), channel.errorString()));
        return StartEnd{ExitCode::unreachable, {}};
    case NoteChannel::Outcome::NoNote:
        break;
    }
    if (line.command == NoteCommand::Hide || line.command == NoteCommand::Close) {
        say(stderr, QStringLiteral("Pinlet: no note is running on %1; nothing done\n")
                        .arg(shownSettings()));
        return StartEnd{ExitCode::noNote, {}};
    }
    return startNote(channel, line.qtOptions);
}

std::optional<StartEnd> handOverToRunningNote(NoteChannel &channel)
{
    // The note's lock lies beside its settings file from the start, so an installed program's
    // settings folder, else made at the first save, is made now: a lock taken elsewhere for want
    // of it would not be the one the next start finds.
    QString unmade;
    if (!makeSettingsFolder(noteSettingsPath(), &unmade))
        return refused(ExitCode::notStarted,
                       QStringLiteral("cannot make the settings folder %1; the note could keep no "
                                      "settings, and is not started")
                           .arg(unmade));
    // The note may end between the two looks: look again, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const NoteChannel::Claim claim = channel.takeLock();
        if (!channel.lockNotice().isEmpty())
            say(stderr, QStringLiteral("Pinlet: %1\n").arg(channel.lockNotice()));
        switch (claim) {
        case NoteChannel::Claim::Ours:
        case NoteChannel::Claim::OursWithoutChannel:
            return std::nullopt;
        case NoteChannel::Claim::Unavailable:
            // Two notes on one file would write over each other's memo.
            return refused(ExitCode::notStarted,
                           QStringLiteral("no lock keeps a second note off %1 (%2); the note is "
                                          "not started")
                               .arg(shownSettings(), channel.errorString()));
        case NoteChannel::Claim::Running:
            switch (channel.send(NoteCommand::Show)) {
            case NoteChannel::Outcome::Done:
                return StartEnd{};
            case NoteChannel::Outcome::NoNote:
                continue; // it ended meanwhile: this start may be the note
            case NoteChannel::Outcome::Unreachable:
            case NoteChannel::Outcome::NoChannel:
            case NoteChannel::Outcome::Failed:
                return refused(ExitCode::unreachable,
                               QStringLiteral("a note runs on %1 but cannot be reached (%2); no "
                                              "second note is started")
                                   .arg(shownSettings(), channel.errorString()));
            }
        }
    }
    return refused(ExitCode::unreachable,
                   QStringLiteral("the note of %1 keeps starting and ending").arg(shownSettings()));
}

bool startFailureBoxWanted()
{
    return !errorStreamIsTerminal() && qEnvironmentVariableIsEmpty(kNoStartBox);
}

int endStart(int argc, char **argv, const StartEnd &end, ProgramMessages &messages)
{
    if (end.failure.isEmpty() || !startFailureBoxWanted())
        return end.exitCode;
    // A display that cannot be opened leaves the error stream as the only place, with the exit
    // code of what failed first.
    messages.endOnFatal(end.exitCode);
    QApplication app(argc, argv);
    messages.endOnFatal(std::nullopt);
    installTranslation(app, desktopUiLanguage());
    // The reason as the error stream has it, under a line in the user's language.
    showErrorBox(QCoreApplication::translate("NoteStart", "Pinlet を起動できません") + u'\n' +
                 end.failure);
    return end.exitCode;
}

void listenForStarts(NoteChannel &channel)
{
    if (channel.listen() == NoteChannel::Claim::OursWithoutChannel)
        say(stderr, QStringLiteral("Pinlet: starts and the command line cannot reach this note: "
                                   "%1\n")
                        .arg(channel.errorString()));
}
