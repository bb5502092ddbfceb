// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
// The one table behind both noteCommandWord and noteCommandFromWord, so a command and its word
// always map both ways; parseCommandLine accepts each word with two dashes before it, as
// "--toggle".
const std::array<std::pair<NoteCommand, const char *>, 4> kWords{{
    {NoteCommand::Show, "show"},
    {NoteCommand::Hide, "hide"},
    {NoteCommand::Toggle, "toggle"},
    {NoteCommand::Close, "close"},
}};

// The options Qt itself reads from the command line (QGuiApplication, QApplication and its X11
// platform) and takes out of it before the program sees it, each also with two dashes. A session
// manager restarts the note with "-session ID", the restart command Qt registers.
const std::array<QStringView, 16> kQtOptionsWithValue{{
    u"-session",
    u"-platform",
    u"-platformpluginpath",
    u"-platformtheme",
    u"-plugin",
    u"-qwindowgeometry",
    u"-geometry",
    u"-qwindowtitle",
    u"-title",
    u"-qwindowicon",
    u"-icon",
    u"-display",
    u"-name",
    u"-visual",
    u"-style",
    u"-stylesheet",
}};
// Options that stand alone: no value is taken after them.
const std::array<QStringView, 5> kQtFlags{{
    u"-reverse",
    u"-widgetcount",
    u"-nograb",
    u"-dograb",
    u"-testability",
}};
// Matched by prefix, so "-style=fusion" or "--style=fusion" is set aside whole as one argument,
// value included.
const std::array<QStringView, 3> kQtOptionsWithJoinedValue{{
    u"-style=",
    u"-stylesheet=",
    u"-qmljsdebugger=",
}};

// Sets Qt's own options aside and returns the rest; `missingValue` names an option of Qt's that
// lacks its value (Qt would leave it on the command line).
QStringList setQtOptionsAside(const QStringList &arguments, QStringList &qtOptions,
                              QString &missingValue)
{
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Qt takes each of them with two dashes as well.
        const QStringView option =
            argument.startsWith(u"--") ? QStringView(argument).mid(1) : QStringView(argument);
        // Both compare the argument with one leading dash dropped when it has two, so "--platform"
        // is checked as "-platform" while the original text is what gets set aside.
        const auto is = [option](QStringView known) { return option == known; };
        const auto startsWith = [option](QStringView known) { return option.startsWith(known); };
        if (std::any_of(kQtFlags.begin(), kQtFlags.end(), is) ||
            std::any_of(kQtOptionsWithJoinedValue.begin(), kQtOptionsWithJoinedValue.end(),
                        startsWith)) {
            qtOptions << argument;
        } else if (std::any_of(kQtOptionsWithValue.begin(), kQtOptionsWithValue.end(), is)) {
            // A value-taking option that is the last argument stops the loop; parseCommandLine
            // then reports it as an error instead of reading further.
            if (i + 1 == arguments.size()) {
                missingValue = argument;
                break;
            }
            // The next argument is taken as the value whatever it looks like: in "-display
            // --hide", "--hide" becomes the display and no command remains.
            qtOptions << argument << arguments.at(++i);
        } else {
            // Everything unrecognised, including unknown single-dash words, stays here in its
            // original order for parseCommandLine to judge.
            rest << argument;
        }
    }
    return rest;
}
} // namespace

// A command not found in the table yields an empty array.
QByteArray noteCommandWord(NoteCommand command)
{
    for (const auto &[known, word] : kWords) {
        if (known == command)
            return QByteArray(word);
    }
    return QByteArray();
}

// The match is exact and case-sensitive: "Show" or "show\n" yields nullopt.
std::optional<NoteCommand> noteCommandFromWord(const QByteArray &word)
{
    for (const auto &[command, known] : kWords) {
        if (word == known)
            return command;
    }
    return std::nullopt;
}

// "ping" is not in kWords, so noteCommandFromWord never mistakes it for a command.
QByteArray notePingWord()
{
    return QByteArrayLiteral("ping");
}

namespace
{
// The answer words that noteAnswerLine writes and noteAnswerFromLine reads back; each answer is
// one line ending in '\n'.
constexpr char kDone[] = "ok";
constexpr char kUnknown[] = "unknown";
constexpr char kFailed[] = "failed";
constexpr char kClosing[] = "closing";
} // namespace

// Done, Unknown and Closing carry no reason; only Failed writes one after its word.
QByteArray noteAnswerLine(const NoteAnswer &answer)
{
    switch (answer.kind) {
    case NoteAnswer::Kind::Done:
        return QByteArray(kDone) + '\n';
    case NoteAnswer::Kind::Unknown:
        return QByteArray(kUnknown) + '\n';
    case NoteAnswer::Kind::Closing:
        return QByteArray(kClosing) + '\n';
    case NoteAnswer::Kind::Failed:
        break;
    }
    // The reason stays on its one line.
    QString reason = answer.reason;
    // Line breaks in the reason become spaces so the answer stays one line: "disk\nfull" is
    // written as "failed disk full\n".
    reason.replace(u'\n', u' ').replace(u'\r', u' ');
    return QByteArray(kFailed) + ' ' + reason.toUtf8() + '\n';
}

std::optional<NoteAnswer> noteAnswerFromLine(const QByteArray &line)
{
    // Trimming drops the trailing '\n' and any blanks around the word, so each line noteAnswerLine
    // writes reads back to its kind.
    const QByteArray trimmed = line.trimmed();
    if (trimmed == kDone)
        return NoteAnswer{NoteAnswer::Kind::Done, {}};
    if (trimmed == kUnknown)
        return NoteAnswer{NoteAnswer::Kind::Unknown, {}};
    if (trimmed == kClosing)
        return NoteAnswer{NoteAnswer::Kind::Closing, {}};
    // sizeof kFailed is 7 (six letters and the terminator), so mid skips "failed" and its space;
    // bare "failed" gives an empty reason, and "failed  x" gives " x", trimmed to "x".
    if (trimmed == kFailed || trimmed.startsWith(QByteArray(kFailed) + ' '))
        return NoteAnswer{NoteAnswer::Kind::Failed,
                          QString::fromUtf8(trimmed.mid(qsizetype(sizeof kFailed))).trimmed()};
    // Any other line, such as "okay" or an empty one, is not an answer.
    return std::nullopt;
}

// The order matters: Qt's options are set aside first, then a missing value, the count, help and
// finally a command are checked.
CommandLine parseCommandLine(const QStringList &givenArguments)
{
    CommandLine line;
    QString missingValue;
    const QStringList arguments = setQtOptionsAside(givenArguments, line.qtOptions, missingValue);
    if (!missingValue.isEmpty()) {
        line.kind = CommandLine::Kind::Error;
        line.error = QStringLiteral("%1 needs a value").arg(missingValue);
        return line;
    }
    // No argument of the program's own: the line is returned as constructed, with only qtOptions
    // filled, if any.
    if (arguments.isEmpty())
        return line;
    // "--show --hide" gives "one option at a time: --show --hide".
    if (arguments.size() > 1) {
        line.kind = CommandLine::Kind::Error;
        line.error = QStringLiteral("one option at a time: %1").arg(arguments.join(u' '));
        return line;
    }
    const QString &argument = arguments.first();
    if (argument == u"--help" || argument == u"-h") {
        line.kind = CommandLine::Kind::Help;
        return line;
    }
    // Only the two-dash form names a command; "-show" or "--ping" falls through to the unknown
    // option error.
    if (argument.startsWith(u"--")) {
        if (const auto command = noteCommandFromWord(argument.mid(2).toUtf8())) {
            line.kind = CommandLine::Kind::Command;
            line.command = *command;
            return line;
        }
    }
    line.kind = CommandLine::Kind::Error;
    line.error = QStringLiteral("unknown option: %1").arg(argument);
    return line;
}

// The six arg calls fill %1 to %6 in the order they appear, so each code's number lands on its own
// line of the text.
QString commandLineHelp()
{
    // The codes come from ExitCode, so that the text cannot say other numbers than the program
    // returns.
    return QStringLiteral(
               "Usage: Pinlet [--show | --hide | --toggle | --close | -h | --help]\n"
               "\n"
               "Without an option Pinlet shows its note; when the note of its settings file "
               "(named\n"
               "below) is already running, that note is shown, raised and activated instead.\n"
               "The options act on the note running on that settings file and return once it\n"
               "has done so, or within 3 s when it does not answer:\n"
               "  --show     show the note, restored and active (starts it when none runs)\n"
               "  --hide     hide the note\n"
               "  --toggle   hide the note when it is shown, else show it (starts it when none "
               "runs)\n"
               "  --close    close the note once its settings are saved\n"
               "  -h, --help print this text\n"
               "\n"
               "Exit codes:\n"
               "  %1  done; --close: the note saved and ended; --show, --toggle: the note started\n"
               "     answers\n"
               "  %2  --hide or --close: no note runs on the settings file, nothing done\n"
               "  %3  an unknown option, or more than one\n"
               "  %4  a note runs on the settings file but cannot be reached, or did not answer\n"
               "     within 3 s (the reason is printed); a plain start then does not run a second\n"
               "     note\n"
               "  %5  --close: the note could not save its settings and stays open (the reason is\n"
               "     printed; the note shows it too)\n"
               "  %6  --show, --toggle or a plain start: the note could not start (no display, no\n"
               "     settings folder, no lock; the reason is printed)\n")
        .arg(ExitCode::done)
        .arg(ExitCode::noNote)
        .arg(ExitCode::badArguments)
        .arg(ExitCode::unreachable)
        .arg(ExitCode::closeFailed)
        .arg(ExitCode::notStarted);
}

// Begins with a blank line, so it can follow commandLineHelp's text directly.
QString settingsFileHelp(const QString &shownPath)
{
    return QStringLiteral("\nSettings file: %1\n").arg(shownPath);
}
