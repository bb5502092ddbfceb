#include "CommandLine.h"

#include <array>
#include <utility>

namespace
{
const std::array<std::pair<NoteCommand, const char *>, 4> kWords{{
    {NoteCommand::Show, "show"},
    {NoteCommand::Hide, "hide"},
    {NoteCommand::Toggle, "toggle"},
    {NoteCommand::Close, "close"},
}};
} // namespace

QByteArray noteCommandWord(NoteCommand command)
{
    for (const auto &[known, word] : kWords) {
        if (known == command)
            return QByteArray(word);
    }
    return QByteArray();
}

std::optional<NoteCommand> noteCommandFromWord(const QByteArray &word)
{
    for (const auto &[command, known] : kWords) {
        if (word == known)
            return command;
    }
    return std::nullopt;
}

QByteArray notePingWord()
{
    return QByteArrayLiteral("ping");
}

namespace
{
constexpr char kDone[] = "ok";
constexpr char kUnknown[] = "unknown";
constexpr char kFailed[] = "failed";
} // namespace

QByteArray noteAnswerLine(const NoteAnswer &answer)
{
    switch (answer.kind) {
    case NoteAnswer::Kind::Done:
        return QByteArray(kDone) + '\n';
    case NoteAnswer::Kind::Unknown:
        return QByteArray(kUnknown) + '\n';
    case NoteAnswer::Kind::Failed:
        break;
    }
    // The reason stays on its one line.
    QString reason = answer.reason;
    reason.replace(u'\n', u' ').replace(u'\r', u' ');
    return QByteArray(kFailed) + ' ' + reason.toUtf8() + '\n';
}

std::optional<NoteAnswer> noteAnswerFromLine(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed == kDone)
        return NoteAnswer{NoteAnswer::Kind::Done, {}};
    if (trimmed == kUnknown)
        return NoteAnswer{NoteAnswer::Kind::Unknown, {}};
    if (trimmed == kFailed || trimmed.startsWith(QByteArray(kFailed) + ' '))
        return NoteAnswer{NoteAnswer::Kind::Failed,
                          QString::fromUtf8(trimmed.mid(qsizetype(sizeof kFailed))).trimmed()};
    return std::nullopt;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    if (arguments.isEmpty())
        return line;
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

QString commandLineHelp()
{
    return QStringLiteral(
        "Usage: Pinlet [--show | --hide | --toggle | --close | --help]\n"
        "\n"
        "Without an option Pinlet shows its note; when the note of this program's folder is\n"
        "already running, that note is shown, raised and activated instead.\n"
        "The options act on the note running on the Pinlet.ini of this program file and\n"
        "return once it has done so:\n"
        "  --show     show the note, restored and active (starts it when none runs)\n"
        "  --hide     hide the note\n"
        "  --toggle   hide the note when it is shown, else show it (starts it when none runs)\n"
        "  --close    close the note once its settings are saved\n"
        "  --help     print this text\n"
        "\n"
        "Exit codes:\n"
        "  0  done; --close: the note saved and ended; --show, --toggle: the note started\n"
        "     answers\n"
        "  1  --hide or --close: no note runs on this folder's Pinlet.ini, nothing done\n"
        "  2  unknown option\n"
        "  3  a note runs on this Pinlet.ini but cannot be reached (the reason is printed);\n"
        "     a plain start then does not run a second note\n"
        "  4  --close: the note could not save its settings and stays open (the reason is\n"
        "     printed; the note shows it too)\n"
        "  5  --show or --toggle: the note started did not come up (its first error line is\n"
        "     printed)\n");
}
